/*
 * Reads the game's CSV tables into weapons, skins, missions, gear and tuning values. The text is
 * cut into lines and each line into a Row, whose readers convert a column or throw a TableError
 * that names the file, line and column. Each Create method fills local values first and stores
 * them in InventoryController only when the whole table has been accepted, so a refused table
 * leaves the earlier data in place. Weapons have to be loaded before the Other table if its
 * default weapons are to be checked against them.
 */
#include "core/TableParsers.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/TextParse.h"
#include "platform/engine/log.h"

namespace {

std::string Describe(const std::string& file, int line, int column, const std::string& problem) {
    std::string where = file + " line " + std::to_string(line);
    if (column > 0) where += ", column " + std::to_string(column);
    return where + ": " + problem;
}

// A value from a table as messages show it: printable ASCII only (anything else as "?"),
// cut short, so a broken download cannot put control bytes or pages of text on screen.
std::string Printable(std::string_view text) {
    constexpr std::size_t kShown = 24;
    std::string out;
    // Holds whether char is signed or not: a byte of 0x80 or more is either negative, so below
    // 0x20, or above 0x7f, and becomes "?" both ways.
    for (const char c : text.substr(0, kShown)) out += c >= 0x20 && c < 0x7f ? c : '?';
    if (text.size() > kShown) out += "...";
    return out;
}

// Lines split at LF. A UTF-8 byte-order mark and a CR before each LF are dropped, so a
// table saved by a Windows editor reads the same.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // Left in, the mark would stick to the first column and spoil a weapon's name or make a skin's
    // price unreadable.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines = TextParse::Split(text, '\n');
    for (std::string_view& line : lines) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return lines;
}

// One line of a table split at ",", with readers that name the place of a bad value.
class Row {
public:
    // Commas split columns everywhere, with no quoting, so a text column cannot hold one.
    Row(const std::string& file, int index, std::string_view line)
        : m_File(file), m_Index(index), m_Columns(TextParse::Split(line, ',')) {}

    std::size_t Count() const { return m_Columns.size(); }
    bool Has(std::size_t c) const { return c < m_Columns.size(); }

    // Sets a minimum only: extra columns pass. The error carries column 0 because the line as a
    // whole is too short.
    void Require(std::size_t count, std::string_view what) const {
        if (m_Columns.size() < count) {
            throw Error(0, std::string(what) + " needs " + std::to_string(count) +
                               " columns, the line has " + std::to_string(m_Columns.size()));
        }
    }

    // Keeps the text as it stands, blanks included, unlike the number readers. A missing column
    // throws std::out_of_range from at(), without a place in the table, so test with Has or
    // Require any column that may be absent.
    std::string Text(std::size_t c) const { return std::string(m_Columns.at(c)); }

    int Int(std::size_t c) const { return Number<int>(c, "an integer"); }

    float Float(std::size_t c) const { return Number<float>(c, "a decimal number"); }

    // The whole line as one number.
    int WholeInt() const {
        if (m_Columns.size() != 1) throw Error(0, "must hold one integer");
        return Int(0);
    }

    float WholeFloat() const {
        // A decimal comma ends up here: "1,5" splits into two columns and is refused rather than
        // read as 1.
        if (m_Columns.size() != 1) throw Error(0, "must hold one decimal number");
        return Float(0);
    }

    std::vector<int> Ints() const {
        std::vector<int> out;
        for (std::size_t c = 0; c < m_Columns.size(); ++c) out.push_back(Int(c));
        return out;
    }

    // Readers of what a column stands for; each refuses a value its use cannot take.
    MoneyType Currency(std::size_t c) const {
        const int v = Int(c);
        // Tested before the cast, which by itself would let a 7 through as a currency that does
        // not exist.
        if (v != 0 && v != 1)
            throw Error(Column(c), Shown(c) + " is not a currency (0 coins, 1 gems)");
        return static_cast<MoneyType>(v);
    }

    LootType Loot(std::size_t c) const {
        const int v = Int(c);
        if (v < 0 || v > 2) {
            throw Error(Column(c),
                        Shown(c) + " is not a loot type (0 common, 1 epic, 2 legendary)");
        }
        return static_cast<LootType>(v);
    }

    int Price(std::size_t c) const {
        const int v = Int(c);
        if (v < 0) throw Error(Column(c), "a price of " + Shown(c) + "; prices are 0 or more");
        return v;
    }

    std::vector<int> Prices() const {
        std::vector<int> out;
        for (std::size_t c = 0; c < m_Columns.size(); ++c) out.push_back(Price(c));
        return out;
    }

    // A period, count or divisor: something is repeated every, or divided by, this value.
    float Positive(std::size_t c, std::string_view what) const {
        const float v = Float(c);
        if (!(v > 0)) throw NotPositive(c, what);
        return v;
    }

    int PositiveInt(std::size_t c, std::string_view what) const {
        const int v = Int(c);
        if (v <= 0) throw NotPositive(c, what);
        return v;
    }

    // Takes a column already counted from 1, or 0 for the whole line. m_Index counts from 0, so
    // only the line is raised here.
    TableError Error(int column, const std::string& problem) const {
        return TableError(m_File, m_Index + 1, column, problem);
    }

private:
    static int Column(std::size_t c) { return static_cast<int>(c) + 1; }
    // The column as read, for messages about a value that is a number but not a usable one.
    std::string Shown(std::size_t c) const {
        return Printable(TextParse::Trim(m_Columns.at(c), TextParse::kBlanks));
    }
    TableError NotPositive(std::size_t c, std::string_view what) const {
        return Error(Column(c), std::string(what) + " of " + Shown(c) + "; it must be above 0");
    }

    // Blanks around and a leading "+" are allowed; anything else left over is an error.
    template <typename T>
    T Number(std::size_t c, std::string_view what) const {
        std::string_view digits = TextParse::Trim(m_Columns.at(c), TextParse::kBlanks);
        // from_chars does not accept a leading "+", so "+5" is read as "5".
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const char* end = digits.data() + digits.size();
        T value = 0;
        std::from_chars_result read;
        if constexpr (std::is_floating_point_v<T>) {
            // from_chars reads "." as the decimal point whatever the locale.
            read = std::from_chars(digits.data(), end, value, std::chars_format::fixed);
        } else {
            read = std::from_chars(digits.data(), end, value);
        }
        // A read that stops before the end has left something over: "12x" stops after 12, and
        // "1e3" read as a float stops after 1, because the fixed format takes no exponent. A
        // number too large for T is reported through ec.
        bool bad = digits.empty() || read.ec != std::errc() || read.ptr != end;
        // from_chars reads "inf" and "nan" as numbers, and infinity would pass the above-0 test in
        // Positive.
        if constexpr (std::is_floating_point_v<T>) bad = bad || !std::isfinite(value);
        if (bad) {
            throw Error(static_cast<int>(c) + 1,
                        "\"" + Shown(c) + "\" is not " + std::string(what));
        }
        return value;
    }

    std::string m_File;
    int m_Index;
    // Views into the table's text, not copies, so that text must outlive the Row. Text returns a
    // string of its own for values that are kept.
    std::vector<std::string_view> m_Columns;
};

// Calls `fn` with each non-empty line of a table with rows.
template <typename Fn>
void ForEachRow(const std::string& file, std::string_view text, Fn&& fn) {
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A skipped line still counts in i, so messages give the line an editor shows, but it adds
        // no entry and so takes no id.
        if (lines[i].empty()) continue;
        fn(Row(file, static_cast<int>(i), lines[i]));
    }
}

// Ends quietly where the line ends. The list has its full count only if the caller has called
// Require first, as the weapons table does.
std::vector<float> Floats(const Row& row, std::size_t first, std::size_t count) {
    std::vector<float> out;
    for (std::size_t c = first; c < first + count && row.Has(c); ++c) out.push_back(row.Float(c));
    return out;
}

// Like Floats, but a value of 0 or below refuses the table.
std::vector<float> Periods(const Row& row, std::size_t first, std::size_t count,
                           std::string_view what) {
    std::vector<float> out;
    for (std::size_t c = first; c < first + count && row.Has(c); ++c) {
        out.push_back(row.Positive(c, what));
    }
    return out;
}

// A catalogue the game indexes from its first entry on must not be empty.
void RequireRows(const std::string& file, std::size_t rows, std::string_view what) {
    if (rows == 0) throw TableError(file, 1, 0, "the table has no " + std::string(what));
}

}  // namespace

// The base class is built before the members, so Describe reads the file name before it is moved
// into m_File.
TableError::TableError(std::string file, int line, int column, const std::string& problem)
    : std::runtime_error(Describe(file, line, column, problem)),
      m_File(std::move(file)),
      m_Line(line),
      m_Column(column) {}

void TableParsers::CreateWeaponsFromData(std::string_view wpData) {
    std::vector<Weapon> weapons;
    ForEachRow("Weapons.csv", wpData, [&](const Row& row) {
        // Every per-level list must be whole: lookups by upgrade level index them directly.
        row.Require(kWeaponColumns, "a weapon");
        Weapon w;
        w.m_WeaponName = row.Text(0);
        // Columns count from 0 here, one less than in messages. The fixed starts leave 11 columns
        // for each per-level list (1 to 11, 15 to 25, 26 to 36, 37 to 47) and 10 for the upgrade
        // prices (51 to 60). Changing kLevelCount or kUpgradeCount therefore means renumbering the
        // columns after each list.
        w.m_BaseDamage = Floats(row, 1, Weapon::kLevelCount);
        w.m_HeadShotDamage = row.Float(12);
        w.m_BulltersInClip = row.Int(13);
        w.m_AllBullets = row.Int(14);
        w.m_FireDelay = Periods(row, 15, Weapon::kLevelCount, "a fire delay");
        w.m_LoadingTime = Periods(row, 26, Weapon::kLevelCount, "a loading time");
        w.m_Spread = Floats(row, 37, Weapon::kLevelCount);
        w.m_Weight = row.Float(48);
        w.m_BoughtPrice = row.Price(49);
        w.m_Currency = row.Currency(50);
        for (std::size_t c = 51; c < 51 + Weapon::kUpgradeCount; ++c) {
            w.m_UpgradePrice.push_back(row.Price(c));
        }
        w.m_ExtraInfo = row.Text(61);
        // A weapon's place in this list is its id, which the default weapons in Other.csv refer
        // to. A row inserted in the middle shifts the ids of those after it.
        weapons.push_back(std::move(w));
    });
    // Has to come before the assignment, or an empty table would wipe out the weapons already
    // loaded.
    RequireRows("Weapons.csv", weapons.size(), "weapons");
    InventoryController::m_Weapons = std::move(weapons);
}

void TableParsers::CreateSkinsFromData(std::string_view _skinData) {
    std::vector<Skin> skins;
    ForEachRow("Skins.csv", _skinData, [&](const Row& row) {
        row.Require(kSkinColumns, "a skin");
        Skin s;
        s.m_Price = row.Price(0);
        s.m_Currency = row.Currency(1);
        s.m_Name = row.Text(2);
        s.m_LootWeight = row.Int(3);
        s.m_Type = row.Loot(4);
        skins.push_back(std::move(s));
    });
    RequireRows("Skins.csv", skins.size(), "skins");
    InventoryController::m_Skins = std::move(skins);
}

// Rows may be short: columns that are missing leave the defaults of Mission in place, but a number
// column that is present and empty is an error. A table without rows is accepted, unlike weapons
// and skins.
void TableParsers::CreateMissionsFromData(std::string_view _Missions) {
    std::vector<Mission> missions;
    ForEachRow("Missions.csv", _Missions, [&](const Row& row) {
        Mission m;
        if (row.Has(0)) m.m_Class = row.Int(0);
        if (row.Has(1)) m.ID = row.Int(1);
        if (row.Has(2)) m.m_CompleteAmount = row.Float(2);
        if (row.Has(3)) m.Type = row.Int(3);
        if (row.Has(4)) m.m_IsSingleRound = row.Int(4) == 1;
        if (row.Has(5)) m.m_CooldownTime = row.Float(5);
        if (row.Has(6)) m.m_RewardType = row.Currency(6);
        if (row.Has(7)) m.m_RewardAmount = row.Int(7);
        if (row.Has(8)) m.m_Description = row.Text(8);
        missions.push_back(std::move(m));
    });
    InventoryController::m_Missions = std::move(missions);
}

void TableParsers::CreateGearsFromData(std::string_view _Gears) {
    // Rows of the three slots may be mixed in the table. A gear's place counts within its own
    // list, so only the order inside one slot matters.
    std::vector<Gear> head, body, foot;
    ForEachRow("Gears.csv", _Gears, [&](const Row& row) {
        const int slot = row.Int(0);
        Gear g;
        if (row.Has(1)) g.m_Currency = row.Currency(1);
        if (row.Has(2)) g.m_Price = row.Price(2);
        if (row.Has(3)) g.m_Name = row.Text(3);
        if (row.Has(4)) g.m_LootWeight = row.Int(4);
        if (row.Has(5)) g.m_Type = row.Loot(5);
        // The other columns have been read by now, so a bad price refuses the table even in a row
        // whose slot does not exist.
        switch (slot) {
            case 0:
                head.push_back(std::move(g));
                break;
            case 1:
                body.push_back(std::move(g));
                break;
            case 2:
                foot.push_back(std::move(g));
                break;
            default:
                break;  // no such slot: the row takes no id
        }
    });
    InventoryController::m_HeadGears = std::move(head);
    InventoryController::m_BodyGears = std::move(body);
    InventoryController::m_FootGears = std::move(foot);
}

void TableParsers::CreateOtherData(std::string_view _Other) {
    // The present tuning is passed in for the one value that can be carried over, the weekly map
    // name. Parsing and the weapon check both finish before the tuning is replaced.
    TuningValues values = ParseOtherData(_Other, InventoryController::Tuning());
    CheckDefaultWeapons(values, InventoryController::m_Weapons.size());
    InventoryController::Tuning() = std::move(values);
}

void TableParsers::CheckDefaultWeapons(const TuningValues& values, std::size_t weaponCount) {
    // Start-up parses the weapons first; without them there is nothing to check against.
    if (weaponCount == 0) return;
    for (std::size_t i = 0; i < values.m_DefaultWeapons.size(); ++i) {
        const int id = values.m_DefaultWeapons[i];
        // With 20 weapons, ids 0 to 19 pass and 20 is refused.
        if (id < 0 || static_cast<std::size_t>(id) >= weaponCount) {
            // Line 18, columns 6 to 11: a new profile owns and carries these weapons.
            throw TableError("Other.csv", 18, static_cast<int>(i) + 6,
                             "weapon " + std::to_string(id) + " is not in Weapons.csv (ids 0 to " +
                                 std::to_string(weaponCount - 1) + ")");
        }
    }
}

// Reads by position: rows[i] is line i + 1 of the table, and lines after the first kOtherLines are
// ignored. Blank lines are not skipped as in ForEachRow, since that would move every later value
// up a line. The result is a new set of values; the live tuning is not changed here.
TuningValues TableParsers::ParseOtherData(std::string_view text, const TuningValues& current) {
    const std::string file = "Other.csv";
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() < static_cast<std::size_t>(kOtherLines)) {
        throw TableError(file, static_cast<int>(lines.size()) + 1, 0,
                         "the table needs " + std::to_string(kOtherLines) + " lines, it has " +
                             std::to_string(lines.size()));
    }
    std::vector<Row> rows;
    for (int i = 0; i < kOtherLines; ++i) rows.emplace_back(file, i, lines[i]);

    TuningValues t;
    for (int i = 0; i <= 2; ++i) {
        PickUp p;
        if (rows[i].Has(0)) p.m_Name = rows[i].Text(0);
        if (rows[i].Has(1)) p.m_BonusAmount = rows[i].Int(1);
        t.m_PickUp.push_back(std::move(p));
    }

    // Line 4: shares, and last of all an ad switch nothing reads.
    {
        const Row& r = rows[3];
        AdsConform ios, android;
        // The last column is never a share, however long the line is. Five columns give 4 shares
        // and fill both platforms; three give 2 and fill iOS only. The last column is still read,
        // so text in it refuses the table.
        const std::size_t shares = r.Count() - 1;
        if (shares > 0) ios.m_SecondShare = r.Int(0);
        if (shares > 1) ios.m_FirstShare = r.Int(1);
        if (shares > 2) android.m_SecondShare = r.Int(2);
        if (shares > 3) android.m_FirstShare = r.Int(3);
        (void)r.Int(r.Count() - 1);
        t.m_iOSConform = ios;
        t.m_AndroidConform = android;
    }

    t.m_Holiday = rows[4].WholeInt();

    for (int i = 5; i <= 10; ++i) {
        const Row& r = rows[i];
        Boost b;
        if (r.Has(0)) b.m_Name = r.Text(0);
        if (r.Has(1)) b.m_BoostCount = r.Int(1);
        if (r.Has(2)) b.m_BoostDuration = 1.0f;  // every boost lasts an hour, whatever it says
        if (r.Has(3)) b.m_Currency = r.Currency(3);
        if (r.Has(4)) b.m_BuyPrice = r.Price(4);
        t.m_Boosts.push_back(std::move(b));
    }

    for (int i = 11; i <= 13; ++i) {
        const Row& r = rows[i];
        Rent rent;
        rent.m_ItemName = r.Text(0);
        if (r.Has(1)) rent.m_RentDuration = r.Float(1);
        // A line with an empty name or a duration of 0 or less adds no rent, so the list can be
        // shorter than three and its positions need not match the lines.
        if (!rent.m_ItemName.empty() && rent.m_RentDuration > 0)
            t.m_Rents.push_back(std::move(rent));
    }

    const Row& weekly = rows[14];
    weekly.Require(6, "the weekly tournament");
    t.m_WeeklyWeaponID = weekly.Int(0);
    t.m_WeeklyRoundTime = weekly.Positive(1, "a round length");
    // Held back until the end of the function, where it is checked against the maps.
    const std::string weeklyMap = weekly.Text(2);
    // Only 1 means on; any other integer is off. The sale switch further down differs: there, any
    // value but 0 is on.
    t.m_IsWeeklyTournamentOn = weekly.Int(3) == 1;
    t.m_WeeklyTournamentEndHour = weekly.Int(4);
    t.m_WeeklyTournamentEndDay = weekly.Int(5);

    const Row& monthly = rows[15];
    monthly.Require(4, "the monthly tournament");
    t.m_IsKillsOrPointsForMT = monthly.Int(0) == 1;
    t.m_IsMonthlyTouramentOn = monthly.Int(1) == 1;
    t.m_MonthlyTournamentEndHour = monthly.Int(2);
    t.m_DamageMulForMobile = monthly.Float(3);

    const Row& deltas = rows[16];
    deltas.Require(6, "the prize divisors and mission experience");
    // Match prizes divide by these.
    t.m_XPDelta = deltas.Positive(0, "a divisor");
    t.m_CoinDelta = deltas.Positive(1, "a divisor");
    t.m_GemDelta = deltas.Positive(2, "a divisor");
    t.m_MissionRewardEXP = {deltas.Int(3), deltas.Int(4), deltas.Int(5)};

    const Row& defs = rows[17];
    defs.Require(14, "the new-profile defaults");
    // The column after this one is stored nowhere, but must still hold an integer.
    t.m_IsSale = defs.Int(0) != 0;
    (void)defs.Int(1);
    t._DefCoins = defs.Int(2);
    t._DefGems = defs.Int(3);
    t._DefXP = defs.Int(4);
    // Six weapon ids, taken here as plain integers. CheckDefaultWeapons compares them with the
    // loaded weapons afterwards.
    for (std::size_t c = 5; c <= 10; ++c) t.m_DefaultWeapons.push_back(defs.Int(c));
    t.m_IsDebugDB = defs.Int(11);
    // The status post repeats every this many seconds.
    t.m_DBUpdateTime = defs.PositiveInt(12, "a status-post period");
    t.m_IsPlayerLevelEnabled = defs.Int(13) != 0;

    t.m_LevelValues = rows[18].Ints();

    const Row& maxima = rows[19];
    maxima.Require(5, "the weapon stat maxima");
    t.m_MaxWeaponDamage = maxima.Float(0);
    t.m_MaxWeaponBulltes = maxima.Float(1);
    t.m_MaxWeaponFireRate = maxima.Float(2);
    t.m_MaxWeaponAccuracy = maxima.Float(3);
    t.m_MaxWeight = maxima.Float(4);

    // One price per rarity.
    rows[20].Require(3, "the box prices");
    rows[21].Require(3, "the key prices");
    // Prices reads the whole line, so columns beyond the three required are kept too and must also
    // be 0 or more.
    t.m_Loots.m_BoxPrice = rows[20].Prices();
    t.m_Loots.m_KeyPrice = rows[21].Prices();
    // The income booster reads all three levels.
    rows[22].Require(3, "the income-booster levels");
    t.m_IncomeBoosterPower = rows[22].Ints();
    // Two reads guard this value: WholeInt refuses a second column, and the read after it refuses
    // 0 and below. m_CopyCatDelta gets the same pair.
    t.m_IncomeBoosterDuration = rows[23].WholeInt();
    (void)rows[23].PositiveInt(0, "a booster period");
    t.m_CopyCatDelta = rows[24].WholeInt();
    (void)rows[24].PositiveInt(0, "a divisor");
    t.m_MobileMovementSpeedMul = rows[25].WholeFloat();
    // Takes as many rewards as the line has columns.
    t.m_DailyRewards = rows[26].Ints();

    const Row& prizes = rows[27];
    prizes.Require(3, "the video prizes");
    t.m_CoinPrize = prizes.Int(0);
    t.m_GemPrize = prizes.Int(1);
    t.m_AdShowCount = prizes.Int(2);

    const Row& ads = rows[28];
    ads.Require(5, "the house ads");
    // Only the exact text "1" turns a house ad on.
    t.m_IsAndroidHouseAdsOn = ads.Text(0) == "1";
    // Text keeps blanks, so " 1" leaves the ad off. An odd value in these switches means off and
    // does not refuse the table.
    t.m_IsAmazonHouseAdsOn = ads.Text(1) == "1";
    t.m_IsIosHouseAdsOn = ads.Text(2) == "1";
    t.m_IsWSAHouseAdsOn = ads.Text(3) == "1";
    t.m_PromoGameLink = ads.Text(4);

    // The name picks the scene a weekly room loads: only a real map may.
    if (GameProps::IsMapName(weeklyMap)) {
        t.m_WeeklyMapName = weeklyMap;
    } else {
        // A wrong map name costs only this value: the current map stays, a warning is logged, and
        // the rest of the table still applies.
        t.m_WeeklyMapName = current.m_WeeklyMapName;
        engine::Log::Warning(Describe(file, 15, 3,
                                      "\"" + Printable(weeklyMap) + "\" is not a map; keeping \"" +
                                          current.m_WeeklyMapName + "\""));
    }
    return t;
}
