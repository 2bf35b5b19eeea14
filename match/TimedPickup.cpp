/*
 * Runs a pickup's cycle of being taken, hidden and brought back. OnPickup and the call naming a
 * taker who has left both end in Take, which hides the box and starts the countdown that Update
 * runs down.
 */
#include "match/TimedPickup.h"

#include "platform/physics/physics.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"

void TimedPickup::OnPickup(NetPlayer* _player) {
    Take(_player->OwnerActor());
}

void TimedPickup::OnPickupCall(int16_t viewId, const net::MessageInfo& info) {
    if (NamesLeaver(viewId))
        Take(0);
    else
        PickupBase::OnPickupCall(viewId, info);
}

void TimedPickup::Take(int actor) {
    // A second taking while the box is hidden must not restart the timer or log again.
    if (m_IsPickedUp) return;
    const engine::Transform& t = transform();
    if (engine::Templates::Has(PS_PickUp))
        engine::Object::Instantiate(PS_PickUp, t.Position(), t.Rotation());
    PlaySound();
    Show(false);
    m_IsPickedUp = true;
    m_RespawnTimer = RespawnTime;
    script::Events::Log("pickup", {{"actor", actor}, {"kind", Kind()}});
}

void TimedPickup::Update() {
    const float dt = engine::Time::DeltaTime();
    if (!m_IsPickedUp) transform().Rotate(engine::Vector3(0, 1, 0), kSpinDegreesPerSecond * dt);
    if (m_RespawnTimer < 0) return;
    m_RespawnTimer -= dt;
    if (m_RespawnTimer > 0) return;
    m_RespawnTimer = -1;
    Show(true);
    m_IsPickedUp = false;
}

// Switches the renderer and collider, not the object, so that Update keeps counting while the box
// is hidden.
void TimedPickup::Show(bool shown) {
    if (auto* r = gameObject().GetComponent<engine::Renderer>()) r->SetEnabled(shown);
    if (auto* c = gameObject().GetComponent<engine::BoxCollider>()) c->SetEnabled(shown);
}
