/*
 * Takes a missile from its launch data to its end. Launch has to come before Start, because Start
 * throws only if Launch found an owner. Contact and timeout both finish in Destroy, and _IsActive
 * keeps the burst to the first contact.
 */
#include "player/RPGMissle.h"

#include "platform/net/network_view.h"
#include "platform/physics/physics.h"
#include "player/NetPlayer.h"
#include "player/RadiusDamage.h"
#include "player/WeaponController.h"

void RPGMissle::BindMethods(engine::MethodTable& table) {
    table.Add("Expire", &RPGMissle::Expire);
}

void RPGMissle::Launch(const ProjectileLaunch& launch) {
    m_Owner = launch.owner ? launch.owner->gameObject().GetComponent<NetPlayer>() : nullptr;
    m_HasOwner = m_Owner.Get() != nullptr;
    m_Direction = launch.direction;
    m_WeaponID = launch.weaponID;
    if (launch.damage) m_Damage = *launch.damage;
}

void RPGMissle::Start() {
    // At about 30 units per second, 12 seconds allow a flight of some 360 units.
    Invoke("Expire", kLifeTime);
    if (m_HasOwner) Throw();
}

void RPGMissle::Throw() {
    auto* body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    body->SetKinematic(false);
    body->AddForce(m_Direction * m_Speed);
}

void RPGMissle::OnCollisionEnter(const engine::Collision& collision) {
    const engine::GameObject* other = collision.gameObject;
    Burst(other && other->Tag() == kDeathColliderTag);
}

void RPGMissle::Burst(bool intoDeathCollider) {
    // A second contact before the destroy deals nothing.
    if (!_IsActive) return;
    _IsActive = false;
    const engine::Vector3 at = transform().Position();
    NetPlayer* owner = m_Owner.Get();
    // Deal returns true only for a live owner with a view, so the call below can use both
    // unchecked.
    if (RadiusDamage::Deal(owner, at, m_Damage, m_WeaponID))
        owner->networkView()->RPC(
            "SpawnMissleExplosion", net::RpcTarget::All,
            intoDeathCollider ? net::IntArray{0, 0, 0} : RadiusDamage::Packed(at),
            uint8_t(m_WeaponID));
    engine::Object::Destroy(&gameObject());
}

void RPGMissle::Expire() {
    // Cleared first, so a contact arriving before the destroy takes effect deals nothing.
    _IsActive = false;
    engine::Object::Destroy(&gameObject());
}
