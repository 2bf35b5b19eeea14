/*
 * Checks how an account record travels between its JSON text and the player profile, using the
 * fixture's catalogues and its complete sample record. The first tests pin the text form: key
 * order, absent against empty values, and what counts as unreadable. The next ones push records
 * through SetDBUser and compare the profile, the static balances and the saved text, both when a
 * record is accepted and when it is refused. The last group goes the other way, building full or
 * partial records from local state and following a claimed prize until a different one replaces
 * it. Balances, boxes and keys are statics beside m_PlayerData, so comparing the profile alone
 * does not cover them.
 */
#include <gtest/gtest.h>

#include "tests/core/account_fixture.h"

namespace {

using namespace account_test;
using nlohmann::ordered_json;

// Order matters here: the list is compared as a whole vector with the keys read from the body, so
// a moved, added or dropped key fails the test.
const std::vector<std::string> kKeys = {
    "Username",
    "FBID",
    "Weapons",
    "CurrentWeapons",
    "Upgrades",
    "Skins",
    "Coins",
    "Gems",
    "XP",
    "CurrentSkin",
    "VideoAdMainMenuCount",
    "VideoAdMainMenuTime",
    "VideoAdShopMenuCount",
    "VideoAdShopMenuTime",
    "VideoAdIAPMenuCount",
    "VideoAdIAPMenuTime",
    "MonthlyPoints",
    "MonthlyReward",
    "KVDInfo",
    "WeeklyPoints",
    "WeeklyReward",
    "CurrentCostums",
    "HeadGear",
    "BodyGear",
    "FootGear",
    "Loots",
    "IncomeBoosterTime",
    "BoosterMP",
    "Misc",
};

// ordered_json iterates in the order the keys stand in the text. The default json type sorts its
// keys and would hide a change of order.
std::vector<std::string> KeysOf(const ordered_json& json) {
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    return keys;
}

using RecordTest = AccountTest;

// --- JSON ---------------------------------------------------------------------------------

TEST_F(RecordTest, MonthlyPointsBodyCarriesAll29KeysInOrderWithUnsetTextsNull) {
    // No client exists in this test, so SignIn only writes the id to the preferences, and the
    // builder has to pick it up from there.
    SignIn("alice");
    IC::m_PlayerData->m_PlayerName = "Alice";
    IC::m_PlayerData->m_MonthlyPoints = 17;
    std::optional<Users> u = InventoryController::GetUserByMonthlyPoints();
    ASSERT_TRUE(u);
    const ordered_json body = ordered_json::parse(u->ToJsonText());
    EXPECT_EQ(KeysOf(body), kKeys);
    // Three fields carry values; the remaining ones must be 0 if numeric and null if text.
    // Streaming the key names the field that breaks this.
    for (const std::string& key : kKeys) {
        if (key == "Username") {
            EXPECT_EQ(body[key], "Alice");
        } else if (key == "FBID") {
            EXPECT_EQ(body[key], "alice");
        } else if (key == "MonthlyPoints") {
            EXPECT_EQ(body[key], 17);
        } else if (body[key].is_number()) {
            EXPECT_EQ(body[key], 0) << key;
        } else {
            EXPECT_TRUE(body[key].is_null()) << key;
        }
    }
}

TEST_F(RecordTest, ReadingKeepsDefaultsForMissingKeysAndIgnoresUnknownOnes) {
    std::string error;
    // Three things in one text: most keys are missing, "Extra" is unknown and holds an array, and
    // "Misc" is an explicit null, which reads the same as an absent key.
    std::optional<Users> u =
        Users::FromJsonText(R"({"FBID":"x","Coins":12,"Extra":[1],"Misc":null})", error);
    ASSERT_TRUE(u) << error;
    EXPECT_EQ(u->fbId, "x");
    EXPECT_EQ(u->coins, 12);
    EXPECT_EQ(u->gems, 0);
    EXPECT_FALSE(u->username);
    EXPECT_FALSE(u->Misc);

    // The sample record mixes filled, empty and unset texts, such as "0,2", "" and no KVDInfo, so
    // the round trip also shows that empty and absent stay distinct.
    const Users good = GoodRecord();
    EXPECT_EQ(Users::FromJsonText(good.ToJsonText(), error), good);
}

TEST_F(RecordTest, NoRecordAndUnreadableRecordsAreTold) {
    // Both kinds of failure return no record; only the error text tells them apart. It stays empty
    // for "no record" (empty text or null) and is filled for unreadable input.
    struct Case {
        const char* text;
        bool error;
    } cases[] = {
        {"", false},
        {"null", false},
        {"[]", true},
        {"{", true},
        {"42", true},
        {R"({"Coins":"12"})", true},
        {R"({"Coins":1.5})", true},
        {R"({"Coins":4294967296})", true},
        {R"({"Skins":[0]})", true},
    };
    // Numbers are not coerced: "12" in quotes, 1.5 and 4294967296 (2 to the 32nd, too large for a
    // 32-bit int) are refused, not converted, rounded or wrapped.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Users::FromJsonText(c.text, error)) << c.text;
        EXPECT_EQ(!error.empty(), c.error) << c.text;
    }
}

TEST_F(RecordTest, OnlineRecordWritesDeviceThenIdAndReadsBack) {
    Online online{"phone", "alice"};
    EXPECT_EQ(online.ToJsonText(), R"({"DeviceID":"phone","FBID":"alice"})");
    std::string error;
    EXPECT_EQ(Online::FromJsonText(online.ToJsonText(), error), online);
    // The null case has to run before the bad text, because both share one error string and the
    // first must leave it empty.
    EXPECT_FALSE(Online::FromJsonText("null", error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(Online::FromJsonText("not json", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(RecordTest, ANameThatIsNotUtf8StillWritesReadableJson) {
    Users u;
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and nlohmann's dump throws on such text
    // by default, so the writer has to handle them itself. What the name turns into is left open.
    u.username = std::string("bad\xff\xfe");
    std::string error;
    EXPECT_TRUE(Users::FromJsonText(u.ToJsonText(), error)) << error;
}

// --- import ---------------------------------------------------------------------------------

TEST_F(RecordTest, ImportCopiesTheRecordOverTheProfileAndSaves) {
    // Local values that differ from the record's, so that a kept value and an imported one cannot
    // be mistaken for each other.
    IC::m_PlayerData->m_MonthlyPoints = 40;
    IC::m_PlayerData->m_WeeklyPoints = 7;
    IC::m_PlayerData->m_MonthlyReward = "old";
    Users u = GoodRecord();
    u.MonthlyPoints = 999;
    u.WeeklyPoints = 999;
    u.WeeklyReward = "500,20,3";
    ASSERT_TRUE(InventoryController::SetDBUser(u));

    const PlayerData& p = *IC::m_PlayerData;
    EXPECT_EQ(IC::CoinBalance, 1234);
    EXPECT_EQ(IC::GemBalance, 56);
    EXPECT_EQ(IC::XPBalance, 789);
    EXPECT_EQ(p.m_BoughtWeapons, (std::vector<int>{0, 1, 7, 3, 4, 8, 12}));
    EXPECT_EQ(p.m_WeaponIDs, (std::vector<int>{12, 1, 7, 3, 4, 8}));
    EXPECT_EQ(p.m_WeaponUpgrades->size(), 47u);
    EXPECT_EQ((*p.m_WeaponUpgrades)[12], 10);
    EXPECT_EQ(p.m_BoughtSkins, (std::vector<int>{0, 2}));
    EXPECT_EQ(p.m_PlayerSkinID, 2);
    EXPECT_EQ(p.m_PlayerName, "Alice");
    EXPECT_EQ(IC::m_BoosterMP, 200);
    EXPECT_EQ(p.m_IncomeBoosterTime, "2026-12-26 10:00:00");
    EXPECT_EQ(p.m_CurrentCostums, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(p.m_FootGear, (std::vector<int>{0, 2}));
    // Loots is positional. In "3,0,1,2,0,0" the first part is common boxes, the third legendary
    // boxes and the fourth common keys.
    EXPECT_EQ(IC::m_CommonBox, 3);
    EXPECT_EQ(IC::m_LegendaryBox, 1);
    EXPECT_EQ(IC::m_CommonKey, 2);
    // Comes from the first part of Misc, "0,0,0" in the sample record.
    EXPECT_EQ(p.m_FreeLootOffer, 0);
    // Tournament points are never imported; both prize texts always are.
    EXPECT_EQ(p.m_MonthlyPoints, 40);
    EXPECT_EQ(p.m_WeeklyPoints, 7);
    EXPECT_EQ(p.m_MonthlyReward, "");
    EXPECT_EQ(p.m_WeeklyReward, "500,20,3");

    // Parses the stored text again to prove that the import saved. The coins set through
    // CoinBalance must turn up in the saved profile's own count.
    std::optional<PlayerData> saved =
        PlayerData::FromJsonText(store::Prefs::GetString(IC::kSaveKey));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_CoinsCount, 1234);
    EXPECT_EQ(saved->m_Loots, "3,0,1,2,0,0");
}

TEST_F(RecordTest, UpgradeListsGetTenMoreAndNeverStayShorterThanTheCatalogue) {
    // A list of exactly 47 entries is left alone. Other lengths grow by ten and are then filled up
    // to 47 if still short: 37 gives 47, 50 gives 60, and 10 gives 20 and then 47.
    struct Case {
        std::size_t given, expected;
    } cases[] = {{37, 47}, {47, 47}, {50, 60}, {10, 47}, {0, 47}};
    for (const Case& c : cases) {
        Users u = GoodRecord();
        u.upgrades = GameProps::ListToString(std::vector<int>(c.given, 1));
        ASSERT_TRUE(InventoryController::SetDBUser(u)) << c.given;
        const std::vector<int>& got = *IC::m_PlayerData->m_WeaponUpgrades;
        EXPECT_EQ(got.size(), c.expected) << c.given;
        // The given levels are all 1, so counting the ones shows that none was lost and that the
        // added entries hold something else.
        EXPECT_EQ(std::count(got.begin(), got.end(), 1), static_cast<long>(c.given));
    }
}

TEST_F(RecordTest, EmptyOrAbsentTextsTakeTheirDefaults) {
    IC::m_KVDInfo = "notice";
    IC::m_PlayerData->m_VideoAdShopMenu = VideoAds{2, "2026-12-25 08:00:00"};
    IC::m_PlayerData->m_FreeLootOffer = 0;
    Users u = GoodRecord();
    u.CurrentCostums = "";
    u.Loots.reset();
    u.BoosterMP.reset();
    u.IncomeBoosterTime.reset();
    u.KVDInfo = "";
    // A single part is enough for Misc; its 1 becomes the free loot offer, replacing the 0 set
    // above.
    u.Misc = "1";
    // A time that cannot be read drops its count as well, so the 9 is ignored and the local
    // counter of 2 stays. The IAP pair below has a valid time and is taken over.
    u.VideoAdShopMenuTime = "x";
    u.VideoAdShopMenuCount = 9;
    u.VideoAdIAPMenuTime = "2026-12-26 09:00:00";
    u.VideoAdIAPMenuCount = 3;
    ASSERT_TRUE(InventoryController::SetDBUser(u));

    const PlayerData& p = *IC::m_PlayerData;
    EXPECT_EQ(p.m_CurrentCostums, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(p.m_Loots, "0,0,0,0,0,0");
    EXPECT_EQ(IC::m_CommonBox + IC::m_EpicBox + IC::m_LegendaryBox + IC::m_CommonKey +
                  IC::m_EpicKey + IC::m_LegendaryKey,
              0);
    EXPECT_EQ(IC::m_BoosterMP, 0);
    EXPECT_EQ(p.m_IncomeBoosterTime, "");
    // An empty notice in the record does not erase the one already held in memory.
    EXPECT_EQ(IC::m_KVDInfo, "notice");
    EXPECT_EQ(p.m_FreeLootOffer, 1);
    EXPECT_EQ(p.m_VideoAdShopMenu, (VideoAds{2, "2026-12-25 08:00:00"}));
    EXPECT_EQ(p.m_VideoAdIAPMenu, (VideoAds{3, "2026-12-26 09:00:00"}));
}

TEST_F(RecordTest, AnAccountThatOpenedItsFreeBoxIsPastTheTutorialOfferOnANewDevice) {
    // The flag ends up true if it already was, or if Misc begins with 0. With "1,0,0" a false
    // stays false and a true stays true; an absent or empty Misc proves nothing and leaves false.
    struct Case {
        std::optional<std::string> misc;
        bool playedBefore;  // this device's own answer
        bool played;
    } cases[] = {
        {"0,0,0", false, true},  // opened elsewhere: the offer came before the box
        {"1,0,0", false, false},      {"1,0,0", true, true},  // never taken back
        {std::nullopt, false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        IC::m_PlayerData->m_HasPlayedTutorial = c.playedBefore;
        Users u = GoodRecord();
        u.Misc = c.misc;
        ASSERT_TRUE(InventoryController::SetDBUser(u));
        EXPECT_EQ(IC::m_PlayerData->m_HasPlayedTutorial, c.played) << c.misc.value_or("(none)");
        const auto saved = PlayerData::FromJsonText(store::Prefs::GetString(IC::kSaveKey));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->m_HasPlayedTutorial, c.played);
    }
}

TEST_F(RecordTest, ARecordTheGameCouldNotUseIsRefusedWhole) {
    // Each entry spoils one field of an otherwise good record, so a refusal can only come from
    // that field. The limits follow the fixture's catalogues: weapon ids end at 46, skin ids at 4
    // and gear ids at 2. Upgrade level 10 passes in the sample record while 11 does not, and -1 is
    // allowed as a costume but not as the current skin.
    struct Case {
        const char* what;
        void (*spoil)(Users&);
    } cases[] = {
        {"list text", [](Users& u) { u.skins = "0,two"; }},
        {"blank list part", [](Users& u) { u.weapons = "0,,1"; }},
        {"five loot parts", [](Users& u) { u.Loots = "1,2,3,4,5"; }},
        {"loot not a number", [](Users& u) { u.Loots = "1,2,3,4,5,x"; }},
        {"booster", [](Users& u) { u.BoosterMP = "2.5"; }},
        {"misc", [](Users& u) { u.Misc = "yes,0,0"; }},
        {"weapon id", [](Users& u) { u.weapons = "0,47"; }},
        {"loadout id", [](Users& u) { u.CurrentWeapons = "0,1,7,3,4,99"; }},
        {"short loadout", [](Users& u) { u.CurrentWeapons = "0,1,7,3,4"; }},
        {"upgrade level", [](Users& u) { u.upgrades = "11"; }},
        {"skin id", [](Users& u) { u.skins = "0,5"; }},
        {"current skin", [](Users& u) { u.CurrentSkinID = -1; }},
        {"gear id", [](Users& u) { u.BodyGear = "3"; }},
        {"costume id", [](Users& u) { u.CurrentCostums = "-1,-1,7"; }},
    };
    // Saves first so that there is a stored text to compare with; a refused record must leave
    // profile, balance and save untouched.
    IC::Save();
    const PlayerData before = *IC::m_PlayerData;
    const std::string saved = store::Prefs::GetString(IC::kSaveKey);
    const int coins = IC::CoinBalance;
    for (const Case& c : cases) {
        Users u = GoodRecord();
        c.spoil(u);
        // CheckImportable returns the reason for refusal, and an empty text means the record can
        // be imported.
        EXPECT_FALSE(Users::CheckImportable(u).empty()) << c.what;
        EXPECT_FALSE(InventoryController::SetDBUser(u)) << c.what;
        EXPECT_EQ(*IC::m_PlayerData, before) << c.what;
        EXPECT_EQ(IC::CoinBalance, coins) << c.what;
        EXPECT_EQ(store::Prefs::GetString(IC::kSaveKey), saved) << c.what;
    }
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Account record refused"));
}

// --- export and builders ------------------------------------------------------------------

TEST_F(RecordTest, ExportBuildsTheFullRecordWithoutTournamentData) {
    // The id is set on the client itself and not through SignIn, so the full export has to take it
    // from there.
    Client().m_FBID = "alice";
    // With the three counters missing, the export must create them in the profile as well as write
    // zeros to the record.
    IC::m_PlayerData->m_VideoAdMainMenu.reset();
    IC::m_PlayerData->m_VideoAdShopMenu.reset();
    IC::m_PlayerData->m_VideoAdIAPMenu.reset();
    IC::m_PlayerData->m_MonthlyPoints = 30;
    IC::m_PlayerData->m_WeeklyReward = "1,2";
    IC::m_PlayerData->m_FreeLootOffer = 1;
    IC::m_KVDInfo = "notice";
    IC::m_BoosterMP = 300;
    IC::m_EpicKey = 4;
    IC::CoinBalance = 77;

    const Users u = InventoryController::GetCurrentUserWithStats();
    EXPECT_EQ(u.fbId, "alice");
    EXPECT_EQ(u.coins, 77);
    EXPECT_EQ(u.weapons, "0,1,7,3,4,8");
    EXPECT_EQ(u.CurrentCostums, "-1,-1,-1");
    EXPECT_EQ(u.HeadGear, "");
    EXPECT_EQ(u.Loots, "0,0,0,0,4,0");
    EXPECT_EQ(u.BoosterMP, "300");
    EXPECT_EQ(u.Misc, "1,0,0");
    EXPECT_EQ(u.MonthlyPoints, 0);
    EXPECT_EQ(u.MonthlyReward, "");
    EXPECT_EQ(u.WeeklyReward, "");
    // An unset booster time stays absent instead of becoming empty. The notice is left out too,
    // although one is held in memory.
    EXPECT_FALSE(u.IncomeBoosterTime);
    EXPECT_FALSE(u.KVDInfo);
    EXPECT_EQ(u.VideoAdShopMenuCount, 0);
    EXPECT_EQ(u.VideoAdShopMenuTime, "");
    // The missing video counters now exist in the profile.
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdMainMenu, VideoAds{});
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdShopMenu, VideoAds{});
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdIAPMenu, VideoAds{});

    // What the export writes, the import reads back.
    ASSERT_TRUE(InventoryController::SetDBUser(u));
    EXPECT_EQ(IC::m_EpicKey, 4);
    EXPECT_EQ(IC::m_BoosterMP, 300);
}

TEST_F(RecordTest, BuildersNeedAStoredIdAndAProfile) {
    EXPECT_FALSE(InventoryController::GetUserByWeeklyPoints());
    EXPECT_FALSE(InventoryController::GetUserOnlineStatus());
    SignIn("alice");
    IC::m_PlayerData->m_MonthlyReward = "500,20,1";
    const PlayerData kept = *IC::m_PlayerData;
    // Moving from an optional leaves it engaged with a moved-from value, so the reset below is
    // needed to make the profile really absent.
    std::optional<PlayerData> profile = std::move(IC::m_PlayerData);
    IC::m_PlayerData.reset();
    EXPECT_FALSE(InventoryController::GetUserByClearingMonthlyPoints());
    EXPECT_FALSE(InventoryController::GetUserByClearingKVDInfo());
    IC::m_PlayerData = std::move(profile);
    EXPECT_EQ(*IC::m_PlayerData, kept);
    // A builder that gives up must not leave the marker behind, or a prize that was never cleared
    // would be taken for a cleared one.
    EXPECT_FALSE(store::Prefs::HasKey(Users::kMonthlyClearKey));

    std::optional<Online> online = InventoryController::GetUserOnlineStatus();
    ASSERT_TRUE(online);
    EXPECT_EQ(online->DeviceID, engine::Device::UniqueIdentifier());
    EXPECT_EQ(online->fbId, "alice");
}

TEST_F(RecordTest, ClearingAPrizeClearsItLocallySavesAndRemembersIt) {
    SignIn("alice");
    IC::m_PlayerData->m_MonthlyReward = "500,20,1";
    IC::m_PlayerData->m_MonthlyPoints = 12;
    IC::GemBalance = 33;
    // Building this record has side effects: it empties the local prize, saves the profile and
    // stores the prize text under the monthly key.
    std::optional<Users> u = InventoryController::GetUserByClearingMonthlyPoints();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->fbId, "alice");
    EXPECT_EQ(u->MonthlyReward, "");
    EXPECT_EQ(u->gems, 33);
    // Absent, not empty: the record clears the monthly prize and says nothing about the weekly
    // one.
    EXPECT_FALSE(u->WeeklyReward);
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyReward, "");
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyPoints, 12) << "the new season's points stay";
    EXPECT_EQ(PlayerData::FromJsonText(store::Prefs::GetString(IC::kSaveKey))->m_MonthlyReward, "");
    EXPECT_EQ(store::Prefs::GetString(Users::kMonthlyClearKey), "500,20,1");

    // The same prize coming back is not payable again; another one is.
    Users fetched = GoodRecord();
    // The import compares the incoming prize with the remembered text. An equal one is dropped and
    // the marker stays, so the clear can still be sent again.
    fetched.MonthlyReward = "500,20,1";
    ASSERT_TRUE(InventoryController::SetDBUser(fetched));
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyReward, "");
    EXPECT_TRUE(Users::GetUserByResendingClear(true));
    // A different text counts as a new prize: it reaches the profile and the marker is erased,
    // which leaves nothing to resend.
    fetched.MonthlyReward = "300,10,4";
    ASSERT_TRUE(InventoryController::SetDBUser(fetched));
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyReward, "300,10,4");
    EXPECT_FALSE(store::Prefs::HasKey(Users::kMonthlyClearKey));
    EXPECT_FALSE(Users::GetUserByResendingClear(true));
}

TEST_F(RecordTest, ClearingTheNoticeEmptiesItInMemory) {
    SignIn("alice");
    IC::m_KVDInfo = "Welcome back";
    std::optional<Users> u = InventoryController::GetUserByClearingKVDInfo();
    ASSERT_TRUE(u);
    // The text is present but empty, unlike the null that other builders send for a notice they do
    // not touch.
    EXPECT_EQ(u->KVDInfo, "");
    EXPECT_EQ(IC::m_KVDInfo, "");
}

}  // namespace
