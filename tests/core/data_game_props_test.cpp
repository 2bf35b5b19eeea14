/*
 * Covers the static helpers of GameProps: list and number packing, clock and date texts, reward
 * parsing, links and a few small utilities. Helpers read their input from arguments or from static
 * state such as GameSettings and InventoryController, so a test sets those statics first and then
 * calls the helper. Refused input shows in different ways: an exception from integer lists, an
 * empty optional from dates, false from rewards and empty text from links.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/GameProps.h"
#include "core/GameSettings.h"
#include "core/InventoryController.h"
#include "match/GM_DM.h"
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "platform/engine/game_object.h"
#include "tests/support/test_world.h"

namespace {

// GoogleTest builds a new fixture, and with it a new TestWorld, for each test. Building one puts
// the statics back to their first values, so what one test leaves in them does not reach the next.
class GamePropsTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(GamePropsTest, ListsAsText) {
    EXPECT_EQ(GameProps::ListToString(std::vector<int>{3}), "3");
    EXPECT_EQ(GameProps::ListToString(std::vector<int>{3, 0, 12}), "3,0,12");
    EXPECT_EQ(GameProps::ListToString(std::vector<int>{}), "");
    // An absent list and an empty one give the same text, so the difference is lost once a list is
    // written out.
    EXPECT_EQ(GameProps::ListToString(std::optional<std::vector<int>>{}), "");
    EXPECT_EQ(GameProps::ListToString(std::vector<std::string>{"a", "", "b"}), "a,,b");
    EXPECT_EQ(GameProps::StringToList(""), std::vector<int>{});
    EXPECT_EQ(GameProps::StringToList("5"), std::vector<int>{5});
    EXPECT_EQ(GameProps::StringToList("-1,0,47"), (std::vector<int>{-1, 0, 47}));
    // Empty elements count in a text list, so "a,,b" has three. An integer list cannot hold one:
    // the trailing comma in "1," leaves an empty last element and throws.
    EXPECT_EQ(GameProps::StringToStringList("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_THROW(GameProps::StringToList("1,x"), std::invalid_argument);
    EXPECT_THROW(GameProps::StringToList("1,"), std::invalid_argument);
}

TEST_F(GamePropsTest, OnlySpacesMeansCharacter32Only) {
    EXPECT_TRUE(GameProps::IsStringOnlySpaces("   "));
    EXPECT_TRUE(GameProps::IsStringOnlySpaces(""));
    EXPECT_TRUE(GameProps::IsStringOnlySpaces(std::optional<std::string>{}));
    EXPECT_FALSE(GameProps::IsStringOnlySpaces(" a "));
    // A tab is white space too, but only the space character, code 32, is accepted.
    EXPECT_FALSE(GameProps::IsStringOnlySpaces("\t"));
}

TEST_F(GamePropsTest, NetworkPackingRoundsHalvesToEven) {
    // The value is scaled by 100 and rounded with ties to even: 0.125 gives 12.5 and goes down to
    // 12, while 0.375 gives 37.5 and goes up to 38. Rounding ties away from zero would turn the
    // first into 13, and the two ends of a connection must agree on the number.
    const std::pair<float, int> floats[] = {{1.234f, 123},  {0.125f, 12}, {0.375f, 38},
                                            {-0.125f, -12}, {2.5f, 250},  {-1.005f, -100}};
    for (const auto& [value, packed] : floats) EXPECT_EQ(GameProps::FloatToInt(value), packed);
    EXPECT_FLOAT_EQ(GameProps::IntToFloat(123), 1.23f);

    // Vectors are scaled by 1000, so 0.0004 becomes 0.4 and is lost as 0. The smallest step that
    // survives unpacking is 0.001.
    const auto v = GameProps::Vector3ToIntArray({1.5f, -2.25f, 0.0004f});
    EXPECT_EQ(v, (std::array<int, 3>{1500, -2250, 0}));
    // Exact halves in float: 62.5, 187.5, -62.5.
    EXPECT_EQ(GameProps::Vector3ToIntArray({0.0625f, 0.1875f, -0.0625f}),
              (std::array<int, 3>{62, 188, -62}));
    const engine::Vector3 back = GameProps::IntArrayToVector3(std::array<int, 3>{1500, -2250, 1});
    EXPECT_FLOAT_EQ(back.x, 1.5f);
    EXPECT_FLOAT_EQ(back.y, -2.25f);
    EXPECT_FLOAT_EQ(back.z, 0.001f);
}

TEST_F(GamePropsTest, RandomRoomNameIsAHashAndTwelveDigits) {
    // The name is random, so several draws are checked; a single one could have the right shape by
    // chance.
    for (int i = 0; i < 20; ++i) {
        const std::string name = GameProps::GetRandomRoomName();
        ASSERT_EQ(name.size(), 13u);
        EXPECT_EQ(name[0], '#');
        for (char c : name.substr(1)) EXPECT_TRUE(c >= '0' && c <= '9') << name;
    }
}

TEST_F(GamePropsTest, RoundClockText) {
    // The remaining time is length minus passed, cut down to whole seconds: 300 - 241.5 leaves
    // 58.5 and shows 0:58. Past the end it stays at 0:00, and an hour shows as 60 minutes.
    const std::tuple<float, float, const char*> cases[] = {
        {0, 300, "5:00"},   {241.5f, 300, "0:58"}, {59.2f, 300, "4:00"}, {55, 300, "4:05"},
        {300, 300, "0:00"}, {301, 300, "0:00"},    {0, 0, "0:00"},       {0, 3600, "60:00"},
    };
    for (const auto& [passed, length, text] : cases) {
        EXPECT_EQ(GameProps::GetTimeLeftString(passed, length), text) << passed << "/" << length;
    }
}

TEST_F(GamePropsTest, RoundClockFollowsTheSelectedMode) {
    EXPECT_EQ(GameProps::GetTimeLeftString(0), "0:00");  // no map scene: no round length
    engine::GameObject* go = engine::GameObject::Create("GameModes");
    GameModeManager* manager = go->AddComponent<GameModeManager>();
    EXPECT_EQ(GameProps::GetTimeLeftString(0), "0:00");  // no mode selected

    // The deathmatch and PUBG lengths are statics of their mode classes and are set here, so 600 -
    // 5 leaves 595 seconds, or 9:55. Flags and Rambo are expected to use 300 seconds without being
    // set.
    GM_DM::TotalRoundTime = 600;
    GM_PUBG::TotalRoundTime = 45;
    const std::tuple<GameType, float, const char*> cases[] = {
        {GameType::Flags, 241.5f, "0:58"},
        {GameType::Deathmatch, 5, "9:55"},
        {GameType::Rambo, 0, "5:00"},
        {GameType::PUBG, 0, "0:45"},
    };
    for (const auto& [mode, passed, text] : cases) {
        manager->SelectedGameType = mode;
        EXPECT_EQ(GameProps::GetTimeLeftString(passed), text) << static_cast<int>(mode);
    }
}

TEST_F(GamePropsTest, ServerDateIsReadToTheMinute) {
    EXPECT_FALSE(GameProps::GetServerDate().has_value());  // no profile
    InventoryController::m_PlayerData.emplace();
    EXPECT_FALSE(GameProps::GetServerDate().has_value());  // no status reply yet

    // The reply still has its JSON quotes, a T separator and a fraction, a form that
    // DateTime::Parse itself refuses. The seconds are dropped, so 17:08:59.123 becomes 17:08:00.
    InventoryController::m_PlayerData->m_CurrentDate = "\"2021-03-04T17:08:59.123\"";
    auto date = GameProps::GetServerDate();
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->Format(), "2021-03-04 17:08:00");
    EXPECT_EQ(GameProps::GetCustomDateTime(), "2021/03");

    // Besides broken text, the list has dates of the right shape that cannot exist, 30 February
    // and hour 25, and a date without a time.
    for (const char* bad : {"<html>error</html>", "\"2021-03-04\"", "\"2021-02-30T10:00:00\"",
                            "\"2021-03-04T25:00:00\"", "\"x-03-04T10:00:00\""}) {
        InventoryController::m_PlayerData->m_CurrentDate = bad;
        EXPECT_FALSE(GameProps::GetServerDate().has_value()) << bad;
    }
}

TEST_F(GamePropsTest, RewardTexts) {
    struct Case {
        const char* text;
        bool ok;
        int coins, gems, place;
    };
    // The place is optional and reads as 0 when left out. One bad field refuses the whole text, so
    // "5,6,x" gives zeros and not 5 and 6.
    const Case cases[] = {
        {"500,20", true, 500, 20, 0}, {"500,20,3", true, 500, 20, 3}, {"", false, 0, 0, 0},
        {"500", false, 0, 0, 0},      {"abc,1", false, 0, 0, 0},      {"5,6,x", false, 0, 0, 0},
    };
    InventoryController::m_PlayerData.emplace();
    for (const Case& c : cases) {
        InventoryController::m_PlayerData->m_MonthlyReward = c.text;
        InventoryController::m_PlayerData->m_WeeklyReward = c.text;
        // Starting from -1 shows that the outputs are written even when the text is refused: they
        // must come back as 0.
        int coins = -1, gems = -1, place = -1;
        EXPECT_EQ(GameProps::GetMonthlyReward(coins, gems, place), c.ok) << c.text;
        EXPECT_EQ(std::tie(coins, gems, place), std::tie(c.coins, c.gems, c.place)) << c.text;
        EXPECT_EQ(GameProps::GetWeeeklyReward(coins, gems, place), c.ok) << c.text;
        EXPECT_EQ(std::tie(coins, gems, place), std::tie(c.coins, c.gems, c.place)) << c.text;
    }
}

TEST_F(GamePropsTest, LinksComeFromTheSettings) {
    GameSettings s;
    // The data host ends in a slash and the two API hosts do not, yet the expected links have a
    // single slash after the host in both cases.
    s.m_DataHost = "http://data.test/";
    s.m_ApiHost = "http://api.test";
    s.m_DebugApiHost = "http://debug.test";
    s.m_GameID = "com.vask.game";
    GameSettings::SetCurrent(s);

    EXPECT_EQ(GameProps::m_VersionLink(), "http://data.test/Vask/Version/");
    EXPECT_EQ(GameProps::m_StatusLink(), "http://data.test/Vask/Scripts/Status");
    EXPECT_EQ(GameProps::m_TimeLink(), "http://data.test/GetTime.php");
    EXPECT_EQ(GameProps::DataLink(0), "http://data.test/Vask/Data/Weapons.csv");
    EXPECT_EQ(GameProps::DataLink(4), "http://data.test/Vask/Data/Other.csv");
    // Index 4 is the last one with a table; 5 and -1 give empty text instead of reading outside
    // the list.
    EXPECT_EQ(GameProps::DataLink(5), "");
    EXPECT_EQ(GameProps::DataLink(-1), "");
    EXPECT_EQ(GameProps::m_UpdateLink(), "market://details?id=com.vask.game");
    EXPECT_EQ(GameProps::m_BuyLootLink(), "http://data.test/Vask/Scripts/BuyLoot.php");

    EXPECT_EQ(GameProps::GetApiBaseLink(), "http://api.test/api/");
    InventoryController::m_IsDebugDB = 1;
    EXPECT_EQ(GameProps::GetApiBaseLink(), "http://debug.test/api/");
    // Only the value 1 selects the debug host. The setting is not a plain yes or no, so 2 gives
    // the normal host again.
    InventoryController::m_IsDebugDB = 2;
    EXPECT_EQ(GameProps::GetApiBaseLink(), "http://api.test/api/");
}

TEST_F(GamePropsTest, PromoLinkOnlyForAPlainStoreId) {
    InventoryController::m_PromoGameLink = "com.vask.promo_2";
    EXPECT_EQ(GameProps::GetLinkToPromoGame(), "market://details?id=com.vask.promo_2");
    // The id goes straight into a link, so it must be at least two parts joined by single dots,
    // each part starting with a letter: "promo" has one part and "com.1x" starts its second with a
    // digit. Characters such as &, / or a space would change the link itself.
    for (const char* bad : {"", "com.x&referrer=evil", "x/../y", "a b", "id\r", "promo", "com..x",
                            ".com.x", "com.x.", "com.1x", "_com.x", "..", "com.x/y"}) {
        InventoryController::m_PromoGameLink = bad;
        EXPECT_EQ(GameProps::GetLinkToPromoGame(), "") << bad;
    }
}

TEST_F(GamePropsTest, EnumerationsKeepTheirValuesAndNames) {
    // This is also the length the profile tests expect for the list of achievement counters, so a
    // change here changes that list too.
    EXPECT_EQ(static_cast<int>(AchievementType::Count), 12);
    EXPECT_EQ(static_cast<int>(ELocalNotification::DailyQuest24), 12);
    EXPECT_EQ(ToString(ELocalNotification::FreeCoinsShop), "FreeCoinsShop");
    EXPECT_EQ(ToString(ELocalNotification::day45), "day45");
    EXPECT_EQ(ToString(GameProps::GetPlatform()), "Android");
    EXPECT_EQ(GameProps::m_MapNames[13], "Cargoship");
    EXPECT_TRUE(GameProps::IsMapName("Planet69"));
    EXPECT_FALSE(GameProps::IsMapName("Rizaza"));
}

TEST_F(GamePropsTest, QuicksortSortsTheRangeOnly) {
    std::vector<int> v{9, 5, 3, 8, 1, 7, 0};
    // Both bounds are inclusive. Indexes 1 to 5 hold 5, 3, 8, 1, 7 and are sorted, while the 9 in
    // front and the 0 behind stay, though a sort of the whole list would move them.
    GameProps::Quicksort(v, 1, 5);
    EXPECT_EQ(v, (std::vector<int>{9, 1, 3, 5, 7, 8, 0}));
}

TEST_F(GamePropsTest, ResetRestoresTheFirstValues) {
    GameProps::m_EnoughPlayer = 1;
    GameProps::m_LastMapName = "Oasis";
    GameProps::m_LastPlayedDate = DateTime::Parse("2021-03-04 17:08:59");
    // Building a second world does the reset, while the fixture's own world still exists.
    TestWorld fresh;
    EXPECT_EQ(GameProps::m_EnoughPlayer, -1);
    EXPECT_EQ(GameProps::m_LastMapName, "");
    EXPECT_FALSE(GameProps::m_LastPlayedDate.has_value());
}

}  // namespace
