#pragma once
// The whole player object ("NetPlayer": networked player, controller, look, weapons and both
// bodies) in a room of the game client against scripted peers, with the item registry and
// an event listener.
#include <nlohmann/json.hpp>

#include "core/ItemContainer.h"
#include "match/LobbyCanvasController.h"
#include "match/PlayerSpawner.h"
#include "platform/input/input.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"
#include "player/PlayerRig.h"
#include "tests/player/weapon_fixture.h"

namespace playertest {

using net::Value;
using net::ValueList;

constexpr int kFlags = 0, kDeathmatch = 1, kTeamFight = 2, kPUBG = 4;

class PlayerTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        ItemContainer::RegisterTemplate();
        engine::Object::Instantiate(ItemContainer::kTemplateName);
        PlayerRig::RegisterTemplates();
        PlayerData& p = Profile();
        p.m_PlayerSkinID = 3;
        p.m_FlagID = 17;
        p.m_CurrentCostums = std::vector<int>{3, 5, 2};
        p.m_Sensitivity = 2;
        listener = script::Events::AddListener(
            [this](const nlohmann::ordered_json& e) { events.push_back(e); });
        NetPlayer::s_PrizeCheck = [](NetPlayer&, bool disconnect) {
            s_Prizes.push_back(disconnect);
        };
        s_Prizes.clear();
    }
    void TearDown() override {
        NetPlayer::s_PrizeCheck = nullptr;
        script::Events::RemoveListener(listener);
        input::InputFeed::ReleaseAll();
        WeaponTest::TearDown();
    }

    // The game client hosts a room on Arena and spawns on `team`.
    NetPlayer* Play(int mode = kTeamFight, Team team = Team::Red, float roundTime = 300) {
        Host("Arena", mode, roundTime);
        return SpawnOwn(team);
    }
    NetPlayer* SpawnOwn(Team team) {
        // As a side choice in the map's lobby does, which then makes the player.
        if (auto* lobby = engine::Object::FindObjectOfType<LobbyCanvasController>())
            lobby->HideLobby();
        engine::GameObject* go = PlayerSpawner::CreateLocalPlayer(team);
        if (!go) return nullptr;
        Step(2);
        return go->GetComponent<NetPlayer>();
    }
    static PlayerController& PC(NetPlayer* p) { return *p->PC; }
    static PlayerCanvasController& HudOf(NetPlayer* p) {
        return *dynamic_cast<PlayerCanvasController*>(p->PC->m_PlayerCanvasController);
    }
    // A peer's player as the game client has it.
    NetPlayer* PeerPlayer(net::ScriptedPeer& p, engine::Vector3 at = {5, 1, 0}) {
        const int id = p.Net().Instantiate(PlayerRig::kTemplateName, at, {});
        EXPECT_TRUE(StepUntil([&] { return net::Network::FindView(id) != nullptr; }));
        net::NetworkView* v = net::Network::FindView(id);
        return v ? v->gameObject().GetComponent<NetPlayer>() : nullptr;
    }
    static int ViewOf(const NetPlayer* p) { return p->networkView()->viewID(); }
    void Send(net::ScriptedPeer& p, int view, const std::string& name, ValueList args,
              net::RpcTarget target = net::RpcTarget::All) {
        p.Net().Rpc(view, name, target, std::move(args));
        SyncFrom(p);
    }
    static ValueList Look(int skin, int flag, int head, int body, int foot) {
        return {Value(uint8_t(skin)), Value(int16_t(flag)), Value(int16_t(head)),
                Value(int16_t(body)), Value(int16_t(foot))};
    }
    // One stream packet of a peer's player: the seven values, then the placement.
    static ValueList Packet(ValueList state, engine::Vector3 at, uint8_t teleports = 0) {
        state.push_back(Value(at));
        state.push_back(Value(teleports));
        return state;
    }
    std::vector<nlohmann::ordered_json> Of(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& e : events)
            if (e["ev"] == kind) out.push_back(e);
        return out;
    }

    std::vector<nlohmann::ordered_json> events;
    int listener = 0;
    static inline std::vector<bool> s_Prizes;
};

}  // namespace playertest
