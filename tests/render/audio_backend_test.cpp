/*
 * Checks sound from synthesis and WAV loading, through mixing, to the backend that follows the
 * engine's audio sources. The mixer tests run at 1000 samples a second, so that sample positions
 * can be worked out by hand. The device tests step the world first, then call Sync to turn the
 * sources' state into voices, and then read those voices or mix frames themselves. The clip
 * registry is static and outlives a test, so a test that points it at its own folder clears it and
 * puts the asset folder back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/render/audio_backend.h"
#include "tests/support/test_world.h"

using namespace render;

namespace {
// Sum of squares over [from, to), cut short at the end of the buffer. It adds up in double so that
// thousands of small squares are not lost to rounding.
float Energy(const std::vector<float>& s, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) e += double(s[i]) * s[i];
    return static_cast<float>(e);
}
// A 16-bit mono WAV holding one level throughout.
void WriteLevelWav(const std::string& path, uint16_t level, uint32_t frames, uint32_t rate) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 36 more header bytes plus two per
    // frame, so 2000 frames give 4036.
    u32(36 + frames * 2);
    f.write("WAVEfmt ", 8);
    // The 16-byte format chunk: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. A rate of 8000 gives 16000 bytes per second.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    f.write("data", 4);
    u32(frames * 2);
    // Readers take the samples as signed, with 32768 as full scale, so a level of 16384 comes back
    // as 0.5.
    for (uint32_t i = 0; i < frames; ++i) u16(level);
}
// With one value throughout, the mixed output shows the gain alone, wherever in the clip playback
// stands. The default rate equals the mixer's in these tests, so one frame uses one sample at
// pitch 1.
std::shared_ptr<const Pcm> Constant(float value, int n, int rate = 1000) {
    auto p = std::make_shared<Pcm>();
    p->rate = rate;
    p->samples.assign(static_cast<size_t>(n), value);
    return p;
}
}  // namespace

TEST(Synth, SoundsAreStableHaveTheClipLengthAndDiffer) {
    Pcm a = SynthesizeSound("Shot", 0.5f, 8000);
    Pcm b = SynthesizeSound("Jump", 0.5f, 8000);
    // Half a second at 8000 samples a second.
    EXPECT_EQ(a.samples.size(), 4000u);
    EXPECT_EQ(a.samples, SynthesizeSound("Shot", 0.5f, 8000).samples);
    EXPECT_NE(a.samples, b.samples);
    EXPECT_GT(Energy(a.samples, 0, 4000), 1.0f);  // audible
    for (float s : a.samples) ASSERT_LE(std::fabs(s), 1.0f);
    // Fades out, so it never ends on a click.
    EXPECT_LT(std::fabs(a.samples.back()), 0.01f);
}

TEST(Mixer, AppliesVolumeAndEndsOneShots) {
    AudioMixer mix(1000);
    mix.Add(Constant(0.5f, 10), 0, 0.5f, 1, false, 0, 0);
    // Output is interleaved stereo: frame i has its left sample at 2 * i and its right at 2 * i +
    // 1. Asking 20 frames of a 10-sample clip makes the voice end halfway through the call.
    std::vector<float> out(2 * 20);
    mix.Mix(out.data(), 20);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);      // both channels
    EXPECT_FLOAT_EQ(out[2 * 15], 0.0f);  // past the end: silence
    EXPECT_TRUE(mix.Voices().empty());   // the one-shot is gone
}

TEST(Mixer, LoopsPitchesAndStartsAtAnOffset) {
    AudioMixer mix(1000);
    auto pcm = std::make_shared<Pcm>();
    pcm->rate = 1000;
    for (int i = 0; i < 10; ++i) pcm->samples.push_back(0.1f * i);
    // The offset is in seconds: 0.005 at 1000 samples a second is sample 5.
    mix.Add(pcm, 0.005f, 1, 2, true, 7, 1);  // from sample 5, twice as fast, looping
    std::vector<float> out(2 * 6);
    mix.Mix(out.data(), 6);
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    EXPECT_NEAR(out[2], 0.7f, 1e-5f);
    // Index 6 is the left sample of frame 3, which reads position 5 + 3 * 2 = 11. The ten-sample
    // loop wraps that to 1, whose value is 0.1.
    EXPECT_NEAR(out[6], 0.1f, 1e-5f);  // wrapped: 5, 7, 9, 1
    ASSERT_EQ(mix.Voices().size(), 1u);
    EXPECT_NE(mix.Find(7), nullptr);
    mix.Remove(7);
    EXPECT_EQ(mix.Find(7), nullptr);
}

TEST(Mixer, ClampsLoudMixes) {
    AudioMixer mix(1000);
    // Four voices at 0.9 would add up to 3.6; the output must stop at 1.
    for (int i = 0; i < 4; ++i) mix.Add(Constant(0.9f, 4), 0, 1, 1, false, 0, 0);
    std::vector<float> out(8);
    mix.Mix(out.data(), 4);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(ClipSounds, WavFilesAreLoadedAndOthersSynthesized) {
    TestWorld world;
    const std::string dir = world.DataDir() + "/audio";
    std::filesystem::create_directories(dir);
    WriteLevelWav(dir + "/Beep.wav", 16384, 2000, 8000);  // 0.25 s at half scale
    audio::AudioClips::ClearForTests();
    audio::AudioClips::SetDirectory(dir);
    AudioBackend backend;  // not opened: sounds are made at the mixer's rate anyway
    auto beep = backend.SoundFor(*audio::AudioClips::Get("Beep"));
    ASSERT_FALSE(beep->samples.empty());
    // Compared in seconds, not samples, because the file's rate of 8000 need not be the rate the
    // sound is kept at.
    EXPECT_NEAR(float(beep->samples.size()) / float(beep->rate), 0.25f, 0.01f);
    EXPECT_NEAR(beep->samples[beep->samples.size() / 2], 0.5f, 0.02f);
    auto other = backend.SoundFor(*audio::AudioClips::Get("NoSuchFile"));
    // Without a file the clip's name and registered length decide the sound, so the same call made
    // here must give identical samples.
    EXPECT_EQ(
        other->samples,
        SynthesizeSound("NoSuchFile", audio::AudioClips::Get("NoSuchFile")->length(), beep->rate)
            .samples);
    // Compares the shared pointers, not the samples: a second request must return the same object.
    EXPECT_EQ(backend.SoundFor(*audio::AudioClips::Get("Beep")), beep) << "made once";
    audio::AudioClips::ClearForTests();
    audio::AudioClips::SetDirectory(std::string(GAME_SOURCE_DIR) + "/assets/audio");
}

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it has to be set before Open.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string err;
        if (!backend.Open(&err)) GTEST_SKIP() << "no audio device, even the dummy one: " << err;
        // Paused, so that voices move on when a test mixes and not in real time.
        backend.SetPaused(true);
    }
    // Declared before the backend, so it is destroyed after it.
    TestWorld world;
    AudioBackend backend;
};

TEST_F(AudioDevice, PlayingSourcesAndOneShotsBecomeVoices) {
    backend.Sync();  // history before this point stays silent
    auto* go = engine::GameObject::Create("Speaker");
    auto* src = go->AddComponent<audio::AudioSource>();
    src->playOnAwake = false;
    src->SetClip("Menu_Click");
    src->volume = 0.5f;
    src->loop = true;
    src->Play();
    src->PlayOneShot(audio::AudioClips::Get("Coin"));
    world.Step();
    backend.Sync();
    auto& voices = backend.Mixer().Voices();
    int fromSource = 0, shots = 0;
    for (auto& v : voices) {
        // The source's own clip becomes a voice under the source's id, while the one-shot's voice
        // has id 0.
        if (v.sourceId == src->Id()) {
            ++fromSource;
            EXPECT_FLOAT_EQ(v.volume, 0.5f);
            EXPECT_TRUE(v.loop);
            // A clip without a file gets a sound as long as the registry says it is.
            EXPECT_NEAR(static_cast<float>(v.pcm->samples.size()) / float(v.pcm->rate),
                        src->clip->length(), 0.01f);
        } else if (v.sourceId == 0) {
            ++shots;
        }
    }
    EXPECT_EQ(fromSource, 1);
    EXPECT_EQ(shots, 1);

    // Stopping the source silences its voice; the same one-shot is not played twice.
    src->Stop();
    world.Step();
    backend.Sync();
    EXPECT_EQ(backend.Mixer().Find(src->Id()), nullptr);
    int shotsAfter = 0;
    for (auto& v : backend.Mixer().Voices()) shotsAfter += v.sourceId == 0;
    // The shot's voice may have ended or still be there; two would mean that Sync had started it
    // again.
    EXPECT_LE(shotsAfter, 1);
}

TEST_F(AudioDevice, DelayedStartWaitsForItsTime) {
    backend.Sync();
    auto* go = engine::GameObject::Create("Shell");
    auto* src = go->AddComponent<audio::AudioSource>();
    src->playOnAwake = false;
    src->SetClip("Shell_Drop");
    src->PlayDelayed(0.5f);
    world.Step();
    backend.Sync();
    EXPECT_EQ(backend.Mixer().Find(src->Id()), nullptr);
    world.StepSeconds(0.6f);
    backend.Sync();
    EXPECT_NE(backend.Mixer().Find(src->Id()), nullptr);
}

TEST_F(AudioDevice, PositionedSoundsAreAttenuatedAndPannedAgainstTheListener) {
    const std::string dir = world.DataDir() + "/audio";
    std::filesystem::create_directories(dir);
    // A constant level makes every mixed sample equal 0.5 times the gain, so the expected values
    // below follow from distance and direction alone.
    WriteLevelWav(dir + "/Hum.wav", 16384, 48000, 48000);  // a second at half scale
    audio::AudioClips::ClearForTests();
    audio::AudioClips::SetDirectory(dir);
    backend.Sync();

    auto* head = engine::GameObject::Create("Head");
    head->AddComponent<audio::AudioListener>();  // at the origin facing +z: +x is right
    auto* body = engine::GameObject::Create("NetPlayer");
    body->transform().SetPosition({4, 0, 0});
    auto* src = body->AddComponent<audio::AudioSource>();
    src->playOnAwake = false;
    src->spatialBlend = 1;
    src->loop = true;
    src->SetClip("Hum");
    src->Play();
    std::vector<float> out(2 * 64);
    // Every frame is checked from the first one on, so a new gain or pan has to hold at once,
    // without a ramp. A failed ASSERT leaves only this lambda, and the test goes on to the next
    // position.
    auto mixed = [&](float left, float right, const char* what) {
        world.Step();
        backend.Sync();
        backend.Mixer().Mix(out.data(), 64);
        for (int i = 0; i < 64; ++i) {
            ASSERT_NEAR(out[2 * i], left, 0.01f) << what << " frame " << i;
            ASSERT_NEAR(out[2 * i + 1], right, 0.01f) << what << " frame " << i;
        }
    };
    // The expected gain is one over the distance: 0.5 / 4 = 0.125. A sound straight to one side
    // reaches that ear only, and one straight ahead reaches both at the full gain.
    mixed(0, 0.125f, "4 m to the right: a quarter, right ear only");
    const uint64_t serial = backend.Mixer().Find(src->Id())->serial;
    head->transform().SetPosition({8, 0, 0});
    mixed(0.125f, 0, "the listener walked past it: now on the left");
    head->transform().SetPosition({4, 0, -2});
    mixed(0.25f, 0.25f, "2 m straight ahead");
    body->transform().SetPosition({4, 0, -1});
    mixed(0.5f, 0.5f, "the source came closer");
    EXPECT_EQ(backend.Mixer().Find(src->Id())->serial, serial) << "moved, not restarted";
    src->spatialBlend = 0;
    mixed(0.5f, 0.5f, "a flat source is not attenuated");
    body->transform().SetPosition({100, 0, 0});
    mixed(0.5f, 0.5f, "wherever it is");
    // Silences the loop, so that only the one-shots are heard from here on.
    src->Stop();

    // A one-shot on a positioned source keeps following it; one at a point stays there.
    src->spatialBlend = 1;
    body->transform().SetPosition({6, 0, -2});  // 2 m to the listener's right
    src->PlayOneShot(audio::AudioClips::Get("Hum"));
    mixed(0, 0.25f, "a footstep 2 m to the right");
    body->transform().SetPosition({2, 0, -2});
    mixed(0.25f, 0, "its player ran to the left");
    // The one-second shot is still sounding after a few mixes of 64 frames and would add to the
    // next result.
    backend.Mixer().Voices().clear();
    // The listener is at z = -2, so the distance is 4: 0.5 level * 0.5 volume / 4 = 0.0625.
    audio::AudioSource::PlayClipAtPoint(audio::AudioClips::Get("Hum"), {4, 0, 2}, 0.5f);
    mixed(0.0625f, 0.0625f, "a burst 4 m ahead at half volume");

    engine::Runtime::Get().Reset();  // the sources go before the clips they hold
    audio::AudioClips::ClearForTests();
    audio::AudioClips::SetDirectory(std::string(GAME_SOURCE_DIR) + "/assets/audio");
}
