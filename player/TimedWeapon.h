#pragma once
// Most weapon classes only set the lengths of their animations (and a group constant or
// two) before the base initialisation. `Timing` holds them:
//   static constexpr float kFire, kReload;   seconds of the fire and reload animations
//   static constexpr int kTraceCount;        optional: rays per shot
#include "player/WeaponBase.h"

template <class Timing, class Base = WeaponBase>
class TimedWeapon : public Base {
public:
    void Init(int _AllAmmoCount, int _AmmoInClip) override {
        this->m_FireAnimationLength = Timing::kFire;
        this->m_ReloadAnimationLength = Timing::kReload;
        if constexpr (requires { Timing::kTraceCount; }) this->m_TraceCount = Timing::kTraceCount;
        Base::Init(_AllAmmoCount, _AmmoInClip);
    }
};
