#pragma once
// The box sounds of one rarity: 0 the drop, 1 to 3 the opening, 4 the wait (started with the
// drop, stopped when the box opens); each source starts after its own delay.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"

struct Sounder {
    std::vector<float> m_TimeToStart;
    std::vector<engine::Ref<audio::AudioSource>> m_AudioSource;
};
