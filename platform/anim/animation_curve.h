#pragma once
// A curve of keys with Hermite interpolation between them and the end values held
// outside the keys' range.
#include <limits>
#include <vector>

namespace anim {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Keeps the keys sorted by time; returns the new key's index, -1 when a key already
    // sits at that time.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    const std::vector<Keyframe>& keys() const { return m_Keys; }
    int length() const { return static_cast<int>(m_Keys.size()); }

    // 0 for an empty curve. An infinite tangent holds the earlier key's value (a step).
    float Evaluate(float time) const;
    // The time of the last key, 0 for an empty curve.
    float LastKeyTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

private:
    std::vector<Keyframe> m_Keys;
};

}  // namespace anim
