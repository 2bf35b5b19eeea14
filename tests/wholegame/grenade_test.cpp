// Grenades over the real room server: a Red player throws two over a Blue player a few
// steps away; both clients show each burst at the same place, and the Blue player takes
// their damage (125 health: the first leaves him standing) and dies by the thrower's hand
// on both.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::Actor;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

// Team Fight on Arena through the play tab: the second player finds the first's room.
const std::string kToArenaLobby = wholegame::ToPlayTab(2, "Arena");

class Grenade : public wholegame::MatchRun {};

TEST_F(Grenade, BurstsNearAnotherPlayerDamageHimAloneAndShowAlikeOnBothClients) {
    // Both walk west of the middle, six units apart; Red faces Blue, looks up and throws over
    // him twice (the grenade key held, then let go): each fuse ends in the air past him.
    launcher.AddClient(ClientSpec::Guest(std::string(kToArenaLobby) + "press OfferBoost:false\n"
                                                                      "wait event lobby mode=2 30\n"
                                                                      "press SelectTeam:0\n"
                                                                      "wait event spawn 10\n"
                                                                      "walk -3 -22\n"
                                                                      "walk -3 -4\n"
                                                                      "wait event body 40\n"
                                                                      "wait seconds 6\n"
                                                                      "aim nearest\n"
                                                                      "look 0 65\n"
                                                                      "key G down\n"
                                                                      "wait seconds 1\n"
                                                                      "key G up\n"
                                                                      "wait seconds 1.5\n"
                                                                      "key G down\n"
                                                                      "wait seconds 1\n"
                                                                      "key G up\n"
                                                                      "wait event kill 15\n"
                                                                      "wait seconds 2\n"
                                                                      "quit 0\n",
                                         1));
    launcher.AddClient(ClientSpec::Guest(std::string(kToArenaLobby) + "wait seconds 5\n"
                                                                      "press OfferBoost:false\n"
                                                                      "wait event lobby mode=2 30\n"
                                                                      "press SelectTeam:1\n"
                                                                      "wait event spawn 10\n"
                                                                      "walk -3 22\n"
                                                                      "walk -3 2\n"
                                                                      "wait event death 40\n"
                                                                      "wait seconds 2\n"
                                                                      "quit 0\n",
                                         2));
    launcher.Run(120s);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
    const ClientResult& red = launcher.Client(0);
    const ClientResult& blue = launcher.Client(1);
    const int thrower = Actor(red), victim = Actor(blue);
    ASSERT_NE(thrower, 0);
    ASSERT_NE(victim, 0);

    // Two bursts, each at the same place on both, within the blast of where Blue stood.
    const auto bursts = red.Of("explosion");
    ASSERT_EQ(bursts.size(), 2u) << red.log;
    ASSERT_EQ(blue.Of("explosion").size(), 2u) << blue.log;
    nlohmann::json stood;
    for (const auto& p : blue.Of("pos"))
        if (p["actor"] == victim && p["t"] < blue.Of("explosion")[0]["t"]) stood = p["pos"];
    ASSERT_FALSE(stood.is_null()) << blue.log;
    for (std::size_t b = 0; b < bursts.size(); ++b) {
        const nlohmann::json at = bursts[b]["pos"];
        EXPECT_EQ(blue.Of("explosion")[b]["pos"], at) << b;
        double squared = 0;
        for (int i = 0; i < 3; ++i)
            squared += std::pow(at[i].get<double>() - stood[i].get<double>(), 2);
        EXPECT_LT(std::sqrt(squared), 10) << at << " " << stood;
    }

    // Each grenade's full damage on the Blue player alone, by the thrower: he dies of both.
    const auto damage = blue.Of("damage");
    ASSERT_EQ(damage.size(), 2u) << blue.log;
    for (const auto& d : damage) {
        EXPECT_EQ(d["attacker"], thrower);
        EXPECT_EQ(d["victim"], victim);
        EXPECT_EQ(d["amount"], 100);
    }
    EXPECT_TRUE(red.Of("damage").empty()) << "never the thrower";
    for (const ClientResult* c : {&red, &blue}) {
        const auto kills = c->Of("kill");
        ASSERT_EQ(kills.size(), 1u) << c->log;
        EXPECT_EQ(kills[0]["killer"], thrower);
        EXPECT_EQ(kills[0]["victim"], victim);
        EXPECT_EQ(kills[0]["weapon"], 8);
        const auto deaths = c->Of("death");
        ASSERT_EQ(deaths.size(), 1u) << c->log;
        EXPECT_EQ(deaths[0]["actor"], victim);
        EXPECT_EQ(deaths[0]["killer"], thrower);
    }
}

}  // namespace
