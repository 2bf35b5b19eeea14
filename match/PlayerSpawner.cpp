/*
 * Puts the local player into the match. Start readies the scene for choosing a side: free cursor,
 * running message queue, music. CreateLocalPlayer then sets up the mode, makes the networked
 * player, moves it to a spawn point, gives it its side and sends its level to the master client.
 */
#include "match/PlayerSpawner.h"

#include <algorithm>
#include <cstdint>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "match/GameModeManager.h"
#include "match/MapScenes.h"
#include "match/MatchMakerController.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"

void PlayerSpawner::Start() {
    engine::Application::SetCursorLock(engine::CursorLockMode::None);
    engine::Application::SetCursorVisible(true);
    // The queue is paused in menu scenes; left paused, incoming calls would not be handled in the
    // match.
    net::Network::SetMessageQueueRunning(true);
    if (engine::SceneManager::ActiveSceneName() != MapScenes::kBattleRoyaleMap &&
        SoundManager::Instance)
        SoundManager::Instance->PlayInGameMusic();
}

engine::GameObject* PlayerSpawner::CreateLocalPlayer(Team team) {
    // Must come before the spawn point is asked for, since that question goes to the current mode.
    if (GameModeManager* manager = GameModeManager::Instance) manager->InitiateSelectedGamemode();
    // The creation steps run inside: counters zeroed, the look sent, the rank written.
    engine::GameObject* go = net::Network::Instantiate(kPlayerTemplate, {}, {}, 0);
    if (!go) return nullptr;
    // Without a mode or a spawn point the player stays where it was created.
    if (GameMode* mode = GameModeManager::CurrentGamemode()) {
        if (engine::Transform* point = mode->GetSpawnPoint(team)) {
            go->transform().SetPosition(point->Position());
            go->transform().SetRotation(point->LocalRotation());
        }
    }
    NetPlayer* player = go->GetComponent<NetPlayer>();
    if (player) player->SetTeamMember(static_cast<int>(team));
    net::NetworkView* view = go->GetComponent<net::NetworkView>();
    if (MatchMakerController* mm = MatchMakerController::_Instance; mm && view) {
        if (net::NetworkView* mmView = mm->networkView()) {
            // The level travels as one byte: 300 is sent as 255, where a bare cast would wrap it
            // to 44.
            const int level = std::clamp(InventoryController::GetPlayerLevel(), 0, 255);
            mmView->RPC("SetPlayerLevelToRoom", net::RpcTarget::MasterClient,
                        static_cast<int16_t>(view->viewID()), static_cast<uint8_t>(level));
        }
    }
    // Read after the move, so the event reports the spawn point.
    const engine::Vector3 p = go->transform().Position();
    script::Events::Log("spawn", {{"actor", view ? view->OwnerActorNr() : 0},
                                  {"team", static_cast<int>(team)},
                                  {"pos", script::Vec3{p.x, p.y, p.z}}});
    return go;
}
