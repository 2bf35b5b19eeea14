/*
 * Gives an object a limited life. Start plays the optional sound and then chooses how the object
 * ends: a timed local destroy, or a delayed Delete through the network service.
 */
#include "player/NetworkObjectDestroy.h"

#include "core/InventoryController.h"
#include "platform/audio/audio_source.h"
#include "platform/net/network.h"
#include "platform/net/network_view.h"

// Start's Invoke finds Delete by this string, so both must stay the same.
void NetworkObjectDestroy::BindMethods(engine::MethodTable& table) {
    table.Add("Delete", &NetworkObjectDestroy::Delete);
}

void NetworkObjectDestroy::Start() {
    const auto& profile = InventoryController::m_PlayerData;
    if (m_CanPlayAudio && profile && profile->m_IsSFX)
        if (auto* source = gameObject().GetComponent<audio::AudioSource>()) source->Play();
    if (!m_IsNetwork) {
        engine::Object::Destroy(&gameObject(), m_LifeTime);
        return;
    }
    auto* view = gameObject().GetComponent<net::NetworkView>();
    if (!view) {
        // Nothing would ever remove it through the service: it goes here instead.
        engine::Log::Error("NetworkObjectDestroy: networked object without a network view");
        engine::Object::Destroy(&gameObject(), m_LifeTime);
        return;
    }
    // Copies that are not the owner's set no timer.
    if (view->IsMine()) Invoke("Delete", m_LifeTime);
}

void NetworkObjectDestroy::Delete() {
    net::Network::Destroy(&gameObject());
}
