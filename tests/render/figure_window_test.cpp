// Figures and cameras drawn by the windowed client (CI: xvfb-run with software GL).
// Without a display, every test here skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/render/backend.h"
#include "platform/render/figure_builder.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {
constexpr int kW = 320, kH = 240;

// One window serves all tests here. The static's initialiser runs once, so a failed Init is
// remembered as null too, and every later test skips without trying again.
render::Backend* SharedBackend() {
    static render::Backend* backend = [] {
        auto* b = new render::Backend();
        render::RunOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        if (b->Init(o)) return b;
        delete b;
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<render::Backend*>(nullptr);
    }();
    return backend;
}

Camera* MakeCamera(const char* name, Color clear, float depth, Vector3 at, Vector3 euler) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->transform().SetEulerAngles(euler);
    auto* c = go->AddComponent<Camera>();
    c->clearColor = clear;
    c->depth = depth;
    c->fieldOfView = 40;
    return c;
}

// Compares a pixel with a colour, channel by channel after scaling it to 0..255, so 0.12 becomes
// 31. Alpha is left out.
bool Near(std::array<uint8_t, 4> p, Color c, int tolerance) {
    return std::abs(p[0] - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p[1] - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p[2] - int(std::lround(c.b * 255))) <= tolerance;
}

// Pixels of the figure (not the clear colour) within r pixels of a world point's image.
int Covered(const render::Image& img, const Camera& cam, Vector3 world, Color clear, int r = 3) {
    Vector3 s = cam.WorldToScreenPoint(world);
    // Screen y counts up from the bottom and image rows count down from the top: with 240 rows, y
    // = 100 is row 139. The square has 2r + 1 pixels a side, so at most 49 count at the default r.
    const int cx = static_cast<int>(s.x), cy = img.height - 1 - static_cast<int>(s.y);
    int n = 0;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) n += !Near(img.At(x, y), clear, 8);
    return n;
}

// The single pixel at a world point's image, with the same vertical flip as in Covered.
std::array<uint8_t, 4> At(const render::Image& img, const Camera& cam, Vector3 world) {
    Vector3 s = cam.WorldToScreenPoint(world);
    return img.At(static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y));
}
}  // namespace

class Window3D : public ::testing::Test {
protected:
    void SetUp() override {
        backend = SharedBackend();
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for these tests)";
        // Screen points are used as pixel positions in the picture, so the engine has to work with
        // the window's size.
        Application::SetScreenSize(kW, kH);
    }
    // Draws one frame and returns its pixels. Each call also steps the world once, so animations
    // move on a little between two pictures.
    render::Image Draw() {
        backend->BeginFrame();
        world.Step();
        backend->Render();
        return backend->ReadBackBuffer();
    }
    TestWorld world;
    render::Backend* backend = nullptr;
};

TEST_F(Window3D, AFigureIsDrawnLitInItsColoursAndPosedByItsState) {
    const Color sky(0.1f, 0.1f, 0.12f, 1);
    // From the figure's right side, level with its chest.
    Camera* side = MakeCamera("Side", sky, 0, {4.2f, 1.0f, 0.3f}, {0, -90, 0});
    side->gameObject().SetTag("MainCamera");
    GameObject* sun = GameObject::Create("Sun");
    // Shines down and towards -x, onto the side of the figure that the camera sees, and a little
    // towards -z, which makes the shading uneven in the front view below.
    sun->transform().SetEulerAngles({40, -120, 0});
    sun->AddComponent<Light>()->intensity = 0.9f;
    render::FigureLook look;
    look.team = Color(0.1f, 0.3f, 0.9f, 1);
    look.skin = Color(0.9f, 0.7f, 0.5f, 1);
    GameObject* figure = render::FigureBuilder::Build("Player", look);
    auto* animator = figure->GetComponent<anim::Animator>();
    ASSERT_NE(animator, nullptr);

    // Half a metre in front of the right shoulder.
    const Vector3 reach{0.2f, 1.42f, 0.5f};
    // The idle picture is the reference: the same point in front of the chest must be empty now
    // and covered once the arms are up.
    render::Image idle = Draw();
    EXPECT_EQ(Covered(idle, *side, reach, sky), 0) << "nothing in front of the chest";
    auto face = At(idle, *side, {0.0f, 1.62f, 0.10f});
    EXPECT_GT(face[0], face[1]);
    EXPECT_GT(face[1], face[2]) << "skin-coloured head";
    auto chest = At(idle, *side, {0.0f, 1.30f, 0.0f});
    EXPECT_GT(chest[2], chest[0] + 60) << "team-coloured shirt";
    auto legs = At(idle, *side, {0.0f, 0.6f, 0.0f});
    EXPECT_LT(legs[2], chest[2] / 2) << "dark trousers below it";

    animator->Play("Fire");
    // Gives the arms time to rise before the picture is taken.
    world.StepSeconds(0.3f);
    render::Image fire = Draw();
    EXPECT_GT(Covered(fire, *side, reach, sky), 10) << "the arms are raised in front";
    EXPECT_NE(fire.rgba, idle.rgba);

    // Facing the camera: shading varies across the round chest (lit, not flat).
    animator->Play("Idle");
    // A yaw of 90 turns the figure's front from +z to +x, where the camera stands. Its left and
    // right now lie along z.
    figure->transform().SetEulerAngles({0, 90, 0});
    render::Image front = Draw();
    // Starting from 255 and 0 makes the difference -255 if every sample is skipped as sky, so a
    // missing chest fails the check too.
    int lo = 255, hi = 0;
    for (float z = -0.12f; z <= 0.12f; z += 0.02f) {
        auto p = At(front, *side, {0.2f, 1.30f, z});
        if (Near(p, sky, 8)) continue;
        // Blue is the shirt's strongest channel, so it shows the shading most clearly.
        lo = std::min<int>(lo, p[2]);
        hi = std::max<int>(hi, p[2]);
    }
    EXPECT_GT(hi - lo, 25) << "lit from one side";
    // The hands beside the hips at rest, gone from there when aiming.
    const Vector3 hands[2] = {{0.2f, 0.92f, 0.26f}, {0.2f, 0.92f, -0.26f}};
    // A radius of 2 looks at 25 pixels, of which more than 5 must belong to the hand.
    for (const Vector3& h : hands) EXPECT_GT(Covered(front, *side, h, sky, 2), 5);
    animator->Play("Fire");
    world.StepSeconds(0.3f);
    render::Image aim = Draw();
    for (const Vector3& h : hands) EXPECT_EQ(Covered(aim, *side, h, sky, 2), 0);

    // Facing +z again, so that the fallen body lies along z, across the camera's view.
    figure->transform().SetEulerAngles({0, 0, 0});
    animator->Play("Dead");
    world.StepSeconds(1.0f);
    render::Image dead = Draw();
    EXPECT_EQ(Covered(dead, *side, {0.0f, 1.62f, 0.0f}, sky), 0) << "no head up at head height";
    int low = 0;
    // Samples about 3 m along z just above the ground, so the body is found whether it fell
    // forwards or backwards. Each point adds up to 9 pixels.
    for (float z = -1.5f; z <= 1.5f; z += 0.1f) low += Covered(dead, *side, {0, 0.15f, z}, sky, 1);
    EXPECT_GT(low, 20) << "lying along the ground";
}

TEST_F(Window3D, TheCameraWithTheHighestDepthDrawsOnTop) {
    const Color green(0, 1, 0, 1), red(1, 0, 0, 1), blue(0, 0, 1, 1);
    GameObject* box = GameObject::Create("Box");
    box->transform().SetPosition({0, 0, 5});
    auto* r = box->AddComponent<Renderer>();
    r->size = {1, 1, 1};
    r->material().color = Color(1, 1, 1, 1);
    Camera* world3d = MakeCamera("World", green, 0, {0, 0, 0}, {});
    // Looking away from the box.
    Camera* top = MakeCamera("Top", red, 1, {0, 0, 0}, {0, 180, 0});

    render::Image shot = Draw();
    EXPECT_TRUE(Near(shot.At(5, 5), red, 2)) << "the higher camera covers the lower one";
    // This camera looks away from the box, so even the centre, where the lower camera has drawn
    // the box, must be plain red.
    EXPECT_TRUE(Near(shot.At(kW / 2, kH / 2), red, 2));

    // The top camera now draws first, and the world camera's own clear wipes out its red.
    top->depth = -1;
    shot = Draw();
    EXPECT_TRUE(Near(shot.At(5, 5), green, 2)) << "now the world camera is higher";
    EXPECT_FALSE(Near(shot.At(kW / 2, kH / 2), green, 40)) << "and shows the box";

    // A camera that clears only depth draws over the one below without hiding it.
    top->depth = 1;
    // The colours below stay, but their depth is dropped, so nothing the lower camera drew can
    // hide what this one draws.
    top->clearFlags = Camera::ClearFlags::Depth;
    GameObject* marker = GameObject::Create("Marker");
    // Behind the world camera but 5 m in front of the top one, which looks along -z.
    marker->transform().SetPosition({0, 0, -5});
    auto* m = marker->AddComponent<Renderer>();
    m->size = {0.5f, 0.5f, 0.5f};
    m->material().color = blue;
    world3d->transform().SetPosition({3, 0, 0});  // the box off the centre of the world camera
    shot = Draw();
    EXPECT_TRUE(Near(shot.At(5, 5), green, 2)) << "the lower camera's background stays";
    auto mid = shot.At(kW / 2, kH / 2);
    EXPECT_GT(mid[2], 100);
    // Low green rules out both the green background and the white box, so the pixel can only be
    // the blue marker.
    EXPECT_LT(mid[1], 60) << "the marker the higher camera sees, over the background";
}
