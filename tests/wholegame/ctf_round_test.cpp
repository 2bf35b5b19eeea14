// Capture the flag over the real room server: a Red player walks across Arena through an
// ammunition box to the Blue flag, takes it, waits for a joiner and brings it home. Every
// client sees the same taking and capture, the joiner sees the flag carried from its first
// frame in the room, and the round ends 1-0 for Red everywhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

using wholegame::kToRoomBrowser;

// Until the round's end, the view turning slowly: a player who gives no input for 30 s is
// sent out of the room.
constexpr const char* kUntilRoundEnd =
    "axis Mouse X 0.05\n"
    "wait event round-end 75\n"
    "wait seconds 1\n"
    "quit 0\n";

// "state:carrier" of each Blue flag event but its returns home (at the start and the
// round's end), in order.
std::vector<std::string> BlueFlag(const ClientResult& c) {
    std::vector<std::string> out;
    for (const auto& e : c.Of("flag"))
        if (e["side"] == 1 && e["state"] != "home")
            out.push_back(e["state"].get<std::string>() + ":" +
                          std::to_string(e["carrier"].get<int>()));
    return out;
}

class CaptureTheFlag : public wholegame::MatchRun {};

TEST_F(CaptureTheFlag, ACaptureScoresForRedOnEveryClientAndAJoinerSeesTheFlagCarried) {
    // Red: makes the room, crosses west of the middle (through the armour box at -3.6, -5.7
    // and under both platforms), takes the Blue flag, waits on it for the joiner's
    // body (actor 3) and walks home onto its own flag.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "press OpenCustomPanel\n"
                                             "press CustomRoomName\n"
                                             "type ctf\n"
                                             "press CreateTimeDrop\n"
                                             "press \"Item 1: 1\"\n"
                                             "press CreateModesDrop\n"
                                             "press \"Item 0: Flags\"\n"
                                             "press Arena\n"
                                             "press CreateCustomRoom\n"
                                             "wait event lobby mode=0 30\n"
                                             "press SelectTeam:0\n"
                                             "wait event spawn 10\n"
                                             "walk -3 -22\n"
                                             "walk -3.6 -5.7\n"
                                             "walk -3 22\n"
                                             "walk 0 25\n"
                                             "wait event flag side=1 state=taken 5\n"
                                             "wait event body actor=3 28\n"
                                             "walk -3 22\n"
                                             "walk -3 -22\n"
                                             "walk 0 -25\n"
                                             "wait event flag side=1 state=captured 5\n" +
                                             kUntilRoundEnd,
                                         1));
    // Blue, in the room before the taking.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "wait seconds 5\n"
                                             "press QueryServers\n"
                                             "wait event room-row name=ctf 10\n"
                                             "press ServerListButton\n"
                                             "wait event lobby mode=0 30\n"
                                             "press SelectTeam:1\n" +
                                             kUntilRoundEnd,
                                         2));
    // The joiner comes while Red waits on the Blue flag: the flag is carried when it enters.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "wait seconds 24\n"
                                             "press QueryServers\n"
                                             "wait event room-row name=ctf 10\n"
                                             "press ServerListButton\n"
                                             "wait event flag side=1 state=taken 30\n"
                                             "wait seconds 1\n"
                                             "press SelectTeam:1\n" +
                                             kUntilRoundEnd,
                                         3));
    launcher.Run(170s);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
    const ClientResult& red = launcher.Client(0);
    const ClientResult& blue = launcher.Client(1);
    const ClientResult& joiner = launcher.Client(2);
    const int carrier = Actor(red);
    ASSERT_EQ(carrier, 1);
    ASSERT_EQ(Actor(joiner), 3) << "the script waits for this body";

    const std::string taken = "taken:" + std::to_string(carrier);
    const std::string captured = "captured:" + std::to_string(carrier);
    // Taken and captured by Red and nothing else, on every client; the joiner's first word
    // on the flag is the replay of the taking at its entry.
    for (const ClientResult* c : {&red, &blue, &joiner})
        EXPECT_EQ(BlueFlag(*c), (std::vector<std::string>{taken, captured})) << c->log;
    double takenAt = 0;
    for (const auto& e : red.Of("flag"))
        if (e["side"] == 1 && e["state"] == "taken") takenAt = e["t"].get<double>();
    // The clients start together, so their clocks agree to well under a second.
    EXPECT_GT(joiner.Of("room")[0]["t"].get<double>(), takenAt)
        << "the joiner came after the taking";

    // The boxes on the way, taken by Red alike on both clients that were there.
    const auto pickups = red.Of("pickup");
    ASSERT_FALSE(pickups.empty()) << red.log;
    EXPECT_EQ(pickups[0]["actor"], carrier);
    EXPECT_EQ(pickups[0]["kind"], "armor");
    const auto seen = blue.Of("pickup");
    ASSERT_EQ(seen.size(), pickups.size()) << blue.log;
    for (std::size_t i = 0; i < pickups.size(); ++i) {
        EXPECT_EQ(seen[i]["actor"], pickups[i]["actor"]) << i;
        EXPECT_EQ(seen[i]["kind"], pickups[i]["kind"]) << i;
    }

    // One capture with three players: Red's side scores and the carrier gets its 15 points,
    // on every client alike.
    for (const ClientResult* c : {&red, &blue, &joiner}) {
        nlohmann::json last;
        for (const auto& e : c->Of("score"))
            if (e["actor"] == carrier) last = e;
        ASSERT_FALSE(last.is_null()) << c->log;
        EXPECT_EQ(last["points"], 15);
        const auto ends = c->Of("round-end");
        ASSERT_EQ(ends.size(), 1u) << c->log;
        EXPECT_EQ(ends[0]["scores"], "1-0");
        EXPECT_EQ(ends[0]["winner"], "Red");
    }
}

}  // namespace
