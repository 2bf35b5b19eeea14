#pragma once
// A sound emitter on an object. Headless there is no sound, but every play is observable
// in the PlayLog and through the source's own state (IsPlaying, time). Audio runs on
// unscaled time: a time scale of 0 does not hold a sound.
//
// A backend mirrors the sources: AudioSource::All() gives the live ones; for each, while
// IsPlaying() and !IsWaiting() play clip() from time() with volume and pitch (and loop);
// PlaySerial() changes on every (re)start, so a changed serial means "restart the voice".
// One-shots only appear in the PlayLog (kind OneShot); play them from there.
// A source with a spatialBlend above 0 is heard from its object's position (see spatial.h);
// its one-shots carry the position they started at.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/spatial.h"
#include "platform/engine/component.h"

namespace audio {

class AudioSource : public engine::Component {
public:
    AudioSource();
    // A copy has the settings and starts stopped (playing on enable if it plays on awake).
    AudioSource(const AudioSource& other);
    ~AudioSource() override;
    ENGINE_COPYABLE(AudioSource)

    AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    // Plays when the source is enabled (as on creation), if it has a clip.
    bool playOnAwake = true;
    // 0 plays flat, 1 from the object's position.
    float spatialBlend = 0;
    // Full level up to minDistance from the listener, then falling off until maxDistance.
    float minDistance = 1;
    float maxDistance = 500;

    void SetClip(std::string_view name) { clip = AudioClips::Get(name); }

    void Play();
    // Starts after the delay in seconds; IsPlaying is true while waiting.
    void PlayDelayed(float delay);
    // Plays the clip once over whatever this source plays; does not change its state.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
    // Plays the clip once from a point in the world, on no source (an explosion, a shot
    // whose shooter is gone).
    static void PlayClipAtPoint(AudioClip* clip, engine::Vector3 position, float volume = 1);
    void Stop();
    void Pause();
    void UnPause();

    bool IsPlaying() const;
    // Waiting for a delayed start.
    bool IsWaiting() const;
    // Assigning another clip stops what plays: IsPlaying() implies clip is the one playing.
    // Playback position in seconds within the clip.
    float time() const;
    void SetTime(float seconds);

    uint64_t PlaySerial() const { return m_Serial; }
    // Where it sounds from now.
    Emitter emitter() const;
    static std::vector<AudioSource*> All();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Internal: the audio system moves due delayed starts into the log.
    void Tick(double now);

private:
    void StartNow(double now, float offset);

    enum class State { Stopped, Waiting, Playing, Paused };
    State m_State = State::Stopped;
    double m_StartAt = 0;      // unscaled time at which position 0 played (or will)
    float m_PausedAt = 0;      // position while paused
    float m_PendingTime = -1;  // set while stopped: where the next Play starts
    uint64_t m_Serial = 0;
    AudioClip* m_PlayingClip = nullptr;
};

struct PlayRecord {
    enum class Kind { Play, OneShot, Stop };
    uint64_t seq = 0;  // grows for the whole process
    Kind kind = Kind::Play;
    std::string clip;
    std::string object;  // name of the source's object
    uint64_t sourceId = 0;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    float offset = 0;  // start position in the clip
    double time = 0;   // unscaled time of the event
    Emitter emitter;   // where it sounds from, as the play started
};

// Every start, one-shot and stop, latest last. Bounded: the oldest entries go first.
class PlayLog {
public:
    static const std::deque<PlayRecord>& Records();
    static void Clear();
    // Plays (both kinds) of the named clip still in the log.
    static int CountPlays(std::string_view clip);
    static const PlayRecord* Last();
    static constexpr size_t kCapacity = 4096;
};

}  // namespace audio
