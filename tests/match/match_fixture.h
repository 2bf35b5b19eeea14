#pragma once
// One real game client (the process's network client with its connector) against scripted
// peers on the in-process service, all on the engine's clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameProps.h"
#include "match/GameModeManager.h"
#include "match/MapScenes.h"
#include "match/MultiplayerConnector.h"
#include "match/RoomBrowserScene.h"
#include "match/RoomProperty.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/net/scripted_peer.h"
#include "platform/physics/map_data.h"
#include "player/NetPlayer.h"
#include "tests/support/test_world.h"

namespace matchtest {

inline double EngineClock() {
    return engine::Runtime::Get().Time().unscaledTime;
}

// The nine keys a room of ours carries, as the connector writes them.
inline net::Hashtable RoomTable(const std::string& map, int mode, float roundTime = 300,
                                bool weekly = false, bool pubg = false) {
    net::Hashtable t;
    t.Set(RoomProperty::Map, net::Value(map));
    t.Set(RoomProperty::Mode, net::Value(int32_t(mode)));
    t.Set(RoomProperty::RedScore, net::Value(int32_t(0)));
    t.Set(RoomProperty::BlueScore, net::Value(int32_t(0)));
    t.Set(RoomProperty::StartTime, net::Value(-1.0));
    t.Set(RoomProperty::RoundTime, net::Value(roundTime));
    t.Set(RoomProperty::RoomLevel, net::Value(-1.0f));
    t.Set(RoomProperty::IsWeekly, net::Value(weekly));
    t.Set(RoomProperty::IsPUBG, net::Value(pubg));
    return t;
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        physics::SetMapDirectory(std::string(GAME_SOURCE_DIR) + "/assets/maps");
        for (const char* menu : {"MainMenu", "Connection", "Shop"})
            engine::SceneManager::Register(menu, [] {});
        RegisterRoomBrowserScene();
        MapScenes::Register();
        // Players with the networked player component, without the rest of the rig.
        engine::Templates::Register("NetPlayer", [] {
            auto* go = engine::GameObject::Create("NetPlayer");
            go->AddComponent<net::NetworkView>();
            go->AddComponent<NetPlayer>();
            return go;
        });
        engine::SceneManager::LoadScene("MainMenu");
        world.Step();
        connector = MultiplayerConnector::Instance();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Step();
            for (auto& p : peers) p->Pump();
        }
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    static const std::string& Scene() { return engine::SceneManager::ActiveSceneName(); }
    static net::Client& Game() { return net::Network::GetClient(); }
    static const net::Hashtable& Props() { return net::Network::CurrentRoom()->customProperties; }

    net::ScriptedPeer& Peer(const std::string& nick) {
        net::ClientSettings s;
        s.clock = EngineClock;
        peers.push_back(std::make_unique<net::ScriptedPeer>(nick, s));
        net::ScriptedPeer& p = *peers.back();
        EXPECT_TRUE(p.Connect("loopback:", GameProps::m_AppVersion));
        EXPECT_TRUE(StepUntil([&] { return p.Count("ConnectedToMaster") > 0; }));
        return p;
    }

    // The game client connects and reaches the room browser.
    void ToLobby() {
        connector->Connect();
        ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser" && Game().InLobby(); }));
    }
    // The game client creates room `room` and follows it to its map.
    void Host(const std::string& map, int mode, float roundTime = 300, bool weekly = false,
              bool pubg = false, const std::string& room = "R") {
        ToLobby();
        connector->CreateRoom(room, map, mode, roundTime, 10, weekly, pubg);
        ASSERT_TRUE(StepUntil([&] { return Scene() == map && net::Network::InRoom(); }));
        Step(2);
        ASSERT_TRUE(net::Network::IsMasterClient());
    }
    // A peer creates the room and puts it on `scene`, so joiners are let in.
    net::ScriptedPeer& PeerHost(const std::string& room, const net::Hashtable& props,
                                const std::string& scene) {
        net::ScriptedPeer& p = Peer("Host");
        EXPECT_TRUE(p.JoinOrCreate(room, 10, props, {"MN", "MD", "RL", "PU", "IW"}));
        EXPECT_TRUE(StepUntil([&] { return p.Count("CreatedRoom") > 0; }));
        p.Net().LoadLevel(scene);
        p.Net().SetMessageQueueRunning(true);
        Step();
        return p;
    }
    // A peer joins the room the game client is in.
    net::ScriptedPeer& PeerJoin(const std::string& nick, const std::string& room = "R") {
        net::ScriptedPeer& p = Peer(nick);
        EXPECT_TRUE(p.JoinOrCreate(room));
        EXPECT_TRUE(StepUntil([&] { return p.Count("JoinedRoom") > 0; }));
        return p;
    }
    // Every reliable message `from` sent before has reached the game client.
    void SyncFrom(net::ScriptedPeer& from) {
        from.Net().SetPlayerProperties(from.Net().LocalActor(),
                                       {{"Sync", net::Value(int32_t(++m_Sync))}});
        const int want = m_Sync;
        ASSERT_TRUE(StepUntil([&] {
            const net::Player* p = Game().FindPlayer(from.Net().LocalActor());
            auto v = p ? p->customProperties.GetAs<int32_t>("Sync") : std::nullopt;
            return v && *v == want;
        }));
    }
    // Room property writes of the game client that `peer` has seen for `key`.
    static size_t WritesSeen(const net::ScriptedPeer& peer, const std::string& key, int sender) {
        size_t n = 0;
        for (const auto& r : peer.Log())
            if (r.what == "RoomProps" && r.sender == sender && r.props.Contains(key)) ++n;
        return n;
    }

    TestWorld world;
    std::vector<std::unique_ptr<net::ScriptedPeer>> peers;
    MultiplayerConnector* connector = nullptr;
    int m_Sync = 0;
};

}  // namespace matchtest
