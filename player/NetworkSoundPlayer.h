#pragma once
// Plays one clip once on the object's audio source at start, whatever the sound setting.
#include "platform/engine/engine.h"

namespace audio {
class AudioClip;
}

class NetworkSoundPlayer : public engine::Component {
public:
    ENGINE_COPYABLE(NetworkSoundPlayer)
    audio::AudioClip* m_SoundToPlay = nullptr;

    void Start() override;
};
