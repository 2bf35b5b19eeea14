/*
 * Checks clip lookup, playback and the play log without any sound output. Clips come from WAV
 * files written into a folder of the test world, or get a length derived from their name when no
 * usable file exists. Sources then play, and stepping the world moves their time on, starts
 * delayed plays and ends finished ones. Plays, one-shots and stops leave records in a log shared
 * by all sources, which most checks read, so the fixture resets the runtime and the clip store
 * around them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using audio::AudioClip;
using audio::AudioClips;
using audio::AudioSource;
using audio::PlayLog;
using audio::PlayRecord;

namespace {

// Writes silent PCM with a given header, for clips of known length. With 22050 Hz, 2 channels, 16
// bits and 11025 frames, a block is 4 bytes, the data is 44100 bytes and the length is 11025 /
// 22050 = 0.5 s.
void WriteWav(const std::string& path, int rate, int channels, int bits, int frames) {
    // WAV numbers are stored low byte first, whatever the byte order of the machine that runs the
    // test.
    auto le = [](std::ofstream& o, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    uint32_t block = channels * bits / 8;
    uint32_t data = block * frames;
    std::ofstream o(path, std::ios::binary);
    o << "RIFF";
    le(o, 36 + data, 4);
    o << "WAVEfmt ";
    le(o, 16, 4);
    // Format tag 1 is plain PCM.
    le(o, 1, 2);
    le(o, channels, 2);
    le(o, rate, 4);
    le(o, rate * block, 4);
    le(o, block, 2);
    le(o, bits, 2);
    o << "LIST";  // a chunk to skip
    le(o, 4, 4);
    o << "INFO";
    o << "data";
    le(o, data, 4);
    for (uint32_t i = 0; i < data; ++i) o.put(0);
}

struct AudioTest : ::testing::Test {
    TestWorld world;
    std::string dir;
    void SetUp() override {
        dir = world.DataDir() + "/audio";
        std::filesystem::create_directories(dir);
        // The folder is set and the clips cleared before each test, so a name looked up earlier
        // cannot bring back a clip read from another folder.
        AudioClips::SetDirectory(dir);
        AudioClips::ClearForTests();
    }
    void TearDown() override {
        // Sources hold their clips: they go first.
        engine::Runtime::Get().Reset();
        AudioClips::ClearForTests();
    }

    // Gives a source on its own object, named Speaker in the log. Turning playOnAwake off leaves
    // the start of the sound to the test.
    AudioSource* MakeSource(const std::string& clip, float length = 0) {
        auto* s = engine::GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->SetClip(clip);
        return s;
    }
};

}  // namespace

TEST_F(AudioTest, ClipsWithoutAFileGetADeterministicLengthFromTheName) {
    AudioClip* a = AudioClips::Get("Click");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Click");
    // An empty path marks a clip that has no file behind it.
    EXPECT_EQ(a->path(), "");
    EXPECT_EQ(AudioClips::Get("Click"), a);  // one clip per name
    EXPECT_FLOAT_EQ(a->length(), AudioClips::DerivedLength("Click"));
    std::vector<float> lengths;
    for (const char* n : {"Click", "Shot", "Reload", "CoinDrop", "", "x"}) {
        float l = AudioClips::DerivedLength(n);
        EXPECT_GE(l, 0.2f);
        EXPECT_LE(l, 1.2f);
        lengths.push_back(l);
    }
    // Just this pair is compared: lengths lie in a narrow range, so two names may well share
    // nearly the same one.
    EXPECT_NE(lengths[0], lengths[1]);
}

TEST_F(AudioTest, WavFilesGiveTheirOwnLength) {
    WriteWav(dir + "/Explosion.wav", 22050, 2, 16, 11025);
    AudioClip* c = AudioClips::Get("Explosion");
    EXPECT_NEAR(c->length(), 0.5f, 1e-6f);
    EXPECT_EQ(c->frequency(), 22050);
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->path(), dir + "/Explosion.wav");
}

TEST_F(AudioTest, BrokenWavFilesAndPathsOutsideTheFolderFallBackToTheDerivedLength) {
    {
        // The inner scope closes the stream, so the bytes are on disk before the clip is looked
        // up.
        std::ofstream o(dir + "/Broken.wav", std::ios::binary);
        o << "RIFF\x10\0\0\0WAVEfmt ";
    }
    // Derived lengths end at 1.2 s, so a clip of 10 s would show at once that the file outside the
    // folder had been read.
    WriteWav(world.DataDir() + "/Outside.wav", 8000, 1, 8, 80000);  // 10 s
    struct Case {
        const char* name;
    };
    // One name has a damaged file; the others climb out of the folder, start with a dot or name a
    // subfolder. All get a clip with a derived length and no path.
    for (const char* name : {"Broken", "../Outside", ".hidden", "a/b"}) {
        SCOPED_TRACE(name);
        AudioClip* c = AudioClips::Get(name);
        EXPECT_FLOAT_EQ(c->length(), AudioClips::DerivedLength(name));
        EXPECT_EQ(c->path(), "");
    }
    audio::WavInfo info;
    EXPECT_FALSE(AudioClips::ReadWavInfo(dir + "/Missing.wav", info));
}

TEST_F(AudioTest, PlayIsLoggedAndEndsAfterTheClipLength) {
    WriteWav(dir + "/Beep.wav", 1000, 1, 16, 500);  // 0.5 s
    AudioSource* s = MakeSource("Beep");
    s->volume = 0.5f;
    s->pitch = 1;
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    ASSERT_NE(PlayLog::Last(), nullptr);
    EXPECT_EQ(PlayLog::Last()->kind, PlayRecord::Kind::Play);
    EXPECT_EQ(PlayLog::Last()->clip, "Beep");
    EXPECT_EQ(PlayLog::Last()->object, "Speaker");
    EXPECT_FLOAT_EQ(PlayLog::Last()->volume, 0.5f);
    world.StepSeconds(0.25f);
    EXPECT_NEAR(s->time(), 0.25f, 0.02f);
    // 0.55 s in all is past the 0.5 s clip. The source stops by itself and its time goes back to
    // 0.
    world.StepSeconds(0.3f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->time(), 0);
}

TEST_F(AudioTest, DelayedPlayStartsAfterTheDelay) {
    AudioSource* s = MakeSource("Shell");
    s->PlayDelayed(0.5f);
    EXPECT_TRUE(s->IsPlaying());  // scheduled counts as playing
    EXPECT_TRUE(s->IsWaiting());
    // A scheduled play is logged when it starts, not when it is asked for.
    EXPECT_EQ(PlayLog::CountPlays("Shell"), 0);
    world.StepSeconds(0.4f);
    EXPECT_EQ(PlayLog::CountPlays("Shell"), 0);
    world.StepSeconds(0.15f);
    ASSERT_EQ(PlayLog::CountPlays("Shell"), 1);
    EXPECT_FALSE(s->IsWaiting());
    // Started at its due time, not at the frame that noticed it.
    EXPECT_NEAR(PlayLog::Last()->time, 0.5, 1e-6);
    // The start counts from 0.5 s, so at about 0.55 s the clip is already a little way in.
    EXPECT_GT(s->time(), 0);
}

TEST_F(AudioTest, StopBeforeADelayedStartCancelsIt) {
    AudioSource* s = MakeSource("Shell");
    s->PlayDelayed(0.2f);
    s->Stop();
    world.StepSeconds(0.5f);
    EXPECT_EQ(PlayLog::CountPlays("Shell"), 0);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, TimeCanBeReadAndSetAndLoopsWrap) {
    WriteWav(dir + "/Music.wav", 1000, 1, 16, 2000);  // 2 s
    AudioSource* s = MakeSource("Music");
    s->loop = true;
    s->SetTime(1.5f);  // stopped: the next play starts there
    EXPECT_FLOAT_EQ(s->time(), 1.5f);
    s->Play();
    EXPECT_FLOAT_EQ(PlayLog::Last()->offset, 1.5f);
    // 1.5 s plus 1.0 s is 2.5 s, which wraps to 0.5 s in a 2 s loop.
    world.StepSeconds(1.0f);
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);  // wrapped
    EXPECT_TRUE(s->IsPlaying());
    uint64_t serial = s->PlaySerial();
    s->SetTime(0.25f);
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    EXPECT_NE(s->PlaySerial(), serial);  // a backend restarts its voice
    s->SetTime(99);                      // clamped to the clip
    EXPECT_LE(s->time(), 2.0f);
}

TEST_F(AudioTest, OneShotsAreLoggedWithoutChangingTheSource) {
    AudioSource* s = MakeSource("Loop");
    s->volume = 0.8f;
    s->PlayOneShot(AudioClips::Get("Hit"), 0.5f);
    EXPECT_FALSE(s->IsPlaying());
    ASSERT_NE(PlayLog::Last(), nullptr);
    EXPECT_EQ(PlayLog::Last()->kind, PlayRecord::Kind::OneShot);
    EXPECT_EQ(PlayLog::Last()->clip, "Hit");
    // The one-shot's scale multiplies the source's volume: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(PlayLog::Last()->volume, 0.4f);
    s->PlayOneShot(nullptr);
    // A null clip adds no record, so the one-shot before it is still the only entry.
    EXPECT_EQ(PlayLog::Records().size(), 1u);
}

TEST_F(AudioTest, DisabledSourcesDoNotPlayAndDisablingStops) {
    AudioSource* s = MakeSource("Step");
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(PlayLog::CountPlays("Step"), 0);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "disabled audio source"));
    s->SetEnabled(true);
    s->loop = true;
    s->Play();
    // Switching the object off stops the source just as disabling would, and the stop is logged.
    // Looping rules out an ordinary end.
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(PlayLog::Last()->kind, PlayRecord::Kind::Stop);
}

TEST_F(AudioTest, PlayOnAwakeStartsASourceMadeWithAClip) {
    // The factory leaves playOnAwake at its default, so the instance starts without a call to
    // Play.
    engine::Templates::Register("Ambient", [] {
        auto* go = engine::GameObject::Create("Ambient");
        go->AddComponent<AudioSource>()->SetClip("Wind");
        return go;
    });
    engine::GameObject* go = engine::Object::Instantiate("Ambient");
    EXPECT_TRUE(go->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_EQ(PlayLog::CountPlays("Wind"), 1);
    EXPECT_EQ(AudioSource::All().size(), 1u);
}

TEST_F(AudioTest, ThePlayLogIsBounded) {
    AudioSource* s = MakeSource("Tick");
    // Ten records more than fit. The size stays at the capacity, and seq still rises from front to
    // back.
    for (size_t i = 0; i < PlayLog::kCapacity + 10; ++i) s->PlayOneShot(s->clip);
    EXPECT_EQ(PlayLog::Records().size(), PlayLog::kCapacity);
    EXPECT_LT(PlayLog::Records().front().seq, PlayLog::Records().back().seq);
}

TEST_F(AudioTest, AssigningAnotherClipStopsThePlayingOne) {
    AudioSource* s = MakeSource("Idle");
    // A looping sound has no end of its own, so the stop seen below comes from the new clip.
    s->loop = true;
    s->Play();
    ASSERT_TRUE(s->IsPlaying());
    s->SetClip("Fire");
    EXPECT_FALSE(s->IsPlaying());
    s->clip = nullptr;
    // Without a clip nothing is scheduled: a delayed play would otherwise count as playing at
    // once.
    s->PlayDelayed(1);
    EXPECT_FALSE(s->IsPlaying());
}
