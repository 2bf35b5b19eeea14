#pragma once
// The one process-wide generator. Every client draws the same sequence from one seed
// (xoshiro128** seeded through splitmix32), so seeded draws agree across machines.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(int seed);
    // Integers: min inclusive, max exclusive; max <= min gives min.
    static int Range(int min, int max);
    // Floats: both ends inclusive.
    static float Range(float min, float max);
    // In [0, 1], both ends inclusive.
    static float Value();
    static uint32_t NextUInt();
};

}  // namespace engine
