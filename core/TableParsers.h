#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/TuningValues.h"

// A downloaded table that cannot be used as laid out. Line and column count from 1
// (column 0: the line as a whole).
class TableError : public std::runtime_error {
public:
    TableError(std::string file, int line, int column, const std::string& problem);

    const std::string& File() const { return m_File; }
    int Line() const { return m_Line; }
    int Column() const { return m_Column; }

private:
    std::string m_File;
    int m_Line;
    int m_Column;
};

// Fill the catalogues and tuning values of InventoryController from the five content
// tables. Each parse replaces what the previous one filled; a table that throws TableError
// changes nothing. A value the game could not use is refused the same way, with its place:
// an empty weapons or skins table, a currency or loot type outside its list, a negative
// price, a period or divisor of 0 or less, a new-profile weapon that is not in the weapons.
class TableParsers {
public:
    TableParsers() = delete;

    static constexpr int kWeaponColumns = 62;
    static constexpr int kSkinColumns = 5;
    static constexpr int kOtherLines = 29;

    static void CreateWeaponsFromData(std::string_view wpData);
    static void CreateSkinsFromData(std::string_view _skinData);
    static void CreateMissionsFromData(std::string_view _Missions);
    static void CreateGearsFromData(std::string_view _Gears);
    static void CreateOtherData(std::string_view _Other);
    // The values "Other.csv" sets; `current` gives what a line that may be ignored keeps.
    static TuningValues ParseOtherData(std::string_view text, const TuningValues& current);
    // The new-profile weapons must be in the weapon catalogue (when there is one).
    static void CheckDefaultWeapons(const TuningValues& values, std::size_t weaponCount);
};
