// The small effect components: timed removal, one-shot sounds, light curves, hiding after
// each showing, the shine sweep, the rising angel, billboards, wandering ghosts and the
// dressed killer model.
#include <gtest/gtest.h>

#include "core/InventoryController.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/ui/graphic.h"
#include "player/AngelController.h"
#include "player/Bilboard.h"
#include "player/Decal.h"
#include "player/GhostController.h"
#include "player/KillerPlayer.h"
#include "player/LightAnimation.h"
#include "player/NetworkObjectDestroy.h"
#include "player/NetworkSoundPlayer.h"
#include "player/PSDisabler.h"
#include "player/Shiner.h"
#include "tests/support/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        // The player data and the play log are static and outlive a test, so both are reset here.
        // Sound effects start switched off, and a test that needs them turns them on.
        PlayerData p;
        p.m_IsSFX = false;
        InventoryController::m_PlayerData = p;
        engine::Log::StartCapture();
        audio::PlayLog::Clear();
    }
    void TearDown() override { engine::Log::StopCapture(); }
    static bool Gone(const char* name) { return GameObject::Find(name) == nullptr; }
    TestWorld world;
};

TEST_F(Effects, ALocalObjectGoesAfterItsLifetimeAndPlaysItsSoundOnlyWithEffectsOn) {
    for (bool sfx : {false, true}) {
        SCOPED_TRACE(sfx);
        InventoryController::m_PlayerData->m_IsSFX = sfx;
        // The log is cleared in each round so that a play from one setting is not counted for the
        // other.
        audio::PlayLog::Clear();
        engine::Templates::Register("Boom", [] {
            GameObject* go = GameObject::Create("Boom");
            auto* s = go->AddComponent<audio::AudioSource>();
            // The source must not start by itself, or its own play would hide whether the
            // component obeyed the setting.
            s->playOnAwake = false;
            s->clip = audio::AudioClips::Get("Boom");
            go->AddComponent<NetworkObjectDestroy>()->m_CanPlayAudio = true;
            return go;
        });
        engine::Object::Instantiate("Boom");
        world.Step(2);
        EXPECT_EQ(audio::PlayLog::CountPlays("Boom"), sfx ? 1 : 0);
        // The lifetime is left at its default. Two frames and 4.8 seconds leave the object in
        // place and 0.3 more remove it, which puts the default at about five seconds.
        world.StepSeconds(4.8f);
        EXPECT_FALSE(Gone("Boom"));
        world.StepSeconds(0.3f);
        EXPECT_TRUE(Gone("Boom"));
    }
}

TEST_F(Effects, MarksThatCouldNeverBeRemovedThroughTheServiceGoLocally) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Decal>()->m_LifeTime = 1;
    GameObject* b = GameObject::Create("B");
    auto* d = b->AddComponent<NetworkObjectDestroy>();
    // The object is marked as networked but has no network view, so the service cannot remove it.
    // It must fall back to a local removal, or it would stay for good.
    d->m_IsNetwork = true;
    d->m_LifeTime = 1;
    world.StepSeconds(1.2f);
    EXPECT_TRUE(Gone("A"));
    EXPECT_TRUE(Gone("B"));
}

TEST_F(Effects, TheSoundPlayerPlaysEvenWithEffectsOff) {
    GameObject* go = GameObject::Create("S");
    go->AddComponent<audio::AudioSource>()->playOnAwake = false;
    // SetUp left sound effects off, so the single play shows that this component does not look at
    // the setting.
    go->AddComponent<NetworkSoundPlayer>()->m_SoundToPlay = audio::AudioClips::Get("Ding");
    world.Step(2);
    EXPECT_EQ(audio::PlayLog::CountPlays("Ding"), 1);
}

TEST_F(Effects, ALightStaysDarkForItsDelayThenFollowsItsCurveAndKeepsTheLastValue) {
    engine::Templates::Register("Flash", [] {
        GameObject* go = GameObject::Create("Flash");
        go->AddComponent<engine::Light>()->intensity = 7;
        auto* a = go->AddComponent<Orvane::LightAnimation>();
        // The curve falls from 4 to 2 in one second and never touches the light's own 7. At 1.05
        // seconds, about 0.55 into the curve, it gives roughly 2.9, between the two bounds checked
        // below.
        a->lightIntenseCurve = anim::AnimationCurve::Linear(0, 4, 1, 2);
        a->delay = 0.5f;
        return go;
    });
    GameObject* go = engine::Object::Instantiate("Flash");
    auto* light = go->GetComponent<engine::Light>();
    world.StepSeconds(0.45f);
    EXPECT_FALSE(light->Enabled());
    world.StepSeconds(0.1f);
    EXPECT_TRUE(light->Enabled());
    world.StepSeconds(0.5f);
    EXPECT_GT(light->intensity, 2.4f);
    EXPECT_LT(light->intensity, 3.6f);
    world.StepSeconds(1);
    EXPECT_TRUE(light->Enabled());
    EXPECT_NEAR(light->intensity, 2, 0.05f) << "the last sampled value, within a frame";
}

TEST_F(Effects, ALoopingLightRestartsAtItsDefaultAndAnEndingOneSwitchesOff) {
    GameObject* go = GameObject::Create("L");
    auto* light = go->AddComponent<engine::Light>();
    auto* a = go->AddComponent<LightAnimation>();
    a->lightIntenseCurve = anim::AnimationCurve::Linear(0, 1, 0.2f, 0);
    a->m_LoopAnimation = true;
    // The curve runs only from 1 to 0, so an intensity of 9 can come from nothing but a restart.
    // Every frame is looked at because the default may show for just one.
    a->m_DefaultIntensity = 9;
    bool sawDefault = false;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        sawDefault |= light->intensity == 9;
    }
    EXPECT_TRUE(sawDefault);
    EXPECT_TRUE(light->Enabled());
    // The options change while the light is running, so the pass already under way has to end by
    // switching it off.
    a->m_LoopAnimation = false;
    a->disableOnAnimEnd = true;
    world.StepSeconds(0.5f);
    EXPECT_FALSE(light->Enabled());
}

TEST_F(Effects, ADisablerHidesItsObjectAfterEachShowing) {
    engine::Templates::Register("Puff", [] {
        GameObject* go = GameObject::Create("Puff");
        go->AddComponent<PSDisabler>()->m_DisableAfterSec = 1;
        return go;
    });
    GameObject* go = engine::Object::Instantiate("Puff");
    world.StepSeconds(1.1f);
    EXPECT_FALSE(go->ActiveSelf());
    // The second showing begins 1.1 seconds after the first. At 0.9 it is still visible and at 1.1
    // it is gone, so the timer starts over with each activation.
    go->SetActive(true);
    world.StepSeconds(0.9f);
    EXPECT_TRUE(go->ActiveSelf()) << "counted from this showing";
    world.StepSeconds(0.2f);
    EXPECT_FALSE(go->ActiveSelf());
}

TEST_F(Effects, TheShineSweepsFromZeroToOneThenPauses) {
    GameObject* go = GameObject::Create("Gift");
    auto* image = go->AddComponent<ui::Image>();
    auto* s = go->AddComponent<Shiner>();
    // Equal ends make the random pause exactly one second. The sweep then takes half a second at
    // speed 2: 0.25 seconds into it the value is about 0.5, and 0.4 later the next pause has set
    // it back to 0.
    s->m_Range = {1, 1};
    s->m_Speed = 2;
    world.Step(2);
    EXPECT_EQ(image->material.GetFloat(Shiner::kTimeController), 0);
    world.StepSeconds(1.25f);
    const float mid = image->material.GetFloat(Shiner::kTimeController);
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    world.StepSeconds(0.4f);
    EXPECT_EQ(image->material.GetFloat(Shiner::kTimeController), 0) << "paused after a sweep";
}

TEST_F(Effects, TheAngelKeepsItsSizeForASecondThenShrinksWhileRisingAndGoes) {
    GameObject* go = GameObject::Create("Angel");
    go->AddComponent<AngelController>();
    world.StepSeconds(0.9f);
    EXPECT_FLOAT_EQ(go->transform().LocalScale().x, 1);
    const float y = go->transform().Position().y;
    // 1.8 units in 0.9 seconds is a rise of about 2 a second, and it goes on while the model
    // shrinks. The object is gone by 5.1 seconds in all.
    EXPECT_NEAR(y, 1.8f, 0.1f);
    world.StepSeconds(1);
    EXPECT_LT(go->transform().LocalScale().x, 0.9f);
    EXPECT_GT(go->transform().Position().y, y);
    world.StepSeconds(3.2f);
    EXPECT_TRUE(Gone("Angel"));
}

TEST_F(Effects, ABillboardFacesTheWayTheCameraLooks) {
    GameObject* eye = GameObject::Create("Eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    eye->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    GameObject* go = GameObject::Create("Sprite");
    // The sprite stands off to the side, so turning towards the camera's position would give a
    // diagonal. Only copying the camera's direction, along plus x after the 90 degree turn,
    // passes.
    go->transform().SetPosition({3, 0, 3});
    go->AddComponent<Bilboard>();
    world.Step(2);
    EXPECT_NEAR(Vector3::Distance(go->transform().Forward(), eye->transform().Forward()), 0, 1e-4);
}

TEST_F(Effects, AGhostPicksANewPointWithinHalfAUnitAndWithoutPointsStaysPut) {
    GameObject* a = GameObject::Create("WayA");
    GameObject* b = GameObject::Create("WayB");
    b->transform().SetPosition({10, 0, 0});
    GameObject* go = GameObject::Create("Ghost");
    auto* g = go->AddComponent<GhostController>();
    // A list with one entry makes the random choice certain.
    g->m_Points = {b};
    world.Step();
    ASSERT_EQ(g->m_Destination, b);
    world.StepSeconds(1.8f);
    EXPECT_NEAR(go->transform().Position().x, 9, 0.2f) << "5 units a second, no overshoot";
    // At 9 of 10 units the ghost is still outside the half-unit limit, so it keeps its old target
    // although the list has changed. In the next 0.3 seconds it comes close enough and picks from
    // the new list.
    g->m_Points = {a};
    world.StepSeconds(0.3f);
    EXPECT_EQ(g->m_Destination, a);
    GameObject* lost = GameObject::Create("Lost");
    auto* none = lost->AddComponent<GhostController>();
    world.Step(3);
    EXPECT_EQ(none->m_Destination, nullptr);
    EXPECT_EQ(lost->transform().Position(), Vector3());
}

TEST_F(Effects, TheKillerModelIsDressedAndABareHeadOrUnknownIdShowsNothingThere) {
    GameObject* root = GameObject::Create("Killer");
    auto* anim = root->AddComponent<anim::Animator>();
    auto* k = root->AddComponent<KillerPlayer>();
    auto parent = [&](const char* name, int n) {
        GameObject* p = GameObject::Create(name);
        p->transform().SetParent(&root->transform(), false);
        // Children are created in the order of their ids, because a piece of gear is chosen by its
        // index under the parent. All start active, so the model also has to hide the ones not
        // chosen.
        for (int i = 0; i < n; ++i)
            GameObject::Create(std::to_string(i))->transform().SetParent(&p->transform(), false);
        return p;
    };
    k->m_WeaponObject = parent("Weapons", 4);
    k->m_HeadGearParent = parent("Head", 3);
    k->m_BodyGearParent = parent("Body", 3);
    k->m_FootLGearParent = parent("FootL", 3);
    k->m_FootRGearParent = parent("FootR", 3);
    k->m_SkinedRenderer = root->AddComponent<engine::Renderer>();
    engine::Material skin;
    skin.mainTexture = "Skin_4";
    auto shown = [](GameObject* p) {
        std::vector<int> out;
        const auto& c = p->transform().Children();
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i]->gameObject().ActiveSelf()) out.push_back(int(i));
        return out;
    };
    // The arguments after the skin are weapon 2, head -1 for bare, body 1 and foot gear 9. With
    // three children under each foot, 9 has no match and must hide them all without reading past
    // the end.
    k->ShowKiller(skin, 2, -1, 1, 9);
    EXPECT_TRUE(shown(k->m_HeadGearParent).empty());
    EXPECT_EQ(shown(k->m_BodyGearParent), std::vector<int>{1});
    EXPECT_TRUE(shown(k->m_FootLGearParent).empty()) << "id 9 is beyond the parent";
    EXPECT_EQ(shown(k->m_WeaponObject), std::vector<int>{2});
    EXPECT_EQ(k->m_SkinedRenderer->material().mainTexture, "Skin_4");
    EXPECT_EQ(anim->GetInteger("WeaponType"), 2);
}

}  // namespace
