#pragma once
// The one process-wide generator. Every client draws the same sequence from one seed
// (xoshiro128** seeded through splitmix32), so seeded draws agree across machines.
#include <cstdint>

namespace engine {

// The same algorithm with a state of its own: what it draws leaves the process-wide
// sequence alone, and one seed gives one sequence on every machine.
class RandomGenerator {
public:
    // The state a fresh process starts with; constant, so it is set before any static code.
    constexpr RandomGenerator() : m_State{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3C6EF372u} {}
    explicit RandomGenerator(int seed);
    void InitState(int seed);
    // Integers: min inclusive, max exclusive; max <= min gives min.
    int Range(int min, int max);
    // Floats: both ends inclusive.
    float Range(float min, float max);
    // In [0, 1], both ends inclusive.
    float Value();
    uint32_t NextUInt();

private:
    uint32_t m_State[4];
};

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
