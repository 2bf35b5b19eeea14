// States that move things: transforms, UI colour and alpha, active flags, by parameters.
#include <gtest/gtest.h>

#include "platform/anim/anim.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

using anim::AnimatedProperty;
using anim::AnimationClip;
using anim::AnimationCurve;
using anim::Animator;
using anim::AnimatorCondition;
using engine::GameObject;
using engine::Vector3;

namespace {
struct ClipTest : ::testing::Test {
    TestWorld world{0.05f};
};

// Makes a child under the given parent. Curve paths are made of such names, so the name passed
// here is the one SetCurve has to use.
GameObject* Child(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    return go;
}
}  // namespace

TEST_F(ClipTest, AStageStateShrinksTheZoneAndHoldsItsLastValue) {
    GameObject* zone = GameObject::Create("Sphere");
    zone->transform().SetLocalScale({100, 100, 100});
    auto* a = zone->AddComponent<Animator>();
    AnimationClip shrink;
    // The three axes share one curve from 100 to 50 over 2 s. After 1 s it gives 75, while the
    // height curve from 0 to -10 gives -5.
    for (auto p : {AnimatedProperty::ScaleX, AnimatedProperty::ScaleY, AnimatedProperty::ScaleZ})
        shrink.SetCurve("", p, AnimationCurve::Linear(0, 100, 2, 50));
    shrink.SetCurve("", AnimatedProperty::PositionY, AnimationCurve::Linear(0, 0, 2, -10));
    a->AddState("0", shrink);
    EXPECT_FLOAT_EQ(a->CurrentState().length, 0) << "nothing played yet";
    a->Play("0");
    EXPECT_FLOAT_EQ(a->CurrentState().length, 2) << "the clip's length";
    EXPECT_EQ(zone->transform().LocalScale(), Vector3(100, 100, 100)) << "posed on entry";
    world.StepSeconds(1.0f);
    EXPECT_NEAR(zone->transform().LocalScale().x, 75, 0.5f);
    EXPECT_NEAR(zone->transform().LocalScale().z, 75, 0.5f);
    EXPECT_NEAR(zone->transform().LocalPosition().y, -5, 0.1f);
    // 3 s have now passed in a 2 s state that does not loop, so the last keys hold: exactly 50,
    // not a value extrapolated past them.
    world.StepSeconds(2.0f);
    EXPECT_EQ(zone->transform().LocalScale(), Vector3(50, 50, 50));
    // Unbound properties keep what the game gave them.
    zone->transform().SetLocalPosition({3, -10, 4});
    world.Step();
    // The clip binds just the height, whose held value is -10. The 3 and 4 set by hand on the
    // other axes must outlast the next frame's pose.
    EXPECT_EQ(zone->transform().LocalPosition(), Vector3(3, -10, 4));
}

TEST_F(ClipTest, AHudStateFadesAnImageShowsAChildAndFadesAGroup) {
    GameObject* hud = GameObject::Create("Hit");
    hud->AddComponent<ui::Canvas>();
    GameObject* flash = Child(hud, "Flash");
    flash->AddComponent<ui::RectTransform>();
    auto* image = flash->AddComponent<ui::Image>();
    // Alpha starts at 0 and green at 0, so the values 1 and 0.5 right after Play can only come
    // from the clip's first pose.
    image->color = engine::Color(1, 0, 0, 0);
    GameObject* banner = Child(hud, "Banner");
    banner->AddComponent<ui::RectTransform>();
    auto* group = banner->AddComponent<ui::CanvasGroup>();
    // The banner starts inactive, but the animator sits on its parent and keeps running, which is
    // what lets a curve switch the banner on.
    banner->SetActive(false);

    auto* a = hud->AddComponent<Animator>();
    AnimationClip idle;
    idle.SetCurve("Flash", AnimatedProperty::ColorA, AnimationCurve::Constant(0, 0.1f, 0));
    a->AddState("Idle", idle);
    AnimationClip hit;
    hit.SetCurve("Flash", AnimatedProperty::ColorA, AnimationCurve::Linear(0, 1, 0.5f, 0));
    hit.SetCurve("Flash", AnimatedProperty::ColorG, AnimationCurve::Constant(0, 0.5f, 0.5f));
    a->AddState("Hit", hit);
    AnimationClip show;
    // A step: off, then on from 0.2 s.
    const float inf = std::numeric_limits<float>::infinity();
    show.SetCurve("Banner", AnimatedProperty::Active,
                  AnimationCurve({anim::Keyframe(0, 0, 0, inf), anim::Keyframe(0.2f, 1, inf, 0)}));
    // The fade starts with the step at 0.2 s and lasts 0.8 s. At 0.6 s it is (0.6 - 0.2) / 0.8 =
    // 0.5.
    show.SetCurve("Banner", AnimatedProperty::GroupAlpha, AnimationCurve::Linear(0.2f, 0, 1, 1));
    a->AddState("Show", show);

    a->Play("Hit");
    // No frame has run yet: Play itself applies the state's values at time 0.
    EXPECT_FLOAT_EQ(image->color.a, 1);
    EXPECT_FLOAT_EQ(image->color.g, 0.5f);
    EXPECT_FLOAT_EQ(image->color.r, 1) << "unbound channels kept";
    // The fade from 1 to 0 takes 0.5 s, so 0.25 s leaves 0.5. Another 0.5 s runs past the end,
    // where 0 is held.
    world.StepSeconds(0.25f);
    EXPECT_NEAR(image->color.a, 0.5f, 0.02f);
    world.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(image->color.a, 0);

    a->Play("Show");
    // The step curve is 0 on entry, so the banner is off. The next check, at 0.3 s, is past the
    // key at 0.2 s.
    EXPECT_FALSE(banner->ActiveSelf());
    world.StepSeconds(0.3f);
    EXPECT_TRUE(banner->ActiveSelf());
    world.StepSeconds(0.3f);
    EXPECT_NEAR(group->alpha, 0.5f, 0.07f);
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(ClipTest, ALoopingStateWrapsAndRotatesAChildKeepingItsOtherAxes) {
    GameObject* figure = GameObject::Create("Figure");
    // The arm is two levels down, so its curve path, Torso/Arm_L, names each object below the
    // animator's own, which is left out.
    GameObject* arm = Child(Child(figure, "Torso"), "Arm_L");
    arm->transform().SetLocalEulerAngles({0, 0, 10});
    auto* a = figure->AddComponent<Animator>();
    AnimationClip swing;
    // The tangents of 120 equal the slope from -30 to 30 over 0.5 s, which makes the first half a
    // straight line; the second half swings back to -30.
    swing.SetCurve("Torso/Arm_L", AnimatedProperty::RotationX,
                   AnimationCurve({anim::Keyframe(0, -30, 0, 120), anim::Keyframe(0.5f, 30, 120, 0),
                                   anim::Keyframe(1, -30)}));
    a->AddState("Walk", swing, true);
    a->Play("Walk");
    world.StepSeconds(0.5f);
    Vector3 e = arm->transform().LocalEulerAngles();
    EXPECT_NEAR(e.x, 30, 1);
    EXPECT_NEAR(e.z, 10, 0.01f) << "the rest pose's z is kept";
    world.StepSeconds(1.0f);  // 1.5 s: half way through the second loop
    // A state that held its end would read -30 here. Wrapping takes 1.5 s back to 0.5 s, where the
    // curve is at 30.
    EXPECT_NEAR(arm->transform().LocalEulerAngles().x, 30, 1);
    EXPECT_TRUE(a->CurrentState().loop);
}

TEST_F(ClipTest, ParametersMoveBetweenStatesAndAStateEndsIntoAnother) {
    auto* a = GameObject::Create("Player")->AddComponent<Animator>();
    a->AddState("Idle", 1, true);
    a->AddState("Walk", 1, true);
    a->AddState("Jump", 0.3f);
    a->AddState("Dead", 1);
    using M = AnimatorCondition::Mode;
    // An empty source name lets the transition leave whichever state is current. Here it takes the
    // player out of Walk.
    a->AddTransition("", "Dead", {{"IsDead", M::If}});
    a->AddTransition("Idle", "Walk", {{"Speed", M::Greater, 0.1f}});
    a->AddTransition("Walk", "Idle", {{"Speed", M::Less, 0.1f}});
    // Without conditions the move waits for the end of Jump: not yet at 0.2 s, done by 0.5 s.
    a->AddTransition("Jump", "Idle");
    a->Play("Idle");
    world.Step();
    EXPECT_TRUE(a->IsInState("Idle"));
    a->SetFloat("Speed", 5);
    world.Step();
    EXPECT_TRUE(a->IsInState("Walk"));
    a->Play("Jump");
    world.StepSeconds(0.2f);
    EXPECT_TRUE(a->IsInState("Jump"));
    world.StepSeconds(0.3f);
    EXPECT_TRUE(a->IsInState("Walk")) << "jump ended into idle, which walks at speed 5";
    a->SetBool("IsDead", true);
    world.Step(3);
    EXPECT_TRUE(a->IsInState("Dead"));
    // IsDead stays true through all three frames, so a transition open to every source state must
    // not enter the state it leads to again.
    EXPECT_EQ(std::count(a->PlayHistory().begin(), a->PlayHistory().end(), "Dead"), 1)
        << "not restarted every frame";
}

TEST_F(ClipTest, AClonedAnimatorMovesTheClonesParts) {
    GameObject* figure = GameObject::Create("Figure");
    GameObject* head = Child(figure, "Head");
    auto* a = figure->AddComponent<Animator>();
    AnimationClip nod;
    nod.SetCurve("Head", AnimatedProperty::PositionY, AnimationCurve::Linear(0, 0, 1, 1));
    a->AddState("Nod", nod);
    a->Play("Nod");
    world.StepSeconds(0.5f);
    // The copy is made half way through the nod, so it must take over the playing state and its
    // time as well as the clip.
    GameObject* copy = engine::Object::Instantiate(*figure);
    GameObject* copyHead = &copy->transform().GetChild(0)->gameObject();
    // Read before the original goes, since its head is destroyed with it.
    float before = head->transform().LocalPosition().y;
    engine::Object::Destroy(figure);
    world.StepSeconds(0.25f);
    // The clone goes on from 0.5 s: 0.25 s more on a slope of 1 gives 0.75, and it moves its own
    // head.
    EXPECT_NEAR(copyHead->transform().LocalPosition().y, 0.75f, 0.06f);
    EXPECT_NEAR(before, 0.5f, 0.06f);
}
