// The stand-in "MainMenu" scene.
#include <gtest/gtest.h>

#include "core/InventoryController.h"
#include "core/TimeBaseItemsController.h"
#include "menus/MainMenuPlaceholder.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/store/prefs.h"
#include "tests/support/test_world.h"

namespace {

TEST(MainMenuPlaceholderTest, SaysItIsAPlaceholderAndRestartsThePolls) {
    TestWorld world;
    http::FakeServer& fake = http::UseFakeServer();
    // The routes are set before the scene loads, because loading it is what starts the polls.
    fake.Route("GET", "/GetTime.php").Respond(200, "2026-12-26 10:00:00");
    fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "");
    RegisterMainMenuPlaceholder();
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    world.Step(3);

    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "placeholder"));
    // Exactly one request: the scene starts the polls once, and three frames are far too short for
    // a repetition.
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 1u);
    // Stops the test here if no clock was made, since the next line dereferences it.
    ASSERT_NE(TimeBaseItemsController::instance, nullptr);
    EXPECT_EQ(TimeBaseItemsController::instance->m_ServerTime, "2026-12-26 10:00:00");
}

TEST(MainMenuPlaceholderTest, FillsTheMissionSlots) {
    TestWorld world;
    http::UseFakeServer().Route("GET", "/GetTime.php").Respond(200, "2026-12-26 10:00:00");
    store::Prefs::OpenInMemory();
    InventoryController::m_PlayerData = PlayerData{};
    // One mission for each of the classes 0, 1 and 2, so that each of the three daily slots has
    // something to draw from.
    for (int slot = 0; slot < 3; ++slot) {
        Mission m;
        m.m_Class = slot;
        InventoryController::m_Missions.push_back(m);
    }
    RegisterMainMenuPlaceholder();
    // The scene is built during this call, so the slots can be checked without stepping a frame.
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    const auto& slots = InventoryController::m_PlayerData->m_DailyMission;
    ASSERT_TRUE(slots);
    ASSERT_EQ(slots->size(), 3u);
    for (const DailyMission& d : *slots) EXPECT_TRUE(d.CurrentMission);
}

TEST(MainMenuPlaceholderTest, LeavesARealMainMenuAlone) {
    TestWorld world;
    int built = 0;
    // Registered before the placeholder, which must notice the existing scene and stay away. If it
    // replaced it, built would stay 0 and the placeholder warning would be logged.
    engine::SceneManager::Register("MainMenu", [&] { ++built; });
    RegisterMainMenuPlaceholder();
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(engine::Log::Contains("placeholder"));
}

}  // namespace
