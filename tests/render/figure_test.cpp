// The figure's build without a display: parts, attachment points, colours and poses.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/render/figure_builder.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector3;
using render::FigureBuilder;

namespace {
// The world gives each test a fresh engine state and the clock that moves the animators.
struct FigureTest : ::testing::Test {
    TestWorld world;
};

// World position of a named part. A missing part gives a point far outside the figure, so a check
// for a small value or a short distance fails without reading through null.
Vector3 At(GameObject* figure, const char* name) {
    engine::Transform* t = FigureBuilder::Find(*figure, name);
    return t ? t->Position() : Vector3(1e9f, 1e9f, 1e9f);
}
}  // namespace

TEST_F(FigureTest, PartsAndAttachmentPointsSitWhereABodyHasThem) {
    GameObject* f = FigureBuilder::Build();
    for (const char* joint : {"Hips", "Spine", "Head", "UpperArm_L", "Forearm_R", "Hand_L",
                              "Thigh_R", "Shin_L", "Foot_R"})
        EXPECT_NE(FigureBuilder::Find(*f, joint), nullptr) << joint;
    EXPECT_GT(At(f, "Head").y, 1.4f);
    EXPECT_LT(At(f, "Foot_L").y, 0.2f);
    EXPECT_LT(At(f, "Hand_L").x, 0) << "left is -x";
    EXPECT_GT(At(f, "Hand_R").x, 0);
    Vector3 weapon = At(f, FigureBuilder::kWeaponPoint);
    EXPECT_GT(weapon.x, 0.15f) << "in the right hand";
    EXPECT_LT(weapon.y, 1.0f);
    // The figure faces +z, so a negative z lies behind it.
    EXPECT_LT(At(f, FigureBuilder::kFlagPoint).z, -0.05f) << "on the back";
    EXPECT_GT(At(f, FigureBuilder::kHeadGearPoint).y, At(f, "Head").y + 0.2f);
    EXPECT_GT(At(f, FigureBuilder::kNamePlatePoint).y, 2.0f);
    // An unknown name has to give null, or the joint lookups above would prove nothing.
    EXPECT_EQ(FigureBuilder::Find(*f, "Tail"), nullptr);

    auto renderers = f->GetComponentsInChildren<engine::Renderer>();
    EXPECT_GE(renderers.size(), 15u) << "separate parts";
    int skinned = 0;
    for (auto* r : renderers) skinned += r->skinned;
    EXPECT_EQ(skinned, 1) << "one part takes the skin texture";
}

TEST_F(FigureTest, SetLookRecoloursSkinAndTeamParts) {
    render::FigureLook look;
    // Built with the default look first, so the colours checked below can only come from
    // recolouring the finished figure.
    GameObject* f = FigureBuilder::Build("Player", look);
    look.skin = engine::Color(0.3f, 0.2f, 0.1f, 1);
    look.team = engine::Color(0, 0, 1, 1);
    FigureBuilder::SetLook(*f, look);
    auto colorOf = [&](const char* part) {
        return FigureBuilder::Find(*f, part)
            ->gameObject()
            .GetComponent<engine::Renderer>()
            ->material()
            .color;
    };
    EXPECT_EQ(colorOf("Skull"), look.skin);
    EXPECT_EQ(colorOf("Palm"), look.skin);
    EXPECT_EQ(colorOf("Spine"), look.team);
    EXPECT_EQ(colorOf("UpperArm_R"), look.team);
    // The trousers were not changed in the look, so they must still have their default colour
    // after SetLook.
    EXPECT_EQ(colorOf("Thigh_L"), look.trousers);
}

TEST_F(FigureTest, EveryStateMovesTheLimbsAndSwitchingBackRestoresThePose) {
    GameObject* f = FigureBuilder::Build();
    auto* a = f->GetComponent<anim::Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsInState("Idle"));
    // Lets the idle pose settle before it is taken as the reference for all later distances.
    world.StepSeconds(0.5f);
    const Vector3 restHand = At(f, "Hand_R"), restFoot = At(f, "Foot_L");
    for (const char* state : {"Walk", "Run", "Jump", "Fire", "Reload", "Dead"}) {
        ASSERT_TRUE(a->HasState(state)) << state;
        a->Play(state);
        world.StepSeconds(0.4f);
        // Hand and foot are added up, so a state that moves only the arms or only the legs still
        // counts. The distance is from the rest pose, not from the state played before.
        float moved = Vector3::Distance(At(f, "Hand_R"), restHand) +
                      Vector3::Distance(At(f, "Foot_L"), restFoot);
        EXPECT_GT(moved, 0.1f) << state;
    }
    a->Play("Fire");
    world.StepSeconds(0.3f);
    Vector3 weapon = At(f, FigureBuilder::kWeaponPoint);
    EXPECT_GT(weapon.z, 0.4f) << "held out in front";
    EXPECT_GT(weapon.y, 1.2f) << "at shoulder height";
    Vector3 aim = FigureBuilder::Find(*f, FigureBuilder::kWeaponPoint)->Forward();
    // Forward has length one, so a z above 0.8 means within about 37 degrees of straight ahead.
    EXPECT_GT(aim.z, 0.8f) << "pointing where the figure faces";

    a->Play("Dead");
    world.StepSeconds(1.0f);
    EXPECT_LT(At(f, "Head").y, 0.5f) << "lying down";
    a->Play("Idle");
    world.StepSeconds(0.5f);
    // Coming back from lying down shows that no joint keeps an offset from an earlier state.
    EXPECT_LT(Vector3::Distance(At(f, "Hand_R"), restHand), 0.05f);
    EXPECT_LT(Vector3::Distance(At(f, "Foot_L"), restFoot), 0.01f);
}

// A clone's animator has to drive the clone's own joints. If it still pointed at the source's
// joints, playing Fire on the copy would raise the original's weapon and leave the copy idle.
TEST_F(FigureTest, AClonedFigurePosesItself) {
    GameObject* f = FigureBuilder::Build();
    GameObject* copy =
        engine::Object::Instantiate(*f, Vector3(5, 0, 0), engine::Quaternion::identity());
    auto* a = copy->GetComponent<anim::Animator>();
    ASSERT_NE(a, nullptr);
    a->Play("Fire");
    world.StepSeconds(0.3f);
    // The copy is shifted along x only, so its z values compare directly with the original's.
    EXPECT_GT(At(copy, FigureBuilder::kWeaponPoint).z, 0.4f);
    EXPECT_LT(At(f, FigureBuilder::kWeaponPoint).z, 0.3f) << "the original still idles";
}
