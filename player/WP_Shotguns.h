/*
 * Gives four shotgun classes one shared set of animation lengths and a ray count through a common
 * template base.
 */
#pragma once
// Shotguns: the base behaviour, five rays a shot.
#include "player/TimedWeapon.h"

// The shot's animation outlasts the reload's here, 1.0 against 0.933.
struct ShotgunTiming {
    static constexpr float kFire = 1.0f;
    static constexpr float kReload = 0.933f;
    static constexpr int kTraceCount = 5;
};

class WP_ShotGun : public TimedWeapon<ShotgunTiming> {};
class WP_AutomaticShotgun : public TimedWeapon<ShotgunTiming> {};
class WP_ChristmasShotgun : public TimedWeapon<ShotgunTiming> {};
class WP_DBS : public TimedWeapon<ShotgunTiming> {};
