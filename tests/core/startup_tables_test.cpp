// Start-up with content tables that read as numbers but that the game cannot use: each
// stops on the table's message with its place, never on the connection message.
#include <string>

#include "tests/core/startup_fixture.h"

namespace startup_test {
namespace {

using IC = InventoryController;

std::string ShippedWithLine(const std::string& file, int line, const std::string& text) {
    std::string table = ShippedTable(file);
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) start = table.find('\n', start) + 1;
    const std::size_t end = table.find('\n', start);
    return table.replace(start, end - start, text);
}

struct UnusableTable {
    const char* name;
    // Position of the broken table in kTables; the other four are served as shipped.
    int index;
    std::string body;
    const char* message;
};

class StartupUnusableTableTest : public StartupTest,
                                 public ::testing::WithParamInterface<UnusableTable> {};

TEST_P(StartupUnusableTableTest, StopsOnTheTablesMessageAndRetryGoesOn) {
    const UnusableTable& bad = GetParam();
    // Replaces the good answer from the fixture's constructor, and so must come before Start.
    fake.Route("GET", TablePath(kTables[bad.index])).Respond(200, bad.body);
    Start();

    EXPECT_EQ(InfoText(), bad.message);
    EXPECT_FALSE(IC::m_PlayerData.has_value()) << "no profile from unusable content";
    EXPECT_EQ(Scene(), "Connection");

    // The table is mended on the server before the retry button, child 4 of the panel, is clicked.
    // The same controller must then fetch it again and finish the start.
    fake.Route("GET", TablePath(kTables[bad.index])).Respond(200, ShippedTable(kTables[bad.index]));
    Click(Controller()->m_InfoPanel, 4);
    world.Step(40);
    EXPECT_EQ(Scene(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, StartupUnusableTableTest,
    ::testing::Values(
        UnusableTable{"EmptyWeapons", 0, "", "Weapons.csv line 1: the table has no weapons"},
        UnusableTable{"EmptySkins", 1, "\n", "Skins.csv line 1: the table has no skins"},
        // The shipped new-profile line with its second weapon id made 99.
        UnusableTable{"DefaultWeapon99", 4,
                      ShippedWithLine("Other.csv", 17, "0,0,500,10,0,0,99,7,3,4,8,0,30,1"),
                      "Other.csv line 18, column 7: weapon 99 is not in Weapons.csv (ids 0 to "
                      "46)"},
        UnusableTable{"StatusPeriodZero", 4,
                      ShippedWithLine("Other.csv", 17, "0,0,500,10,0,0,1,7,3,4,8,0,0,1"),
                      "Other.csv line 18, column 13: a status-post period of 0; it must be above "
                      "0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startup_test
