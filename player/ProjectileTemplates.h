#pragma once
// The flying grenade and missile and their explosions: "Granade", "Missle",
// "GranadeExplosion", "MissleExplosion". A body is a small shape with a rigid body that
// waits kinematic until its throw; an explosion is a flash of light, a burst of fire, a
// cloud of smoke and its sound from where it happened, gone after a few seconds (and kept
// for the next burst of its kind).
#include "platform/engine/engine.h"

class ProjectileTemplates {
public:
    static constexpr const char* kGranade = "Granade";
    static constexpr const char* kMissle = "Missle";
    static constexpr const char* kGranadeExplosion = "GranadeExplosion";
    static constexpr const char* kMissleExplosion = "MissleExplosion";
    static constexpr float kExplosionSeconds = 3;

    static void Register();
};
