// Without a display the client still runs, headless. The display is taken away before SDL
// starts, so this binary holds only these tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/engine.h"
#include "platform/render/backend.h"
#include "tests/support/test_world.h"

TEST(Headless, NoDisplayMeansNoWindowButTheGameRuns) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    TestWorld world;
    int updates = 0;
    engine::SceneManager::Register("Menu", [&] { engine::GameObject::Create("Menu"); });
    engine::SceneManager::LoadScene("Menu");
    // Counts engine steps: the one Frame below brings updates to 1, then Run with o.frames = 4
    // adds four more, which makes 5.
    int frame = engine::Runtime::Get().AddSystem(engine::Phase::LateUpdate, [&] { ++updates; });

    render::Backend backend;
    render::RunOptions o;
    EXPECT_FALSE(backend.Init(o));
    EXPECT_FALSE(backend.IsWindowed());
    EXPECT_TRUE(engine::Application::IsHeadless());
    backend.Frame(1 / 60.0f);  // steps the engine, draws nothing
    EXPECT_EQ(updates, 1);
    std::string err;
    EXPECT_FALSE(backend.SaveScreenshot(world.DataDir() + "/x.png", &err));

    o.frames = 4;
    EXPECT_EQ(render::Run(o), 0);
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
    // frames stays at 4, so the screenshot is what turns the exit code from 0 to 1.
    o.screenshot = world.DataDir() + "/x.png";
    EXPECT_EQ(render::Run(o), 1) << "a screenshot asked for and not written is a failure";
    // The system's lambda holds a reference to the local updates, so it must be gone before the
    // test returns, or a later step would write to a dead variable.
    engine::Runtime::Get().RemoveSystem(frame);
}

TEST(Headless, HeadlessFlagSkipsTheDisplay) {
    TestWorld world;
    render::Backend backend;
    render::RunOptions o;
    o.headless = true;
    EXPECT_FALSE(backend.Init(o));
    EXPECT_TRUE(engine::Application::IsHeadless());
    // No size was given, so this pins the width the game sees when it runs headless with default
    // options.
    EXPECT_EQ(engine::Application::ScreenWidth(), 1280);
}
