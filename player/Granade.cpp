/*
 * Flies a thrown grenade and bursts it after a fuse. Launch stores the throw's data and must come
 * before Start, which reads it to set the fuse and push the body. Explosion then deals the damage,
 * may announce the effect to all clients, and destroys the object.
 */
#include "player/Granade.h"

#include "platform/net/network_view.h"
#include "platform/physics/physics.h"
#include "player/NetPlayer.h"
#include "player/RadiusDamage.h"
#include "player/WeaponController.h"

void Granade::BindMethods(engine::MethodTable& table) {
    table.Add("Explosion", &Granade::Explosion);
}

void Granade::Launch(const ProjectileLaunch& launch) {
    m_Owner = launch.owner ? launch.owner->gameObject().GetComponent<NetPlayer>() : nullptr;
    // Kept as a flag because m_Owner may turn null later, while Start needs to know whether there
    // was an owner at launch.
    m_HasOwner = m_Owner.Get() != nullptr;
    m_Forward = launch.forward;
    m_Up = launch.up;
    m_WeaponID = launch.weaponID;
}

void Granade::Start() {
    // An owner that left before the start still throws: every copy flies and bursts alike.
    if (!m_HasOwner) return;
    Invoke("Explosion", m_ExplosionTime);
    Throw();
}

void Granade::Throw() {
    auto* body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    // A kinematic body ignores forces, so this has to come before AddForce.
    body->SetKinematic(false);
    body->SetUseGravity(true);
    body->AddForce(m_Forward * m_Direction.x);
    body->AddForce(m_Up * m_Direction.y);
}

void Granade::Explosion() {
    const engine::Vector3 at = transform().Position();
    NetPlayer* owner = m_Owner.Get();
    if (RadiusDamage::Deal(owner, at, m_Damage, m_WeaponID))
        owner->networkView()->RPC("SpawnGranadeExplosion", net::RpcTarget::All,
                                  RadiusDamage::Packed(at), uint8_t(m_WeaponID));
    engine::Object::Destroy(&gameObject());
}
