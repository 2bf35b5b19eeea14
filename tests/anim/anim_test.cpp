/*
 * Drives an Animator through the engine's own frame loop: the AnimTest cases add one to a new
 * object, set parameters or play states, and read back what it reports. States can be played
 * undeclared, but a declared one has a length, so stepping the world moves its time forward and
 * can fire events bound by method name. The curve cases need no world and check interpolation and
 * key order directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/anim.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using anim::AnimationCurve;
using anim::Animator;
using anim::Keyframe;

namespace {

struct AnimTest : ::testing::Test {
    TestWorld world;
};

class ChestSounds : public engine::Component {
public:
    int opens = 0;
    void PlayChestOpenSound() { ++opens; }

protected:
    void BindMethods(engine::MethodTable& t) override {
        // An animation event holds just a method name, so the text bound here must match the one
        // passed to AddEvent, or the counter would stay at 0.
        t.Add("PlayChestOpenSound", &ChestSounds::PlayChestOpenSound);
    }
};

}  // namespace

TEST_F(AnimTest, ParametersReadBackByType) {
    auto* a = engine::GameObject::Create("Arms")->AddComponent<Animator>();
    a->SetFloat("Speed", 2.5f);
    a->SetBool("IsFiring", true);
    a->SetInteger("WeaponType", 3);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.5f);
    EXPECT_TRUE(a->GetBool("IsFiring"));
    EXPECT_EQ(a->GetInteger("WeaponType"), 3);
    // Never set: zero; read with another type: converted.
    EXPECT_EQ(a->GetFloat("AimAngle"), 0);
    EXPECT_FALSE(a->GetBool("IsReloading"));
    EXPECT_FALSE(a->HasParameter("AimAngle"));
    EXPECT_FLOAT_EQ(a->GetFloat("WeaponType"), 3.0f);
    EXPECT_EQ(a->GetInteger("IsFiring"), 1);
    a->SetBool("IsFiring", false);
    EXPECT_FALSE(a->GetBool("IsFiring"));
    a->SetTrigger("Blink");
    EXPECT_TRUE(a->GetBool("Blink"));
    a->ResetTrigger("Blink");
    EXPECT_FALSE(a->GetBool("Blink"));
}

TEST_F(AnimTest, StatesPlayedByNameAndInitialisation) {
    auto* go = engine::GameObject::Create("Chest");
    auto* a = go->AddComponent<Animator>();
    EXPECT_TRUE(a->IsInitialized());
    EXPECT_EQ(a->CurrentStateName(), "");
    a->Play("Open");
    a->Play("Close");
    EXPECT_TRUE(a->IsInState("Close"));
    // The history keeps both plays in order, though no frame ran between them and Close replaced
    // Open at once.
    EXPECT_EQ(a->PlayHistory(), (std::vector<std::string>{"Open", "Close"}));
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsInitialized());
    a->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(a->IsInitialized());
}

TEST_F(AnimTest, DeclaredStatesRefuseUnknownNames) {
    auto* a = engine::GameObject::Create("Wheel")->AddComponent<Animator>();
    a->AddState("Idle", 1, true);
    a->AddState("WheelEnabled", 2);
    a->Play("WheelEnabled");
    a->Play("Spin");
    // Once an animator has declared states, an unknown name leaves the current state as it was and
    // logs a warning.
    EXPECT_EQ(a->CurrentStateName(), "WheelEnabled");
    EXPECT_FLOAT_EQ(a->CurrentState().length, 2);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "no state Spin"));
}

TEST_F(AnimTest, DefaultStatePlaysWhenEnabledAndTimeAdvancesWithSpeed) {
    auto* go = engine::GameObject::Create("Badge");
    // The object stays inactive while the animator is set up, so that defaultState and its state
    // exist by the time enabling plays it.
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    a->defaultState = "Team";
    a->AddState("Team", 2);
    a->speed = 2;
    go->SetActive(true);
    EXPECT_EQ(a->CurrentStateName(), "Team");
    world.StepSeconds(0.5f);
    // 0.5 s at speed 2 is 1.0 s of state time, half of the 2 s length.
    EXPECT_NEAR(a->CurrentState().time, 1.0f, 0.05f);
    EXPECT_NEAR(a->CurrentState().normalizedTime, 0.5f, 0.03f);
}

TEST_F(AnimTest, AnimationEventCallsTheMethodOnceWhenReached) {
    auto* go = engine::GameObject::Create("Chest");
    auto* sounds = go->AddComponent<ChestSounds>();
    auto* a = go->AddComponent<Animator>();
    a->AddState("Open", 1);
    a->AddEvent("Open", 0.5f, "PlayChestOpenSound");
    a->Play("Open");
    // Checks fall at 0.4, 0.6 and 1.6 s around the event at 0.5 s. The last is past the state's
    // end and must not fire it again; a new Play arms it once more.
    world.StepSeconds(0.4f);
    EXPECT_EQ(sounds->opens, 0);
    world.StepSeconds(0.2f);
    EXPECT_EQ(sounds->opens, 1);
    world.StepSeconds(1.0f);
    EXPECT_EQ(sounds->opens, 1);
    a->Play("Open");
    world.StepSeconds(0.6f);
    EXPECT_EQ(sounds->opens, 2);
}

TEST(AnimationCurveTest, EvaluatesBetweenAndOutsideItsKeys) {
    AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_NEAR(lin.Evaluate(1), 5, 1e-4f);
    EXPECT_NEAR(lin.Evaluate(0.5f), 2.5f, 1e-4f);
    EXPECT_EQ(lin.Evaluate(-1), 0);  // held at the ends
    EXPECT_EQ(lin.Evaluate(5), 10);
    EXPECT_EQ(lin.LastKeyTime(), 2);

    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
    // Points equally far from the middle add up to 1, so the ease out mirrors the ease in.
    EXPECT_NEAR(ease.Evaluate(0.25f) + ease.Evaluate(0.75f), 1, 1e-5f);

    const float inf = std::numeric_limits<float>::infinity();
    // Infinite tangents hold the left key's value up to the next key: still 1 at 0.9, with no
    // blend towards 3.
    AnimationCurve step({Keyframe(0, 1, 0, inf), Keyframe(1, 3, inf, 0)});
    EXPECT_EQ(step.Evaluate(0.9f), 1);

    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3), 0);
    EXPECT_EQ(empty.LastKeyTime(), 0);
}

TEST(AnimationCurveTest, KeysStaySortedAndUniqueInTime) {
    AnimationCurve c;
    // AddKey returns the index where the key landed: 2 goes in first, 0 goes before it, 1 between
    // them. A time already taken gives -1 and adds nothing.
    EXPECT_EQ(c.AddKey(2, 20), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 10), 1);
    EXPECT_EQ(c.AddKey(1, 99), -1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[2].value, 20);
    EXPECT_EQ(c.LastKeyTime(), 2);
    // The argument is an index, not a time; here index 2 happens to be the key at time 2.
    c.RemoveKey(2);
    EXPECT_EQ(c.LastKeyTime(), 1);
}
