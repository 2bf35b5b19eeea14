/*
 * Checks the player's profile from stored text to live values and back. Load reads JSON from the
 * preferences, repairs short or missing parts and fills static balances and counters in
 * InventoryController; Save copies those statics back into the profile and writes it. Tests
 * therefore store a profile and look at the statics, or change the statics and look at the stored
 * text. Calling Prefs::Reset in between makes the next read come from disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/InventoryController.h"
#include "core/PlayerData.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/store/prefs.h"
#include "tests/support/test_world.h"

namespace {

using nlohmann::ordered_json;
using IC = InventoryController;

// Members are built before the constructor body runs, so the world resets the statics first and
// the defaults set in the body remain. Setting them any earlier would lose them, since a new world
// empties m_DefaultWeapons.
class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() {
        IC::m_DefaultWeapons = {0, 1, 7, 3, 4, 8};
        IC::_DefCoins = 500;
        IC::_DefGems = 10;
        IC::_DefXP = 0;
    }

    // Parses the raw stored text without going through Load, so a test sees exactly what was
    // saved. Text that is not valid JSON throws and fails the test.
    static ordered_json Stored() {
        return ordered_json::parse(store::Prefs::GetString(IC::kSaveKey));
    }

    // A stored profile as an older or foreign version of the game might have left it.
    static void Store(const ordered_json& profile, bool cleaned = true) {
        store::Prefs::SetString(IC::kSaveKey, profile.dump());
        // Without this marker Load drops the daily missions, so a test about anything else wants
        // it set.
        if (cleaned) store::Prefs::SetInt(IC::kCleanKey, IC::kCleanMarker);
    }

    TestWorld world;
};

TEST_F(ProfileTest, FirstStartCreatesAndSavesTheDefaultProfile) {
    // Set before Load, which builds the new profile; m_IsTouchInput is expected to be true below.
    engine::Device::SetTouchSupported(true);
    IC::Load();
    ASSERT_TRUE(IC::m_PlayerData.has_value());
    const PlayerData& p = *IC::m_PlayerData;
    EXPECT_EQ(p.m_WeaponIDs, (std::vector<int>{0, 1, 7, 3, 4, 8}));
    // The starting weapons also count as bought, so both lists begin equal.
    EXPECT_EQ(p.m_BoughtWeapons, p.m_WeaponIDs);
    EXPECT_EQ(p.m_WeaponUpgrades, std::vector<int>(47, 0));
    EXPECT_EQ(p.m_BoughtSkins, std::vector<int>{0});
    EXPECT_EQ(p.m_PlayerSkinID, 0);
    EXPECT_EQ(p.m_FlagID, 218);
    EXPECT_EQ(p.m_PlayerName, "Player");
    EXPECT_TRUE(p.m_IsSFX);
    EXPECT_TRUE(p.m_IsMusic);
    EXPECT_TRUE(p.m_IsTouchInput);
    EXPECT_FLOAT_EQ(p.m_Sensitivity, 2.0f);
    EXPECT_EQ(p.m_CurrentCostums, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(p.m_Loots, "0,0,0,0,0,0");
    EXPECT_EQ(IC::CoinBalance, 500);
    EXPECT_EQ(IC::GemBalance, 10);

    // Saved at once, to the data folder.
    store::Prefs::Reset();
    EXPECT_EQ(Stored()["m_CoinsCount"], 500);
    EXPECT_EQ(Stored()["m_PlayerName"], "Player");
}

TEST_F(ProfileTest, DefaultProfileRoundTripsThroughTheStore) {
    IC::LoadDefaultPlayer();
    // Copied before the live profile is dropped, to have something to compare the loaded one with.
    const PlayerData saved = *IC::m_PlayerData;
    IC::m_PlayerData.reset();
    store::Prefs::Reset();  // read back from disk
    IC::Load();
    ASSERT_TRUE(IC::m_PlayerData.has_value());
    EXPECT_EQ(*IC::m_PlayerData, saved);
}

TEST_F(ProfileTest, JsonKeysInOrderWithNullForAbsentValues) {
    // ordered_json keeps keys in the order they were added, whereas the library's default type
    // sorts them, so the order can be compared here.
    const ordered_json j = PlayerData{}.ToJson();
    const std::vector<std::string> expected = {"m_Loots",           "m_HasPlayedTutorial",
                                               "m_FlagID",          "m_MonthlyReward",
                                               "m_MonthlyPoints",   "m_CurrentDate",
                                               "m_WeeklyReward",    "m_WeeklyPoints",
                                               "m_WeaponIDs",       "m_BoughtWeapons",
                                               "m_WeaponUpgrades",  "m_PlayerSkinID",
                                               "m_BoughtSkins",     "m_HeadGear",
                                               "m_BodyGear",        "m_FootGear",
                                               "m_CurrentCostums",  "m_GemsCount",
                                               "m_CoinsCount",      "m_PlayerName",
                                               "m_IsSFX",           "m_IsMusic",
                                               "m_IsRightHand",     "m_IsTouchInput",
                                               "m_Sensitivity",     "m_PlayerXP",
                                               "m_VideoAdMainMenu", "m_VideoAdShopMenu",
                                               "m_VideoAdIAPMenu",  "m_LastFortunePlayedDate",
                                               "m_LastPlayedDate",  "m_DailyBonusCount",
                                               "BoostActivateTime", "m_IncomeBoosterTime",
                                               "m_BoosterMP",       "m_AchievmentStats",
                                               "m_DailyMission",    "m_NewItemsFromLoot",
                                               "m_FreeLootOffer"};
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, expected);
    // Absent values are written as null and not left out, so the set of keys stays the same for
    // any profile. The reward is different: it starts as empty text.
    EXPECT_TRUE(j["m_Loots"].is_null());
    EXPECT_TRUE(j["m_DailyMission"].is_null());
    EXPECT_TRUE(j["m_VideoAdIAPMenu"].is_null());
    EXPECT_EQ(j["m_MonthlyReward"], "");
    EXPECT_EQ(j["m_FlagID"], 218);
}

TEST_F(ProfileTest, NestedRecordsAreObjectsKeyedByTheirFields) {
    PlayerData p;
    Mission m;
    m.m_Class = 2;
    m.ID = 1;
    m.m_CompleteAmount = 10;
    m.Type = 3;
    m.m_CooldownTime = 0.5f;
    m.m_RewardType = MoneyType::Gem;
    m.m_RewardAmount = 6;
    m.m_Description = "Kill 10 \"enemies\"//nnow";
    m.m_IsSingleRound = true;
    // The second entry has no mission, to show that it is written as null and not as an empty
    // object.
    p.m_DailyMission = std::vector<DailyMission>{{m, 4.0f, ""}, {std::nullopt, 0.0f, ""}};
    p.m_VideoAdShopMenu = VideoAds{2, "2021-03-04 10:00:00"};

    const ordered_json j = p.ToJson();
    const ordered_json& mission = j["m_DailyMission"][0]["CurrentMission"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : mission.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"m_Class", "ID", "m_CompleteAmount", "Type",
                                              "m_CooldownTime", "m_RewardType", "m_RewardAmount",
                                              "m_Description", "m_IsSingleRound"}));
    // The enumeration is stored as its number, so reordering its members would change the meaning
    // of saved profiles.
    EXPECT_EQ(mission["m_RewardType"], 1);
    // The dumped text is compared, so 0.5 must be written in its short form.
    EXPECT_EQ(mission["m_CooldownTime"].dump(), "0.5");
    EXPECT_TRUE(j["m_DailyMission"][1]["CurrentMission"].is_null());
    EXPECT_EQ(j["m_VideoAdShopMenu"]["m_Count"], 2);

    // FromJsonText returns an optional, and an empty one never equals a value, so a failed read
    // fails here too.
    EXPECT_EQ(PlayerData::FromJsonText(p.ToJsonText()), p);
}

TEST_F(ProfileTest, ReadingIgnoresUnknownKeysAndMissingKeysKeepRecordValues) {
    // The gem count is a text where a number belongs, and the sensitivity is a whole number where
    // a float is kept: the first is ignored, the second converted.
    const auto p = PlayerData::FromJsonText(
        R"({"m_PlayerName": "Ann", "m_CoinsCount": 70, "m_FutureField": [1, 2],
            "m_GemsCount": "lots", "m_Sensitivity": 3})");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->m_PlayerName, "Ann");
    EXPECT_EQ(p->m_CoinsCount, 70);
    EXPECT_EQ(p->m_GemsCount, 0);  // mistyped: as if missing
    EXPECT_FLOAT_EQ(p->m_Sensitivity, 3.0f);
    EXPECT_FALSE(p->m_IsSFX);  // the record's value, not the new profile's
    EXPECT_EQ(p->m_FlagID, 218);
    EXPECT_TRUE(p->m_IsRightHand);
    EXPECT_EQ(p->m_FreeLootOffer, 1);
    EXPECT_FALSE(p->m_WeaponIDs.has_value());
    // This is valid JSON, but a profile must be an object. The next text is cut off and does not
    // parse at all.
    EXPECT_FALSE(PlayerData::FromJsonText("[1, 2]").has_value());
    EXPECT_FALSE(PlayerData::FromJsonText("{\"m_FlagID\": ").has_value());
}

TEST_F(ProfileTest, UnreadableStoredProfileIsReplacedByTheDefault) {
    // The text breaks off after the 12. Nothing is salvaged from it: the balance must be 500, the
    // default, and not 12.
    store::Prefs::SetString(IC::kSaveKey, "{\"m_CoinsCount\": 12");
    store::Prefs::SetInt(IC::kCleanKey, IC::kCleanMarker);
    IC::Load();
    ASSERT_TRUE(IC::m_PlayerData.has_value());
    EXPECT_EQ(IC::CoinBalance, 500);
    // The replacement is saved during Load, unlike a readable profile, which Load leaves as
    // stored.
    EXPECT_EQ(Stored()["m_CoinsCount"], 500);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "cannot be read"));
}

TEST_F(ProfileTest, BlankNamesBecomePlayer) {
    Store({{"m_PlayerName", "    "}});
    IC::Load();
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName, "Player");
    // Only a name made of nothing but spaces is replaced; a leading space before other characters
    // is kept, not trimmed.
    Store({{"m_PlayerName", " Max"}});
    IC::Load();
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName, " Max");
}

// The loaded list is never shorter than the weapon catalogue in these cases, and one that is
// already longer is not cut. With 40 stored and 55 weapons, 15 zeros are needed to reach 55.
TEST_F(ProfileTest, UpgradeListLengths) {
    struct Case {
        std::optional<int> stored;  // none: null
        int catalogue;
        std::size_t loaded;
    };
    const Case cases[] = {
        {37, 47, 47},
        {47, 47, 47},
        {50, 47, 60},  // older profiles gain ten weapons
        {0, 47, 47},
        {10, 47, 47},
        {36, 47, 47},  // still short: padded to the catalogue
        {std::nullopt, 47, 47},
        {40, 55, 55},
        {47, 52, 52},
    };
    for (const Case& c : cases) {
        // Load takes the catalogue size from this list, so it must be filled before the call.
        IC::m_Weapons.assign(static_cast<std::size_t>(c.catalogue), Weapon{});
        ordered_json profile = ordered_json::object();
        if (c.stored) {
            // The stored entries are 3, so a 3 in front proves old upgrades were kept, and a 0 at
            // the back proves the new entries start without any.
            profile["m_WeaponUpgrades"] = std::vector<int>(static_cast<std::size_t>(*c.stored), 3);
        } else {
            profile["m_WeaponUpgrades"] = nullptr;
        }
        Store(profile);
        IC::Load();
        const auto& upgrades = IC::m_PlayerData->m_WeaponUpgrades;
        ASSERT_TRUE(upgrades.has_value());
        EXPECT_EQ(upgrades->size(), c.loaded) << c.stored.value_or(-1) << "/" << c.catalogue;
        if (c.stored && *c.stored > 0) {
            EXPECT_EQ(upgrades->front(), 3);
        }
        // A null list counts as length 0. The last entry is checked only if the list grew, since
        // otherwise it is still a stored 3.
        if (upgrades->size() > static_cast<std::size_t>(c.stored.value_or(0))) {
            EXPECT_EQ(upgrades->back(), 0);
        }
    }
}

TEST_F(ProfileTest, ShortFixedListsArePadded) {
    Store({{"m_WeaponIDs", {5, 6}},
           {"BoostActivateTime", {"2021-03-04 10:00:00"}},
           {"m_AchievmentStats", {1, 2}},
           {"m_CurrentCostums", {2}}});
    IC::Load();
    const PlayerData& p = *IC::m_PlayerData;
    // Missing slots take the default weapon of the same position: the defaults are 0, 1, 7, 3, 4,
    // 8, so after 5 and 6 come 7, 3, 4, 8.
    EXPECT_EQ(p.m_WeaponIDs, (std::vector<int>{5, 6, 7, 3, 4, 8}));
    EXPECT_EQ(p.BoostActivateTime->size(), 6u);
    EXPECT_EQ(p.BoostActivateTime->front(), "2021-03-04 10:00:00");
    EXPECT_EQ(p.m_AchievmentStats->size(), 12u);
    // Costumes are padded with -1, because 0 could be taken for a real costume number.
    EXPECT_EQ(p.m_CurrentCostums, (std::vector<int>{2, -1, -1}));
}

TEST_F(ProfileTest, BoxAndKeyCounters) {
    // The text holds three boxes and then three keys, each as common, epic, legendary. A field
    // that is empty or not a number counts as 0 but keeps its place, so the 3 and 4 in the last
    // case still land on the epic and legendary keys.
    const std::pair<std::optional<std::string>, std::array<int, 6>> cases[] = {
        {"3,0,1,2,0,0", {3, 0, 1, 2, 0, 0}},
        {std::nullopt, {0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0}},
        {"4,5", {4, 5, 0, 0, 0, 0}},
        {"1,x,2,,3,4", {1, 0, 2, 0, 3, 4}},
    };
    for (const auto& [text, counters] : cases) {
        ordered_json profile = ordered_json::object();
        // Without a text the key is left out of the stored profile altogether.
        if (text) profile["m_Loots"] = *text;
        Store(profile);
        IC::Load();
        // The counters are statics and keep the values of the case before, so the zeros expected
        // after the first case show that Load overwrites them.
        EXPECT_EQ((std::array<int, 6>{IC::m_CommonBox, IC::m_EpicBox, IC::m_LegendaryBox,
                                      IC::m_CommonKey, IC::m_EpicKey, IC::m_LegendaryKey}),
                  counters)
            << text.value_or("null");
    }
}

TEST_F(ProfileTest, CleanMarkerDropsMissionsOncePerInstallation) {
    ordered_json profile = {{"m_DailyMission", {{{"m_CompleteAmount", 2.0}}}}};
    // Stored without the marker, as on an installation that has not been cleaned yet.
    Store(profile, false);
    IC::Load();
    EXPECT_FALSE(IC::m_PlayerData->m_DailyMission.has_value());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Cleaning Daily Missions"));
    EXPECT_EQ(store::Prefs::GetInt(IC::kCleanKey), 999);

    // Cleared so that the last check sees only what the second Load logs.
    engine::Log::ClearCaptured();
    // Only the profile is stored again, not the marker: the one written by the first Load must be
    // enough to keep the missions.
    store::Prefs::SetString(IC::kSaveKey, profile.dump());
    IC::Load();
    ASSERT_TRUE(IC::m_PlayerData->m_DailyMission.has_value());
    EXPECT_FLOAT_EQ(IC::m_PlayerData->m_DailyMission->at(0).m_CompleteAmount, 2.0f);
    EXPECT_FALSE(engine::Log::Contains("Cleaning Daily Missions"));
}

TEST_F(ProfileTest, LoadSetsLiveValuesAndDoesNotSave) {
    Store({{"m_CoinsCount", 11}, {"m_GemsCount", 22}, {"m_PlayerXP", 33}, {"m_BoosterMP", 200}});
    IC::Load();
    EXPECT_EQ(IC::CoinBalance, 11);
    EXPECT_EQ(IC::GemBalance, 22);
    EXPECT_EQ(IC::XPBalance, 33);
    EXPECT_EQ(IC::m_BoosterMP, 200);
    // A save writes m_Loots, so its absence shows that Load did not save.
    EXPECT_FALSE(Stored().contains("m_Loots"));  // the stored text is untouched
}

TEST_F(ProfileTest, SaveWritesTheLiveBalancesAndCounters) {
    IC::LoadDefaultPlayer();
    // Only the statics are changed, not the profile's own fields, so the stored numbers can only
    // come from Save copying them over.
    IC::CoinBalance = 1234;
    IC::GemBalance = 56;
    IC::XPBalance = 789;
    IC::m_BoosterMP = 300;
    // The counters not set here stay 0 from the default profile, which gives 3,0,1 for the boxes
    // and 2,0,0 for the keys.
    IC::m_CommonBox = 3;
    IC::m_LegendaryBox = 1;
    IC::m_CommonKey = 2;
    // A blank name is replaced on saving as well as on loading.
    IC::m_PlayerData->m_PlayerName = "  ";
    IC::Save();
    store::Prefs::Reset();
    const ordered_json j = Stored();
    EXPECT_EQ(j["m_CoinsCount"], 1234);
    EXPECT_EQ(j["m_GemsCount"], 56);
    EXPECT_EQ(j["m_PlayerXP"], 789);
    EXPECT_EQ(j["m_BoosterMP"], 300);
    EXPECT_EQ(j["m_Loots"], "3,0,1,2,0,0");
    EXPECT_EQ(j["m_PlayerName"], "Player");
}

TEST_F(ProfileTest, SaveWithoutProfileOrWhileSavingDoesNothing) {
    IC::Save();
    EXPECT_FALSE(store::Prefs::HasKey(IC::kSaveKey));
    // Now there is a profile, so only the m_IsSaving flag can hold the save back.
    IC::m_PlayerData.emplace();
    IC::m_IsSaving = true;
    IC::Save();
    EXPECT_FALSE(store::Prefs::HasKey(IC::kSaveKey));
}

// A store whose writes fail the way a full disk or a broken platform layer might.
class ThrowingPrefs : public store::PrefsFile {
public:
    ThrowingPrefs() : PrefsFile("") {}
    // Lets the same store fail first and work later, so a test can see whether saving recovers.
    bool fail = true;
    void SetString(const std::string& key, const std::string& value) override {
        // Thrown before the base class is called, so nothing of the failed save is stored.
        if (fail) throw std::runtime_error("store failed");
        PrefsFile::SetString(key, value);
    }
};

TEST_F(ProfileTest, SaveThatThrowsDoesNotBlockLaterSaves) {
    // The test keeps its own pointer to the store so that it can switch the failure off after
    // handing it over.
    auto prefs = std::make_shared<ThrowingPrefs>();
    store::Prefs::Use(prefs);
    IC::m_PlayerData.emplace();
    EXPECT_THROW(IC::Save(), std::runtime_error);
    // The exception reaches the caller, yet the flag must be cleared on the way out. If it stayed
    // set, later saves would return at once without writing.
    EXPECT_FALSE(IC::m_IsSaving);

    prefs->fail = false;
    IC::CoinBalance = 9;
    IC::Save();
    EXPECT_EQ(Stored()["m_CoinsCount"], 9);
}

TEST_F(ProfileTest, BadFloatsAndBrokenTextStillSaveReadably) {
    IC::LoadDefaultPlayer();
    // JSON has no way to write NaN, so the value cannot survive; it is expected back as 0, and the
    // rest of the profile must still be readable.
    IC::m_PlayerData->m_Sensitivity = std::numeric_limits<float>::quiet_NaN();
    // The bytes ff and fe never occur in valid UTF-8, and the JSON library by default throws when
    // asked to write them. Only the first three letters are compared below, so how the bad bytes
    // are replaced is left open.
    IC::m_PlayerData->m_PlayerName = std::string("Bad\xff\xfeName");
    IC::Save();
    store::Prefs::Reset();
    IC::m_PlayerData.reset();
    IC::Load();
    ASSERT_TRUE(IC::m_PlayerData.has_value());
    EXPECT_EQ(IC::CoinBalance, 500);  // the stored profile, not a new default
    EXPECT_FLOAT_EQ(IC::m_PlayerData->m_Sensitivity, 0.0f);
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName->substr(0, 3), "Bad");
}

TEST_F(ProfileTest, LazyAccessorsCreateMissingLists) {
    PlayerData p;
    EXPECT_TRUE(p.GetHeadGear().empty());
    // The getter created the list inside the profile; before the call it was absent.
    EXPECT_TRUE(p.m_HeadGear.has_value());
    EXPECT_EQ(p.GetPlayerStats(), std::vector<int>(12, 0));
    EXPECT_EQ(p.GetBoostActivateTime(), std::vector<std::string>(6));
    EXPECT_EQ(p.GetCurrentCostums(), (std::vector<int>{-1, -1, -1}));
    // The getter returns a reference to the stored list, so the added 4 is still there on the next
    // call.
    p.GetFootGear().push_back(4);
    EXPECT_EQ(p.GetFootGear(), std::vector<int>{4});
}

TEST_F(ProfileTest, PlayerLevelCountsThresholdsReached) {
    // Without any thresholds the level is 0, although the lowest level with thresholds is 1 here.
    EXPECT_EQ(IC::GetPlayerLevel(), 0);
    IC::m_LevelValues = {0, 100, 250};
    // The level is the number of thresholds at or below the XP. With 99 only the 0 is reached,
    // giving 1; with 100 the second is reached too, giving 2. Beyond the last threshold the level
    // stays at 3.
    const std::pair<int, int> cases[] = {{0, 1}, {99, 1}, {100, 2}, {250, 3}, {10000, 3}};
    for (const auto& [xp, level] : cases) {
        IC::XPBalance = xp;
        EXPECT_EQ(IC::GetPlayerLevel(), level) << xp;
    }
    // The thresholds need not be sorted. With 100 XP, 0 and 100 are reached, giving 2, while a
    // count that stopped at the first unreached value, 250, would give 0.
    IC::m_LevelValues = {250, 0, 100};
    IC::XPBalance = 100;
    EXPECT_EQ(IC::GetPlayerLevel(), 2);
}

TEST_F(ProfileTest, ResetClearsTheLiveState) {
    IC::LoadDefaultPlayer();
    IC::m_LootToOpen = 2;
    IC::m_WeeklyMapName = "Rust";
    TestWorld fresh;
    EXPECT_FALSE(IC::m_PlayerData.has_value());
    EXPECT_EQ(IC::CoinBalance, 0);
    // The starting value is -1 and not 0, so a reset that merely zeroed everything would fail
    // here.
    EXPECT_EQ(IC::m_LootToOpen, -1);
    EXPECT_EQ(IC::m_WeeklyMapName, "Desert");
    EXPECT_TRUE(IC::m_DefaultWeapons.empty());
}

}  // namespace
