// Players seeing each other over the real room server: each spawns on its side's spawn
// point, one walks and turns, switches weapons and fires; the other sees its body get there
// and the same weapon change and shots; a late joiner sees both bodies in their looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::Actor;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

const std::string kToPortLobby = wholegame::ToPlayTab(2, "Port");

// The spawn points of a side on Port, from the map file.
std::vector<std::array<double, 3>> SpawnPoints(const char* side) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/maps/Port.json");
    const nlohmann::json map = nlohmann::json::parse(in);
    std::vector<std::array<double, 3>> out;
    for (const auto& o : map["objects"])
        if (o["name"] == side)
            for (const auto& c : o["children"])
                out.push_back(c["position"].get<std::array<double, 3>>());
    return out;
}

double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(d);
}

double YawGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// The last `pos` this client logged for that actor.
nlohmann::json LastPos(const ClientResult& c, int actor) {
    nlohmann::json last;
    for (const auto& e : c.Of("pos"))
        if (e["actor"] == actor) last = e;
    return last;
}

std::vector<std::pair<int, int>> Calls(const ClientResult& c, const char* kind, int actor) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : c.Of(kind))
        if (e["actor"] == actor) out.push_back({e["actor"].get<int>(), e["id"].get<int>()});
    return out;
}

class Players : public wholegame::MatchRun {};

TEST_F(Players, TwoPlayersSeeEachOtherWalkTurnSwitchAndFireAndALateJoinerSeesBoth) {
    // The walker: red side, two seconds forward, a quarter turn, then a weapon and a burst.
    launcher.AddClient(ClientSpec::Guest(std::string(kToPortLobby) + "press OfferBoost:false\n"
                                                                     "wait event lobby mode=2 30\n"
                                                                     "press SelectTeam:0\n"
                                                                     "wait event spawn 10\n"
                                                                     "wait seconds 4\n"
                                                                     "axis Vertical 1\n"
                                                                     "wait seconds 2\n"
                                                                     "axis Vertical 0\n"
                                                                     "look 90 0\n"
                                                                     "wait seconds 2\n"
                                                                     "tap Alpha2\n"
                                                                     "wait seconds 1\n"
                                                                     "key Mouse0 down\n"
                                                                     "wait seconds 0.5\n"
                                                                     "key Mouse0 up\n"
                                                                     "wait seconds 6\n"
                                                                     "quit 0\n",
                                         1));
    // The watcher: blue side, waits for the walker's shots and a little more.
    launcher.AddClient(ClientSpec::Guest(std::string(kToPortLobby) + "wait seconds 4\n"
                                                                     "press OfferBoost:false\n"
                                                                     "wait event lobby mode=2 30\n"
                                                                     "press SelectTeam:1\n"
                                                                     "wait event spawn 10\n"
                                                                     "wait event fire 40\n"
                                                                     "wait seconds 3\n"
                                                                     "quit 0\n",
                                         2));
    // The late joiner: through the room list once both are in.
    launcher.AddClient(ClientSpec::Guest(std::string(wholegame::kToRoomBrowser) +
                                             "wait seconds 14\n"
                                             "press QueryServers\n"
                                             "wait event room-row players=2/10 5\n"
                                             "press ServerListButton\n"
                                             "wait event lobby mode=2 30\n"
                                             "press ChooseAnyTeam\n"
                                             "wait event spawn 10\n"
                                             "wait seconds 2\n"
                                             "quit 0\n",
                                         3));
    launcher.Run(120s);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
    const ClientResult& walker = launcher.Client(0);
    const ClientResult& watcher = launcher.Client(1);
    const ClientResult& late = launcher.Client(2);
    const int a = Actor(walker), b = Actor(watcher);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);

    // Each on a spawn point of its side.
    auto onPoint = [](const ClientResult& c, const char* side, int team) {
        const auto spawns = c.Of("spawn");
        if (spawns.size() != 1 || spawns[0]["team"] != team) return false;
        for (const auto& p : SpawnPoints(side))
            if (Distance(spawns[0]["pos"], nlohmann::json(p)) < 0.01) return true;
        return false;
    };
    EXPECT_TRUE(onPoint(walker, "RedSpawnPoints", 0)) << walker.log;
    EXPECT_TRUE(onPoint(watcher, "BlueSpawnPoints", 1)) << watcher.log;

    // The walker moved and turned, and the watcher has its body there, a second after.
    const nlohmann::json own = LastPos(walker, a);
    const nlohmann::json seen = LastPos(watcher, a);
    ASSERT_FALSE(own.is_null());
    ASSERT_FALSE(seen.is_null()) << watcher.log;
    EXPECT_GT(Distance(own["pos"], walker.Of("spawn")[0]["pos"]), 3.0);
    EXPECT_LT(Distance(own["pos"], seen["pos"]), 0.5) << own << " " << seen;
    EXPECT_LT(YawGap(own["yaw"], seen["yaw"]), 10) << own << " " << seen;

    // The same weapon change and shots on both clients.
    const auto weapons = Calls(walker, "weapon", a);
    const auto fires = Calls(walker, "fire", a);
    ASSERT_GE(weapons.size(), 2u);
    ASSERT_FALSE(fires.empty());
    EXPECT_EQ(Calls(watcher, "weapon", a).back(), weapons.back());
    EXPECT_EQ(Calls(watcher, "fire", a), fires);

    // The late joiner has both bodies, in the looks the watcher sees on the walker.
    auto look = [](const ClientResult& c, int actor) {
        nlohmann::json found;
        for (const auto& e : c.Of("body"))
            if (e["actor"] == actor) found = e;
        return found;
    };
    ASSERT_FALSE(look(late, a).is_null()) << late.log;
    ASSERT_FALSE(look(late, b).is_null()) << late.log;
    ASSERT_FALSE(look(watcher, a).is_null());
    EXPECT_EQ(look(late, a)["skin"], look(watcher, a)["skin"]);
    EXPECT_EQ(look(late, a)["flag"], look(watcher, a)["flag"]);
}

}  // namespace
