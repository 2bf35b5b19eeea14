/*
 * Plays the engine's audio sources as stereo sound through an SDL device. Sync compares the
 * sources and the play log with the mixer's voices and adds, updates or removes voices to match,
 * while SDL's audio thread calls Callback, which mixes those same voices; Sync therefore changes
 * them only under the device lock. A voice with a source id lives until Sync drops it, and one
 * with id 0 is a one-shot that Mix drops at its end. Samples come from a WAV file or are
 * synthesised from the clip's name, and are kept per clip.
 */
#include "platform/render/audio_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/render/procedural.h"

namespace render {

// The same name, length and rate give the same samples. Lengths under 0.01 s are raised to that,
// about 480 samples at 48000 Hz.
Pcm SynthesizeSound(std::string_view name, float seconds, int rate) {
    Pcm pcm;
    pcm.rate = rate;
    const uint32_t h = NameHash(name);
    const size_t n = static_cast<size_t>(std::max(0.01f, seconds) * static_cast<float>(rate));
    pcm.samples.resize(n);
    // A note between A3 and A5 on a semitone grid, one of four timbres, a pitch glide and
    // a decay, all from the name's hash.
    const float base = 220.0f * std::pow(2.0f, static_cast<float>(h % 25) / 12.0f);
    const int timbre = static_cast<int>((h >> 5) % 4);
    // Runs from -0.5 to 0.5: a remainder of 8 gives (8 - 4) / 8 = 0.5, so the pitch ends about
    // 1.41 times higher.
    const float glide = (static_cast<float>((h >> 8) % 9) - 4.0f) / 8.0f;  // octaves over the sound
    const float decay = 2.0f + static_cast<float>((h >> 12) % 6);
    // Xorshift stays at zero once it is there, so the seed is made odd.
    uint32_t noise = h | 1;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const float f = base * std::pow(2.0f, glide * u);
        // Phase is summed step by step because the frequency changes; the wave stays continuous,
        // and wrapping to 0..1 keeps it precise.
        phase += f / static_cast<float>(rate);
        phase -= std::floor(phase);
        const float p = static_cast<float>(phase);
        float s = 0;
        switch (timbre) {
            case 0:
                s = std::sin(2 * engine::Mathf::PI * p);
                break;
            case 1:
                s = p < 0.5f ? 0.6f : -0.6f;
                break;
            case 2:
                s = 2 * p - 1;
                break;
            default: {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // The low 16 bits, 0 to 65535, become -1 to just under 1.
                float white = static_cast<float>(noise & 0xffff) / 32768.0f - 1;
                s = 0.5f * white + 0.5f * std::sin(2 * engine::Mathf::PI * p);
                break;
            }
        }
        // Ramps over the first 5 ms and the last 10 ms keep the sound from clicking as it starts
        // and stops. At 48000 Hz, sample 120 has an attack of 0.5.
        const float attack = std::min(1.0f, t / 0.005f);
        const float release =
            std::min(1.0f, (1 - u) * static_cast<float>(n) / (0.01f * static_cast<float>(rate)));
        pcm.samples[i] = 0.35f * s * attack * release * std::exp(-decay * u);
    }
    return pcm;
}

AudioMixer::Voice& AudioMixer::Add(std::shared_ptr<const Pcm> pcm, float startSeconds, float volume,
                                   float pitch, bool loop, uint64_t sourceId, uint64_t serial) {
    Voice v;
    // Counted in the clip's samples, not the output's: 0.5 s into a 44100 Hz clip is 22050. The
    // rate is read before pcm is moved from.
    v.position = std::max(0.0f, startSeconds) * static_cast<double>(pcm ? pcm->rate : m_Rate);
    v.pcm = std::move(pcm);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    v.sourceId = sourceId;
    v.serial = serial;
    m_Voices.push_back(std::move(v));
    return m_Voices.back();
}

// Id 0 finds nothing, since one-shots share it.
AudioMixer::Voice* AudioMixer::Find(uint64_t sourceId) {
    for (auto& v : m_Voices)
        if (sourceId && v.sourceId == sourceId) return &v;
    return nullptr;
}

void AudioMixer::Remove(uint64_t sourceId) {
    std::erase_if(m_Voices, [&](const Voice& v) { return v.sourceId == sourceId; });
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    for (auto& v : m_Voices) {
        if (v.finished || !v.pcm || v.pcm->samples.empty()) {
            v.finished = true;
            continue;
        }
        const auto& s = v.pcm->samples;
        const double len = static_cast<double>(s.size());
        // Pitch changes speed; the clip's own rate is resampled to ours.
        const double step = std::max(0.0f, v.pitch) * static_cast<double>(v.pcm->rate) /
                            static_cast<double>(m_Rate);
        // Step is clip samples per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz device
        // moves 0.5. Negative pitch counts as zero, which holds the position.
        for (int i = 0; i < frames; ++i) {
            if (v.position >= len) {
                if (!v.loop || step <= 0) {
                    v.finished = true;
                    break;
                }
                // The remainder is kept so a loop stays in time, even past several lengths: 250.5
                // in a clip of 100 becomes 50.5.
                v.position = std::fmod(v.position, len);
            }
            const size_t i0 = static_cast<size_t>(v.position);
            // The last sample blends into the first when looping and into itself otherwise, so the
            // read stays in bounds.
            const size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
            const float frac = static_cast<float>(v.position - static_cast<double>(i0));
            const float sample = (s[i0] + (s[i1] - s[i0]) * frac) * v.volume;
            out[i * 2] += sample * v.left;
            out[i * 2 + 1] += sample * v.right;
            v.position += step;
        }
    }
    // Voices add up freely, so two at 0.8 reach 1.6 and are cut to 1.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // One-shots leave when done; source voices stay until the source stops them.
    std::erase_if(m_Voices, [](const Voice& v) { return v.finished && v.sourceId == 0; });
}

AudioBackend::~AudioBackend() {
    // Closing ends the callback before the mixer it uses is destroyed.
    if (m_Device) SDL_CloseAudioDevice(m_Device);
}

bool AudioBackend::Open(std::string* error) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioBackend::Callback;
    want.userdata = this;
    // With no allowed changes, SDL converts for the hardware and the callback gets the format
    // asked for. The device opens paused, so the mixer can be replaced below without a lock.
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_Device) {
        if (error) *error = std::string("audio device: ") + SDL_GetError();
        return false;
    }
    m_Mixer = AudioMixer(have.freq);
    SDL_PauseAudioDevice(m_Device, 0);
    return true;
}

void AudioBackend::SetPaused(bool paused) {
    if (m_Device) SDL_PauseAudioDevice(m_Device, paused ? 1 : 0);
}

void AudioBackend::Callback(void* self, Uint8* stream, int len) {
    auto* b = static_cast<AudioBackend*>(self);
    // Len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    b->m_Mixer.Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}

std::shared_ptr<const Pcm> AudioBackend::SoundFor(const audio::AudioClip& clip) {
    auto it = m_Sounds.find(&clip);
    if (it != m_Sounds.end()) return it->second;
    auto pcm = std::make_shared<Pcm>();
    bool loaded = false;
    if (!clip.path().empty()) {
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 size = 0;
        if (SDL_LoadWAV(clip.path().c_str(), &spec, &buf, &size)) {
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1,
                                  m_Mixer.Rate()) >= 0) {
                cvt.len = static_cast<int>(size);
                // SDL converts in place, so the buffer must hold the largest size reached on the
                // way, len times len_mult.
                std::vector<Uint8> work(static_cast<size_t>(size) *
                                        static_cast<size_t>(std::max(cvt.len_mult, 1)));
                std::copy(buf, buf + size, work.begin());
                cvt.buf = work.data();
                if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                    // SDL_ConvertAudio sets len_cvt and is not called when the format already
                    // matches, so the loaded size is used then.
                    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(size);
                    const float* f = reinterpret_cast<const float*>(work.data());
                    pcm->samples.assign(f, f + bytes / static_cast<int>(sizeof(float)));
                    pcm->rate = m_Mixer.Rate();
                    loaded = true;
                }
            }
            SDL_FreeWAV(buf);
        }
        if (!loaded)
            engine::Log::Warning("Sound " + clip.path() + " not loaded: " + SDL_GetError());
    }
    if (!loaded) *pcm = SynthesizeSound(clip.name(), clip.length(), m_Mixer.Rate());
    m_Sounds[&clip] = pcm;
    return pcm;
}

void AudioBackend::Sync() {
    if (!m_Device) return;
    // Gather what should sound now before taking the device lock.
    auto& wants = m_Wants;
    auto& shots = m_Shots;
    wants.clear();
    shots.clear();
    m_Emitters.clear();
    const audio::ListenerPose ear = audio::AudioListener::Current();
    for (auto* s : audio::AudioSource::All()) {
        if (!s || s->IsDestroyed()) continue;
        const audio::Emitter emitter = s->emitter();
        // Noted before the checks below, so a one-shot can still follow a source that is disabled
        // or has no clip.
        m_Emitters.emplace_back(s->Id(), emitter.position);
        if (!s->IsActiveAndEnabled() || !s->clip) continue;
        if (!s->IsPlaying() || s->IsWaiting()) continue;
        // A muted source keeps its voice at zero volume, so its position runs on and unmuting does
        // not restart it.
        wants.push_back({s->Id(), s->PlaySerial(), SoundFor(*s->clip), s->time(),
                         s->mute ? 0.0f : s->volume, s->pitch, s->loop, emitter, 0});
    }
    const auto& log = audio::PlayLog::Records();
    if (!m_LogPrimed) {
        // Plays logged before the window opened are history, not sounds to make now.
        m_LastLogSeq = log.empty() ? 0 : log.back().seq;
        m_LogPrimed = true;
    }
    // Walks back from the newest record and stops at the first one already handled: with 10 as the
    // last, a log ending at 13 yields 13, 12 and 11.
    for (auto it = log.rbegin(); it != log.rend() && it->seq > m_LastLogSeq; ++it) {
        if (it->kind != audio::PlayRecord::Kind::OneShot) continue;
        shots.push_back({0, 0, SoundFor(*audio::AudioClips::Get(it->clip)), it->offset, it->volume,
                         it->pitch, false, it->emitter, it->sourceId});
    }
    if (!log.empty()) m_LastLogSeq = std::max(m_LastLogSeq, log.back().seq);

    SDL_LockAudioDevice(m_Device);
    m_Live.clear();
    for (auto& w : wants) {
        m_Live.push_back(w.id);
        auto* v = m_Mixer.Find(w.id);
        // A new serial or other samples mean a fresh start, at the source's time. Otherwise the
        // voice keeps its own position, and a finished one still matches, so it is not played
        // again.
        if (v && (v->serial != w.serial || v->pcm != w.pcm)) {
            m_Mixer.Remove(w.id);
            v = nullptr;
        }
        if (!v) {
            v = &m_Mixer.Add(w.pcm, w.time, w.volume, w.pitch, w.loop, w.id, w.serial);
        } else {
            v->volume = w.volume;
            v->pitch = w.pitch;
            v->loop = w.loop;
        }
        v->emitter = w.emitter;
    }
    // Drops voices whose source no longer wants to sound; one-shots have id 0 and are spared.
    std::erase_if(m_Mixer.Voices(), [&](const AudioMixer::Voice& v) {
        return v.sourceId && std::find(m_Live.begin(), m_Live.end(), v.sourceId) == m_Live.end();
    });
    for (auto& s : shots) {
        AudioMixer::Voice& v = m_Mixer.Add(s.pcm, s.time, s.volume, s.pitch, false, 0, 0);
        v.emitter = s.emitter;
        v.follows = s.follows;
    }
    // Every voice is heard from where its sound is now, from where the listener is now.
    for (auto& v : m_Mixer.Voices()) {
        if (v.follows) {
            auto it = std::find_if(m_Emitters.begin(), m_Emitters.end(),
                                   [&](const auto& e) { return e.first == v.follows; });
            // If the source is gone, the voice stays at its last known position.
            if (it != m_Emitters.end()) v.emitter.position = it->second;
        }
        const audio::StereoGain gain = audio::SpatialGain(v.emitter, ear);
        v.left = gain.left;
        v.right = gain.right;
    }
    SDL_UnlockAudioDevice(m_Device);
}

}  // namespace render
