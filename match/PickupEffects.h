#pragma once
// The looks of taking things: the flash a taken box or kill drop leaves, the burst of a
// captured flag (local objects, gone after their time), and the three kill drops in
// E_KillPickup order.
#include <array>

#include "platform/engine/engine.h"

class PickupEffects {
public:
    static constexpr const char* kPickUp = "PickupEffect";
    static constexpr const char* kFlagCapture = "FlagCaptureEffect";
    static constexpr std::array<const char*, 3> kKillDrops = {"KillAmmo", "KillHealth",
                                                              "KillArmor"};

    static void Register();
};
