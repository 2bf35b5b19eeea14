/*
 * Generates repeatable integers and floats from a four-word state that moves on with every raw
 * draw. Random forwards to one shared generator, so a draw by any caller shifts what the others
 * get next, while a separate RandomGenerator leaves that sequence alone.
 */
#include "platform/engine/random.h"

namespace engine {
namespace {
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
uint32_t SplitMix(uint32_t& s) {
    uint32_t z = (s += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
constinit RandomGenerator g_Shared;
}  // namespace

RandomGenerator::RandomGenerator(int seed) : RandomGenerator() {
    InitState(seed);
}

void RandomGenerator::InitState(int seed) {
    uint32_t s = static_cast<uint32_t>(seed);
    for (auto& v : m_State) v = SplitMix(s);
    // An all-zero state would stay zero for ever, because the step only xors, shifts and rotates
    // it.
    if ((m_State[0] | m_State[1] | m_State[2] | m_State[3]) == 0) m_State[0] = 1;
}

uint32_t RandomGenerator::NextUInt() {
    uint32_t result = Rotl(m_State[1] * 5, 7) * 9;
    // Saved before m_State[1] changes; the xors below also build on each other, so their order
    // fixes the sequence.
    uint32_t t = m_State[1] << 9;
    m_State[2] ^= m_State[0];
    m_State[3] ^= m_State[1];
    m_State[1] ^= m_State[2];
    m_State[0] ^= m_State[3];
    m_State[2] ^= t;
    m_State[3] = Rotl(m_State[3], 11);
    return result;
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Widening first avoids int overflow when the bounds have opposite signs.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: no modulo bias.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This equals 2^32 mod span, 4 for a span of 6. Redrawing lower values evens out the
        // results, so one call may use several draws.
        uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    // The high word lies in 0 to span - 1: a draw of 0xC0000000 with span 6 gives 4.
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

float RandomGenerator::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    return min + (max - min) * Value();
}

void Random::InitState(int seed) {
    g_Shared.InitState(seed);
}
uint32_t Random::NextUInt() {
    return g_Shared.NextUInt();
}
int Random::Range(int min, int max) {
    return g_Shared.Range(min, max);
}
float Random::Value() {
    return g_Shared.Value();
}
float Random::Range(float min, float max) {
    return g_Shared.Range(min, max);
}

}  // namespace engine
