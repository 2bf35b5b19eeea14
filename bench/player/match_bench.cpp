// A match frame with sixteen players in one room on a map: the own player (made by the
// spawner, standing, looking) and fifteen others fed by scripted peers at 20 Hz with the
// player's stream and placement, as real clients send them. The frame is the whole game
// side without drawing: engine passes, physics, the players, their bodies and weapons.
// The counters give the bytes per second the server sends to this client (down) and, with
// the peers quiet, what this client's player costs every other client (up).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/TableParsers.h"
#include "match/MapScenes.h"
#include "match/MultiplayerConnector.h"
#include "match/PlayerSpawner.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/net/scripted_peer.h"
#include "platform/net/transport.h"
#include "platform/physics/map_data.h"
#include "player/PlayerRig.h"

namespace {

constexpr int kPeers = 15;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerTick = 3;  // 20 Hz at 60 frames a second

std::string Table(const char* name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/content/Vask/Data/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Clock() {
    return engine::Runtime::Get().Time().unscaledTime;
}

// The room server, counting what it sends to each peer.
class CountingServer : public net::LoopbackServer {
public:
    using LoopbackServer::LoopbackServer;
    std::map<net::PeerId, size_t> sent;
    void Send(net::PeerId peer, std::span<const uint8_t> bytes, net::Channel ch) override {
        sent[peer] += bytes.size();
        LoopbackServer::Send(peer, bytes, ch);
    }
};

struct Match {
    std::unique_ptr<CountingServer> server;
    std::vector<std::unique_ptr<net::ScriptedPeer>> peers;
    std::vector<int> views;
    int frame = 0;
    bool peersTalk = true;

    void Frame(double* seconds = nullptr) {
        if (peersTalk && frame % kFramesPerTick == 0) {
            for (size_t i = 0; i < views.size(); ++i) {
                const float t = static_cast<float>(frame) * kFrame;
                const float x = static_cast<float>(i) * 2 - 14;
                using net::Value;
                peers[i]->Net().SendStream(
                    views[i],
                    {Value(net::ByteArray{7, 2}), Value(int32_t(100)), Value(int32_t(-500)),
                     Value(uint8_t(i % 6)), Value(false), Value(i % 3 == 0), Value(int32_t(100)),
                     Value(int32_t(frame * 50 % 36000)),
                     Value(net::Vector3(x, 0.1f, 8 + std::sin(t + float(i)) * 4)),
                     Value(uint8_t(0))});
            }
        }
        for (auto& p : peers) p->Pump();
        // The own player looks around, so the idle kick never comes.
        input::InputFeed::MouseMoved({320, 200}, {2, 0});
        const auto begin = std::chrono::steady_clock::now();
        engine::Runtime::Get().Frame(kFrame);
        if (seconds)
            *seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++frame;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

std::unique_ptr<Match> StartMatch() {
    engine::Log::SetPrinting(std::getenv("BENCH_LOG") != nullptr);
    engine::Runtime::Get().Reset();
    net::Network::Reset();
    physics::SetMapDirectory(std::string(GAME_SOURCE_DIR) + "/assets/maps");
    TableParsers::CreateWeaponsFromData(Table("Weapons.csv"));
    TableParsers::CreateOtherData(Table("Other.csv"));
    PlayerData p;
    p.m_WeaponIDs = std::vector<int>{0, 1, 7, 3, 4, 8};
    p.m_WeaponUpgrades = std::vector<int>(InventoryController::kWeaponCount, 0);
    p.BoostActivateTime = std::vector<std::string>(InventoryController::kBoostCount);
    p.m_IsSFX = true;
    p.m_Sensitivity = 2;
    InventoryController::m_PlayerData = p;
    auto m = std::make_unique<Match>();
    m->server = std::make_unique<CountingServer>("bench", Clock);
    // The screens around the match stay empty here.
    for (const char* menu : {"MainMenu", "Connection", "Shop", "RoomBrowser"})
        engine::SceneManager::Register(menu, [] {});
    MapScenes::Register();
    ItemContainer::RegisterTemplate();
    PlayerRig::RegisterTemplates();
    engine::SceneManager::LoadScene("MainMenu");
    m->Frames(1);
    engine::Object::Instantiate(ItemContainer::kTemplateName);
    net::Network::Settings().serverAddress = "loopback:bench";
    MultiplayerConnector* connector = MultiplayerConnector::Instance();
    connector->Connect();
    for (int i = 0; i < 60 && !net::Network::InLobby(); ++i) m->Frames(1);
    connector->CreateRoom("R", "Arena", 2, 3600, 20, false, false);
    for (int i = 0; i < 120 && engine::SceneManager::ActiveSceneName() != "Arena"; ++i)
        m->Frames(1);
    m->Frames(3);
    PlayerSpawner::CreateLocalPlayer(Team::Red);
    for (int i = 0; i < kPeers; ++i) {
        net::ClientSettings s;
        s.clock = Clock;
        m->peers.push_back(std::make_unique<net::ScriptedPeer>("P" + std::to_string(i), s));
        net::ScriptedPeer& peer = *m->peers.back();
        peer.Connect("loopback:bench", GameProps::m_AppVersion);
        m->Frames(3);
        peer.JoinOrCreate("R");
        m->Frames(3);
        const int view = peer.Net().Instantiate(PlayerRig::kTemplateName, {}, {});
        m->views.push_back(view);
        using net::Value;
        peer.Net().Rpc(view, "ShowTPSMesh", net::RpcTarget::AllBuffered,
                       {Value(uint8_t(i)), Value(int16_t(i * 3)), Value(int16_t(i % 5)),
                        Value(int16_t(-1)), Value(int16_t(i % 4))});
        peer.Net().Rpc(view, "ChangeWeapon", net::RpcTarget::AllBuffered, {Value(uint8_t(i % 6))});
        m->Frames(2);
    }
    m->Frames(120);
    engine::Log::Info("bench: scene " + engine::SceneManager::ActiveSceneName() + ", in room " +
                      std::to_string(net::Network::InRoom()) + ", players " +
                      std::to_string(net::Network::CurrentRoom()
                                         ? net::Network::CurrentRoom()->PlayerCount()
                                         : 0));
    return m;
}

void BM_SixteenPlayerMatchFrame(benchmark::State& state) {
    std::unique_ptr<Match> m = StartMatch();
    const net::PeerId own = m->server->sent.begin()->first;  // the game client came first
    const size_t downBefore = m->server->sent[own];
    const int framesBefore = m->frame;
    for (auto _ : state) {
        double seconds = 0;
        m->Frame(&seconds);
        state.SetIterationTime(seconds);
    }
    const double played = (m->frame - framesBefore) * kFrame;
    state.counters["down_B/s"] = static_cast<double>(m->server->sent[own] - downBefore) / played;
    // Quiet peers: what the first peer gets is what this client's player sends.
    m->peersTalk = false;
    m->Frames(30);
    const net::PeerId listener = std::next(m->server->sent.begin())->first;
    const size_t before = m->server->sent[listener];
    m->Frames(600);
    state.counters["up_B/s"] =
        static_cast<double>(m->server->sent[listener] - before) / (600 * kFrame);
    state.counters["bodies"] =
        static_cast<double>(engine::GameObject::FindGameObjectsWithTag(PlayerRig::kTag).size());
    net::Network::Disconnect();
    m->peers.clear();
    engine::Runtime::Get().Reset();
    net::Network::Reset();
}

}  // namespace

BENCHMARK(BM_SixteenPlayerMatchFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
