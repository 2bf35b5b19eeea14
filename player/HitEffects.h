#pragma once
// The local looks of a fight: bullet holes on walls, blood puffs on players and spark
// puffs on everything else, and the body a dead player leaves behind, which falls and
// fades. None of them is networked; each client makes its own.
#include "platform/engine/engine.h"

class HitEffects {
public:
    static constexpr const char* kHitDecal = "HitDecal";
    static constexpr const char* kBloodPuff = "BloodPuff";
    static constexpr const char* kSparkPuff = "SparkPuff";
    static constexpr const char* kDeadPlayer = "DeadPlayer";
    static constexpr float kDecalSeconds = 20;
    static constexpr float kPuffSeconds = 0.5f;
    static constexpr float kDeadBodySeconds = 4;

    static void RegisterTemplates();
    // A puff at a hit point, facing out of the surface.
    static void Puff(const char* kind, engine::Vector3 at, engine::Vector3 normal);
};
