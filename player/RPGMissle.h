#pragma once
// A launcher's missile: one local copy per client, made by the weapon controller's
// "SpawnMissle" handler. Each copy flies by the physics engine and bursts at its own first
// contact; only the shooter's copy deals damage and asks for the explosion effect. One that
// meets nothing goes after kLifeTime, so shots into the sky leave nothing behind.
#include "platform/engine/engine.h"
#include "player/WeaponProjectile.h"

class NetPlayer;

class RPGMissle : public engine::Component, public WeaponProjectile {
public:
    ENGINE_COPYABLE(RPGMissle)
    static constexpr const char* kDeathColliderTag = "DeathCollider";
    static constexpr float kLifeTime = 12;

    engine::Ref<NetPlayer> m_Owner;
    float m_Damage = 0;
    float m_Speed = 1500;
    engine::Vector3 m_Direction;
    int m_WeaponID = 0;
    bool _IsActive = true;

    void Launch(const ProjectileLaunch& launch) override;
    void Start() override;
    virtual void Throw();
    void OnCollisionEnter(const engine::Collision& collision) override;
    // The contact step: the burst at the missile's position.
    void Burst(bool intoDeathCollider);
    void Expire();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    bool m_HasOwner = false;
};
