// Frame cost of the windowed client for a match-like scene at 1280x720: a floor and
// walls, 16 capsule bodies and a HUD canvas of 30 widgets with text. Needs a display
// (xvfb-run). Set RENDER_BENCH_SHOT=file.png to keep a screenshot of the scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/engine/engine.h"
#include "platform/render/backend.h"
#include "platform/render/gl_api.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Created on the first call and kept for the whole process. A failed Init is kept as nullptr as
// well, because a static initializer runs only once, so later benchmarks skip without trying the
// display again.
render::Backend* Shared() {
    static render::Backend* backend = [] {
        auto* b = new render::Backend();
        render::RunOptions o;
        o.width = 1280;
        o.height = 720;
        // With vsync on, each swap could wait for the display, and the wall-clock benchmark would
        // measure the refresh rate.
        o.vsync = false;
        if (!b->Init(o)) {
            delete b;
            return static_cast<render::Backend*>(nullptr);
        }
        return b;
    }();
    return backend;
}

GameObject* Ui(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos,
               Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(parent, false);
    auto* rt = go->AddComponent<ui::RectTransform>();
    // One point serves as both anchors and the pivot, so the widget keeps a fixed size and hangs
    // by its own matching corner. Anchor {1, 0} with position {-20, 20} puts its bottom right
    // corner 20 units in from that corner of the parent.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return go;
}

ui::Text* Label(Transform* parent, Vector2 anchor, Vector2 pos, const std::string& text, int size) {
    auto* t = Ui("Text", parent, anchor, pos, {260, 40})->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = Color::white();
    t->alignment = ui::TextAnchor::MiddleCenter;
    return t;
}

// The parts of the scene that Step changes on each frame. Build fills them in, and Step uses timer
// and health without a null check, so Build has to run first.
struct Scene {
    ui::Text* timer = nullptr;
    ui::Image* health = nullptr;
    std::vector<GameObject*> bodies;
};

void Build(Scene& s) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    // The camera stands outside WallS and looks over it: the wall is at z -20, centred at height 2
    // and 4 high, so its top is at 4, below the camera's 6.
    cam->transform().SetPosition({0, 6, -22});
    cam->transform().SetEulerAngles({15, 0, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    sun->transform().SetEulerAngles({50, -30, 0});

    auto box = [](const char* name, Vector3 pos, Vector3 size, Color c, MeshShape shape) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        auto* r = go->AddComponent<Renderer>();
        r->shape = shape;
        r->size = size;
        r->material().color = c;
        return go;
    };
    box("Floor", {0, 0, 0}, {40, 1, 40}, Color(0.45f, 0.5f, 0.4f), MeshShape::Plane);
    box("WallN", {0, 2, 20}, {40, 4, 1}, Color(0.6f, 0.55f, 0.5f), MeshShape::Box);
    box("WallS", {0, 2, -20}, {40, 4, 1}, Color(0.6f, 0.55f, 0.5f), MeshShape::Box);
    box("WallE", {20, 2, 0}, {1, 4, 40}, Color(0.55f, 0.5f, 0.5f), MeshShape::Box);
    box("WallW", {-20, 2, 0}, {1, 4, 40}, Color(0.55f, 0.5f, 0.5f), MeshShape::Box);
    for (int i = 0; i < 16; ++i) {
        // A grid of four by four inside the walls. Body 5 has column 5 % 4 = 1 and row 5 / 4 = 1,
        // so it stands at x -12 + 8 = -4 and z -4 + 6 = 2.
        GameObject* b = box("Body",
                            {-12.0f + 8.0f * static_cast<float>(i % 4), 1,
                             -4.0f + 6.0f * static_cast<float>(i / 4)},
                            {1, 2, 1}, Color(1, 1, 1), MeshShape::Capsule);
        // Each body gets a texture name of its own: odd ones skin_1 to skin_15, even ones flag_0,
        // flag_26 and so on to flag_182. Shared names would let bodies share textures and make the
        // scene cheaper.
        b->GetComponent<Renderer>()->material().mainTexture =
            i % 2 ? "skin_" + std::to_string(i) : "flag_" + std::to_string(i * 13);
        s.bodies.push_back(b);
    }

    GameObject* canvasGo = GameObject::Create("HUD");
    auto* canvas = canvasGo->AddComponent<ui::Canvas>();
    // Equal to the window size set in Shared, so widget sizes stand for window pixels; change the
    // two together.
    canvas->referenceResolution = {1280, 720};
    Transform* c = &canvasGo->transform();
    // Bars, icons, buttons and labels: 30 widgets.
    GameObject* hpBack = Ui("HPBack", c, {0, 0}, {20, 20}, {300, 28});
    hpBack->AddComponent<ui::Image>()->color = Color(0, 0, 0, 0.5f);
    // The bar has the size of its parent and no offset, so it covers the dark back exactly, and
    // the back shows wherever the fill falls short.
    GameObject* hp = Ui("HP", &hpBack->transform(), {0, 0}, {0, 0}, {300, 28});
    s.health = hp->AddComponent<ui::Image>();
    s.health->color = Color(0.8f, 0.1f, 0.1f);
    s.health->type = ui::Image::Type::Filled;
    s.health->fillMethod = ui::Image::FillMethod::Horizontal;
    GameObject* armor = Ui("Armor", c, {0, 0}, {20, 56}, {300, 16});
    auto* a = armor->AddComponent<ui::Image>();
    a->color = Color(0.2f, 0.4f, 0.9f);
    a->type = ui::Image::Type::Filled;
    // A second fill method beside the horizontal one of the health bar; its amount stays at 0.7,
    // as Step doesn't touch it.
    a->fillMethod = ui::Image::FillMethod::Radial360;
    a->SetFillAmount(0.7f);
    const char* buttons[] = {"Fire", "Reload", "Jump", "Grenade", "Zoom", "Chat", "Map", "Knife"};
    for (int i = 0; i < 8; ++i) {
        // Two rows of four, counted leftwards and upwards from the bottom right corner. Button 5,
        // "Chat", lies at x -20 - 90 = -110 and y 20 + 90 = 110; steps of 90 leave gaps of 10
        // between buttons 80 wide.
        GameObject* b = Ui(
            buttons[i], c, {1, 0},
            {-20.0f - 90.0f * static_cast<float>(i % 4), 20.0f + 90.0f * static_cast<float>(i / 4)},
            {80, 80});
        auto* img = b->AddComponent<ui::Image>();
        img->sprite = std::string("btn_") + buttons[i];
        img->color = Color(1, 1, 1, 0.8f);
        b->AddComponent<ui::Button>()->SetTargetGraphic(img);
        Label(&b->transform(), {0.5f, 0.5f}, {0, 0}, buttons[i], 16)->color = Color::black();
    }
    for (int i = 0; i < 5; ++i) {
        // The pivot is in the middle, so offsets from -200 to 200 centre the five slots on the
        // canvas.
        GameObject* slot =
            Ui("Slot", c, {0.5f, 0}, {-200.0f + 100.0f * static_cast<float>(i), 20}, {90, 50});
        slot->AddComponent<ui::Image>()->sprite = "weapon_" + std::to_string(i);
    }
    GameObject* flag = Ui("Flag", c, {0, 1}, {20, -20}, {72, 48});
    flag->AddComponent<ui::RawImage>()->texture = "flag_42";
    s.timer = Label(c, {0.5f, 1}, {0, -10}, "00:00", 32);
    Label(c, {0, 1}, {100, -20}, "Player <color=#ffcc00>Level 12</color>", 20);
    Label(c, {1, 1}, {-20, -20}, "Kills 7  Deaths 3", 20);
    Label(c, {0, 0}, {330, 20}, "100", 22);
    Label(c, {0.5f, 0.5f}, {0, 120},
          "<color=red>Enemy</color> killed by <color=#44ff44>You</color>", 18);
    GameObject* cross = Ui("Crosshair", c, {0.5f, 0.5f}, {0, 0}, {24, 24});
    cross->AddComponent<ui::Image>()->color = Color(1, 1, 1, 0.7f);
    GameObject* mini = Ui("MiniMap", c, {1, 1}, {-20, -60}, {160, 160});
    mini->AddComponent<ui::Image>()->color = Color(0.1f, 0.1f, 0.1f, 0.6f);
}

// The frame number is the only input, so each benchmark plays the same sequence from frame 0.
void Step(Scene& s, int frame) {
    // Counts down from ten minutes at 60 frames a second: frame 90 gives 600 - 1 = 599, shown as
    // "09:59". The text therefore changes on one frame in 60.
    int secs = 600 - frame / 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", secs / 60, secs % 60);
    s.timer->text = buf;
    // Rises from 0.5 to 0.995 over 100 frames, then drops back; frame 50 gives 0.75. The fill
    // differs from one frame to the next, so the bar can't be drawn from an unchanged layout.
    s.health->SetFillAmount(0.5f + 0.5f * static_cast<float>(frame % 100) / 100.0f);
    for (size_t i = 0; i < s.bodies.size(); ++i)
        s.bodies[i]->transform().SetEulerAngles({0, static_cast<float>(frame * 2 + i * 20), 0});
}

// The shared window, or nullptr with the benchmark marked skipped.
render::Backend* Window(benchmark::State& state) {
    render::Backend* b = Shared();
    // SkipWithError only marks the benchmark and returns here, so the caller has to leave on
    // nullptr before it builds a scene.
    if (!b) state.SkipWithError("no display: run under xvfb-run");
    return b;
}

// One client frame: the engine step plus building and issuing the draw. Returns the time
// the draw took, in milliseconds.
double ClientFrame(render::Backend* b, TestWorld& world, Scene& s, int frame) {
    // The scene changes before the engine step, so that step and the draw after it work on this
    // frame's values.
    Step(s, frame);
    b->BeginFrame();
    world.Step();
    // The clock starts after the engine step: the result covers Render alone, while the
    // benchmark's own timer covers the whole frame.
    auto t0 = std::chrono::steady_clock::now();
    b->Render();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Swaps the GL entry points for ones that do nothing while it lives, so the software
// rasterizer's threads and locks do not count. One real frame first makes the textures
// and meshes.
struct NullDriver {
    explicit NullDriver(render::Backend* b) {
        b->Render();
        // Waits until the real frame is finished before the entry points change under it.
        glFinish();
        render::gl::UseNullDriver(true);
    }
    // The backend is shared, so the real entry points have to be back before another benchmark
    // draws with it.
    ~NullDriver() { render::gl::UseNullDriver(false); }
    // A copy's destructor would bring the real driver back while the first object still counts on
    // the null one.
    NullDriver(const NullDriver&) = delete;
    NullDriver& operator=(const NullDriver&) = delete;
};

// The client's side: the engine frame plus building and issuing the draw (no GPU wait).
void BM_HudSceneCpu(benchmark::State& state) {
    render::Backend* b = Window(state);
    if (!b) return;
    TestWorld world;
    Scene s;
    Build(s);
    int frame = 0;
    double renderMs = 0;
    for (auto _ : state) {
        renderMs += ClientFrame(b, world, s, frame++);
        // The wait happens on each frame, outside the timing, so queued drawing can't pile up and
        // slow a later, timed frame.
        state.PauseTiming();
        glFinish();  // the GPU's share is not the client's
        state.ResumeTiming();
    }
    // The mean draw time of a frame; the benchmark's own figure also holds the scene changes and
    // the engine step.
    state.counters["render_ms"] =
        benchmark::Counter(renderMs / static_cast<double>(state.iterations()));
    state.counters["scene_draws"] = b->Stats().sceneDrawCalls;
    state.counters["ui_draws"] = b->Stats().uiDrawCalls;
    state.counters["ui_items"] = b->Stats().uiItems;
}
BENCHMARK(BM_HudSceneCpu)->Unit(benchmark::kMillisecond);

// The client's own CPU work alone: the same frames on the do-nothing GL entry points.
void BM_HudSceneClientOnly(benchmark::State& state) {
    render::Backend* b = Window(state);
    if (!b) return;
    TestWorld world;
    Scene s;
    Build(s);
    // Made after Build, so its one real frame sees the complete scene. Declared last, it is also
    // destroyed first, and the real driver is back before the scene's world goes.
    NullDriver null(b);
    int frame = 0;
    double renderMs = 0;
    for (auto _ : state) renderMs += ClientFrame(b, world, s, frame++);
    state.counters["render_ms"] =
        benchmark::Counter(renderMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HudSceneClientOnly)->Unit(benchmark::kMillisecond);

// A map-sized scene: the HUD scene plus N static boxes, client side only.
void BM_MapSceneClientOnly(benchmark::State& state) {
    render::Backend* b = Window(state);
    if (!b) return;
    TestWorld world;
    Scene s;
    Build(s);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* go = GameObject::Create("Crate");
        // Rows of 50 crates, one unit apart. Crate 125 has column 25 and row 2, so it lies at x 0
        // and z -18.
        go->transform().SetPosition(
            {static_cast<float>(i % 50) - 25, 0.5f, static_cast<float>(i / 50) - 20});
        go->AddComponent<Renderer>()->material().color = Color(0.5f, 0.4f, 0.3f);
    }
    // Has to follow the crates, or their meshes would first be needed when the entry points
    // already do nothing.
    NullDriver null(b);
    int frame = 0;
    for (auto _ : state) ClientFrame(b, world, s, frame++);
}
// The argument is the crate count read by state.range(0): 2000 fill 40 rows, z -20 to 19.
BENCHMARK(BM_MapSceneClientOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

// Whole frames as the player gets them: engine, draw, software rasterizing, swap.
void BM_HudSceneWall(benchmark::State& state) {
    render::Backend* b = Window(state);
    if (!b) return;
    TestWorld world;
    Scene s;
    Build(s);
    int frame = 0;
    for (auto _ : state) {
        Step(s, frame++);
        // Takes the place of the BeginFrame, world step and Render calls in ClientFrame, with a
        // fixed step of a sixtieth of a second.
        b->Frame(1 / 60.0f);
        // Inside the timing here, unlike in BM_HudSceneCpu, so the rasterizer's work counts.
        glFinish();
    }
    // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Runs after the timed loop. The scene is drawn once more because the last Frame has already
    // swapped its picture away.
    if (const char* shot = std::getenv("RENDER_BENCH_SHOT")) {
        b->Render();
        std::string err;
        if (!b->SaveScreenshot(shot, &err)) state.SkipWithError(err.c_str());
    }
}
// Wall-clock time, since the rasterizer's threads don't show in the CPU time of this one.
BENCHMARK(BM_HudSceneWall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
