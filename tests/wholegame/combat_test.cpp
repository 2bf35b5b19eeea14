// A fight over the real room server: one player aims at the other and fires until it dies;
// both clients log the same kill, the killer's kills and points rise on both, and the dead
// player comes back after the countdown, protected from the shots that follow.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

// Deathmatch on Arena: every spawn point sees every other across the open middle.
constexpr const char* kToArenaLobby =
    "wait scene MainMenu 30\n"
    "wait seconds 2\n"
    "press ShouldPlayTutorial:false\n"
    "press CloseFreeLootOffer\n"
    "press ConnectToMaster\n"
    "wait scene RoomBrowser 30\n"
    "press SelectGameType:1\n"
    "press Arena\n";

#ifdef GAME_HAS_LOBBY
constexpr bool kHasLobby = true;
#else
constexpr bool kHasLobby = false;
#endif

int Actor(const ClientResult& c) {
    const auto rooms = c.Of("room");
    return rooms.empty() ? 0 : rooms.back()["actor"].get<int>();
}

// The last kills and points this client has for that actor.
nlohmann::json LastScore(const ClientResult& c, int actor) {
    nlohmann::json last;
    for (const auto& e : c.Of("score"))
        if (e["actor"] == actor) last = e;
    return last;
}

class Combat : public ::testing::Test {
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

TEST_F(Combat, AKillIsCreditedAlikeOnBothClientsAndTheVictimRespawnsProtected) {
    // The shooter: waits for the other's body, aims and fires until a kill, then fires at
    // the respawned player for a second and a half.
    launcher.AddClient(ClientSpec::Guest(std::string(kToArenaLobby) + "press OfferBoost:false\n"
                                                                      "wait event lobby mode=1 30\n"
                                                                      "press SelectTeam:-1\n"
                                                                      "wait event spawn 10\n"
                                                                      "wait event body 40\n"
                                                                      "wait seconds 1\n"
                                                                      "aim nearest\n"
                                                                      "key Mouse0 down\n"
                                                                      "wait event kill 30\n"
                                                                      "key Mouse0 up\n"
                                                                      "wait event respawn 10\n"
                                                                      "aim nearest\n"
                                                                      "key Mouse0 down\n"
                                                                      "wait seconds 1.5\n"
                                                                      "key Mouse0 up\n"
                                                                      "wait seconds 3\n"
                                                                      "quit 0\n",
                                         1));
    // The target stands still, dies, and waits out its countdown.
    launcher.AddClient(ClientSpec::Guest(std::string(kToArenaLobby) + "wait seconds 3\n"
                                                                      "press OfferBoost:false\n"
                                                                      "wait event lobby mode=1 30\n"
                                                                      "press SelectTeam:-1\n"
                                                                      "wait event spawn 10\n"
                                                                      "wait event death 60\n"
                                                                      "wait event respawn 10\n"
                                                                      "wait seconds 6\n"
                                                                      "quit 0\n",
                                         2));
    launcher.Run(150s);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
    const ClientResult& a = launcher.Client(0);
    const ClientResult& b = launcher.Client(1);
    const int actorA = Actor(a), actorB = Actor(b);
    ASSERT_NE(actorA, 0);
    ASSERT_NE(actorB, 0);

    // One kill, the same on both clients.
    ASSERT_EQ(a.Of("kill").size(), 1u) << a.log;
    ASSERT_EQ(b.Of("kill").size(), 1u) << b.log;
    const nlohmann::json kill = a.Of("kill")[0];
    EXPECT_EQ(kill["killer"], actorA);
    EXPECT_EQ(kill["victim"], actorB);
    for (const char* field : {"killer", "victim", "weapon", "head"})
        EXPECT_EQ(b.Of("kill")[0][field], kill[field]) << field;

    // A's kill and points as both clients have them.
    const int points = kill["head"].get<bool>() ? 25 : 15;
    for (const ClientResult* c : {&a, &b}) {
        const nlohmann::json score = LastScore(*c, actorA);
        ASSERT_FALSE(score.is_null()) << c->log;
        EXPECT_EQ(score["kills"], 1);
        EXPECT_EQ(score["points"], points);
    }

    // B died by A's hand, came back after its countdown, and the shots that followed in
    // its protection did nothing.
    ASSERT_EQ(b.Of("death").size(), 1u);
    EXPECT_EQ(b.Of("death")[0]["killer"], actorA);
    ASSERT_EQ(b.Of("respawn").size(), 1u);
    const double died = b.Of("death")[0]["t"].get<double>();
    const double back = b.Of("respawn")[0]["t"].get<double>();
    EXPECT_GT(back - died, 4.5);
    EXPECT_LT(back - died, 7.0);
    for (const auto& d : b.Of("damage"))
        EXPECT_FALSE(d["t"].get<double>() > back && d["t"].get<double>() < back + 2.8) << d;
    bool firedAfter = false;
    for (const auto& f : a.Of("fire"))
        if (f["actor"] == actorA && f["t"].get<double>() > a.Of("respawn")[0]["t"].get<double>())
            firedAfter = true;
    EXPECT_TRUE(firedAfter);
    EXPECT_EQ(a.Of("respawn").size(), 1u) << "A saw B come back";
}

}  // namespace
