#pragma once

#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine/math.h"
#include "platform/engine/runtime.h"

// An ambient sound set up on a template: a source, the clips it picks from, and the ranges
// (x minimum, y maximum) of its pitch, volume and the pause between two sounds.
struct CustomAudio {
    engine::Ref<audio::AudioSource> m_AudioSource;
    std::vector<audio::AudioClip*> m_ClipsToPlay;
    engine::Vector2 m_Pitch{1, 1};
    engine::Vector2 m_Volume{1, 1};
    engine::Vector2 m_RandomTiming{0, 0};
};
