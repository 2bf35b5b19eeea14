// The stand-in "MainMenu" scene.
#include <gtest/gtest.h>

#include "core/TimeBaseItemsController.h"
#include "menus/MainMenuPlaceholder.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "tests/support/test_world.h"

namespace {

TEST(MainMenuPlaceholderTest, SaysItIsAPlaceholderAndRestartsThePolls) {
    TestWorld world;
    http::FakeServer& fake = http::UseFakeServer();
    fake.Route("GET", "/GetTime.php").Respond(200, "2026-12-26 10:00:00");
    fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "");
    RegisterMainMenuPlaceholder();
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    world.Step(3);

    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "placeholder"));
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 1u);
    ASSERT_NE(TimeBaseItemsController::instance, nullptr);
    EXPECT_EQ(TimeBaseItemsController::instance->m_ServerTime, "2026-12-26 10:00:00");
}

TEST(MainMenuPlaceholderTest, LeavesARealMainMenuAlone) {
    TestWorld world;
    int built = 0;
    engine::SceneManager::Register("MainMenu", [&] { ++built; });
    RegisterMainMenuPlaceholder();
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(engine::Log::Contains("placeholder"));
}

}  // namespace
