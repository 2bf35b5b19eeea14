/*
 * Drives small helper components through a simulated world and checks what they leave behind:
 * entries in the play log, captured log lines, and the state of a view, image, object or camera.
 * The ambient tests share a helper that builds a player from fixed values, so plays can be timed
 * to a fraction of a second. Settings sit in the static player data, so a test puts them in place
 * before stepping the frames in which a component reads them.
 */
#include <gtest/gtest.h>

#include "core/CameraScreenResolution.h"
#include "core/ImageAlphaChecker.h"
#include "core/InventoryController.h"
#include "core/RandomSoundPlayer.h"
#include "core/SampleButton.h"
#include "core/ScrollViewHelper.h"
#include "core/TestScript.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "tests/support/test_world.h"

namespace {

using audio::AudioClips;
using audio::PlayLog;

class SoundHelpersTest : public ::testing::Test {
protected:
    void Effects(bool on) {
        if (!InventoryController::m_PlayerData) InventoryController::m_PlayerData = PlayerData{};
        InventoryController::m_PlayerData->m_IsSFX = on;
    }

    // An ambient player with one clip and a fixed pause, pitch and volume.
    RandomSoundPlayer* Ambient(const char* clip) {
        engine::GameObject* go = engine::GameObject::Create("Ambient");
        auto* source = go->AddComponent<audio::AudioSource>();
        source->playOnAwake = false;
        auto* player = go->AddComponent<RandomSoundPlayer>();
        player->m_Sound.m_AudioSource = source;
        player->m_Sound.m_ClipsToPlay = {AudioClips::Get(clip)};
        // Both ends of each range are the same, so a value picked between them is known in
        // advance.
        player->m_Sound.m_RandomTiming = {0.5f, 0.5f};
        player->m_Sound.m_Pitch = {1.2f, 1.2f};
        player->m_Sound.m_Volume = {0.3f, 0.3f};
        return player;
    }

    TestWorld world;
};

TEST_F(SoundHelpersTest, AmbientSoundPlaysAfterItsLengthAndPauseAndRepeats) {
    Effects(true);
    Ambient("Wind");
    const float wait = AudioClips::Get("Wind")->length() + 0.5f;
    world.Step();  // its start
    world.StepSeconds(wait - 0.05f);
    EXPECT_EQ(PlayLog::CountPlays("Wind"), 0);
    // Moves from 0.05 s before the due time to 0.05 s after it, so the play has to fall inside
    // this step.
    world.StepSeconds(0.1f);
    ASSERT_EQ(PlayLog::CountPlays("Wind"), 1);
    EXPECT_FLOAT_EQ(PlayLog::Last()->pitch, 1.2f);
    EXPECT_FLOAT_EQ(PlayLog::Last()->volume, 0.3f);
    world.StepSeconds(wait);
    EXPECT_EQ(PlayLog::CountPlays("Wind"), 2);
}

TEST_F(SoundHelpersTest, AmbientSoundNeedsEffectsAtStartAndCyclesSilentlyWithoutThem) {
    Effects(false);
    Ambient("Birds");
    world.StepSeconds(10);
    EXPECT_EQ(PlayLog::CountPlays("Birds"), 0);

    Effects(true);
    Ambient("Crickets");
    world.Step();
    Effects(false);
    world.StepSeconds(10);
    EXPECT_EQ(PlayLog::CountPlays("Crickets"), 0);
    Effects(true);  // the loop kept running and sounds again
    // One round lasts the clip length plus 0.5 s, so 0.6 s on top covers a full round wherever the
    // loop stands; two plays may fit, hence at least 1.
    world.StepSeconds(AudioClips::Get("Crickets")->length() + 0.6f);
    EXPECT_GE(PlayLog::CountPlays("Crickets"), 1);
}

class RoomRow : public SampleButton {
public:
    int clicks = 0;
    void ButtonClicked() override { ++clicks; }
};

TEST_F(SoundHelpersTest, SampleButtonLogsAndSubclassesReplaceIt) {
    auto* base = engine::GameObject::Create("Row")->AddComponent<SampleButton>();
    EXPECT_TRUE(base->CallMethod("ButtonClicked"));
    EXPECT_TRUE(engine::Log::Contains("Button Clicked"));

    engine::Log::ClearCaptured();
    auto* row = engine::GameObject::Create("Row")->AddComponent<RoomRow>();
    // The call goes by name, and RoomRow binds nothing itself, yet its override runs in place of
    // the base method.
    EXPECT_TRUE(row->CallMethod("ButtonClicked"));
    EXPECT_EQ(row->clicks, 1);
    EXPECT_FALSE(engine::Log::Contains("Button Clicked"));
}

// The length of the velocity counts, not its parts: 0.08 each way is under 0.1, yet sqrt(0.0064 +
// 0.0064) = 0.113 is not, so the view keeps moving.
TEST_F(SoundHelpersTest, ScrollViewStopsOnceItsSpeedFallsBelowATenth) {
    engine::GameObject* go = engine::GameObject::Create("Scroll");
    go->AddComponent<ui::RectTransform>();
    auto* view = go->AddComponent<ui::ScrollRect>();
    auto* helper = go->AddComponent<ScrollViewHelper>();
    world.Step();  // takes the view
    ASSERT_EQ(helper->_ScrollRect.Get(), view);
    // Checked in the frame's update, before the view moves on.
    view->SetVelocity({0.08f, 0.08f});  // 0.113
    helper->Update();
    EXPECT_GT(view->velocity().Magnitude(), 0.1f);
    view->SetVelocity({0.06f, 0.06f});  // 0.085
    helper->Update();
    EXPECT_EQ(view->velocity().Magnitude(), 0.0f);
}

TEST_F(SoundHelpersTest, ImageAlphaThresholdIsSetBeforeTheFirstFrame) {
    struct Case {
        float threshold;
        bool set;
    };
    // The first case assigns nothing and so checks the default of 0.5; the second assigns its
    // value before the step that passes it to the image.
    for (const Case c : {Case{0.5f, false}, Case{0.8f, true}}) {
        engine::GameObject* go = engine::GameObject::Create("Image");
        go->AddComponent<ui::RectTransform>();
        auto* image = go->AddComponent<ui::Image>();
        auto* checker = go->AddComponent<ImageAlphaChecker>();
        if (c.set) checker->m_AlphaTest = c.threshold;
        world.Step();
        EXPECT_FLOAT_EQ(image->alphaHitTestMinimumThreshold, c.threshold);
    }
}

TEST_F(SoundHelpersTest, TestScriptSwitchesItsObjectOnWhenCreated) {
    engine::GameObject* target = engine::GameObject::Create("Hidden");
    target->SetActive(false);
    engine::Templates::Register("Switch", [target] {
        engine::GameObject* go = engine::GameObject::Create("Switch");
        go->AddComponent<TestScript>()->m_ObjectToEnable = target;
        return go;
    });
    // No frame is stepped before the check, so the target must be on by the time Instantiate
    // returns. The factory sets the field before handing the object over.
    engine::Object::Instantiate("Switch");
    EXPECT_TRUE(target->ActiveSelf());
    // Without an object it does nothing.
    engine::GameObject::Create("Empty")->AddComponent<TestScript>();
}

TEST_F(SoundHelpersTest, CameraKeepsItsWidthOrShiftsSideways) {
    engine::Application::SetScreenSize(1600, 900);
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition({1, 2, -10});
    auto* camera = go->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // The size is half the view height, so at 16:9 half the width is 9 * 16 / 9 = 16, the default
    // width the component records.
    camera->orthographicSize = 9;
    auto* fit = go->AddComponent<CameraScreenResolution>();
    fit->adaptPosition = 1;
    world.Step();
    EXPECT_FLOAT_EQ(fit->defaultHeight, 9);
    EXPECT_FLOAT_EQ(fit->defaultWidth, 16);

    engine::Application::SetScreenSize(1200, 900);  // 4:3: 16 wide needs size 12
    fit->SetSize();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 12);
    // The size grew by 3, so the camera moves from y 2 down to -1; adaptPosition 1 applies the
    // shift in full.
    EXPECT_FLOAT_EQ(go->transform().Position().y, 2 + (9 - 12));

    fit->maintainWidth = false;
    camera->orthographicSize = 9;
    fit->SetSize();  // 9 * 4/3 = 12 wide: 4 short of 16
    EXPECT_FLOAT_EQ(go->transform().Position().x, 1 + 4);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9);
}

}  // namespace
