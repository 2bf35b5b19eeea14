// The battle royale over the real room server: three players enter it from the room
// browser, wait out a short lobby, drop from the air onto the weapon boxes of the central
// clearing, take what the boxes hold and fight, the zone closing in, until one is left.
// Every client sees the same layout, the same order of deaths and the same winner, and each
// end screen pays its player once, into the saved profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/wholegame/battle_royale_panels.h"
#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::Actor;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

// A short lobby and a fast zone: test-only flags of the game, the same on every client.
const std::vector<std::string> kFastRoyale = {"--br-lobby", "22", "--br-zone-pace", "0.15"};

// The first player opens the room; the others follow once it is listed.
std::string Script(double stagger) {
    return std::string(wholegame::kToRoomBrowser) + wholegame::EnterAndLandOnTheBoxes(stagger) +
           "aim nearest\n"
           "key Mouse0 down\n"
           "wait event br finished=true 150\n"
           "key Mouse0 up\n"
           "wait seconds 2\n"
           "quit 0\n";
}

std::vector<int> DeathOrder(const ClientResult& c) {
    std::vector<int> order;
    for (const auto& d : c.Of("death")) order.push_back(d["actor"].get<int>());
    return order;
}

class BattleRoyaleFlow : public wholegame::MatchRun {};

TEST_F(BattleRoyaleFlow, ThreePlayersDropTakeWeaponsAndFightUntilOneIsLeft) {
    for (int i = 0; i < 3; ++i) {
        ClientSpec spec = ClientSpec::Guest(Script(i == 0 ? 0 : 3 + i), 11 + i);
        spec.args = kFastRoyale;
        launcher.AddClient(spec);
    }
    launcher.Run(170s);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();

    std::set<std::string> rooms;
    std::set<int> actors;
    for (int i = 0; i < 3; ++i) {
        const ClientResult& c = launcher.Client(i);
        ASSERT_FALSE(c.Of("room").empty());
        rooms.insert(c.Of("room").back()["name"].get<std::string>());
        EXPECT_EQ(c.Of("room").back()["map"], "Rizaza");
        actors.insert(Actor(c));
    }
    EXPECT_EQ(rooms.size(), 1u) << "one battle royale for all three";
    EXPECT_EQ(actors.size(), 3u);

    // One layout, from one seed, on every client.
    std::set<int> layouts;
    for (int i = 0; i < 3; ++i) {
        const auto l = launcher.Client(i).Of("layout");
        ASSERT_EQ(l.size(), 1u) << launcher.Client(i).log;
        layouts.insert(l[0]["seed"].get<int>());
    }
    EXPECT_EQ(layouts.size(), 1u);

    // Each player was dropped from the air after the lobby.
    for (int i = 0; i < 3; ++i) {
        const auto spawns = launcher.Client(i).Of("spawn");
        ASSERT_EQ(spawns.size(), 2u) << launcher.Client(i).log;
        EXPECT_GT(spawns[1]["pos"][1].get<double>(), 40.0);
    }

    // Boxes were taken, and every client saw every take.
    auto takes = [&](int i) {
        std::vector<std::pair<int, int>> out;
        for (const auto& b : launcher.Client(i).Of("box"))
            out.emplace_back(b["n"].get<int>(), b["weapon"].get<int>());
        // Takes at the same moment reach each client in its own order.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_FALSE(takes(0).empty()) << "nobody took a weapon from a box";
    for (int i = 1; i < 3; ++i) EXPECT_EQ(takes(i), takes(0)) << "client " << i;

    // The same deaths in the same order, and the same winner, everywhere.
    const std::vector<int> order = DeathOrder(launcher.Client(0));
    std::set<int> winners;
    for (int i = 0; i < 3; ++i) {
        const ClientResult& c = launcher.Client(i);
        EXPECT_EQ(DeathOrder(c), order) << "client " << i;
        const auto ends = c.Of("br");
        ASSERT_FALSE(ends.empty());
        const nlohmann::json& end = ends.back();
        ASSERT_TRUE(end.value("finished", false)) << c.log;
        winners.insert(end["winner"].get<int>());
    }
    ASSERT_EQ(winners.size(), 1u);
    const int winner = *winners.begin();
    if (winner != 0) {
        EXPECT_EQ(order.size(), 2u);
        EXPECT_TRUE(actors.count(winner));
        for (int dead : order) EXPECT_NE(dead, winner);
    } else {
        EXPECT_EQ(order.size(), 3u) << "nobody won: the last ones fell together";
    }
    wholegame::ExpectEachPanelPaidOnce(launcher, winner);
}

}  // namespace
