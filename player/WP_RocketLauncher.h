#pragma once
// Launchers fire a missile instead of rays (they are Premium, so the controller casts none)
// and reload after every shot while reserve lasts. The variants are exactly the launcher.
#include <string>

#include "player/TimedWeapon.h"

struct LauncherTiming {
    static constexpr float kFire = 0.6f;
    static constexpr float kReload = 2.0f;
};

class WP_RocketLauncher : public TimedWeapon<LauncherTiming> {
public:
    // The muzzle: start point and direction of the missile (the weapon itself without one).
    engine::Transform* FirePivot = nullptr;
    // Templates: the explosion effect and the flying missile.
    std::string PS_MissleExplosion = "MissleExplosion";
    std::string m_Missle = "Missle";

    void Fire(engine::Transform* fireFrom) override;
    void EndFire() override { EndFireAndReload(); }
};

class WP_BoomGun : public WP_RocketLauncher {};
class WP_Cannon : public WP_RocketLauncher {};
class WP_Firework : public WP_RocketLauncher {};
class WP_Javelin : public WP_RocketLauncher {};
class WP_RGL : public WP_RocketLauncher {};
class WP_RPG : public WP_RocketLauncher {};
class WP_SnowballLauncher : public WP_RocketLauncher {};
class WP_Striker : public WP_RocketLauncher {};
