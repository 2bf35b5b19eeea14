// Fights over the real room server: one player aims at the other and fires until it dies;
// both clients log the same kill, the killer's kills and points rise on both, and the dead
// player comes back after the countdown, protected from the shots that follow. A raw peer
// in the same room forges damage, deaths and kill credit, and no honest client takes any.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameProps.h"
#include "core/PlayerData.h"
#include "platform/net/scripted_peer.h"
#include "platform/store/prefs.h"
#include "player/PlayerRig.h"
#include "rewards/MissionsController.h"
#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::Actor;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

// This seed draws kill missions into the shooter's first two slots.
constexpr int kShooterSeed = 4;

// Deathmatch on Arena: every spawn point sees every other across the open middle.
const std::string kToArenaLobby = wholegame::ToPlayTab(1, "Arena");

// The last kills and points this client has for that actor.
nlohmann::json LastScore(const ClientResult& c, int actor) {
    nlohmann::json last;
    for (const auto& e : c.Of("score"))
        if (e["actor"] == actor) last = e;
    return last;
}

// A raw client that joins the honest players' room once the first of them is in, makes its
// own player far off, and once both honest players stand on the map forges calls against
// them. It then lands one honest 10-point hit on each, which tells their scripts that every
// forgery before it has arrived.
class HostilePeer {
public:
    HostilePeer(const Launcher& launcher, std::vector<int> honest)
        : m_Launcher(launcher), m_Honest(std::move(honest)) {}

    void Poll() {
        if (m_Stage != Stage::Waiting) m_Peer.Pump();
        switch (m_Stage) {
            case Stage::Waiting:
                if (const std::string room = RoomOf(m_Honest[0]); !room.empty()) {
                    m_Room = room;
                    if (m_Peer.Connect(m_Launcher.RoomServerAddress(), GameProps::m_AppVersion))
                        m_Stage = Stage::Connecting;
                }
                break;
            case Stage::Connecting:
                if (m_Peer.Count("ConnectedToMaster") > 0 && m_Peer.JoinOrCreate(m_Room))
                    m_Stage = Stage::Joining;
                break;
            case Stage::Joining:
                if (m_Peer.Count("JoinedRoom") > 0) {
                    // Below the map and far off, out of every honest player's way.
                    m_OwnView =
                        m_Peer.Net().Instantiate(PlayerRig::kTemplateName, {400, -200, 400}, {});
                    m_Stage = Stage::InRoom;
                }
                break;
            case Stage::InRoom:
                if (HonestPlayersStand()) {
                    Forge();
                    m_Stage = Stage::Done;
                }
                break;
            case Stage::Done:
                break;
        }
    }
    int Actor() const { return m_Peer.Net().LocalActor(); }
    bool Forged() const { return m_Stage == Stage::Done; }

private:
    enum class Stage { Waiting, Connecting, Joining, InRoom, Done };
    struct Honest {
        int actor = 0;
        int view = 0;
        std::string nick;
    };

    std::string RoomOf(int client) const {
        for (const auto& e : m_Launcher.EventsSoFar(client))
            if (e.value("ev", "") == "room") return e.value("name", "");
        return {};
    }
    // Both honest players have spawned and their players' views reached this peer.
    bool HonestPlayersStand() {
        for (int c : m_Honest) {
            bool spawned = false;
            for (const auto& e : m_Launcher.EventsSoFar(c)) spawned |= e.value("ev", "") == "spawn";
            if (!spawned) return false;
        }
        m_Players.clear();
        for (const net::Received& r : m_Peer.Log()) {
            if (r.what != "Instantiate" || r.name != PlayerRig::kTemplateName ||
                r.sender == Actor())
                continue;
            const net::Player* p = m_Peer.Net().FindPlayer(r.sender);
            m_Players.push_back({r.sender, r.viewId, p ? p->nickName : std::string()});
        }
        return m_Players.size() == m_Honest.size();
    }
    void Send(int view, const char* name, net::ValueList args) {
        m_Peer.Net().Rpc(view, name, net::RpcTarget::All, std::move(args));
    }
    static net::ValueList Damage(int amount, int attackerView) {
        return {net::Value(int32_t(amount)), net::Value(int32_t(attackerView)),
                net::Value(uint8_t(0)), net::Value(uint8_t(0))};
    }
    static net::ValueList Credit(const std::string& killer, const std::string& victim,
                                 int killerView) {
        return {net::Value(net::ByteArray(killer.begin(), killer.end())),
                net::Value(net::ByteArray(victim.begin(), victim.end())),
                net::Value(uint8_t(0)),
                net::Value(int32_t(killerView)),
                net::Value(uint8_t(2)),
                net::Value(uint8_t(1)),
                net::Value(int16_t(0)),
                net::Value(int16_t(0))};
    }
    void Forge() {
        const std::string self = "Mallory";
        for (std::size_t i = 0; i < m_Players.size(); ++i) {
            const Honest& victim = m_Players[i];
            const Honest& other = m_Players[(i + 1) % m_Players.size()];
            // Damage in the other honest player's name, and a negative amount in its own.
            Send(victim.view, "TakeDamage", Damage(12000, other.view));
            Send(victim.view, "TakeDamage", Damage(-5000, m_OwnView));
            // The victim's death, told by one who does not own it.
            Send(victim.view, "OnHealthChanged",
                 {net::Value(int32_t(m_OwnView)), net::Value(uint8_t(0)), net::Value(uint8_t(1))});
        }
        // The kill of each honest player, and its own death, in its own name, on every view.
        for (const Honest& target : m_Players)
            for (const Honest& view : m_Players) {
                Send(view.view, "SetKillerToUI", Credit(self, target.nick, m_OwnView));
                Send(view.view, "SetKillerToUI", Credit(self, self, m_OwnView));
            }
        for (const Honest& victim : m_Players)
            Send(victim.view, "TakeDamage", Damage(1000, m_OwnView));
        m_Peer.Pump();
    }

    const Launcher& m_Launcher;
    std::vector<int> m_Honest;
    net::ScriptedPeer m_Peer{"Mallory"};
    Stage m_Stage = Stage::Waiting;
    std::string m_Room;
    int m_OwnView = 0;
    std::vector<Honest> m_Players;
};

class Combat : public wholegame::MatchRun {};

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
                                         kShooterSeed));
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

    // The kill counted once into each of A's missions that asks for it, and into no other.
    store::Prefs::Open(a.dataDir);
    const auto profile = PlayerData::FromJsonText(store::Prefs::GetString("Save"));
    store::Prefs::OpenInMemory();
    ASSERT_TRUE(profile.has_value() && profile->m_DailyMission.has_value());
    std::vector<int> counting;
    for (int slot = 0; slot < static_cast<int>(profile->m_DailyMission->size()); ++slot) {
        const auto& m = (*profile->m_DailyMission)[static_cast<std::size_t>(slot)].CurrentMission;
        if (m && (m->ID == MissionsController::kKill ||
                  (m->ID == MissionsController::kWeaponKill && m->Type == kill["weapon"]) ||
                  (m->ID == MissionsController::kHeadShot && kill["head"].get<bool>())))
            counting.push_back(slot);
    }
    ASSERT_FALSE(counting.empty()) << "seed " << kShooterSeed << " no longer draws a kill mission";
    const auto missions = a.Of("mission");
    ASSERT_EQ(missions.size(), counting.size()) << a.log;
    for (std::size_t i = 0; i < counting.size(); ++i) {
        EXPECT_EQ(missions[i]["slot"], counting[i]);
        EXPECT_EQ(missions[i]["count"], 1);
        EXPECT_EQ(missions[i]["done"], false);
    }
    EXPECT_TRUE(b.Of("mission").empty()) << "the victim killed nobody";
}

TEST_F(Combat, ARawPeersForgedDamageDeathsAndKillCreditChangeNothingOnTheHonestClients) {
    // Both stand still on the map until the raw peer's one honest hit reaches them.
    for (int i = 0; i < 2; ++i)
        launcher.AddClient(ClientSpec::Guest(std::string(kToArenaLobby) +
                                                 (i ? "wait seconds 3\n" : "") +
                                                 "press OfferBoost:false\n"
                                                 "wait event lobby mode=1 30\n"
                                                 "press SelectTeam:-1\n"
                                                 "wait event spawn 10\n"
                                                 "wait event damage 25\n"
                                                 "wait seconds 2\n"
                                                 "quit 0\n",
                                             i + 1));
    HostilePeer peer(launcher, {0, 1});
    launcher.Run(90s, [&] { peer.Poll(); });
    ASSERT_TRUE(peer.Forged()) << launcher.Report();
    for (int i = 0; i < 2; ++i) {
        const ClientResult& c = launcher.Client(i);
        ASSERT_EQ(c.exitCode, 0) << launcher.Report();
        // Only the honest hit counted: 10 points from the peer's own player.
        const auto damage = c.Of("damage");
        ASSERT_EQ(damage.size(), 1u) << c.log;
        EXPECT_EQ(damage[0]["attacker"], peer.Actor());
        EXPECT_EQ(damage[0]["victim"], Actor(c));
        EXPECT_FLOAT_EQ(damage[0]["amount"].get<float>(), 10.0f);
        for (const char* kind : {"death", "kill", "feed", "respawn", "mission"})
            EXPECT_TRUE(c.Of(kind).empty()) << kind << " on client " << i << "\n" << c.log;
        for (const auto& score : c.Of("score")) {
            EXPECT_EQ(score["kills"], 0) << score;
            EXPECT_EQ(score["points"], 0) << score;
        }
    }
}

// A player who gives no input for 30 s is sent out of the room: look about now and then.
const std::string kStayActive =
    "wait seconds 20\n"
    "look 20 0\n"
    "wait seconds 20\n"
    "look -20 0\n";

// Every kill a client was told of, as (killer, victim, weapon, head), in order of death.
std::vector<std::string> Kills(const ClientResult& c) {
    std::vector<std::string> out;
    for (const auto& k : c.Of("kill"))
        out.push_back(k["killer"].dump() + ">" + k["victim"].dump() + " w" + k["weapon"].dump() +
                      (k["head"].get<bool>() ? " head" : ""));
    return out;
}

TEST_F(Combat, ATenPlayerDeathmatchRoundCreditsEveryKillAlikeAndPaysItsWinner) {
    constexpr int kPlayers = 10, kBursts = 14, kKills = 2;
    // The shooter makes a one-minute deathmatch and, once the room has filled, fires at the
    // nearest player in bursts; the nine others join through the room list and stand about.
    std::string shooter = std::string(wholegame::kToRoomBrowser) +
                          "press OpenCustomPanel\n"
                          "press CustomRoomName\n"
                          "type ten\n"
                          "press CreateTimeDrop\n"
                          "press \"Item 1: 1\"\n"
                          "press CreateModesDrop\n"
                          "press \"Item 1: Deathmatch\"\n"
                          "press Arena\n"
                          "press CreateCustomRoom\n"
                          "wait event lobby mode=1 30\n"
                          "press SelectTeam:-1\n"
                          "wait event body 40\n"
                          // Off its spawn point towards the middle: the dead come back on spawn
                          // points, and one that lands on the shooter is too close to hit.
                          "axis Vertical 1\n"
                          "wait seconds 1\n"
                          "axis Vertical 0\n"
                          "wait seconds 4\n";
    // Short bursts, each aimed anew: a long one climbs off its target with the recoil.
    for (int k = 0; k < kBursts; ++k)
        shooter +=
            "aim nearest\n"
            "key Mouse0 down\n"
            "wait seconds 1.2\n"
            "key Mouse0 up\n"
            // Its own frame: a release and a press in one frame would read as neither.
            "wait seconds 0.1\n";
    // Some input before the round ends, so the idle rule does not put it out first.
    shooter +=
        "wait seconds 8\n"
        "look 20 0\n"
        "wait event round-end 60\n"
        "press GetPrize\n"
        "wait event reward 10\n"
        "wait seconds 1\n"
        "quit 0\n";
    launcher.AddClient(ClientSpec::Guest(shooter, kShooterSeed));
    for (int i = 1; i < kPlayers; ++i)
        launcher.AddClient(ClientSpec::Guest(std::string(wholegame::kToRoomBrowser) +
                                                 "wait seconds 6\n"
                                                 "press QueryServers\n"
                                                 "wait event room-row name=ten 10\n"
                                                 "press ServerListButton\n"
                                                 "wait event lobby mode=1 30\n"
                                                 "press SelectTeam:-1\n" +
                                                 kStayActive +
                                                 "wait event round-end 60\n"
                                                 "wait seconds 1\n"
                                                 "quit 0\n",
                                             10 + i));
    launcher.Run(170s);
    std::set<int> actors;
    for (int i = 0; i < kPlayers; ++i) {
        ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
        ASSERT_FALSE(launcher.Client(i).Of("room").empty());
        EXPECT_EQ(launcher.Client(i).Of("room").back()["name"], "ten");
        actors.insert(Actor(launcher.Client(i)));
    }
    EXPECT_EQ(actors.size(), static_cast<std::size_t>(kPlayers));

    // Every kill the shooter's, told alike on every client, and its count the same there.
    const ClientResult& a = launcher.Client(0);
    const int actorA = Actor(a);
    const std::vector<std::string> kills = Kills(a);
    ASSERT_GE(kills.size(), static_cast<std::size_t>(kKills)) << a.log;
    for (const auto& k : a.Of("kill")) EXPECT_EQ(k["killer"], actorA) << k;
    int points = 0;
    for (const auto& k : a.Of("kill")) points += k["head"].get<bool>() ? 25 : 15;
    const nlohmann::json round = a.Of("round-end").at(0);
    for (int i = 0; i < kPlayers; ++i) {
        const ClientResult& c = launcher.Client(i);
        EXPECT_EQ(Kills(c), kills) << "client " << i;
        const nlohmann::json score = LastScore(c, actorA);
        ASSERT_FALSE(score.is_null()) << "client " << i;
        EXPECT_EQ(score["kills"], static_cast<int>(kills.size())) << "client " << i;
        EXPECT_GE(score["points"].get<int>(), points) << "client " << i << ": streaks add";
        EXPECT_EQ(score["points"], LastScore(a, actorA)["points"]) << "client " << i;
        // One round end, judged alike: the shooter won it.
        ASSERT_EQ(c.Of("round-end").size(), 1u) << c.log;
        const nlohmann::json end = c.Of("round-end")[0];
        EXPECT_EQ(end["winner"], "actor:" + std::to_string(actorA)) << "client " << i;
        EXPECT_EQ(end["scores"], round["scores"]) << "client " << i;
        EXPECT_EQ(end["result"], i == 0 ? "won" : "lost") << "client " << i;
    }
    EXPECT_EQ(round["scores"].get<std::string>().substr(0, 2), std::to_string(kills.size()) + ",");
    // The winner's reward, paid once as computed.
    const auto rewards = a.Of("reward");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_GT(round["coins"].get<int>() + round["xp"].get<int>(), 0);
    EXPECT_EQ(rewards[0]["coins"], round["coins"]);
    EXPECT_EQ(rewards[0]["gems"], round["gems"]);
    EXPECT_EQ(rewards[0]["xp"], round["xp"]);
}

}  // namespace
