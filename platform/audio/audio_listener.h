#pragma once
// Where the player hears from: positioned sounds are attenuated and panned relative to it.
// The first active and enabled listener in creation order hears; without one the main
// camera does; without either, positioned sounds play flat.
#include "platform/audio/spatial.h"
#include "platform/engine/component.h"

namespace audio {

class AudioListener : public engine::Component {
public:
    AudioListener();
    AudioListener(const AudioListener& other);
    ~AudioListener() override;
    ENGINE_COPYABLE(AudioListener)

    static ListenerPose Current();
};

}  // namespace audio
