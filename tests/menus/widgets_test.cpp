// The balance widget, loading dots and the settings panel.
#include <gtest/gtest.h>

#include <string>

#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/UiLayout.h"
#include "menus/MenuWidgets.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "tests/support/readable_layout.h"
#include "tests/support/test_world.h"

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        canvas = uilayout::MakeCanvas("Canvas");
    }
    // A sound manager whose sources report plays.
    SoundManager* Sounds() {
        SoundManager::RegisterTemplate();
        engine::Object::Instantiate(SoundManager::kTemplateName);
        return SoundManager::Instance;
    }
    // Loads the default profile on first use. A test that needs the state without a profile must
    // therefore do that part before its first call. After a reset and a load it returns the loaded
    // profile, since one is then present.
    static PlayerData& Profile() {
        if (!InventoryController::m_PlayerData) InventoryController::LoadDefaultPlayer();
        return *InventoryController::m_PlayerData;
    }

    TestWorld world;
    engine::GameObject* canvas = nullptr;
};

TEST_F(WidgetsTest, LoadingDotsGrowEveryThreeTenthsAndStartOver) {
    Loading* dots = menus::BuildLoadingDots(canvas, {0, 0});
    const ui::Text* text = dots->gameObject().GetComponent<ui::Text>();
    // Each sample lies 0.05 seconds away from a change, so frame rounding cannot tip it to the
    // wrong side. The text is empty only at the start: after three dots it returns to one.
    const std::pair<float, const char*> cases[] = {{0.25f, ""},    {0.35f, "."}, {0.65f, ".."},
                                                   {0.95f, "..."}, {1.25f, "."}, {1.55f, ".."}};
    float now = 0;
    for (auto [at, want] : cases) {
        // The table holds times since the start, so only the difference from the last sample is
        // stepped.
        world.StepSeconds(at - now);
        now = at;
        EXPECT_EQ(text->text, want) << "at " << at << " s";
    }
}

TEST_F(WidgetsTest, TheBalanceWidgetShowsTheBalancesOnlyWithAProfileAndBlinksOnce) {
    CoinGemInfo* info = menus::BuildCoinGemInfo(canvas, {-10, -10});
    InventoryController::CoinBalance = 1234;
    world.StepSeconds(0.1f);
    EXPECT_EQ(info->m_Coins->text, "0");  // no profile yet: left unwritten
    Profile();
    // Set again after the profile is loaded, so the result does not depend on what loading does to
    // the balances.
    InventoryController::CoinBalance = 1234;
    InventoryController::GemBalance = 56;
    world.StepSeconds(0.1f);
    EXPECT_EQ(info->m_Coins->text, "1234");
    EXPECT_EQ(info->m_Gems->text, "56");
    // Showing the balance must not write to it.
    EXPECT_EQ(InventoryController::CoinBalance, 1234);

    auto* animator = info->gameObject().GetComponent<anim::Animator>();
    info->Blink();
    EXPECT_TRUE(animator->GetBool("Blink"));
    // The flag still holds after 0.3 seconds and is gone by 0.5, which it must manage without a
    // second call.
    world.StepSeconds(0.3f);
    EXPECT_TRUE(animator->GetBool("Blink"));
    world.StepSeconds(0.2f);
    EXPECT_FALSE(animator->GetBool("Blink"));
}

TEST_F(WidgetsTest, SettingsShowTheProfileWithoutSavingOrClicking) {
    SettingsPanel* panel = menus::BuildSettingsPanel(canvas);
    panel->Init();                 // no profile: nothing happens
    // The value 99 is saved before the panel sees it. Init then puts the default into the live
    // profile and the slider, and the reload at the end tells that apart from a saved correction.
    Profile().m_Sensitivity = 99;  // above the slider's range
    Profile().m_IsMusic = true;
    Profile().m_IsSFX = false;
    InventoryController::Save();
    SoundManager* sounds = Sounds();
    ASSERT_NE(sounds, nullptr);
    panel->Init();
    EXPECT_EQ(Profile().m_Sensitivity, SettingsPanel::kDefaultSensitivity);
    EXPECT_EQ(panel->m_SensSlider->value(), SettingsPanel::kDefaultSensitivity);
    // The button on show is the one that would change the setting: music is on, so only its off
    // button is visible, and effects are off, so only their on button is.
    EXPECT_FALSE(panel->m_Music.m_OnButton->ActiveSelf());
    EXPECT_TRUE(panel->m_Music.m_OffButton->ActiveSelf());
    EXPECT_TRUE(panel->m_Sound.m_OnButton->ActiveSelf());
    EXPECT_FALSE(panel->m_Sound.m_OffButton->ActiveSelf());
    // Not yet saved: the stored profile still has its old sensitivity.
    InventoryController::m_PlayerData.reset();
    InventoryController::Load();
    EXPECT_EQ(Profile().m_Sensitivity, 99);
}

TEST_F(WidgetsTest, EachSwitchSavesAtOnceAndEffectsClickOnlyWhenOn) {
    SettingsPanel* panel = menus::BuildSettingsPanel(canvas);
    Profile().m_IsSFX = true;
    SoundManager* sounds = Sounds();
    panel->Init();
    // Presses a button through its event, finding it by its object name under the window. The name
    // holds the method and its argument, so the strings below must match the panel's own naming. A
    // missing button ends only this helper, with the test marked as failed.
    auto press = [&](const std::string& name) {
        engine::Transform* t = panel->transform().Find("Window/" + name);
        ASSERT_NE(t, nullptr) << name;
        t->gameObject().GetComponent<ui::Button>()->onClick.Invoke();
    };
    audio::AudioSource* click = sounds->m_ButtonClickSource.Get();
    ASSERT_NE(click, nullptr);

    // Effects start switched on, so silence here shows that the setting changes before the click
    // would be played. The next press, which turns them on again, is heard for the same reason.
    press("SFXButtonClicked:false");
    EXPECT_FALSE(click->IsPlaying());  // off: that press is silent
    EXPECT_TRUE(panel->m_Sound.m_OnButton->ActiveSelf());
    press("SFXButtonClicked:true");
    EXPECT_TRUE(click->IsPlaying());
    press("InputButtonClicked:true");
    EXPECT_TRUE(panel->m_Input.m_OffButton->ActiveSelf());
    press("MusicButtonClicked:true");
    EXPECT_TRUE(Profile().m_IsMusic);
    EXPECT_TRUE(sounds->m_InGameSoundSource->IsPlaying());  // not the main menu: match music
    press("MusicButtonClicked:false");
    EXPECT_FALSE(sounds->m_InGameSoundSource->IsPlaying());  // stopped before the flag went
    // Moving the slider has to save as well: the reload below expects 3.5 with no further button
    // pressed.
    panel->m_SensSlider->SetValue(3.5f);

    InventoryController::m_PlayerData.reset();
    InventoryController::Load();
    EXPECT_TRUE(Profile().m_IsSFX);
    EXPECT_TRUE(Profile().m_IsTouchInput);
    EXPECT_FALSE(Profile().m_IsMusic);
    EXPECT_FLOAT_EQ(Profile().m_Sensitivity, 3.5f);
}

TEST_F(WidgetsTest, InTheMainMenuMusicIsTheMenuMusicExceptAtNewYear) {
    // The scene builds nothing. Only its name matters, because the music to play is chosen by the
    // active scene.
    engine::SceneManager::Register("MainMenu", [] {});
    engine::SceneManager::LoadScene("MainMenu");
    // The scene change needs a frame to take effect, and the sound manager and panel are made
    // after it so that they belong to the new scene.
    world.Step();
    Profile().m_IsSFX = true;
    SoundManager* sounds = Sounds();
    // Uses a canvas of its own, because the fixture's was made before the scene change.
    SettingsPanel* panel = menus::BuildSettingsPanel(uilayout::MakeCanvas("Menu"));
    panel->MusicButtonClicked(true);
    EXPECT_TRUE(sounds->m_MainMenuSoundSource->IsPlaying());
    EXPECT_FALSE(sounds->m_InGameSoundSource->IsPlaying());
    panel->MusicButtonClicked(false);
    EXPECT_FALSE(sounds->m_MainMenuSoundSource->IsPlaying());
    InventoryController::m_PlayerData.reset();
    InventoryController::Load();
    EXPECT_FALSE(Profile().m_IsMusic);  // saved

    // With the holiday value at 1 the switch still turns the setting on in the profile, but the
    // usual menu music must stay silent.
    InventoryController::m_Holiday = 1;
    panel->MusicButtonClicked(true);
    EXPECT_TRUE(Profile().m_IsMusic);
    EXPECT_FALSE(sounds->m_MainMenuSoundSource->IsPlaying());
}

TEST_F(WidgetsTest, TheWidgetsAreReadableAndTouchSizedAtBothScreenSizes) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // Set before the widgets are built, so their layout is worked out for this size.
        engine::Application::SetScreenSize(w, h);
        menus::BuildSettingsPanel(canvas, "CloseSettings", [] {});
        menus::BuildCoinGemInfo(canvas, {-10, -10});
        testlayout::ExpectReadable(*canvas);
        // Walks a copy of the child list, because destroying a child at once changes the list
        // being walked. Clearing the canvas keeps one size's widgets from being checked with the
        // next.
        for (engine::Transform* child : std::vector(canvas->transform().Children()))
            engine::Object::DestroyImmediate(&child->gameObject());
    }
}

}  // namespace
