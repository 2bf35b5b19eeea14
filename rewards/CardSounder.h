#pragma once
// Card sounds: one source per card slot, each play with a clip, volume and pitch drawn from
// these choices.
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"

struct CardSounder {
    std::pair<float, float> m_RandomePitch{0.9f, 1.1f};
    std::pair<float, float> m_RandomVolume{0.8f, 1.0f};
    std::vector<engine::Ref<audio::AudioSource>> m_AudioSource;
    std::vector<audio::AudioClip*> m_Clip;
};
