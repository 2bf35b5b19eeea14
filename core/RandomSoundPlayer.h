#pragma once

#include "core/CustomAudio.h"
#include "platform/engine/engine.h"

// Ambient sound: one of its clips at a time, with a random pause, pitch and volume.
class RandomSoundPlayer : public engine::Component {
public:
    ENGINE_COPYABLE(RandomSoundPlayer)
    CustomAudio m_Sound;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override { map.Remap(m_Sound.m_AudioSource); }

private:
    engine::Routine PlayRandomSounds();
};
