/*
 * Checks how CSV text becomes InventoryController's static lists and tuning values, and how a
 * malformed or unusable table is refused. Helpers build a valid weapons row and a valid 29-line
 * tuning table, and most refusal cases change a single cell or line of these. Those cases are data
 * for one parameterised test, which expects a TableError that names the place and the problem. The
 * remaining tests follow accepted text into the fields, or check that a refusal leaves earlier
 * content in place. The parsers share state: loaded weapons decide which weapon ids the tuning
 * table may name, so some tests clear them first.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "core/InventoryController.h"
#include "core/TableParsers.h"
#include "core/TextParse.h"
#include "platform/engine/log.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;

// Empty cells keep their commas, so later columns stay in position. Nothing is quoted: a comma
// inside a cell would turn it into two columns.
std::string Join(const std::vector<std::string>& cols) {
    std::string out;
    for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? "," : "") + cols[i];
    return out;
}

// A weapons row with `count` columns: level values grow by level, so each list can be checked.
std::string WeaponRow(int count) {
    // Each number carries its own column index, so a value read from the wrong column shows which
    // one was read. Column 12 becomes 12.5 and column 13, an integer column, becomes 13.
    std::vector<std::string> cols;
    for (int c = 0; c < count; ++c) {
        if (c == 0) {
            cols.push_back("Rifle");
        } else if (c == 61) {
            cols.push_back("Extra text");
        } else if (c == 13 || c == 14 || c == 49 || c == 50 || (c >= 51 && c <= 60)) {
            // These columns are parsed as integers and would be refused with a fraction. Column 50
            // is the currency, where 50 itself would be refused, so it gets 1, which reads as Gem.
            cols.push_back(c == 50 ? "1" : std::to_string(c));
        } else {
            cols.push_back(std::to_string(c) + ".5");
        }
    }
    return Join(cols);
}

// The 29 lines of a small tuning table.
std::vector<std::string> OtherLines() {
    return {"Health,40",
            "Ammo,30",
            "Armor,20",
            "10,20,30,40,1",
            "1",
            "Armor,25,1,0,300",
            "Armor,50,1,1,10",
            "Ammo,25,1,0,300",
            "Ammo,50,1,1,10",
            "Damage,10,1,0,500",
            "X,25,48,1,15",
            ",0",
            "Jetpack,2.5",
            "Cape,0",
            "2,4.5,Rust,1,21,5",
            "1,0,19,1.5",
            "4,20,40,11,22,33",
            "1,0,700,15,5,0,1,7,3,4,8,1,45,0",
            "0,100,250",
            "100,1000,20,100,2",
            "100,500,1000",
            "5,10,20",
            "100,200,300",
            "60",
            "8",
            "0.75",
            "1,2,3",
            "50,2,2",
            "1,01, 1,0,com.vask.promo"};
}

// The terminator also follows the last line. Passing a carriage return plus line feed as end gives
// the Windows form of the same table.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string out;
    for (const std::string& line : lines) out += line + end;
    return out;
}

class TablesTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(TablesTest, WeaponRowFillsEveryLevelList) {
    // 62 columns are the least a row may have; 70 shows that surplus columns are ignored.
    for (int columns : {62, 70}) {
        TableParsers::CreateWeaponsFromData(WeaponRow(columns) + "\n" + WeaponRow(columns));
        ASSERT_EQ(IC::m_Weapons.size(), 2u);
        // The second row is examined because it would reveal lists carried over from the first: 22
        // values per list where 11 are expected.
        const Weapon& w = IC::m_Weapons[1];
        EXPECT_EQ(w.m_WeaponName, "Rifle");
        ASSERT_EQ(w.m_BaseDamage.size(), 11u);
        ASSERT_EQ(w.m_FireDelay.size(), 11u);
        ASSERT_EQ(w.m_LoadingTime.size(), 11u);
        ASSERT_EQ(w.m_Spread.size(), 11u);
        ASSERT_EQ(w.m_UpgradePrice.size(), 10u);
        // The expected values trace the layout: base damage fills columns 1 to 11, fire delay 15
        // to 25, loading time 26 to 36, spread 37 to 47 and upgrade prices 51 to 60. The first and
        // last value of a list therefore show where it starts and stops.
        EXPECT_FLOAT_EQ(w.m_BaseDamage.front(), 1.5f);
        EXPECT_FLOAT_EQ(w.m_BaseDamage.back(), 11.5f);
        EXPECT_FLOAT_EQ(w.m_HeadShotDamage, 12.5f);
        EXPECT_EQ(w.m_BulltersInClip, 13);
        EXPECT_EQ(w.m_AllBullets, 14);
        EXPECT_FLOAT_EQ(w.m_FireDelay.front(), 15.5f);
        EXPECT_FLOAT_EQ(w.m_LoadingTime.front(), 26.5f);
        EXPECT_FLOAT_EQ(w.m_Spread.back(), 47.5f);
        EXPECT_FLOAT_EQ(w.m_Weight, 48.5f);
        EXPECT_EQ(w.m_BoughtPrice, 49);
        EXPECT_EQ(w.m_Currency, MoneyType::Gem);
        EXPECT_EQ(w.m_UpgradePrice.front(), 51);
        EXPECT_EQ(w.m_UpgradePrice.back(), 60);
        EXPECT_EQ(w.m_ExtraInfo, "Extra text");
    }
}

struct BadTable {
    const char* name;
    void (*parse)(std::string_view);
    std::string text;
    const char* file;
    // Both count from 1. Column 0 marks a fault with no single cell to blame, such as a row that
    // is too short or a table without rows.
    int line, column;
    const char* problem;
};

class BadTableTest : public TablesTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadTableTest, IsRefusedNamingTheFileLineAndColumn) {
    const BadTable& c = GetParam();
    try {
        c.parse(c.text);
        // Reached only if the parser returned normally. FAIL ends the test here, and an exception
        // of another type is not caught below, so it fails the test too.
        FAIL() << "accepted";
    } catch (const TableError& e) {
        EXPECT_EQ(e.File(), c.file);
        EXPECT_EQ(e.Line(), c.line);
        EXPECT_EQ(e.Column(), c.column);
        // The problem is matched as a fragment, so a case need not repeat the whole message.
        EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
}

// A weapons row whose column `c` holds `text`.
std::string WeaponWith(std::size_t c, const std::string& text) {
    // The row needs a name because Split returns views into it. A temporary would be destroyed
    // before the views are copied into cols.
    const std::string row = WeaponRow(62);
    const std::vector<std::string_view> pieces = TextParse::Split(row, ',');
    std::vector<std::string> cols(pieces.begin(), pieces.end());
    cols[c] = text;
    return Join(cols);
}

std::string OtherWith(int line, const std::string& text) {
    auto lines = OtherLines();
    lines[static_cast<std::size_t>(line)] = text;
    return Lines(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTableTest,
    ::testing::Values(
        BadTable{"ShortWeaponRow", TableParsers::CreateWeaponsFromData,
                 WeaponRow(62) + "\n\n" + WeaponRow(61), "Weapons.csv", 3, 0, "62 columns"},
        BadTable{"WeaponNotANumber", TableParsers::CreateWeaponsFromData,
                 WeaponRow(62).replace(WeaponRow(62).find(",13,"), 4, ",ten,"), "Weapons.csv", 1,
                 14, "\"ten\" is not an integer"},
        BadTable{"DecimalComma", TableParsers::CreateWeaponsFromData,
                 WeaponRow(62).replace(WeaponRow(62).find("48.5"), 4, "48;5"), "Weapons.csv", 1, 49,
                 "not a decimal"},
        BadTable{"ShortSkinRow", TableParsers::CreateSkinsFromData, "0,0,Recruit,0,0\n10,1,Ace",
                 "Skins.csv", 2, 0, "5 columns"},
        BadTable{"SkinPrice", TableParsers::CreateSkinsFromData, "1e3,0,Recruit,0,0", "Skins.csv",
                 1, 1, "not an integer"},
        BadTable{"MissionAmount", TableParsers::CreateMissionsFromData, "0,0,many", "Missions.csv",
                 1, 3, "not a decimal"},
        BadTable{"GearSlot", TableParsers::CreateGearsFromData, "head,0,10,Cap,1,0", "Gears.csv", 1,
                 1, "not an integer"},
        BadTable{"OtherTooShort", TableParsers::CreateOtherData, "Health,50\nAmmo,50\n",
                 "Other.csv", 4, 0, "29 lines"},
        BadTable{"OtherFixedLineShort", TableParsers::CreateOtherData,
                 OtherWith(17, "0,0,500,10,0,0,1,7"), "Other.csv", 18, 0, "14 columns"},
        BadTable{"OtherWholeLine", TableParsers::CreateOtherData, OtherWith(23, "60,1"),
                 "Other.csv", 24, 0, "one integer"},
        BadTable{"OtherZeroDivisor", TableParsers::CreateOtherData, OtherWith(24, "0"), "Other.csv",
                 25, 1, "divisor of 0"},
        BadTable{"OtherZeroPrizeDivisor", TableParsers::CreateOtherData,
                 OtherWith(16, "5,0,50,10,20,40"), "Other.csv", 17, 2, "divisor of 0"},
        BadTable{"OtherBadLevel", TableParsers::CreateOtherData, OtherWith(18, "0,100,,250"),
                 "Other.csv", 19, 3, "not an integer"},
        // The bad value is shown with printable characters only, and cut short.
        BadTable{"ControlBytesShownAsQuestionMarks", TableParsers::CreateSkinsFromData,
                 "0,0,Recruit,0,0\n1\x1b[2J\x07\xc3\xa9,0,Ace,0,0", "Skins.csv", 2, 1,
                 "\"1?[2J???\" is not an integer"},
        BadTable{"LongValueCutShort", TableParsers::CreateSkinsFromData,
                 std::string(300, '7') + "x,0,Recruit,0,0", "Skins.csv", 1, 1,
                 "\"777777777777777777777777...\" is not an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that read as numbers but that the game cannot use.
INSTANTIATE_TEST_SUITE_P(
    Unusable, BadTableTest,
    ::testing::Values(
        BadTable{"NoWeapons", TableParsers::CreateWeaponsFromData, "\n\n", "Weapons.csv", 1, 0,
                 "the table has no weapons"},
        BadTable{"NoSkins", TableParsers::CreateSkinsFromData, "", "Skins.csv", 1, 0,
                 "the table has no skins"},
        BadTable{"WeaponCurrency", TableParsers::CreateWeaponsFromData, WeaponWith(50, "2"),
                 "Weapons.csv", 1, 51, "2 is not a currency"},
        BadTable{"WeaponPrice", TableParsers::CreateWeaponsFromData, WeaponWith(49, "-1"),
                 "Weapons.csv", 1, 50, "a price of -1"},
        BadTable{"UpgradePrice", TableParsers::CreateWeaponsFromData, WeaponWith(55, "-5"),
                 "Weapons.csv", 1, 56, "a price of -5"},
        BadTable{"FireDelay", TableParsers::CreateWeaponsFromData, WeaponWith(20, "0"),
                 "Weapons.csv", 1, 21, "a fire delay of 0"},
        BadTable{"LoadingTime", TableParsers::CreateWeaponsFromData, WeaponWith(26, "-0.5"),
                 "Weapons.csv", 1, 27, "a loading time of -0.5"},
        BadTable{"SkinPriceNegative", TableParsers::CreateSkinsFromData, "-300,0,Ace,0,0",
                 "Skins.csv", 1, 1, "a price of -300"},
        BadTable{"SkinCurrency", TableParsers::CreateSkinsFromData, "0,-1,Ace,0,0", "Skins.csv", 1,
                 2, "-1 is not a currency"},
        BadTable{"SkinLootType", TableParsers::CreateSkinsFromData, "0,0,Ace,0,3", "Skins.csv", 1,
                 5, "3 is not a loot type"},
        BadTable{"MissionRewardType", TableParsers::CreateMissionsFromData,
                 "0,0,10,0,0,2,7,100,Kill", "Missions.csv", 1, 7, "7 is not a currency"},
        BadTable{"GearCurrency", TableParsers::CreateGearsFromData, "0,5,10,Cap,1,0", "Gears.csv",
                 1, 2, "5 is not a currency"},
        BadTable{"GearPrice", TableParsers::CreateGearsFromData, "1,0,-10,Vest,1,0", "Gears.csv", 1,
                 3, "a price of -10"},
        BadTable{"GearLootType", TableParsers::CreateGearsFromData, "2,0,10,Boots,1,-1",
                 "Gears.csv", 1, 6, "-1 is not a loot type"},
        BadTable{"BoostCurrency", TableParsers::CreateOtherData, OtherWith(5, "Armor,25,1,2,300"),
                 "Other.csv", 6, 4, "2 is not a currency"},
        BadTable{"BoostPrice", TableParsers::CreateOtherData, OtherWith(6, "Armor,50,1,1,-10"),
                 "Other.csv", 7, 5, "a price of -10"},
        BadTable{"WeeklyRoundLength", TableParsers::CreateOtherData,
                 OtherWith(14, "2,0,Rust,1,21,5"), "Other.csv", 15, 2, "a round length of 0"},
        BadTable{"NegativePrizeDivisor", TableParsers::CreateOtherData,
                 OtherWith(16, "4,-20,40,11,22,33"), "Other.csv", 17, 2, "a divisor of -20"},
        BadTable{"StatusPeriodZero", TableParsers::CreateOtherData,
                 OtherWith(17, "1,0,700,15,5,0,1,7,3,4,8,1,0,0"), "Other.csv", 18, 13,
                 "a status-post period of 0"},
        BadTable{"StatusPeriodNegative", TableParsers::CreateOtherData,
                 OtherWith(17, "1,0,700,15,5,0,1,7,3,4,8,1,-30,0"), "Other.csv", 18, 13,
                 "a status-post period of -30"},
        BadTable{"BoxPrice", TableParsers::CreateOtherData, OtherWith(20, "100,-500,1000"),
                 "Other.csv", 21, 2, "a price of -500"},
        BadTable{"KeyPrice", TableParsers::CreateOtherData, OtherWith(21, "-5,10,20"), "Other.csv",
                 22, 1, "a price of -5"},
        BadTable{"ShortBoxPrices", TableParsers::CreateOtherData, OtherWith(20, "100,500"),
                 "Other.csv", 21, 0, "the box prices needs 3 columns"},
        BadTable{"ShortKeyPrices", TableParsers::CreateOtherData, OtherWith(21, "5"), "Other.csv",
                 22, 0, "the key prices needs 3 columns"},
        BadTable{"ShortBoosterLevels", TableParsers::CreateOtherData, OtherWith(22, "100,200"),
                 "Other.csv", 23, 0, "the income-booster levels needs 3 columns"},
        BadTable{"BoosterPeriod", TableParsers::CreateOtherData, OtherWith(23, "0"), "Other.csv",
                 24, 1, "a booster period of 0"},
        BadTable{"NegativeCopyCatDivisor", TableParsers::CreateOtherData, OtherWith(24, "-8"),
                 "Other.csv", 25, 1, "a divisor of -8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TablesTest, RefusedTableKeepsThePreviousContent) {
    TableParsers::CreateWeaponsFromData(WeaponRow(62));
    // The first row of this table is good and the second stops at 20 columns, so the error arises
    // after part of the table has been read. The list must still hold its one row afterwards.
    EXPECT_THROW(TableParsers::CreateWeaponsFromData(WeaponRow(62) + "\n" + WeaponRow(20)),
                 TableError);
    EXPECT_EQ(IC::m_Weapons.size(), 1u);

    // Only id 0 exists with one weapon loaded, so the valid tuning table would be refused. An
    // empty weapon list turns that check off.
    IC::m_Weapons.clear();  // the tuning table's new-profile weapons name ids up to 8
    TableParsers::CreateOtherData(Lines(OtherLines()));
    // The changed entry lacks its third column and comes near the end of the table, so the parser
    // has already been through 27 good lines when it throws.
    EXPECT_THROW(TableParsers::CreateOtherData(OtherWith(27, "50,2")), TableError);
    EXPECT_EQ(IC::m_CopyCatDelta, 8);
    EXPECT_EQ(IC::m_AdShowCount, 2);
}

TEST_F(TablesTest, WindowsLineEndsAndByteOrderMarkAreTolerated) {
    // The mark must be dropped before the first cell is read, or the first pick-up's name would
    // start with three extra bytes. The carriage return must go as well, or it would end up in the
    // promo link, the last cell of the last line.
    TableParsers::CreateOtherData("\xEF\xBB\xBF" + Lines(OtherLines(), "\r\n"));
    EXPECT_EQ(IC::m_PickUp[0].m_Name, "Health");
    EXPECT_TRUE(IC::m_IsAndroidHouseAdsOn);
    EXPECT_EQ(IC::m_PromoGameLink, "com.vask.promo");
    EXPECT_EQ(IC::m_WeeklyMapName, "Rust");

    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows. Joined up, the 0 of the first price would become part of the last escape.
    TableParsers::CreateSkinsFromData(
        "\xEF\xBB\xBF"
        "0,0,Recruit,0,0\r\n25,1,Ace,3,2\r\n");
    ASSERT_EQ(IC::m_Skins.size(), 2u);
    EXPECT_EQ(IC::m_Skins[0].m_Price, 0);
    // The type is the last cell of its row, so a carriage return left in place would make it
    // unreadable as an integer.
    EXPECT_EQ(IC::m_Skins[1].m_Type, LootType::Legendary);

    TableParsers::CreateMissionsFromData("0,0,10,0,0,2,0,100,Kill 10\r\n");
    EXPECT_EQ(IC::m_Missions[0].m_Description, "Kill 10");
}

// Groups digits and uses a decimal comma, as some user locales do.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The octal 3 asks for groups of three digits, so this locale writes 1000 as 1.000. A parser
    // that follows it would take the point in 48.5 for a digit separator.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(TablesTest, DecimalsUseAPointWhateverTheLocale) {
    // The new locale owns the facet made with new and deletes it when its last user is gone. The
    // call returns the locale that was global before, which is needed to restore it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    TableParsers::CreateWeaponsFromData(WeaponRow(62));
    // The old locale comes back before the check, so neither the failure output nor later tests
    // run with the comma locale.
    std::locale::global(previous);
    EXPECT_FLOAT_EQ(IC::m_Weapons[0].m_Weight, 48.5f);
}

TEST_F(TablesTest, SkinsAndBlanksAroundNumbers) {
    // The second row tries several tolerated forms: blanks and a tab around numbers, a plus sign
    // and a sixth column that is ignored. Blanks are dropped only for numbers, as the name check
    // below shows.
    TableParsers::CreateSkinsFromData("0,0,Recruit,0,0\n 40 ,1, Ace Pilot ,\t7,+1,extra\n");
    ASSERT_EQ(IC::m_Skins.size(), 2u);
    const Skin& s = IC::m_Skins[1];
    EXPECT_EQ(s.m_Price, 40);
    EXPECT_EQ(s.m_Currency, MoneyType::Gem);
    EXPECT_EQ(s.m_Name, " Ace Pilot ");  // texts are verbatim
    EXPECT_EQ(s.m_LootWeight, 7);
    EXPECT_EQ(s.m_Type, LootType::Epic);
}

TEST_F(TablesTest, MissionColumnsAndShortRows) {
    // The rows have ten, five and two columns. The first has one too many because its description
    // contains a comma. The others end early, and the fields they do not reach keep the values of
    // a fresh Mission.
    TableParsers::CreateMissionsFromData(
        "2,1,10,3,1,0.5,1,6,Kill ten,with the sniper\n"
        "1,6,3,0,2\n"
        "0,0\n");
    ASSERT_EQ(IC::m_Missions.size(), 3u);
    const Mission& m = IC::m_Missions[0];
    EXPECT_EQ(m.m_Class, 2);
    EXPECT_EQ(m.ID, 1);
    EXPECT_FLOAT_EQ(m.m_CompleteAmount, 10.0f);
    EXPECT_EQ(m.Type, 3);
    EXPECT_TRUE(m.m_IsSingleRound);
    EXPECT_FLOAT_EQ(m.m_CooldownTime, 0.5f);
    EXPECT_EQ(m.m_RewardType, MoneyType::Gem);
    EXPECT_EQ(m.m_RewardAmount, 6);
    EXPECT_EQ(m.m_Description, "Kill ten");           // a description ends at its first comma
    EXPECT_FALSE(IC::m_Missions[1].m_IsSingleRound);  // only the integer 1 is true
    EXPECT_EQ(IC::m_Missions[1].m_Description, "");
    EXPECT_EQ(IC::m_Missions[2].ID, 0);
}

TEST_F(TablesTest, GearsGoToTheirSlotInFileOrder) {
    // Slots 0, 1 and 2 lead to head, body and foot. Wings names slot 3, which has no list, so the
    // row is dropped without an error, and the five rows yield only four gears.
    TableParsers::CreateGearsFromData(
        "0,0,100,Cap,10,0\n1,1,20,Vest,5,1\n0,1,30,Helmet,2,2\n3,0,1,Wings,1,0\n2\n");
    ASSERT_EQ(IC::m_HeadGears.size(), 2u);
    ASSERT_EQ(IC::m_BodyGears.size(), 1u);
    ASSERT_EQ(IC::m_FootGears.size(), 1u);
    EXPECT_EQ(IC::m_HeadGears[0].m_Name, "Cap");
    EXPECT_EQ(IC::m_HeadGears[1].m_Name, "Helmet");
    EXPECT_EQ(IC::m_HeadGears[1].m_Type, LootType::Legendary);
    EXPECT_EQ(IC::m_BodyGears[0].m_Currency, MoneyType::Gem);
    EXPECT_EQ(IC::m_FootGears[0].m_Name, "");  // a row of only the slot keeps record values
}

TEST_F(TablesTest, OtherTableByLineNumber) {
    // The added text is the thirtieth line. Reading stops after the 29 known ones, so its content
    // does not matter.
    TableParsers::CreateOtherData(Lines(OtherLines()) + "ignored line 29\n");
    ASSERT_EQ(IC::m_PickUp.size(), 3u);
    EXPECT_EQ(IC::m_PickUp[1].m_Name, "Ammo");
    EXPECT_EQ(IC::m_PickUp[1].m_BonusAmount, 30);
    // Each platform's pair puts the second share before the first. From 10,20,30,40,1 iOS gets
    // second 10 and first 20, and Android gets second 30 and first 40.
    EXPECT_EQ(IC::m_iOSConform->m_SecondShare, 10);
    EXPECT_EQ(IC::m_iOSConform->m_FirstShare, 20);
    EXPECT_EQ(IC::m_AndroidConform->m_SecondShare, 30);
    EXPECT_EQ(IC::m_AndroidConform->m_FirstShare, 40);
    EXPECT_EQ(IC::m_Holiday, 1);

    ASSERT_EQ(IC::m_Boosts.size(), 6u);
    const Boost& b = IC::m_Boosts[5];
    EXPECT_EQ(b.m_Name, "X");
    EXPECT_EQ(b.m_BoostCount, 25);
    // The row is X,25,48,1,15. Its third cell is present but its number is not used: the duration
    // becomes 1 for such a row.
    EXPECT_FLOAT_EQ(b.m_BoostDuration, 1.0f);  // not 48
    EXPECT_EQ(b.m_Currency, MoneyType::Gem);
    EXPECT_EQ(b.m_BuyPrice, 15);

    // Three lines describe rents, but only Jetpack,2.5 gives an entry. Cape,0 shows that a name is
    // not enough when the number is 0.
    ASSERT_EQ(IC::m_Rents.size(), 1u);
    EXPECT_EQ(IC::m_Rents[0].m_ItemName, "Jetpack");

    EXPECT_EQ(IC::m_WeeklyWeaponID, 2);
    EXPECT_FLOAT_EQ(IC::m_WeeklyRoundTime, 4.5f);
    EXPECT_EQ(IC::m_WeeklyMapName, "Rust");
    EXPECT_TRUE(IC::m_IsWeeklyTournamentOn);
    EXPECT_EQ(IC::m_WeeklyTournamentEndHour, 21);  // the hour comes before the day
    EXPECT_EQ(IC::m_WeeklyTournamentEndDay, 5);
    // These four come from 1,0,19,1.5 in that order: the kills-or-points flag, the monthly switch,
    // the end hour and the damage factor for mobile.
    EXPECT_TRUE(IC::m_IsKillsOrPointsForMT);
    EXPECT_FALSE(IC::m_IsMonthlyTouramentOn);
    EXPECT_EQ(IC::m_MonthlyTournamentEndHour, 19);
    EXPECT_FLOAT_EQ(IC::m_DamageMulForMobile, 1.5f);
    EXPECT_FLOAT_EQ(IC::m_XPDelta, 4.0f);
    EXPECT_EQ(IC::m_MissionRewardEXP, (std::vector<int>{11, 22, 33}));
    EXPECT_TRUE(IC::m_IsSale);
    // Entry 17 is the longest fixed line, with 14 columns. Coins, gems and XP are its columns 3 to
    // 5, the six weapon ids columns 6 to 11, and the debug switch, the update time and the level
    // switch columns 12 to 14.
    EXPECT_EQ(IC::_DefCoins, 700);
    EXPECT_EQ(IC::_DefGems, 15);
    EXPECT_EQ(IC::_DefXP, 5);
    EXPECT_EQ(IC::m_DefaultWeapons, (std::vector<int>{0, 1, 7, 3, 4, 8}));
    EXPECT_EQ(IC::m_IsDebugDB, 1);
    EXPECT_EQ(IC::m_DBUpdateTime, 45);
    EXPECT_FALSE(IC::m_IsPlayerLevelEnabled);
    EXPECT_EQ(IC::m_LevelValues, (std::vector<int>{0, 100, 250}));
    EXPECT_FLOAT_EQ(IC::m_MaxWeaponBulltes, 1000.0f);
    EXPECT_EQ(IC::m_Loots.m_BoxPrice, (std::vector<int>{100, 500, 1000}));
    EXPECT_EQ(IC::m_Loots.m_KeyPrice, (std::vector<int>{5, 10, 20}));
    EXPECT_EQ(IC::m_IncomeBoosterPower, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(IC::m_IncomeBoosterDuration, 60);
    EXPECT_EQ(IC::m_CopyCatDelta, 8);
    EXPECT_FLOAT_EQ(IC::m_MobileMovementSpeedMul, 0.75f);
    EXPECT_EQ(IC::m_DailyRewards, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(IC::m_CoinPrize, 50);
    EXPECT_EQ(IC::m_AdShowCount, 2);
    // Only the exact text "1" turns a house ad on: not "01", not " 1".
    EXPECT_TRUE(IC::m_IsAndroidHouseAdsOn);
    EXPECT_FALSE(IC::m_IsAmazonHouseAdsOn);
    EXPECT_FALSE(IC::m_IsIosHouseAdsOn);
    EXPECT_FALSE(IC::m_IsWSAHouseAdsOn);
    EXPECT_EQ(IC::m_PromoGameLink, "com.vask.promo");
}

TEST_F(TablesTest, AdSwitchIsTheLastColumnWhereverItSits) {
    // This line has two shares and the switch. The third cell is not taken for an Android share of
    // 1, and Android keeps its 50 and 50.
    TableParsers::CreateOtherData(OtherWith(3, "70,30,1"));
    EXPECT_EQ(IC::m_iOSConform->m_SecondShare, 70);
    EXPECT_EQ(IC::m_iOSConform->m_FirstShare, 30);
    EXPECT_EQ(IC::m_AndroidConform->m_FirstShare, 50);
    EXPECT_EQ(IC::m_AndroidConform->m_SecondShare, 50);
}

TEST_F(TablesTest, BoostLineOfTwoColumnsHasNoDuration) {
    // Boosts start at entry 5, so entry 7 is the third boost, at index 2. The columns it lacks
    // leave duration and price at 0, unlike a full row, where the duration becomes 1.
    TableParsers::CreateOtherData(OtherWith(7, "Ammo,25"));
    EXPECT_FLOAT_EQ(IC::m_Boosts[2].m_BoostDuration, 0.0f);
    EXPECT_EQ(IC::m_Boosts[2].m_BoostCount, 25);
    EXPECT_EQ(IC::m_Boosts[2].m_BuyPrice, 0);
}

TEST_F(TablesTest, WeeklyMapMustBeOneOfTheMaps) {
    // Loading a good table first sets the map to Rust, so the loop can tell a kept value from the
    // default, Desert.
    TableParsers::CreateOtherData(Lines(OtherLines()));
    // A wrong map name is handled more gently than other bad cells: it logs a warning and keeps
    // the previous map where they throw. The lower-case rust shows that the comparison respects
    // case, and the empty string that a blank cell does not clear the name.
    for (const char* bad : {"Rizaza", "../../etc/passwd", "rust", ""}) {
        TableParsers::CreateOtherData(OtherWith(14, std::string("2,4.5,") + bad + ",1,21,5"));
        EXPECT_EQ(IC::m_WeeklyMapName, "Rust") << bad;
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "is not a map"));
    }
    TableParsers::CreateOtherData(OtherWith(14, "2,4.5,Cargoship,1,21,5"));
    EXPECT_EQ(IC::m_WeeklyMapName, "Cargoship");
}

TEST_F(TablesTest, TrailingLineBreakChangesNothing) {
    const std::string weapons = WeaponRow(62) + "\n" + WeaponRow(62);
    TableParsers::CreateWeaponsFromData(weapons);
    const std::size_t without = IC::m_Weapons.size();
    TableParsers::CreateWeaponsFromData(weapons + "\n");
    EXPECT_EQ(IC::m_Weapons.size(), without);

    TableParsers::CreateGearsFromData("0,0,1,Cap,1,0");
    // The same single row is parsed twice, with and without the break. A size of 1 means that the
    // break adds no empty gear and that the second parse replaces the first.
    TableParsers::CreateGearsFromData("0,0,1,Cap,1,0\n");
    EXPECT_EQ(IC::m_HeadGears.size(), 1u);

    IC::m_Weapons.clear();  // the tuning table's new-profile weapons name ids up to 8
    auto lines = OtherLines();
    std::string text = Lines(lines);
    // Drops the final line break, so the 29th line ends with the text itself and must still count
    // as a line.
    text.pop_back();
    TableParsers::CreateOtherData(text);
    EXPECT_EQ(IC::m_PromoGameLink, "com.vask.promo");
}

TEST_F(TablesTest, TuningTableIsOneValueThatResetRestores) {
    // ParseOtherData takes the current values and returns a new set, while CreateOtherData stores
    // the result. The comparison on the next line needs the tuning values to be at their defaults
    // when the test starts.
    const TuningValues parsed = TableParsers::ParseOtherData(Lines(OtherLines()), IC::Tuning());
    EXPECT_EQ(IC::Tuning(), TuningValues{});  // parsing alone changes nothing
    EXPECT_EQ(parsed.m_CopyCatDelta, 8);
    EXPECT_EQ(parsed.m_DefaultWeapons, (std::vector<int>{0, 1, 7, 3, 4, 8}));

    TableParsers::CreateOtherData(Lines(OtherLines()));
    // Comparing whole values covers the tuning fields in one step. The check after it confirms
    // that the static names read the same stored data.
    EXPECT_EQ(IC::Tuning(), parsed);
    EXPECT_EQ(IC::m_CopyCatDelta, 8);

    // The table had set these two to 4 and Rust, so 5 and Desert can only come from the reset.
    IC::Reset();
    EXPECT_EQ(IC::Tuning(), TuningValues{});
    EXPECT_FLOAT_EQ(IC::m_XPDelta, 5.0f);
    EXPECT_EQ(IC::m_WeeklyMapName, "Desert");
}

TEST_F(TablesTest, NewProfileWeaponsMustBeInTheWeaponTable) {
    std::string weapons;
    // Nine rows give the ids 0 to 8, just enough for the valid table, whose highest id is 8.
    for (int i = 0; i < 9; ++i) weapons += WeaponRow(62) + "\n";
    TableParsers::CreateWeaponsFromData(weapons);
    TableParsers::CreateOtherData(Lines(OtherLines()));  // ids 0 to 8
    // The second number is the column expected in the error. The ids fill columns 6 to 11, so 99
    // as the third id is column 8, -1 as the first is column 6, and 9 as the last is column 11.
    // The 9 is the nearest miss, one past the highest id.
    const std::pair<const char*, int> cases[] = {
        {"1,0,700,15,5,0,1,99,3,4,8,1,45,0", 8},
        {"1,0,700,15,5,-1,1,7,3,4,8,1,45,0", 6},
        {"1,0,700,15,5,0,1,7,3,4,9,1,45,0", 11},
    };
    for (const auto& [line, column] : cases) {
        try {
            TableParsers::CreateOtherData(OtherWith(17, line));
            ADD_FAILURE() << "accepted " << line;
        } catch (const TableError& e) {
            EXPECT_EQ(e.File(), "Other.csv");
            EXPECT_EQ(e.Line(), 18);
            EXPECT_EQ(e.Column(), column) << line;
            EXPECT_NE(std::string(e.what()).find("is not in Weapons.csv (ids 0 to 8)"),
                      std::string::npos)
                << e.what();
        }
        // Checked after each refusal, so a rejected line that had already stored some of its ids
        // would be noticed in its own round.
        EXPECT_EQ(IC::m_DefaultWeapons, (std::vector<int>{0, 1, 7, 3, 4, 8})) << "kept";
    }
}

TEST_F(TablesTest, ASecondParseReplacesTheLists) {
    TableParsers::CreateSkinsFromData("0,0,A,0,0\n0,0,B,0,0\n");
    // Two rows are followed by a single one. Appending would leave three skins, with A still at
    // index 0.
    TableParsers::CreateSkinsFromData("0,0,C,0,0\n");
    ASSERT_EQ(IC::m_Skins.size(), 1u);
    EXPECT_EQ(IC::m_Skins[0].m_Name, "C");
}

}  // namespace
