/*
 * Keeps keys in strictly rising time order and reads the values between them by cubic Hermite
 * interpolation. Keys enter through AddKey, which refuses a time already taken, so Evaluate can
 * find its two neighbours by binary search and divide by their distance.
 */
#include "platform/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace anim {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (auto& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With equal times the slope stays 0, and AddKey then refuses the second key, leaving v0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({Keyframe(t0, v), Keyframe(t1, v)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

int AnimationCurve::AddKey(Keyframe key) {
    // A NaN time would break the ordering that lower_bound relies on.
    if (!std::isfinite(key.time)) return -1;
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_Keys.end() && it->time == key.time) return -1;
    it = m_Keys.insert(it, key);
    return static_cast<int>(it - m_Keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) m_Keys.erase(m_Keys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty()) return 0;
    if (!(time > m_Keys.front().time)) return m_Keys.front().value;  // NaN too
    if (time >= m_Keys.back().time) return m_Keys.back().value;
    // The range checks above guarantee a key on either side of time.
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt. EaseInOut from
    // 0 to 10 over one second, at s = 0.25, has h01 = 0.15625 and gives 1.5625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace anim
