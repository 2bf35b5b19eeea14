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

namespace {

using namespace std::chrono_literals;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

#ifdef GAME_HAS_LOBBY
constexpr bool kHasLobby = true;
#else
constexpr bool kHasLobby = false;
#endif

constexpr const char* kToRoomBrowser =
    "wait scene MainMenu 30\n"
    "wait seconds 2\n"
    "press ShouldPlayTutorial:false\n"
    "press CloseFreeLootOffer\n"
    "press ConnectToMaster\n"
    "wait scene RoomBrowser 30\n";

// Until the round's end, the view turning slowly: a player who gives no input for 30 s is
// sent out of the room.
constexpr const char* kUntilRoundEnd =
    "axis Mouse X 0.05\n"
    "wait event round-end 75\n"
    "wait seconds 1\n"
    "quit 0\n";

int Actor(const ClientResult& c) {
    const auto rooms = c.Of("room");
    return rooms.empty() ? 0 : rooms.back()["actor"].get<int>();
}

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

class CaptureTheFlag : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kHasLobby) GTEST_SKIP() << "no in-match lobby in this build: no way to spawn";
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        setenv("GAME_MAP_DIR", GAME_SOURCE_DIR "/assets/maps", 0);
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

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
