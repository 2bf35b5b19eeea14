#pragma once
// What the weapon controller hands a grenade or missile it creates from a spawn call.
// The projectile's component implements it and flies by itself from its start; only the
// thrower's copy carries a damage.
#include <optional>

#include "platform/engine/math.h"

class WeaponController;

struct ProjectileLaunch {
    WeaponController* owner = nullptr;  // the thrower's controller on this client
    engine::Vector3 forward;            // grenade: the throwing weapon's forward
    engine::Vector3 up;                 // grenade: the throwing weapon's up
    engine::Vector3 direction;          // missile: the muzzle's forward
    int weaponID = 0;
    std::optional<float> damage;  // missile: set on the shooter's copy only
};

class WeaponProjectile {
public:
    virtual ~WeaponProjectile() = default;
    virtual void Launch(const ProjectileLaunch& launch) = 0;
};
