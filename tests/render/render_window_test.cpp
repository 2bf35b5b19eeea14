// The windowed client under a display (CI: xvfb-run with software GL). Without one,
// every test here skips.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/backend.h"
#include "platform/render/procedural.h"
#include "platform/ui/sprite_files.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {
// The window size that the pixel positions and PushMouse count on. A test that changes it has to
// put it back.
constexpr int kW = 320, kH = 240;

// One backend serves all the fixture's tests and stays alive until the process ends; nothing
// deletes it once Init has succeeded.
render::Backend* g_Backend = nullptr;
// Tells "not tried yet" from "tried and failed", as g_Backend is null in both cases. Without a
// display Init therefore runs once and later tests skip straight away.
bool g_Tried = false;

// Opens the window on the first call and returns the same pointer afterwards, or null when Init
// came back without a window. Callers borrow it and must not delete it.
render::Backend* SharedBackend() {
    if (!g_Tried) {
        g_Tried = true;
        auto* b = new render::Backend();
        render::RunOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        if (b->Init(o))
            g_Backend = b;
        else
            delete b;
    }
    return g_Backend;
}

// Uses one point for both anchors and the pivot, so that point of the element sits on the same
// point of its parent, moved by pos, and size is the real size. On the 320 wide canvas, anchor {1,
// 0}, pos {-10, 10} and size {60, 60} cover x 250 to 310 and y 10 to 70.
GameObject* UiObject(const char* name, Transform* parent, Vector2 anchor, Vector2 pos,
                     Vector2 size) {
    GameObject* go = GameObject::Create(name);
    // False keeps the local values as they are instead of recomputing them to hold the world
    // position.
    go->transform().SetParent(parent, false);
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return go;
}

// Returns the canvas's transform for use as a parent; the GameObject owns it.
Transform* MakeCanvas() {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<ui::Canvas>();
    return &go->transform();
}

// The camera is left at its starting position, so the tests put world objects at positive z to
// have them in view.
void MakeCamera(Color clear) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto* c = cam->AddComponent<Camera>();
    c->clearColor = clear;
}

// From the bottom-left, as the game counts.
std::array<uint8_t, 4> Pixel(const render::Image& img, int x, int yUp) {
    // Image rows run from the top, so yUp = 0 is row height - 1, the last one.
    return img.At(x, img.height - 1 - yUp);
}

// Queues a mouse event as SDL would send it, with y turned to count from the top: yUp = 30 becomes
// 210. Nothing reacts until the next Frame takes it from the queue. The flip uses kH, so it fits
// only while the window has its usual size.
void PushMouse(Uint32 type, int x, int yUp) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = kH - yUp;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = kH - yUp;
    }
    // SDL_PushEvent returns 1 when the event was queued and 0 when it was filtered out. A failed
    // ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
}  // namespace

class Window : public ::testing::Test {
protected:
    // Runs before every test and undoes what an earlier one may have left on the shared backend:
    // touch mode, screen size and queued events. TestWorld needs no such care, as each test has
    // its own.
    void SetUp() override {
        backend = SharedBackend();
        // A skip in SetUp keeps gtest from running the test body, so the tests use backend without
        // checking it.
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for these tests)";
        backend->SetMouseAsTouch(false);
        Application::SetScreenSize(kW, kH);
        // Tests run side by side on one display; another test's window taking the focus
        // would release every held key and touch here (as it should in the game).
        SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
        // Drops whatever is still queued from the test before, which would otherwise arrive in
        // this one's first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Makes one frame by hand and returns its picture. The pixels are read straight after Render
    // and before any swap, because OpenGL leaves the back buffer undefined once it is swapped.
    // Every call also steps the world, so two calls show two successive frames.
    render::Image Draw() {
        backend->BeginFrame();
        world.Step();
        backend->Render();
        return backend->ReadBackBuffer();
    }
    TestWorld world;
    // Borrowed from SharedBackend; the fixture does not own it.
    render::Backend* backend = nullptr;
};

TEST_F(Window, OpensAWindowAndLeavesHeadlessMode) {
    EXPECT_TRUE(backend->IsWindowed());
    EXPECT_FALSE(Application::IsHeadless());
    backend->BeginFrame();
    EXPECT_EQ(Application::ScreenWidth(), kW);
    EXPECT_EQ(Application::ScreenHeight(), kH);
}

TEST_F(Window, DrawsABoxAnImageAndATextWhereTheyAre) {
    MakeCamera(Color(0, 0, 0, 1));
    GameObject* box = GameObject::Create("Box");
    // The box is 2 units wide around the view axis with its front face at z = 4, so the middle
    // pixel must hit it.
    box->transform().SetPosition({0, 0, 5});
    auto* r = box->AddComponent<Renderer>();
    r->size = {2, 2, 2};
    r->material().color = Color(1, 0, 0, 1);

    Transform* canvas = MakeCanvas();
    // Covers x 10 to 70 and y 10 to 50 from the bottom-left, which puts the probe at (40, 30) in
    // its centre.
    GameObject* img = UiObject("Panel", canvas, {0, 0}, {10, 10}, {60, 40});
    img->AddComponent<ui::Image>()->color = Color(0, 0, 1, 1);
    // Hangs from the top-left corner: x 10 to 210 and y from kH - 50 to kH - 10, the same area the
    // loops below scan.
    GameObject* label = UiObject("Label", canvas, {0, 1}, {10, -10}, {200, 40});
    auto* t = label->AddComponent<ui::Text>();
    t->text = "HELLO <color=#00ff00>GREEN</color>";
    t->fontSize = 24;
    t->color = Color::white();

    render::Image shot = Draw();
    ASSERT_EQ(shot.width, kW);
    ASSERT_EQ(shot.height, kH);
    auto centre = Pixel(shot, kW / 2, kH / 2);
    EXPECT_GT(centre[0], 120) << "the lit red box fills the middle";
    EXPECT_LT(centre[1], 40);
    EXPECT_LT(centre[2], 40);
    auto corner = Pixel(shot, 5, kH / 2);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 10) << "clear colour beside the box";
    auto panel = Pixel(shot, 40, 30);
    // The panel is flat colour and can be compared exactly, unlike the box, whose red depends on
    // the light.
    EXPECT_EQ(panel[2], 255);
    EXPECT_EQ(panel[0], 0);

    int white = 0, green = 0;
    for (int y = kH - 50; y < kH - 10; ++y)
        for (int x = 10; x < 210; ++x) {
            auto p = Pixel(shot, x, y);
            // The high limits leave out the blended edges of the glyphs, so just solid strokes
            // count.
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++white;
            if (p[1] > 200 && p[0] < 80 && p[2] < 80) ++green;
        }
    EXPECT_GT(white, 30) << "the plain run in the text's colour";
    EXPECT_GT(green, 30) << "the <color> run in its own colour";
    // Text stays inside its rect: nothing drawn below it on the left.
    auto below = Pixel(shot, 20, kH - 80);
    EXPECT_LT(below[0] + below[1] + below[2], 10);
}

TEST_F(Window, AnImageWithAPictureFileDrawsItFittedAndOneWhoseFileIsMissingKeepsItsTint) {
    ui::SpriteFiles::SetDirectory(std::string(GAME_SOURCE_DIR) + "/assets/icons");
    ui::SpriteFiles::Set("TestRifle", "assault_rifle.svg");
    ui::SpriteFiles::Set("TestMissing", "no_such_icon.svg");
    MakeCamera(Color(0, 0, 0, 1));
    Transform* canvas = MakeCanvas();
    // The rifle is drawn 160 by 56: fitted into 200 by 100 it is 70 high, 15 clear above.
    GameObject* rifle = UiObject("Rifle", canvas, {0, 0}, {10, 10}, {200, 100});
    auto* icon = rifle->AddComponent<ui::Image>();
    icon->sprite = "TestRifle";
    icon->preserveAspect = true;
    icon->color = Color(1, 0.5f, 0.5f, 1);  // the game's tint colours the light body
    GameObject* missing = UiObject("Missing", canvas, {1, 0}, {-10, 10}, {60, 60});
    missing->AddComponent<ui::Image>()->sprite = "TestMissing";

    render::Image shot = Draw();
    // The table is shared by name across tests, so it is emptied as soon as the picture is taken.
    ui::SpriteFiles::Clear();
    // The corners, and where the sight rail would reach were the drawing stretched.
    for (auto [x, y] : {std::pair{12, 108}, std::pair{207, 108}, std::pair{12, 12},
                        std::pair{207, 12}, std::pair{80, 92}}) {
        auto p = Pixel(shot, x, y);
        EXPECT_LT(p[0] + p[1] + p[2], 10) << "clear around the fitted icon at " << x << "," << y;
    }
    int tinted = 0, dark = 0;
    for (int x = 10; x < 210; ++x) {
        // Row 60 is the middle of the rect, 10 + 100 / 2, and so the middle of the fitted icon
        // too.
        auto p = Pixel(shot, x, 60);
        // The tint multiplies the drawing, so a light body comes out with full red and about half
        // green and blue, near 128.
        if (p[0] > 200 && p[1] > 90 && p[1] < 150 && p[2] > 90 && p[2] < 150) ++tinted;
        // Red above 0 tells the outline from the clear colour, which is pure black with the same
        // full alpha.
        if (p[3] == 255 && p[0] > 0 && p[0] < 60 && p[1] < 40) ++dark;
    }
    EXPECT_GT(tinted, 60) << "the body across the middle, in the image's colour";
    EXPECT_GE(dark, 2) << "the outline stays dark under any tint";
    const Color tint = render::SpriteTint("TestMissing");
    // The centre of the second image, which covers x 250 to 310 and y 10 to 70.
    auto box = Pixel(shot, kW - 40, 40);
    EXPECT_NEAR(box[0], tint.r * 255, 2);
    EXPECT_NEAR(box[1], tint.g * 255, 2);
    EXPECT_NEAR(box[2], tint.b * 255, 2);
}

TEST_F(Window, FillAmountMaskAndFlagTexture) {
    MakeCamera(Color(0, 0, 0, 1));
    Transform* canvas = MakeCanvas();
    // The bar covers x 0 to 100, so half a fill ends at 50. The probes at 20 and 80 both keep 30
    // pixels away from that edge.
    GameObject* bar = UiObject("Bar", canvas, {0, 0}, {0, 0}, {100, 20});
    auto* fill = bar->AddComponent<ui::Image>();
    fill->color = Color(0, 1, 0, 1);
    fill->type = ui::Image::Type::Filled;
    fill->fillMethod = ui::Image::FillMethod::Horizontal;
    fill->SetFillAmount(0.5f);

    GameObject* mask = UiObject("Viewport", canvas, {1, 0}, {0, 0}, {50, 50});
    mask->AddComponent<ui::RectMask2D>();
    // Fully transparent, so any colour found inside the viewport comes from the row.
    mask->AddComponent<ui::Image>()->color = Color(0, 0, 0, 0);
    // Four times as wide and high as the viewport. The probe at y = 80 lies on the row but above
    // the mask's 50 pixels, so it stays black only if the mask cuts the row.
    GameObject* row = UiObject("Row", &mask->transform(), {0, 0}, {0, 0}, {200, 200});
    row->AddComponent<ui::Image>()->color = Color(1, 1, 0, 1);

    // Hangs from the middle of the top edge: x 112 to 208, y 176 to 240. Its centre is therefore
    // at kH - 32, and the field probe is 8 pixels in from its top-left corner.
    GameObject* flag = UiObject("Flag", canvas, {0.5f, 1}, {0, 0}, {96, 64});
    flag->AddComponent<ui::RawImage>()->texture = "flag_4";

    render::Image shot = Draw();
    EXPECT_EQ(Pixel(shot, 20, 10)[1], 255) << "filled half";
    EXPECT_EQ(Pixel(shot, 80, 10)[1], 0) << "empty half";
    EXPECT_EQ(Pixel(shot, kW - 25, 25)[0], 255) << "row inside the viewport";
    EXPECT_EQ(Pixel(shot, kW - 25, 80)[0], 0) << "row clipped above the viewport";
    // Flag 4 is a centred cross: the centre differs from the corner of the field.
    auto mid = Pixel(shot, kW / 2, kH - 32), field = Pixel(shot, kW / 2 - 40, kH - 8);
    EXPECT_NE(mid, field);
    // Rules out that the field probe differs from the cross merely because nothing was drawn
    // there.
    EXPECT_GT(int(field[0]) + field[1] + field[2], 0);
}

TEST_F(Window, AClickReachesTheButtonThroughSdlEvents) {
    MakeCamera(Color(0, 0, 0, 1));
    Transform* canvas = MakeCanvas();
    GameObject* go = UiObject("Play", canvas, {0.5f, 0.5f}, {0, 0}, {100, 50});
    auto* image = go->AddComponent<ui::Image>();
    auto* button = go->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Let the window's own mapping and pointer-enter events pass first.
    for (int i = 0; i < 3; ++i) backend->Frame(1 / 60.0f);

    // A press and release outside does nothing.
    PushMouse(SDL_MOUSEMOTION, 10, 10);
    // The press and the release go into separate frames, so the button sees first a held pointer
    // and then a released one.
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    backend->Frame(1 / 60.0f);
    PushMouse(SDL_MOUSEBUTTONUP, 10, 10);
    backend->Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 0);

    // The button covers x 110 to 210 and y 95 to 145, so (190, 130) is on it. A flipped y would
    // give 110, which is still on the button, so the position checks below are the ones that would
    // notice.
    PushMouse(SDL_MOUSEMOTION, kW / 2 + 30, kH / 2 + 10);
    PushMouse(SDL_MOUSEBUTTONDOWN, kW / 2 + 30, kH / 2 + 10);
    backend->Frame(1 / 60.0f);
    // What went down during a frame can still be read after Frame returns, until the next one
    // begins.
    EXPECT_TRUE(input::Input::GetMouseButtonDown(0));
    EXPECT_NEAR(input::Input::MousePosition().x, kW / 2 + 30, 0.5f);
    EXPECT_NEAR(input::Input::MousePosition().y, kH / 2 + 10, 0.5f) << "y counts from the bottom";
    PushMouse(SDL_MOUSEBUTTONUP, kW / 2 + 30, kH / 2 + 10);
    backend->Frame(1 / 60.0f);
    // The click is counted once the release arrives over the same button.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Window, KeysAndMouseAsTouchReachTheInputState) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    // No release follows; the check looks at the frame in which the key went down.
    SDL_PushEvent(&k);
    backend->Frame(1 / 60.0f);
    EXPECT_TRUE(input::Input::GetKeyDown(input::KeyCode::Escape));

    backend->SetMouseAsTouch(true);
    // No motion is sent first, so the touch must take its position from the button event itself.
    PushMouse(SDL_MOUSEBUTTONDOWN, 40, 30);
    backend->Frame(1 / 60.0f);
    ASSERT_EQ(input::Input::TouchCount(), 1);
    input::Touch t = input::Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, input::TouchPhase::Began);
    EXPECT_NEAR(t.position.x, 40, 0.5f);
    EXPECT_NEAR(t.position.y, 30, 0.5f);
    EXPECT_FALSE(input::Input::GetMouseButton(0)) << "the mouse speaks as a touch only";
    PushMouse(SDL_MOUSEBUTTONUP, 40, 30);
    backend->Frame(1 / 60.0f);
    // A touch that ends is still listed for the frame in which it ends, so the game can see the
    // Ended phase.
    ASSERT_EQ(input::Input::TouchCount(), 1);
    EXPECT_EQ(input::Input::GetTouch(0).phase, input::TouchPhase::Ended);

    // These calls just record what the game wants; BeginFrame passes it on to SDL, which is why
    // one follows before SDL is asked.
    Application::SetCursorLock(CursorLockMode::Locked);
    Application::SetCursorVisible(false);
    backend->BeginFrame();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE) << "a locked cursor is relative mouse mode";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // The window is shared, so the cursor is set free again, and the way back gets checked as
    // well.
    Application::SetCursorLock(CursorLockMode::None);
    Application::SetCursorVisible(true);
    backend->BeginFrame();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(Window, CameraTargetsShowInRawImagesAndTextMeshesInTheWorld) {
    MakeCamera(Color(0, 0, 0, 1));
    GameObject* wheelCam = GameObject::Create("WheelCamera");
    // Far off to the side, away from the name plate, so this camera's picture is its clear colour
    // alone.
    wheelCam->transform().SetPosition({100, 0, 0});
    auto* wc = wheelCam->AddComponent<Camera>();
    // The name is the whole link between the two: the camera draws into it and the raw image below
    // shows the texture of the same name.
    wc->targetTexture = "WheelTexture";
    wc->clearColor = Color(0, 1, 0, 1);
    Transform* canvas = MakeCanvas();
    UiObject("Wheel", canvas, {0, 0}, {0, 0}, {80, 80})->AddComponent<ui::RawImage>()->texture =
        "WheelTexture";

    GameObject* plate = GameObject::Create("NamePlate");
    // On the view axis with its anchor in the middle, so the text is centred on the screen and the
    // scan of 120 by 40 pixels around the centre finds it.
    plate->transform().SetPosition({0, 0, 10});
    auto* tm = plate->AddComponent<ui::TextMesh>();
    tm->text = "MMMM";
    tm->fontSize = 30;
    tm->anchor = ui::TextAnchor::MiddleCenter;
    tm->alignment = ui::TextAlignment::Center;

    render::Image shot = Draw();
    auto wheel = Pixel(shot, 40, 40);
    EXPECT_EQ(wheel[1], 255) << "the target camera's clear colour, seen through the raw image";
    EXPECT_EQ(wheel[0], 0);
    int lit = 0;
    for (int y = kH / 2 - 20; y < kH / 2 + 20; ++y)
        for (int x = kW / 2 - 60; x < kW / 2 + 60; ++x) lit += Pixel(shot, x, y)[0] > 200;
    EXPECT_GT(lit, 40) << "the text mesh drawn where its object is";
}

TEST_F(Window, ATextMeshWrapsAtItsWorldWidth) {
    MakeCamera(Color(0, 0, 0, 1));
    GameObject* plate = GameObject::Create("Card");
    plate->transform().SetPosition({0, 0, 10});
    auto* tm = plate->AddComponent<ui::TextMesh>();
    tm->text = "MMMM MMMM";
    tm->fontSize = 30;
    tm->anchor = ui::TextAnchor::MiddleCenter;
    tm->alignment = ui::TextAlignment::Center;
    // The lit box of the drawn text: width and height in pixels.
    auto extent = [&] {
        render::Image shot = Draw();
        // The bounds start inside out, so the first lit pixel sets all four. If nothing is lit the
        // width is -1 - 320 = -321, which the ASSERT_GT below catches.
        int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Pixel(shot, x, y)[0] > 200) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return std::pair{x1 - x0, y1 - y0};
    };
    // Taken before any wrapWidth is set, so this is the size of the text on a single line.
    const auto [wide, low] = extent();
    ASSERT_GT(wide, 0) << "the text is drawn";
    // Narrower than the two words: one word a line.
    tm->wrapWidth = 4;
    const auto [narrow, tall] = extent();
    // One word is less than half of two words and a space, so two thirds leaves some slack. In the
    // same way two lines are well over one and a half times as high as one.
    EXPECT_LT(narrow, wide * 2 / 3);
    EXPECT_GT(tall, low * 3 / 2);
}

TEST_F(Window, TouchWheelAndPadEventsReachTheInputState) {
    // Four devices send one event each, and a single Frame must deliver them all.
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    // A real finger keeps the id SDL gave it, so 3 has to come out again.
    f.tfinger.fingerId = 3;
    // Finger positions are fractions of the window: 0.25 is x = 80, and 0.75 from the top is 0.25
    // from the bottom, y = 60.
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.75f;  // SDL counts from the top
    SDL_PushEvent(&f);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 1;
    SDL_PushEvent(&w);
    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's axis is negative when pushed up while the game reads up as positive, so -32767 has to
    // arrive as 1.
    a.caxis.value = -32767;  // pushed away: up
    SDL_PushEvent(&a);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    SDL_PushEvent(&b);
    backend->Frame(1 / 60.0f);
    ASSERT_EQ(input::Input::TouchCount(), 1);
    input::Touch t = input::Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_NEAR(t.position.x, kW * 0.25f, 0.5f);
    EXPECT_NEAR(t.position.y, kH * 0.25f, 0.5f);
    EXPECT_GT(input::Input::MouseScrollDelta().y, 0);
    EXPECT_NEAR(input::Input::GetGamepadAxis(input::GamepadAxis::LeftY), 1.0f, 1e-3f);
    EXPECT_TRUE(input::Input::GetKeyDown(input::KeyCode::JoystickButton0));
}

TEST_F(Window, StaticMeshesParticlesAndWorldCanvasesAreDrawn) {
    MakeCamera(Color(0, 0, 0, 1));
    // A triangle of map geometry on the left, wound either way.
    GameObject* ramp = GameObject::Create("Ramp");
    auto* mesh = ramp->AddComponent<Renderer>();
    // Takes the shape from the vertices and indices below instead of a built-in solid.
    mesh->shape = MeshShape::Mesh;
    mesh->vertices = {{-4, -1, 5}, {-2, -1, 5}, {-3, 1, 5}};
    mesh->indices = {0, 2, 1};
    mesh->material().color = Color(1, 1, 0, 1);
    // A burst of red on the right.
    GameObject* fx = GameObject::Create("Hit");
    fx->transform().SetPosition({3, 0, 5});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->color = Color(1, 0, 0, 1);
    ps->loop = true;
    ps->Play();
    // A world-space panel in the middle, 2 x 2 units at z = 5.
    GameObject* board = GameObject::Create("Board");
    auto* canvas = board->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::RenderMode::WorldSpace;
    // Placed after the switch: a screen canvas keeps its transform at the screen centre.
    board->transform().SetPosition({0, 0, 5});
    // The canvas brought its own RectTransform, so it is fetched here, not added.
    board->GetComponent<ui::RectTransform>()->sizeDelta = {2, 2};
    GameObject* panel = GameObject::Create("Panel");
    panel->transform().SetParent(&board->transform(), false);
    auto* prt = panel->AddComponent<ui::RectTransform>();
    // Fills the parent's rect, so the panel takes the board's 2 by 2 units.
    prt->Stretch();
    panel->AddComponent<ui::Image>()->color = Color(1, 0, 1, 1);

    render::Image shot = Draw();
    // Counts the pixels that satisfy pred in the columns from x0 up to but not including x1, over
    // the full height.
    auto Count = [&](int x0, int x1, auto pred) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = x0; x < x1; ++x) n += pred(Pixel(shot, x, y));
        return n;
    };
    // The thirds keep the three objects apart: the mesh lies left of x = 106, the particles right
    // of 213 and the panel around the middle.
    EXPECT_GT(Count(0, kW / 3, [](auto p) { return p[0] > 100 && p[1] > 100 && p[2] < 40; }), 50)
        << "the static mesh";
    EXPECT_GT(Count(2 * kW / 3, kW, [](auto p) { return p[0] > 100 && p[1] < 40; }), 4)
        << "the particles";
    auto mid = Pixel(shot, kW / 2, kH / 2);
    EXPECT_EQ(mid[0], 255);
    EXPECT_EQ(mid[1], 0);
    EXPECT_EQ(mid[2], 255) << "the world-space panel";
    EXPECT_LT(int(Pixel(shot, kW / 2, kH - 5)[0]), 10) << "and only where it is";
}

TEST_F(Window, FocusedInputFieldShowsACaretAfterItsText) {
    MakeCamera(Color(0, 0, 0, 1));
    Transform* canvas = MakeCanvas();
    GameObject* fieldGo = UiObject("Chat", canvas, {0, 0}, {0, 0}, {300, 40});
    auto* field = fieldGo->AddComponent<ui::InputField>();
    // Field and text share one rect in the bottom-left corner, so scanning x below 300 and y below
    // 40 covers both.
    GameObject* textGo = UiObject("Text", &fieldGo->transform(), {0, 0}, {0, 0}, {300, 40});
    auto* text = textGo->AddComponent<ui::Text>();
    text->color = Color(1, 0, 0, 1);
    text->fontSize = 20;
    text->alignment = ui::TextAnchor::MiddleLeft;
    // The field shows its content through this Text, so "hi" appears in the Text's red and size.
    field->textComponent = text;
    field->SetText("hi");
    render::Image before = Draw();
    // The text's right edge: the last column with any red.
    int textEnd = 0;
    // x is the outer loop and climbs, so the last value stored is the rightmost lit column.
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 40; ++y)
            if (Pixel(before, x, y)[0] > 150) textEnd = x;
    ASSERT_GT(textEnd, 0) << "the text is drawn";
    ASSERT_LT(textEnd, 60);
    field->ActivateInputField();
    world.Step();
    render::Image after = Draw();
    int bar = 0;
    // These columns lie past the text and held no strong red before the field was focused, so red
    // found here is new. The tallest column is kept, which picks out an upright bar.
    for (int x = textEnd + 1; x < textEnd + 12; ++x) {
        int red = 0;
        for (int y = 0; y < 40; ++y) red += Pixel(after, x, y)[0] > 150;
        bar = std::max(bar, red);
    }
    EXPECT_GE(bar, 12) << "a caret one line tall just after the text while focused";
}

TEST_F(Window, TheSwapChainFollowsTheWindowSize) {
    // The GL context that is current belongs to the shared backend, so this is its window.
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 400, 300);
    // The order matters: this frame's swap takes up the new size, and the BeginFrame after it
    // passes the size on to the game.
    backend->Frame(1 / 60.0f);  // the swap picks up the new drawable
    backend->BeginFrame();
    EXPECT_EQ(Application::ScreenWidth(), 400);
    EXPECT_EQ(Application::ScreenHeight(), 300);
    MakeCamera(Color(1, 1, 1, 1));
    render::Image shot = Draw();
    EXPECT_EQ(shot.width, 400);
    EXPECT_EQ(shot.height, 300);
    // The bottom-right corner, which lies outside the old 320 by 240 area.
    EXPECT_EQ(shot.At(399, 299)[0], 255) << "the whole new back buffer is drawn";
    // Back to the usual size, on which the other tests' positions depend.
    SDL_SetWindowSize(w, kW, kH);
    backend->BeginFrame();
    EXPECT_EQ(Application::ScreenWidth(), kW);
}

TEST_F(Window, RunWritesTheScreenshotOfTheLastFrame) {
    SceneManager::Register("Shot", [] { MakeCamera(Color(0, 1, 0, 1)); });
    SceneManager::LoadScene("Shot");
    const std::string path = world.DataDir() + "/shot.png";
    // Run gets these options and not the fixture's backend, so the picture must be 64 by 48 and
    // not the shared window's size.
    render::RunOptions o;
    o.width = 64;
    o.height = 48;
    o.frames = 3;
    o.screenshot = path;
    o.vsync = false;
    ASSERT_EQ(render::Run(o), 0);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The empty braces stand for the end-of-stream iterator, so the whole file is read.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // PNG stores the width in bytes 16 to 19 and the height in 20 to 23, high byte first. Both
    // sizes are below 256, so the last byte holds the full value; the cast is there because char
    // may be signed.
    EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 64u);  // width, low byte
    EXPECT_EQ(static_cast<unsigned char>(bytes[23]), 48u);  // height, low byte
}

namespace {
// Immediate-mode overlay: two overlapping named textures (the second tinted) and a
// centred label tinted green; rects count from the top-left, y down.
class Overlay : public ui::GuiBehaviour {
public:
    // A colour set here applies to everything drawn after it until the next SetColor, so the order
    // of the calls matters. The two textures cover x 20 to 80 and 60 to 100.
    void OnGUI() override {
        ui::GUI::DrawTexture({20, 30, 60, 40}, "gui_icon_a");
        ui::GUI::SetColor({1, 0, 0, 1});
        ui::GUI::DrawTexture({60, 30, 40, 40}, "");
        ui::GUI::SetColor({0, 1, 0, 1});
        ui::GUIStyle style;
        style.fontSize = 24;
        style.alignment = ui::TextAnchor::MiddleCenter;
        ui::GUI::Label({120, 150, 160, 40}, "GUI", style);
    }
};

// Adds up how far red, green and blue are from c in steps of 1/255; alpha is left out. A limit of
// 3 allows one step of rounding per channel.
int Diff(std::array<uint8_t, 4> p, engine::Color c) {
    return std::abs(p[0] - static_cast<int>(std::lround(c.r * 255))) +
           std::abs(p[1] - static_cast<int>(std::lround(c.g * 255))) +
           std::abs(p[2] - static_cast<int>(std::lround(c.b * 255)));
}
}  // namespace

TEST_F(Window, TheGuiPassDrawsTexturesAndLabelsOnTopInOrder) {
    MakeCamera(Color(0, 0, 0, 1));
    Transform* canvas = MakeCanvas();
    // A canvas panel under the GUI's texture: the GUI pass comes last.
    UiObject("Panel", canvas, {0, 1}, {0, 0}, {120, 120})->AddComponent<ui::Image>()->color =
        Color(0, 0, 1, 1);
    GameObject::Create("Overlay")->AddComponent<Overlay>();

    // The back buffer's rows run top to bottom, as GUI rects do: At(x, guiY).
    render::Image shot = Draw();
    const Color icon = render::NameColor("gui_icon_a");
    EXPECT_LE(Diff(shot.At(40, 50), icon), 6) << "the named texture over the canvas panel";
    EXPECT_LE(Diff(shot.At(90, 50), Color(1, 0, 0, 1)), 3) << "the later, tinted texture on top";
    // The texture spans rows 30 to 70, so this probe and the next one each miss it by 5 pixels and
    // must show the blue panel.
    EXPECT_LE(Diff(shot.At(40, 25), Color(0, 0, 1, 1)), 3) << "panel just above the texture";
    EXPECT_LE(Diff(shot.At(40, 75), Color(0, 0, 1, 1)), 3) << "panel just below the texture";
    // Pixel turns y = 50 into row 189, far below the panel's end at row 120. A GUI drawn upside
    // down would show up here.
    EXPECT_LE(Diff(Pixel(shot, 40, 50), Color(0, 0, 0, 1)), 3) << "nothing at the unflipped y";

    int green = 0, inLeft = 0, outside = 0;
    // Scans 10 pixels beyond the label's rect on every side, so glyphs that spill over are counted
    // too.
    for (int y = 140; y < 200; ++y)
        for (int x = 110; x < 290; ++x) {
            auto p = shot.At(x, y);
            const bool lit = p[1] > 100;
            // Checked on every pixel, lit or not: a tint that was ignored would leave red and blue
            // in the glyphs.
            EXPECT_LT(int(p[0]) + p[2], 40) << "white text tinted green at " << x << "," << y;
            const bool inside = x >= 120 && x < 280 && y >= 150 && y < 190;
            if (lit && inside) ++green;
            if (lit && !inside) ++outside;
            if (lit && inside && x < 150) ++inLeft;
        }
    EXPECT_GT(green, 40) << "the label's glyphs";
    EXPECT_EQ(outside, 0) << "a short label stays in its rect";
    EXPECT_EQ(inLeft, 0) << "centred, so the rect's left part is empty";

    // Steady frames reuse the text cache.
    render::Image again = Draw();
    // Nothing in the scene moves, so the second frame has to match the first byte for byte.
    EXPECT_EQ(again.rgba, shot.rgba);
}
