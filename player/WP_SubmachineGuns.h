#pragma once
// Submachine guns: the base behaviour with their own animation lengths.
#include "player/TimedWeapon.h"

struct SubmachineGunTiming {
    static constexpr float kFire = 0.233f;
    static constexpr float kReload = 1.933f;
};

class WP_TMPSMG : public TimedWeapon<SubmachineGunTiming> {};
class WP_UZI : public TimedWeapon<SubmachineGunTiming> {};
