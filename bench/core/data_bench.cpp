/*
 * Times the parsing of the game's data tables and the trip of a player profile through JSON text.
 * The tables are read from disk before the timed loops, so file access is not measured. Parsed
 * data lands in static state such as InventoryController, which the second benchmark also takes
 * its default profile from.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "core/InventoryController.h"
#include "core/TableParsers.h"
#include "platform/store/prefs.h"

namespace {

// Binary mode keeps the line endings as stored. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadTable(const char* name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/content/Vask/Data/" + name,
                     std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// All five shipped tables, as start-up parses them.
void BM_ParseShippedTables(benchmark::State& state) {
    const std::string weapons = ReadTable("Weapons.csv"), skins = ReadTable("Skins.csv"),
                      missions = ReadTable("Missions.csv"), gears = ReadTable("Gears.csv"),
                      other = ReadTable("Other.csv");
    for (auto _ : state) {
        TableParsers::CreateWeaponsFromData(weapons);
        TableParsers::CreateSkinsFromData(skins);
        TableParsers::CreateMissionsFromData(missions);
        TableParsers::CreateGearsFromData(gears);
        TableParsers::CreateOtherData(other);
        benchmark::DoNotOptimize(InventoryController::m_Weapons.data());
    }
}
BENCHMARK(BM_ParseShippedTables)->Unit(benchmark::kMicrosecond);

// The default profile to JSON text and back, the work of every save and load.
void BM_ProfileJsonRoundTrip(benchmark::State& state) {
    store::Prefs::OpenInMemory();
    TableParsers::CreateOtherData(ReadTable("Other.csv"));
    InventoryController::LoadDefaultPlayer();
    // Copied once, so every pass converts the same profile.
    const PlayerData profile = *InventoryController::m_PlayerData;
    for (auto _ : state) {
        const std::string text = profile.ToJsonText();
        auto back = PlayerData::FromJsonText(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_ProfileJsonRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
