#include "match/PickupBase.h"

#include "core/InventoryController.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/collider.h"
#include "platform/engine/game_object.h"
#include "platform/net/network.h"
#include "player/NetPlayer.h"

void PickupBase::BindRpcs(net::RpcTable& table) {
    // Anyone: every observer of a touch sends it.
    table.Add("OnPickup", &PickupBase::OnPickupCall);
}

void PickupBase::OnTriggerEnter(engine::Collider* other) {
    if (!other || other->gameObject().Tag() != kPlayerTag) return;
    NetPlayer* player = other->gameObject().GetComponent<NetPlayer>();
    if (player && CanBePickedUpBy(player)) PickupObject(player);
}

void PickupBase::PickupObject(NetPlayer* _player) {
    net::NetworkView* view = networkView();
    net::NetworkView* playerView = _player ? _player->networkView() : nullptr;
    if (!view || !playerView) return;
    // The latest taking is the state a joiner needs; earlier ones are dropped from the buffer.
    view->RPC("OnPickup", net::RpcTarget::AllBufferedLatest, int16_t(playerView->viewID()));
}

void PickupBase::OnPickupCall(int16_t viewId, const net::MessageInfo&) {
    NetPlayer* player = PlayerOf(viewId);
    if (player && CanBePickedUpBy(player)) OnPickup(player);
}

NetPlayer* PickupBase::PlayerOf(int16_t viewId) {
    net::NetworkView* view = net::Network::FindView(viewId);
    return view ? view->gameObject().GetComponent<NetPlayer>() : nullptr;
}

bool PickupBase::NamesLeaver(int16_t viewId) {
    // Players are always instantiated views; a scene view's id names no player.
    return viewId >= net::kViewsPerSlot && !net::Network::FindView(viewId);
}

bool PickupBase::SoundEffectsOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
}

void PickupBase::PlaySound() {
    if (!SoundEffectsOn()) return;
    if (auto* source = gameObject().GetComponent<audio::AudioSource>()) source->Play();
}
