// Ten players in one battle royale over the real room server: all enter from the room
// browser's battle-royale entry within moments of each other, so most of them ask before
// the first one's room is listed, and still meet in one room; they drop, take weapons from
// the boxes and fight, the zone closing in, until one is left. Every client sees the same
// deaths in the same order and the same winner, and every end screen pays its player once,
// into the saved profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/wholegame/battle_royale_panels.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::Actor;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

constexpr int kPlayers = 10;
// About a minute of bursts after the landing: the zone's last stage comes 35 s into the fight.
constexpr int kBursts = 55;

// A lobby long enough for ten clients that start together to be in before the room closes
// (15 s before its end), and a fast zone.
const std::vector<std::string> kTenRoyale = {"--br-lobby", "30", "--br-zone-pace", "0.15"};

// Enters the battle royale `stagger` seconds after reaching the room browser, drops, and
// once down fires short bursts, each aimed anew at the nearest player still up, for a
// fixed stretch that outlasts the zone's last stage; a dead player's aims turn nothing.
std::string Script(double stagger) {
    std::string s =
        std::string(wholegame::kToRoomBrowser) + wholegame::EnterAndLandOnTheBoxes(stagger);
    for (int k = 0; k < kBursts; ++k)
        s += "aim living\n"
             "key Mouse0 down\n"
             "wait seconds 0.8\n"
             "key Mouse0 up\n"
             // Its own frame: a release and a press in one frame would read as neither.
             "wait seconds 0.4\n";
    return s + "quit 0\n";
}

// The box takes a client saw, sorted: takes at one moment reach each client in its order.
std::vector<std::pair<int, int>> BoxTakes(const ClientResult& c) {
    std::vector<std::pair<int, int>> out;
    for (const auto& b : c.Of("box")) out.emplace_back(b["n"].get<int>(), b["weapon"].get<int>());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::pair<double, int>> Deaths(const ClientResult& c) {
    std::vector<std::pair<double, int>> out;
    for (const auto& d : c.Of("death"))
        out.emplace_back(d["t"].get<double>(), d["actor"].get<int>());
    return out;
}

// The deaths in order, those within a quarter of a second of each other as one moment: two
// players who shoot each other dead reach every client, each in its own order.
std::vector<std::set<int>> DeathMoments(const std::vector<std::pair<double, int>>& deaths) {
    std::vector<std::set<int>> out;
    double last = -1;
    for (const auto& [t, actor] : deaths) {
        if (out.empty() || t - last > 0.25) out.emplace_back();
        out.back().insert(actor);
        last = t;
    }
    return out;
}

// `order` cut into moments of the sizes `moments` has.
std::vector<std::set<int>> CutLike(const std::vector<std::pair<double, int>>& order,
                                   const std::vector<std::set<int>>& moments) {
    std::vector<std::set<int>> out;
    size_t at = 0;
    for (const auto& m : moments) {
        out.emplace_back();
        for (size_t k = 0; k < m.size() && at < order.size(); ++k)
            out.back().insert(order[at++].second);
    }
    if (at < order.size()) out.emplace_back();
    for (; at < order.size(); ++at) out.back().insert(order[at].second);
    return out;
}

// Every client saw the same takes, the same deaths at the same moments and the same end:
// the winner's actor, or 0 when the last ones fell together.
int ExpectOneOutcome(const Launcher& launcher, const std::set<int>& actors) {
    const auto reference = Deaths(launcher.Client(0));
    const std::vector<std::set<int>> moments = DeathMoments(reference);
    std::set<int> winners;
    for (int i = 0; i < launcher.ClientCount(); ++i) {
        const ClientResult& c = launcher.Client(i);
        EXPECT_EQ(BoxTakes(c), BoxTakes(launcher.Client(0))) << "client " << i;
        EXPECT_EQ(CutLike(Deaths(c), moments), moments) << "client " << i;
        const auto ends = c.Of("br");
        if (ends.empty() || !ends.back().value("finished", false)) {
            ADD_FAILURE() << "client " << i << " saw no end\n" << c.log;
            continue;
        }
        winners.insert(ends.back()["winner"].get<int>());
    }
    EXPECT_EQ(winners.size(), 1u);
    const int winner = winners.empty() ? 0 : *winners.begin();
    std::set<int> dead;
    for (const auto& [t, actor] : reference) EXPECT_TRUE(dead.insert(actor).second) << actor;
    if (winner != 0) {
        EXPECT_TRUE(actors.count(winner)) << winner;
        EXPECT_EQ(dead.size(), actors.size() - 1);
        EXPECT_FALSE(dead.count(winner));
    } else {
        EXPECT_EQ(dead.size(), actors.size()) << "nobody won: the last ones fell together";
    }
    return winner;
}

using BattleRoyaleTen = wholegame::MatchRun;

TEST_F(BattleRoyaleTen, TenPlayersEnteringTogetherMeetInOneRoomAndFightUntilOneIsLeft) {
    for (int i = 0; i < kPlayers; ++i) {
        // Within two seconds of each other: quicker than the room list follows.
        ClientSpec spec = ClientSpec::Guest(Script(0.2 * i), 31 + i);
        spec.args = kTenRoyale;
        launcher.AddClient(spec);
    }
    launcher.Run(200s);
    for (int i = 0; i < kPlayers; ++i)
        ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();

    std::set<std::string> rooms;
    std::set<int> actors;
    for (int i = 0; i < kPlayers; ++i) {
        const ClientResult& c = launcher.Client(i);
        ASSERT_EQ(c.Of("room").size(), 1u) << c.log;
        rooms.insert(c.Of("room")[0]["name"].get<std::string>());
        actors.insert(Actor(c));
    }
    EXPECT_EQ(rooms.size(), 1u) << "one battle royale for all ten";
    EXPECT_EQ(actors.size(), static_cast<size_t>(kPlayers));

    // Everyone was in when the fight started, and dropped from the air.
    for (int i = 0; i < kPlayers; ++i) {
        const ClientResult& c = launcher.Client(i);
        bool started = false;
        for (const auto& b : c.Of("br"))
            if (b.value("started", false)) started = b["alive"] == kPlayers;
        EXPECT_TRUE(started) << "client " << i << "\n" << c.log;
        ASSERT_EQ(c.Of("spawn").size(), 2u) << c.log;
        EXPECT_GT(c.Of("spawn")[1]["pos"][1].get<double>(), 40.0);
    }
    EXPECT_FALSE(BoxTakes(launcher.Client(0)).empty()) << "nobody took a box";

    const int winner = ExpectOneOutcome(launcher, actors);
    wholegame::ExpectEachPanelPaidOnce(launcher, winner);
}

}  // namespace
