#pragma once
// Rifles: the base behaviour with their own animation lengths.
#include "player/TimedWeapon.h"

struct RifleTiming {
    static constexpr float kFire = 0.533f;
    static constexpr float kReload = 1.933f;
};

class WP_M4A : public TimedWeapon<RifleTiming> {};
class WP_MP69 : public TimedWeapon<RifleTiming> {};
class WP_NailGun : public TimedWeapon<RifleTiming> {};
class WP_AK47 : public TimedWeapon<RifleTiming> {};
