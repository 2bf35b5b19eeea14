#pragma once
// Sniper-type weapons reload after every shot while reserve lasts (and so leave the zoom);
// the steampunk rifle has their lengths' kind but keeps the base end of a shot.
#include "player/TimedWeapon.h"

struct SniperTiming {
    static constexpr float kFire = 1.4f;
    static constexpr float kReload = 2.3f;
};

class SniperTypeWeapon : public TimedWeapon<SniperTiming> {
public:
    void EndFire() override { EndFireAndReload(); }
};

class WP_IceSniper : public SniperTypeWeapon {};
class WP_LaserRifle : public SniperTypeWeapon {};
class WP_Swat : public SniperTypeWeapon {};
class WP_WaterGun : public SniperTypeWeapon {};
class WP_Carabin : public SniperTypeWeapon {};
class WP_SniperRifle : public SniperTypeWeapon {};
class WP_Crossbow : public SniperTypeWeapon {};

struct SteampunkRifleTiming {
    static constexpr float kFire = 3.3f;
    static constexpr float kReload = 2.3f;
};

class WP_SteampunkRifle : public TimedWeapon<SteampunkRifleTiming> {};
