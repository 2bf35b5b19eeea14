/*
 * Tracks playback by the clock instead of advancing a position: a playing source stores the
 * unscaled time at which position 0 played, and time() and IsPlaying() work from that. Play goes
 * straight to StartNow, while PlayDelayed leaves the source Waiting until the LateUpdate system
 * ticks it into StartNow. Starts, stops and one-shots go through Record into one bounded log in
 * the shared Mixer, which also lists the live sources. Constructors and play calls run Hook first,
 * because without that system a delayed start would never fire.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace audio {
namespace {

struct Mixer {
    std::deque<PlayRecord> log;
    uint64_t seq = 0;
    std::vector<AudioSource*> sources;  // live, in creation order
};

Mixer& M() {
    return engine::Runtime::Shared<Mixer>();
}

double Now() {
    return engine::Runtime::Get().Time().unscaledTime;
}

void Hook() {
    // The static initializer runs once, so the system and the reset handler are added a single
    // time however many sources call this.
    static const bool hooked = [] {
        engine::Runtime::Get().AddSystem(engine::Phase::LateUpdate, [] {
            // Only delayed plays need a tick; picking them first keeps a scene full of
            // idle sources linear. A started sound's code may add or remove sources, so
            // each pick is checked again before its tick.
            double now = Now();
            std::vector<AudioSource*> due;
            for (AudioSource* s : M().sources)
                if (s->IsWaiting()) due.push_back(s);
            for (AudioSource* s : due)
                if (std::find(M().sources.begin(), M().sources.end(), s) != M().sources.end())
                    s->Tick(now);
        });
        // Only the log is emptied; the sequence counter carries on, so numbers are not reused
        // after a reset.
        engine::OnReset([] { M().log.clear(); });
        return true;
    }();
    (void)hooked;
}

void Record(PlayRecord r) {
    Mixer& m = M();
    r.seq = ++m.seq;
    m.log.push_back(std::move(r));
    while (m.log.size() > PlayLog::kCapacity) m.log.pop_front();
}

}  // namespace

// ---- AudioSource -----------------------------------------------------------------------

namespace {
float Rate(float pitch) {
    // Only the size of the pitch counts, so -2 runs like 2. The floor keeps divisions by the rate
    // finite when pitch is 0.
    return std::max(std::fabs(pitch), 0.0001f);
}
PlayRecord MakeRecord(const AudioSource& s, PlayRecord::Kind kind, const AudioClip* clip) {
    PlayRecord r;
    r.kind = kind;
    r.clip = clip ? clip->name() : "";
    r.object = s.gameObject().Name();
    r.sourceId = s.Id();
    r.volume = s.volume;
    r.pitch = s.pitch;
    r.loop = s.loop;
    r.time = Now();
    r.emitter = s.emitter();
    return r;
}
}  // namespace

std::vector<AudioSource*> AudioSource::All() {
    std::vector<AudioSource*> out;
    // A source marked destroyed stays in the list until its destructor runs, so it is filtered out
    // here.
    for (AudioSource* s : M().sources)
        if (!s->IsDestroyed()) out.push_back(s);
    return out;
}

void AudioSource::Play() {
    Hook();
    if (!IsActiveAndEnabled()) {
        engine::Log::Warning("Can not play a disabled audio source on " + gameObject().Name());
        return;
    }
    if (!clip) return;
    // Negative means no position was set; 0 is a valid position.
    float offset = m_PendingTime >= 0 ? m_PendingTime : 0.0f;
    StartNow(Now(), offset);
}

void AudioSource::PlayDelayed(float delay) {
    Hook();
    if (!IsActiveAndEnabled()) {
        engine::Log::Warning("Can not play a disabled audio source on " + gameObject().Name());
        return;
    }
    if (!clip) return;
    if (!(delay > 0)) {  // also NaN
        Play();
        return;
    }
    m_State = State::Waiting;
    // While Waiting this is the due time; StartNow then turns it into the time of position 0.
    m_StartAt = Now() + delay;
}

void AudioSource::StartNow(double at, float offset) {
    m_State = State::Playing;
    m_PlayingClip = clip;
    // Backdates the start so the clock formula yields the offset. At time 10 with offset 3 and
    // pitch 2 this is 8.5, and (10 - 8.5) * 2 = 3.
    m_StartAt = at - offset / Rate(pitch);
    m_PendingTime = -1;
    ++m_Serial;
    PlayRecord r = MakeRecord(*this, PlayRecord::Kind::Play, clip);
    r.offset = offset;
    r.time = at;
    Record(std::move(r));
}

void AudioSource::Tick(double now) {
    if (m_State == State::Waiting && now >= m_StartAt) {
        if (!clip || !IsActiveAndEnabled()) {
            m_State = State::Stopped;
            return;
        }
        // Started at its due time, so a late frame does not shift the sound.
        float offset = m_PendingTime >= 0 ? m_PendingTime : 0.0f;
        // Due at 5.00 but ticked at 5.02, the sound is already 0.02 s in at pitch 1.
        StartNow(m_StartAt, offset);
    }
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    Hook();
    if (!oneShot) {
        engine::Log::Warning("PlayOneShot was called with no clip on " + gameObject().Name());
        return;
    }
    if (!IsActiveAndEnabled()) {
        engine::Log::Warning("Can not play a disabled audio source on " + gameObject().Name());
        return;
    }
    PlayRecord r = MakeRecord(*this, PlayRecord::Kind::OneShot, oneShot);
    r.volume = volume * volumeScale;
    // MakeRecord copied the source's loop flag, which must not apply to a one-shot.
    r.loop = false;
    Record(std::move(r));
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, engine::Vector3 position, float volume) {
    Hook();
    if (!clip) {
        engine::Log::Warning("PlayClipAtPoint was called with no clip");
        return;
    }
    PlayRecord r;
    r.kind = PlayRecord::Kind::OneShot;
    r.clip = clip->name();
    r.object = "One shot audio";
    r.volume = volume;
    r.time = Now();
    // There is no source to copy an emitter from, so the blend is set to fully positional here.
    r.emitter.spatialBlend = 1;
    r.emitter.position = position;
    Record(std::move(r));
}

Emitter AudioSource::emitter() const {
    return {spatialBlend, transform().Position(), minDistance, maxDistance};
}

void AudioSource::Stop() {
    // A sound that ran out by itself leaves the state at Playing, so IsPlaying() is asked too and
    // no Stop is logged for it.
    bool sounding = m_State == State::Waiting || m_State == State::Paused ||
                    (m_State == State::Playing && IsPlaying());
    if (sounding) Record(MakeRecord(*this, PlayRecord::Kind::Stop, m_PlayingClip));
    // A second call finds Stopped and logs nothing, so OnDisable and OnDestroy can both call Stop.
    m_State = State::Stopped;
    m_PendingTime = -1;
}

void AudioSource::Pause() {
    if (m_State == State::Playing && IsPlaying()) {
        // Read before the state changes, because time() returns m_PausedAt once Paused.
        m_PausedAt = time();
        m_State = State::Paused;
    }
}

void AudioSource::UnPause() {
    if (m_State != State::Paused) return;
    m_State = State::Playing;
    // Leaves the pause out of the elapsed time: paused at 4 s and resumed at time 100 with pitch
    // 1, the start becomes 96.
    m_StartAt = Now() - m_PausedAt / Rate(pitch);
    ++m_Serial;
}

bool AudioSource::IsPlaying() const {
    switch (m_State) {
        case State::Waiting:
            return clip != nullptr;
        case State::Playing: {
            if (clip != m_PlayingClip) return false;  // a new clip stops the old one
            if (loop) return true;
            float len = m_PlayingClip ? m_PlayingClip->length() : 0.0f;
            // Clock seconds times rate gives clip seconds, so a 1 s clip at pitch 2 ends after 0.5
            // s.
            return (Now() - m_StartAt) * Rate(pitch) < len;
        }
        default:
            return false;
    }
}

bool AudioSource::IsWaiting() const {
    return m_State == State::Waiting;
}

float AudioSource::time() const {
    float len = m_PlayingClip ? m_PlayingClip->length() : 0.0f;
    switch (m_State) {
        case State::Playing: {
            double elapsed = (Now() - m_StartAt) * Rate(pitch);
            if (len <= 0) return 0;
            // 2.5 s into a looping 1 s clip reads as 0.5.
            if (loop) return static_cast<float>(std::fmod(elapsed, static_cast<double>(len)));
            return elapsed < len ? static_cast<float>(elapsed) : 0.0f;
        }
        case State::Paused:
            return m_PausedAt;
        case State::Waiting:
        case State::Stopped:
            return m_PendingTime >= 0 ? m_PendingTime : 0.0f;
    }
    return 0;
}

void AudioSource::SetTime(float seconds) {
    // A started sound is bounded by the clip it started with, since `clip` may have been
    // reassigned meanwhile.
    const AudioClip* c =
        m_State == State::Playing || m_State == State::Paused ? m_PlayingClip : clip;
    float len = c ? c->length() : 0.0f;
    // Must come before the clamp, which would let NaN through.
    if (!std::isfinite(seconds)) seconds = 0;
    seconds = std::clamp(seconds, 0.0f, len);
    switch (m_State) {
        case State::Playing:
            m_StartAt = Now() - seconds / Rate(pitch);
            ++m_Serial;
            break;
        case State::Paused:
            m_PausedAt = seconds;
            break;
        default:
            // Stopped or Waiting: kept until StartNow uses it as the offset, or Stop discards it.
            m_PendingTime = seconds;
    }
}

AudioSource::AudioSource() {
    Hook();
    M().sources.push_back(this);
}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {
    // Playback fields are left out of the copy list above and so take their initial values.
    Hook();
    M().sources.push_back(this);
}

AudioSource::~AudioSource() {
    // The LateUpdate pass relies on this to notice a source deleted by an earlier tick in the same
    // pass.
    std::erase(M().sources, this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

// ---- PlayLog ---------------------------------------------------------------------------

const std::deque<PlayRecord>& PlayLog::Records() {
    return M().log;
}
void PlayLog::Clear() {
    M().log.clear();
}
int PlayLog::CountPlays(std::string_view clip) {
    int n = 0;
    for (auto& r : M().log)
        if (r.kind != PlayRecord::Kind::Stop && r.clip == clip) ++n;
    return n;
}
const PlayRecord* PlayLog::Last() {
    // Points into the log, so it is valid only until that entry is dropped or the log is cleared.
    return M().log.empty() ? nullptr : &M().log.back();
}

}  // namespace audio
