// From the main menu into a room through the screens only: the room browser's play and
// room list, the lobby's side buttons, and a short custom round to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/PlayerData.h"
#include "platform/store/prefs.h"
#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

using wholegame::kToRoomBrowser;

// A player who gives no input for 30 s is sent out of the room: look about now and then.
const std::string kStayActive =
    "wait seconds 20\n"
    "look 20 0\n"
    "wait seconds 20\n"
    "look -20 0\n";

// Fixture for matches between real clients: each test gets its own pair of servers, adds clients
// with scripts, calls Run once and then reads their events. RoomName and Side give the last room
// and side a client logged, so they are meant for use after Run.
class MatchFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns before any server is started, and the test body is left out.
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        // The clients run from their own folders: the maps come from the source tree.
        setenv("GAME_MAP_DIR", GAME_SOURCE_DIR "/assets/maps", 0);
        std::string error;
        // The map folder must be in the environment before any process is started, since a child
        // gets its copy at the start. The 0 passed to setenv keeps a GAME_MAP_DIR that the caller
        // has already set.
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    // The last room event counts, as a client may enter more than one. Without any the result is
    // empty, so compare two names only after checking that one is not.
    static std::string RoomName(const wholegame::ClientResult& c) {
        const auto rooms = c.Of("room");
        return rooms.empty() ? std::string() : rooms.back()["name"].get<std::string>();
    }
    // -99 stands for "no side logged". It can't be -1, which the deathmatch scripts pass to
    // SelectTeam.
    static int Side(const wholegame::ClientResult& c) {
        const auto sides = c.Of("side");
        return sides.empty() ? -99 : sides.back()["team"].get<int>();
    }
    Launcher launcher;
};

// The three clients are kept in step by waits alone, counted from the room browser: the first goes
// in at once, the second after 5 s, and the third looks at the list after 11 s.
TEST_F(MatchFlow, TwoPlayersMeetInOneRoomPickSidesAndAThirdJoinsThroughTheList) {
    // Team Fight on Port, chosen by its tab and map button; the second comes once the first
    // is in, so the browser finds that room.
    const std::string play = std::string(kToRoomBrowser) +
                             "press SelectGameType:2\n"
                             "press Port\n";
    // Stays 14 s after picking its side, so it is still in the room when the third client looks at
    // the list at about 11 s.
    launcher.AddClient(ClientSpec::Guest(play + "press OfferBoost:false\n"
                                                "wait event lobby mode=2 30\n"
                                                "press SelectTeam:0\n"
                                                "wait event side team=0 10\n"
                                                "wait seconds 14\n"
                                                "quit 0\n",
                                         1));
    // Leaves no earlier than 5 + 8 = 13 s, after the third client's look at 11 s. With a shorter
    // stay the list might no longer show two players.
    launcher.AddClient(ClientSpec::Guest(play + "wait seconds 5\n"
                                                "press OfferBoost:false\n"
                                                "wait event lobby mode=2 30\n"
                                                "press SelectTeam:1\n"
                                                "wait event side team=1 10\n"
                                                "wait seconds 8\n"
                                                "quit 0\n",
                                         2));
    // Waits for the row to read 2/10 before pressing it, so it joins a room that already holds
    // both others. ChooseAnyTeam leaves the side to the game, so the script waits for any side
    // event.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "wait seconds 11\n"
                                             "press QueryServers\n"
                                             "wait event room-row players=2/10 5\n"
                                             "press ServerListButton\n"
                                             "wait event lobby mode=2 30\n"
                                             "press ChooseAnyTeam\n"
                                             "wait event side 10\n"
                                             "quit 0\n",
                                         3));
    launcher.Run(90s);
    // Checked first, because a client that stopped early lacks the events read below.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
    const std::string room = RoomName(launcher.Client(0));
    // Without this, three clients that never got into a room would all have the name "" and pass
    // as being in the same one. It also makes the back() below valid.
    ASSERT_FALSE(room.empty());
    EXPECT_EQ(RoomName(launcher.Client(1)), room);
    EXPECT_EQ(RoomName(launcher.Client(2)), room);
    EXPECT_EQ(launcher.Client(0).Of("room").back()["map"], "Port");
    EXPECT_EQ(Side(launcher.Client(0)), 0);
    EXPECT_EQ(Side(launcher.Client(1)), 1);
    // Either side may be the smaller one here: both hold one player.
    EXPECT_EQ(Side(launcher.Client(2)), 0);
    const auto rows = launcher.Client(2).Of("room-row");
    // A single row shows that the second player joined the first one's room and did not open
    // another.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], room);
    // Logged before the third client joined, hence two players and not three.
    EXPECT_EQ(rows[0]["players"], "2/10");
    EXPECT_EQ(rows[0]["mode"], 2);
}

TEST_F(MatchFlow, AOneMinuteCustomRoundEndsForBothSides) {
    // The quotes hold together button labels with spaces. kStayActive turns the view at 20 s and
    // 40 s, so in a one-minute round about 20 s are left without input, under the 30 s limit. The
    // wait for round-end then has up to 60 s for those last 20.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "press OpenCustomPanel\n"
                                             "press CustomRoomName\n"
                                             "type short\n"
                                             "press CreateTimeDrop\n"
                                             "press \"Item 1: 1\"\n"
                                             "press CreateModesDrop\n"
                                             "press \"Item 2: Team Fight\"\n"
                                             "press Arena\n"
                                             "press CreateCustomRoom\n"
                                             "wait event lobby mode=2 30\n"
                                             "press SelectTeam:0\n" +
                                             kStayActive +
                                             "wait event round-end 60\n"
                                             "wait seconds 1\n"
                                             "quit 0\n",
                                         1));
    // Looks for the room by the name the first client typed, 6 s later so that the room has been
    // made. It plays the other side and also has to stay active until the end.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "wait seconds 6\n"
                                             "press QueryServers\n"
                                             "wait event room-row name=short 5\n"
                                             "press ServerListButton\n"
                                             "wait event lobby mode=2 30\n"
                                             "press SelectTeam:1\n" +
                                             kStayActive +
                                             "wait event round-end 60\n"
                                             "wait seconds 1\n"
                                             "quit 0\n",
                                         2));
    // More than the 90 s used above, as a full minute's round comes on top of starting up and
    // joining.
    launcher.Run(150s);
    for (int i = 0; i < 2; ++i) {
        const auto& c = launcher.Client(i);
        ASSERT_EQ(c.exitCode, 0) << launcher.Report();
        EXPECT_EQ(RoomName(c), "short");
        const auto ends = c.Of("round-end");
        // Must hold before ends[0] is read.
        ASSERT_EQ(ends.size(), 1u) << c.log;
        // No one scored: a drawn round worth nothing, so no reward panel opens.
        EXPECT_EQ(ends[0]["scores"], "0-0");
        EXPECT_EQ(ends[0]["winner"], "draw");
        EXPECT_EQ(ends[0]["result"], "draw");
        EXPECT_EQ(ends[0]["coins"], 0);
        EXPECT_TRUE(c.Of("reward").empty());
        // The lobby is back for the next round.
        EXPECT_EQ(c.Of("lobby").size(), 2u);
    }
    // Only the creator pressed the map button, so its own first room event shows whether the
    // choice took effect.
    EXPECT_EQ(launcher.Client(0).Of("room")[0]["map"], "Arena");
}

// Follows one reward through three places: the amounts announced at the round's end, the reward
// event after GetPrize, and the profile saved on disk. They have to agree.
TEST_F(MatchFlow, TheRoundsSoleKillerClaimsItsRewardOnceAndKeepsIt) {
    // A one-minute deathmatch made by the shooter; the other joins through the list.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "press OpenCustomPanel\n"
                                             "press CustomRoomName\n"
                                             "type duel\n"
                                             "press CreateTimeDrop\n"
                                             "press \"Item 1: 1\"\n"
                                             "press CreateModesDrop\n"
                                             "press \"Item 1: Deathmatch\"\n"
                                             "press Arena\n"
                                             "press CreateCustomRoom\n"
                                             "wait event lobby mode=1 30\n"
                                             "press SelectTeam:-1\n"
                                             "wait event body 40\n"
                                             "wait seconds 1\n"
                                             "aim nearest\n"
                                             "key Mouse0 down\n"
                                             "wait event kill 30\n"
                                             "key Mouse0 up\n" +
                                             kStayActive +
                                             "wait event round-end 60\n"
                                             "press GetPrize\n"
                                             "wait event reward 10\n"
                                             "wait seconds 1\n"
                                             "quit 0\n",
                                         1));
    // The target never fires, so the only kill can be the shooter's. It doesn't press GetPrize
    // either.
    launcher.AddClient(ClientSpec::Guest(std::string(kToRoomBrowser) +
                                             "wait seconds 6\n"
                                             "press QueryServers\n"
                                             "wait event room-row name=duel 5\n"
                                             "press ServerListButton\n"
                                             "wait event lobby mode=1 30\n"
                                             "press SelectTeam:-1\n" +
                                             kStayActive +
                                             "wait event round-end 60\n"
                                             "wait seconds 1\n"
                                             "quit 0\n",
                                         2));
    launcher.Run(150s);
    // The shooter exits with 0 only if its whole script went through, the kill and the claim
    // included.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
    const auto& shooter = launcher.Client(0);
    const auto& target = launcher.Client(1);
    const auto won = shooter.Of("round-end");
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0]["result"], "won");
    // One kill for the shooter and none for the target. A deathmatch lists its scores with commas,
    // where the team round above gave "0-0".
    EXPECT_EQ(won[0]["scores"], "1,0");
    // Makes sure there is something to pay, or the comparisons of coins and xp below could pass as
    // 0 against 0.
    EXPECT_GT(won[0]["coins"].get<int>() + won[0]["xp"].get<int>(), 0);
    // Both clients name the same winner: the shooter.
    const std::string winner = "actor:" + std::to_string(shooter.Of("room")[0]["actor"].get<int>());
    EXPECT_EQ(won[0]["winner"], winner);
    // Guards the two [0] reads that follow.
    ASSERT_EQ(target.Of("round-end").size(), 1u);
    EXPECT_EQ(target.Of("round-end")[0]["winner"], winner);
    EXPECT_EQ(target.Of("round-end")[0]["result"], "lost");
    // Paid once, as computed, and saved in the shooter's profile.
    const auto rewards = shooter.Of("reward");
    ASSERT_EQ(rewards.size(), 1u);
    // The claim must pay what the round's end announced, neither worked out anew nor doubled.
    EXPECT_EQ(rewards[0]["coins"], won[0]["coins"]);
    EXPECT_EQ(rewards[0]["xp"], won[0]["xp"]);
    // Prefs is one store for the whole test process, so it is pointed at the shooter's folder just
    // for this read. The client has exited by now and no longer writes there.
    store::Prefs::Open(shooter.dataDir);
    const auto profile = PlayerData::FromJsonText(store::Prefs::GetString("Save"));
    // Takes the store off the client's folder again. It comes before the ASSERT, which may leave
    // the test early and would otherwise let a later test work on that folder.
    store::Prefs::OpenInMemory();
    ASSERT_TRUE(profile.has_value());
    // A new player starts with no experience: all of it is this reward's.
    EXPECT_EQ(profile->m_PlayerXP, rewards[0]["xp"].get<int>());
    // Only a lower bound, unlike the experience: a new player already has coins before the first
    // reward.
    EXPECT_GE(profile->m_CoinsCount, rewards[0]["coins"].get<int>());
    EXPECT_TRUE(target.Of("reward").empty());
}

}  // namespace
