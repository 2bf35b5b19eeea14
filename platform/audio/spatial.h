#pragma once
// How loud a positioned sound is in each ear. A source's spatialBlend mixes its flat sound
// (0) with the positioned one (1). The positioned sound keeps full level up to minDistance
// and falls off as minDistance / distance beyond it, held from maxDistance on; it is
// panned by the side of the listener it is on, easing to the centre inside minDistance
// so a sound passing through the listener does not jump between ears.
#include "platform/engine/math.h"

namespace audio {

struct ListenerPose {
    bool present = false;
    engine::Vector3 position;
    engine::Vector3 right{1, 0, 0};  // towards the right ear, unit length
};

struct Emitter {
    float spatialBlend = 0;
    engine::Vector3 position;
    float minDistance = 1;
    float maxDistance = 500;
};

struct StereoGain {
    float left = 1;
    float right = 1;
};

// Both gains are 1 for a flat sound, a sound straight ahead within minDistance, or when
// nobody listens. A position that is not finite keeps only the flat share.
StereoGain SpatialGain(const Emitter& emitter, const ListenerPose& listener);

}  // namespace audio
