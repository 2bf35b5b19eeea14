/*
 * Checks how the sound manager turns calls into plays, gated by the music and effects settings in
 * the static player data. The fixture registers empty scenes and the manager's template; tests
 * then create the manager, call it and read the play log or its sources. Settings come before
 * creation, because menu music may start along with the manager. The timed sounds return how long
 * a caller has to wait, and a small test component uses that number to delay its own action.
 */
#include <gtest/gtest.h>

#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

namespace {

using audio::AudioClips;
using audio::PlayLog;

// A menu button's action that waits for the click sound, as every menu does.
class DelayedAction : public engine::Component {
public:
    int runs = 0;
    // The returned length is the delay, so the action follows the end of the click; with effects
    // off it is 0.
    void Tap() { Invoke("Go", SoundManager::Instance->PlayButtonClick()); }
    void Go() { ++runs; }

protected:
    // Invoke finds the method by its name, so the name used in Tap has to be bound here.
    void BindMethods(engine::MethodTable& t) override { t.Add("Go", &DelayedAction::Go); }
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Register("MainMenu", [] {});
        engine::SceneManager::Register("Shop", [] {});
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        SoundManager::RegisterTemplate();
    }

    void Settings(bool music, bool sfx) {
        if (!InventoryController::m_PlayerData) InventoryController::m_PlayerData = PlayerData{};
        InventoryController::m_PlayerData->m_IsMusic = music;
        InventoryController::m_PlayerData->m_IsSFX = sfx;
    }

    // Created as the main menu does it, then its first frame.
    SoundManager& Create() {
        engine::Object::Instantiate(SoundManager::kTemplateName);
        world.Step();
        return *SoundManager::Instance;
    }

    static float ClickLength() { return AudioClips::Get("ButtonClick")->length(); }

    TestWorld world;
};

TEST_F(SoundManagerTest, BecomesTheInstanceUnderTheNameTheMenuLooksFor) {
    Settings(false, false);
    engine::GameObject* go = engine::Object::Instantiate(SoundManager::kTemplateName);
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_EQ(&SoundManager::Instance->gameObject(), go);
    EXPECT_EQ(engine::GameObject::Find("SoundManager"), go);
    world.Step();
    engine::SceneManager::LoadScene("Shop");
    // The frames let the scene change happen; finding the same object afterwards shows that the
    // manager outlives the scene it was created in.
    world.Step(2);
    EXPECT_EQ(engine::GameObject::Find("SoundManager"), go);
}

TEST_F(SoundManagerTest, EffectsOffMakeTheTimedSoundsReturnZeroAndPlayNothing) {
    Settings(false, false);
    SoundManager& sm = Create();
    PlayLog::Clear();
    EXPECT_EQ(sm.PlayButtonClick(), 0.0f);
    EXPECT_EQ(sm.PlayBuySound(), 0.0f);
    EXPECT_EQ(sm.PlayLetsGo(), 0.0f);
    sm.PlaySiren();
    sm.PlayWinSound();
    sm.PlayCounterSound(0);
    sm.PlayKillCountSound(0);
    EXPECT_TRUE(PlayLog::Records().empty());
}

// Settings is not called, so the manager has no player data to read and treats effects as off.
TEST_F(SoundManagerTest, WithoutAProfileTheClickReturnsZero) {
    SoundManager& sm = Create();
    EXPECT_EQ(sm.PlayButtonClick(), 0.0f);
    EXPECT_EQ(PlayLog::CountPlays("ButtonClick"), 0);
}

TEST_F(SoundManagerTest, TimedSoundsReturnTheirClipLength) {
    Settings(false, true);
    SoundManager& sm = Create();
    EXPECT_GT(ClickLength(), 0.0f);
    EXPECT_FLOAT_EQ(sm.PlayButtonClick(), ClickLength());
    EXPECT_FLOAT_EQ(sm.PlayBuySound(), AudioClips::Get("Buy")->length());
    EXPECT_FLOAT_EQ(sm.PlayLetsGo(), AudioClips::Get("LetsGo")->length());
    EXPECT_EQ(PlayLog::CountPlays("ButtonClick"), 1);
    EXPECT_EQ(PlayLog::CountPlays("Buy"), 1);
    EXPECT_EQ(PlayLog::CountPlays("LetsGo"), 1);
}

TEST_F(SoundManagerTest, TwoQuickClicksPlayOnceButBothReturnTheLength) {
    Settings(false, true);
    SoundManager& sm = Create();
    EXPECT_FLOAT_EQ(sm.PlayButtonClick(), ClickLength());
    world.Step();
    // The first click is still sounding one frame later, so no play is added, but the caller still
    // gets the full length to wait.
    EXPECT_FLOAT_EQ(sm.PlayButtonClick(), ClickLength());
    EXPECT_EQ(PlayLog::CountPlays("ButtonClick"), 1);
    // Once the first has ended, the next click sounds again.
    world.StepSeconds(ClickLength());
    sm.PlayButtonClick();
    EXPECT_EQ(PlayLog::CountPlays("ButtonClick"), 2);
}

TEST_F(SoundManagerTest, BuySoundPlaysOverOneStillPlaying) {
    Settings(false, true);
    SoundManager& sm = Create();
    sm.PlayBuySound();
    // Unlike the click, this sound is not held back by one in progress: two calls in one frame
    // give two plays.
    sm.PlayBuySound();
    EXPECT_EQ(PlayLog::CountPlays("Buy"), 2);
}

TEST_F(SoundManagerTest, TheTapActionWaitsForTheClick) {
    for (const bool sfx : {true, false}) {
        SCOPED_TRACE(sfx ? "effects on" : "effects off");
        Settings(false, sfx);
        // The second pass reuses the manager of the first, so the setting must be read at each
        // call and not stored at creation.
        if (!SoundManager::Instance) Create();
        auto* button = engine::GameObject::Create("Button")->AddComponent<DelayedAction>();
        button->Tap();
        if (!sfx) {
            EXPECT_EQ(button->runs, 0);  // a delay of 0 still runs on the next frame
            world.Step();
            EXPECT_EQ(button->runs, 1);
            continue;
        }
        // Stops two frames short of the clip's end, then three more frames cross it, which leaves
        // some slack on either side for rounding.
        world.StepSeconds(ClickLength() - 2 * world.FrameDelta());
        EXPECT_EQ(button->runs, 0);
        world.Step(3);
        EXPECT_EQ(button->runs, 1);
    }
}

TEST_F(SoundManagerTest, MenuMusicStartsWithTheManagerWhenMusicIsOn) {
    Settings(true, false);
    SoundManager& sm = Create();
    EXPECT_EQ(PlayLog::CountPlays("MainMenuMusic"), 1);
    EXPECT_TRUE(sm.m_MainMenuSoundSource->IsPlaying());
    EXPECT_TRUE(sm.IsInvoking("LoopMainMenuSound"));
    // Asking again while it plays changes nothing.
    sm.PlayMenuMusic();
    EXPECT_EQ(PlayLog::CountPlays("MainMenuMusic"), 1);
}

TEST_F(SoundManagerTest, MenuMusicNeverStartsWithMusicOffOrTheSeasonalTheme) {
    struct Case {
        const char* name;
        bool music;
        int holiday;
    };
    for (const Case c : {Case{"music off", false, 0}, Case{"theme 1", true, 1}}) {
        SCOPED_TRACE(c.name);
        Settings(c.music, true);
        InventoryController::m_Holiday = c.holiday;
        SoundManager& sm = SoundManager::Instance ? *SoundManager::Instance : Create();
        sm.PlayMenuMusic();
        world.Step(5);
        EXPECT_EQ(PlayLog::CountPlays("MainMenuMusic"), 0);
        EXPECT_FALSE(sm.IsInvoking("LoopMainMenuSound"));
    }
    InventoryController::m_Holiday = 0;
}

TEST_F(SoundManagerTest, StopObeysTheMusicSetting) {
    Settings(true, false);
    SoundManager& sm = Create();
    // The menu music from creation keeps playing beside this one, so both sources are running when
    // the stops below are tried.
    sm.PlayInGameMusic();
    ASSERT_TRUE(sm.m_InGameSoundSource->IsPlaying());

    // Turned off first, the stop is gated and the music plays on.
    Settings(false, false);
    sm.StopSoundPlayBack();
    EXPECT_TRUE(sm.m_MainMenuSoundSource->IsPlaying());
    EXPECT_TRUE(sm.m_InGameSoundSource->IsPlaying());

    // Stopped while music is on, everything goes quiet and the loop ends.
    Settings(true, false);
    sm.StopSoundPlayBack();
    EXPECT_FALSE(sm.m_MainMenuSoundSource->IsPlaying());
    EXPECT_FALSE(sm.m_InGameSoundSource->IsPlaying());
    EXPECT_FALSE(sm.IsInvoking("LoopMainMenuSound"));
    // Gives a loop call that was still pending a few frames in which it would have restarted the
    // music.
    world.Step(5);
    EXPECT_FALSE(sm.m_MainMenuSoundSource->IsPlaying());
}

TEST_F(SoundManagerTest, MenuMusicLoopsFromItsLoopPoint) {
    Settings(true, false);
    SoundManager& sm = Create();
    sm.m_LoopStartTime = 0.05f;
    const float length = sm.m_MainMenuClip->length();
    // With length L the plays start near 0, L and 2L - 0.05, since each pass after the first skips
    // 0.05 s. For L = 1 that is 0, 1 and 1.95, all before 2.5, and the next at 2.9 falls after it.
    world.StepSeconds(length * 2.5f);
    // Once per pass through the clip, not once per frame.
    EXPECT_GE(PlayLog::CountPlays("MainMenuMusic"), 3);
    EXPECT_LE(PlayLog::CountPlays("MainMenuMusic"), 4);
    EXPECT_TRUE(sm.m_MainMenuSoundSource->IsPlaying());
    const audio::PlayRecord* last = nullptr;
    // Later records overwrite earlier ones, so the offset checked is that of the latest menu music
    // play, a repeat and not the first start.
    for (const auto& r : PlayLog::Records())
        if (r.clip == "MainMenuMusic") last = &r;
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->offset, 0.05f);

    // Stopped from outside while the loop runs, it starts again on the next pass.
    sm.m_MainMenuSoundSource->Stop();
    world.Step(2);
    EXPECT_TRUE(sm.m_MainMenuSoundSource->IsPlaying());
}

TEST_F(SoundManagerTest, CounterSoundsEndWithTheEndSoundUnlessStopped) {
    Settings(false, true);
    SoundManager& sm = Create();
    sm.PlayCounterSound(1);
    EXPECT_TRUE(sm.m_ScoreCounter[1]->IsPlaying());
    // The flag tells whether the count was broken off: true ends it silently, false adds the end
    // sound, played on the counter's own source as the object name below shows.
    sm.StopCounterSound(1, true);
    EXPECT_FALSE(sm.m_ScoreCounter[1]->IsPlaying());
    EXPECT_EQ(PlayLog::CountPlays("CounterEnd"), 0);
    sm.PlayCounterSound(2);
    sm.StopCounterSound(2, false);
    EXPECT_EQ(PlayLog::CountPlays("CounterEnd"), 1);
    EXPECT_EQ(PlayLog::Last()->object, "ScoreCounter2");
}

TEST_F(SoundManagerTest, IndicesWithoutASourceAreLoggedNotPlayed) {
    Settings(false, true);
    SoundManager& sm = Create();
    PlayLog::Clear();
    sm.PlayCounterSound(SoundManager::kScoreCounterCount);
    sm.StopCounterSound(-1, false);
    sm.PlayKillCountSound(SoundManager::kKillCountClipCount);
    EXPECT_TRUE(PlayLog::Records().empty());
    // The messages carry the rejected index: with 3 counters the valid ones are 0 to 2, and with 6
    // clips 0 to 5, so the count itself is the first one out of range.
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no score counter 3"));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no kill count clip 6"));
}

TEST_F(SoundManagerTest, KillCountPlaysTheClipOfItsIndex) {
    Settings(false, true);
    SoundManager& sm = Create();
    sm.PlayKillCountSound(2);
    EXPECT_EQ(PlayLog::Last()->clip, "KillCount2");
    sm.PlayKillCountSound(0);
    EXPECT_EQ(PlayLog::Last()->clip, "KillCount0");
}

TEST_F(SoundManagerTest, SirenPlaysOnceUntilStopped) {
    Settings(false, true);
    SoundManager& sm = Create();
    // A looping source does not end by itself, so the second call surely meets a siren still
    // playing and must leave it alone.
    sm.m_Siren->loop = true;
    sm.PlaySiren();
    sm.PlaySiren();
    EXPECT_EQ(PlayLog::CountPlays("Siren"), 1);
    sm.StopSiren();
    EXPECT_FALSE(sm.m_Siren->IsPlaying());
    sm.PlaySiren();
    EXPECT_EQ(PlayLog::CountPlays("Siren"), 2);
}

TEST_F(SoundManagerTest, SingleCuesPlayTheirSource) {
    Settings(false, true);
    SoundManager& sm = Create();
    sm.PlayWinSound();
    sm.PlayLoseSound();
    sm.PlayFirstKillSound();
    sm.PlayMissionDone();
    sm.PlayHitMarkerSound();
    for (const char* clip : {"Win", "Lose", "FirstKill", "MissionDone", "HitMarker"})
        EXPECT_EQ(PlayLog::CountPlays(clip), 1) << clip;
}

TEST_F(SoundManagerTest, FadeOutStopsTheMusicAndRestoresItsVolume) {
    Settings(true, false);
    SoundManager& sm = Create();
    sm.m_FadeOutSpeed = 6;  // 0.1 a frame
    sm.InvokeRepeating("FadeOut", 0, 0);
    // Each frame takes off 0.1, so 3 frames leave the fade under way, while 13 in all could take
    // off 1.3, more than a full volume of 1.
    world.Step(3);
    EXPECT_LT(sm.m_MainMenuSoundSource->volume, sm.m_MainMenuSoundVolume);
    world.Step(10);
    // The fade ends its own schedule once the music has stopped, and the volume is put back so
    // that the next start is not mute.
    EXPECT_FALSE(sm.IsInvoking("FadeOut"));
    sm.CancelInvoke("LoopMainMenuSound");
    EXPECT_FLOAT_EQ(sm.m_MainMenuSoundSource->volume, sm.m_MainMenuSoundVolume);
}

}  // namespace
