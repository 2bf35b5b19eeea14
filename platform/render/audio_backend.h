#pragma once
// Sound for the windowed client: every playing AudioSource and every one-shot of the play
// log becomes a voice of a software mixer feeding an SDL audio device. Positioned sounds are
// attenuated and panned against the listener every frame. Clips are WAV files
// when the registry found one, else a short sound synthesized from the clip's name, so
// every named sound is audible and distinct.
#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/spatial.h"

namespace audio {
class AudioClip;
}

namespace render {

// Mono PCM at the mixer's rate.
struct Pcm {
    std::vector<float> samples;
    int rate = 48000;
};

// A deterministic sound of this length for a name: its pitch, timbre and envelope come
// from the name.
Pcm SynthesizeSound(std::string_view name, float seconds, int rate);

// Voices mixed to interleaved stereo floats. Not thread-safe on its own: the backend
// locks the audio device around changes.
class AudioMixer {
public:
    explicit AudioMixer(int rate = 48000) : m_Rate(rate) {}
    struct Voice {
        std::shared_ptr<const Pcm> pcm;
        double position = 0;  // in samples of the clip
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        uint64_t sourceId = 0;  // 0 for a one-shot
        uint64_t serial = 0;
        bool finished = false;
        // Channel gains from the voice's place; the backend sets them every frame.
        float left = 1, right = 1;
        audio::Emitter emitter;
        uint64_t follows = 0;  // a one-shot's source, whose position it keeps while it lives
    };
    // Adds a voice; its position in seconds.
    Voice& Add(std::shared_ptr<const Pcm> pcm, float startSeconds, float volume, float pitch,
               bool loop, uint64_t sourceId, uint64_t serial);
    Voice* Find(uint64_t sourceId);
    void Remove(uint64_t sourceId);
    // Fills `frames` stereo frames (adds nothing past the voices' ends; clamps to [-1, 1]).
    void Mix(float* out, int frames);
    std::vector<Voice>& Voices() { return m_Voices; }
    int Rate() const { return m_Rate; }

private:
    int m_Rate;
    std::vector<Voice> m_Voices;
};

class AudioBackend {
public:
    AudioBackend() = default;
    ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // Opens the default output device; false (and silent) when there is none.
    bool Open(std::string* error);
    bool IsOpen() const { return m_Device != 0; }
    // Holds the device's callback (tests read the voices without a race).
    void SetPaused(bool paused);
    // Mirrors the sources and the new one-shots into voices; once a frame.
    void Sync();
    // The clip's sound (loaded or synthesized on first use).
    std::shared_ptr<const Pcm> SoundFor(const audio::AudioClip& clip);
    AudioMixer& Mixer() { return m_Mixer; }

private:
    static void Callback(void* self, Uint8* stream, int len);
    struct Want {
        uint64_t id, serial;
        std::shared_ptr<const Pcm> pcm;
        float time, volume, pitch;
        bool loop;
        audio::Emitter emitter;
        uint64_t follows;
    };
    // Reused every frame.
    std::vector<Want> m_Wants, m_Shots;
    std::vector<uint64_t> m_Live;
    std::vector<std::pair<uint64_t, engine::Vector3>> m_Emitters;  // every live source's place
    SDL_AudioDeviceID m_Device = 0;
    AudioMixer m_Mixer;
    std::unordered_map<const audio::AudioClip*, std::shared_ptr<const Pcm>> m_Sounds;
    uint64_t m_LastLogSeq = 0;
    bool m_LogPrimed = false;
};

}  // namespace render
