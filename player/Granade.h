#pragma once
// A thrown grenade: one local copy per client, made by the weapon controller's
// "SpawnGranade" handler. Each copy flies by the physics engine on its own and bursts by
// its own fuse; only the thrower's copy deals damage and asks for the explosion effect.
// Without an owner (the offline tutorial's) it lies still, and Throw() only makes it fly.
#include "platform/engine/engine.h"
#include "player/WeaponProjectile.h"

class NetPlayer;

class Granade : public engine::Component, public WeaponProjectile {
public:
    ENGINE_COPYABLE(Granade)

    engine::Ref<NetPlayer> m_Owner;
    float m_Damage = 100;
    float m_ExplosionTime = 3;
    // x: force along m_Forward; y: force along m_Up.
    engine::Vector2 m_Direction{400, 150};
    engine::Vector3 m_Forward;
    engine::Vector3 m_Up;
    int m_WeaponID = 0;

    void Launch(const ProjectileLaunch& launch) override;
    void Start() override;
    void Throw();
    void Explosion();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    bool m_HasOwner = false;
};
