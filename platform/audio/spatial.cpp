/*
 * Turns an emitter's offset from the listener into a distance level and a left/right pan, then
 * mixes that with the flat sound into one gain per ear.
 */
#include "platform/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace audio {

StereoGain SpatialGain(const Emitter& e, const ListenerPose& l) {
    if (!(e.spatialBlend > 0) || !l.present) return {};  // also NaN
    const float blend = std::min(e.spatialBlend, 1.0f);
    const engine::Vector3 offset = e.position - l.position;
    const float distance = offset.Magnitude();
    if (!std::isfinite(distance)) return {1 - blend, 1 - blend};
    // A positive inner keeps the level finite, and outer is not below it, as clamp requires. With
    // inner 1 and outer 500, distance 4 gives level 0.25.
    const float inner = e.minDistance > 0.01f ? e.minDistance : 0.01f;
    const float outer = e.maxDistance > inner ? e.maxDistance : inner;
    const float level = inner / std::clamp(distance, inner, outer);
    float pan = 0;  // -1 left .. 1 right
    if (distance > 0) {
        pan = std::clamp(engine::Vector3::Dot(offset, l.right) / distance, -1.0f, 1.0f);
        pan *= std::min(1.0f, distance / inner);
    }
    // Equal power across the arc, scaled so the centre is at full level in both ears.
    const float angle = (pan + 1) * engine::Mathf::PI / 4;
    const float left = std::min(1.0f, std::sqrt(2.0f) * std::cos(angle));
    const float right = std::min(1.0f, std::sqrt(2.0f) * std::sin(angle));
    // At pan 1 the angle is PI / 2, so right is capped from 1.41 to 1 and left is about 0;
    // rounding can push that cosine just below zero, hence the max.
    return {1 - blend + blend * level * std::max(0.0f, left),
            1 - blend + blend * level * std::max(0.0f, right)};
}

}  // namespace audio
