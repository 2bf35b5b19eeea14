// The battle royale's end when nobody is left: two players enter it from the room browser,
// drop, and stand side by side where the zone's last circle cannot reach, without a shot.
// The shrinking zone leaves them in one instant and wears them down alike, so they fall
// within moments of each other, each on its own client: every client ends the match with
// no winner and the same two zone deaths, nobody gets the win screen, and each player's
// death screen pays once, as its saved profile shows.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::Actor;
using wholegame::ClientResult;
using wholegame::ClientSpec;

constexpr int kStartCoins = 300, kStartGems = 20;
constexpr int kPlayers = 2;

// A short lobby and a fast zone: its stages play 7, 13, 17, 22, 25 and 28 s into the fight.
const std::vector<std::string> kFastRoyale = {"--br-lobby", "22", "--br-zone-pace", "0.12"};

// Two spots two metres apart, 61 m out along the diagonal: outside the last circle wherever
// the zone's centre is drawn, on open ground, reached during the drop from any air point.
const char* const kSpots[kPlayers] = {"43 44.5", "44.5 43"};

// A returning player who opened its free box is offered neither the tutorial nor the box.
const char* const kToRoomBrowser =
    "wait scene MainMenu 30\n"
    "wait seconds 2\n"
    "press ConnectToMaster\n"
    "wait scene RoomBrowser 30\n";

std::string Script(int i) {
    return std::string(kToRoomBrowser) +
           // The second one follows once the first one's room is listed.
           "wait seconds " + std::to_string(i == 0 ? 0 : 4) +
           "\n"
           "press OpenPUBGTournament:true\n"
           "wait scene Rizaza 40\n"
           "wait event spawn 20\n"
           // The drop: steered through the air onto the spot, then standing still.
           "wait event spawn 60\n"
           "walk " +
           kSpots[i] +
           " 30\n"
           "wait event br finished=true 90\n"
           "wait seconds 3\n"
           "quit 0\n";
}

class BattleRoyaleNoWinner : public wholegame::MatchRun {};

TEST_F(BattleRoyaleNoWinner, TheZoneTakingTheLastTwoAtOnceLeavesNoWinnerAndPaysEachOnce) {
    for (int i = 0; i < kPlayers; ++i) {
        const std::string id = "stander" + std::to_string(i);
        ASSERT_EQ(
            launcher
                .RunHost({"raw-record", id, wholegame::AccountRecord(id, kStartCoins, kStartGems)})
                .first,
            0);
        ClientSpec spec = ClientSpec::SignedIn(id, Script(i));
        spec.seed = 31 + i;
        spec.args = kFastRoyale;
        launcher.AddClient(spec);
    }
    launcher.Run(150s);
    for (int i = 0; i < kPlayers; ++i)
        ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();

    std::set<std::string> rooms;
    std::set<int> actors;
    for (int i = 0; i < kPlayers; ++i) {
        const ClientResult& c = launcher.Client(i);
        ASSERT_FALSE(c.Of("room").empty());
        rooms.insert(c.Of("room").back()["name"].get<std::string>());
        actors.insert(Actor(c));
        ASSERT_EQ(c.Of("spawn").size(), 2u) << "the lobby spawn and the drop\n" << c.log;
    }
    ASSERT_EQ(rooms.size(), 1u) << "one battle royale for both";
    ASSERT_EQ(actors.size(), size_t(kPlayers));

    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        const ClientResult& c = launcher.Client(i);
        const int me = Actor(c);
        // Nobody fought: every hit the own player took was the zone's.
        ASSERT_FALSE(c.Of("damage").empty());
        for (const auto& d : c.Of("damage")) EXPECT_EQ(d["attacker"], me) << d;
        // Both deaths, each the zone's (the victim named as its own killer), once each.
        std::multiset<int> dead;
        for (const auto& d : c.Of("death")) {
            dead.insert(d["actor"].get<int>());
            EXPECT_EQ(d["killer"], d["actor"]) << d;
        }
        EXPECT_EQ(dead, std::multiset<int>(actors.begin(), actors.end()));
        // One end, with no winner, and nothing of the match after it: the zone has stopped.
        const auto br = c.Of("br");
        ASSERT_FALSE(br.empty());
        int finishes = 0;
        for (const auto& e : br) finishes += e.value("finished", false) ? 1 : 0;
        EXPECT_EQ(finishes, 1);
        ASSERT_TRUE(br.back().value("finished", false)) << br.back();
        EXPECT_EQ(br.back()["winner"], 0);
        EXPECT_EQ(br.back()["alive"], 0);
        // The death screen once, paid once; no win screen.
        const auto panels = c.Of("panel");
        ASSERT_EQ(panels.size(), 1u) << c.log;
        EXPECT_EQ(panels[0]["name"], "KillPanel");
        const auto saved = wholegame::ReadSaved(c).profile;
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->m_CoinsCount, kStartCoins + panels[0]["coins"].get<int>());
        EXPECT_EQ(saved->m_GemsCount, kStartGems + panels[0]["gems"].get<int>());
        EXPECT_GT(panels[0]["coins"].get<int>() + panels[0]["gems"].get<int>() +
                      panels[0]["xp"].get<int>(),
                  0);
    }
}

}  // namespace
