/*
 * Gives seven pistol classes one shared pair of animation lengths through a common template base.
 */
#pragma once
// Pistols: the base behaviour with their own animation lengths.
#include "player/TimedWeapon.h"

// Passed as a template argument, so a length changed here changes for all seven.
struct PistolTiming {
    static constexpr float kFire = 0.567f;
    static constexpr float kReload = 1.567f;
};

class WP_HS9 : public TimedWeapon<PistolTiming> {};
class WP_IcePistol : public TimedWeapon<PistolTiming> {};
class WP_Magnum : public TimedWeapon<PistolTiming> {};
class WP_RayGun : public TimedWeapon<PistolTiming> {};
class WP_USP45 : public TimedWeapon<PistolTiming> {};
class WP_Anaconda : public TimedWeapon<PistolTiming> {};
class WP_DesertEagle : public TimedWeapon<PistolTiming> {};
