#pragma once

#include "core/CustomAudio.h"
#include "platform/engine/engine.h"

// Ambient sound: one of its clips at a time, with a random pause, pitch and volume.
class RandomSoundPlayer : public engine::Component {
public:
    CustomAudio m_Sound;

    void Start() override;

private:
    engine::Routine PlayRandomSounds();
};
