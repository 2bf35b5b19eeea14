/*
 * Runs the start-up chain of the "Connection" scene against a fake server and lets tests watch how
 * far it gets. The constructor registers the scenes and gives each request of a normal start a
 * good answer. A test then routes a path again to break that step, calls Start to load the scene
 * and run frames, and reads the outcome from the info panel, the active scene and the request
 * counts. Changes to the answers have to come before Start, since the chain runs inside it.
 */
#pragma once
// Shared set-up of the start-up tests: the "Connection" scene with stand-ins for the two
// services whose code lives elsewhere, a recording "MainMenu", and the data host on the
// in-memory server answering with the shipped tables.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/ConnectionController.h"
#include "core/ConnectionScene.h"
#include "core/InventoryController.h"
#include "core/KVDAchievement.h"
#include "core/SceneName.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/http/web_request.h"
#include "platform/services/notifications.h"
#include "platform/store/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "rewards/AdsManager.h"
#include "tests/support/test_world.h"

namespace startup_test {

// The order matters: tests pick a table by its index, such as 0 for Weapons.csv and 4 for
// Other.csv.
inline constexpr const char* kTables[] = {"Weapons.csv", "Skins.csv", "Missions.csv", "Gears.csv",
                                          "Other.csv"};

// Read in binary mode so that line ends reach the parser unchanged. A file that cannot be opened
// gives an empty string, which start-up then reports as a table without content.
inline std::string ShippedTable(const std::string& file) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/content/Vask/Data/" + file,
                     std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

inline std::string TablePath(const std::string& file) {
    return "/Vask/Data/" + file;
}

class StartupTest : public ::testing::Test {
protected:
    StartupTest() : fake(http::UseFakeServer()) {
        store::Prefs::OpenInMemory();
        services::LocalNotifications::Initialize();
        AdsManager::RegisterTemplate();
        RegisterConnectionScene();
        // Builds nothing and only counts, so reaching the menu can be tested without the real one.
        engine::SceneManager::Register("MainMenu", [this] { ++mainMenuLoads; });
        // Wraps the real achievement build in a counter, so a test can see both its result and how
        // often it ran.
        ConnectionController::m_SetAchievements = [this] {
            ++achievementBuilds;
            KVDAchievementTable::SetAchievements();
        };

        fake.Route("GET", "/").Respond(200, "OK");
        fake.Route("GET", "/Vask/Version/Android").Respond(200, "1.0");
        fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "");
        for (const char* file : kTables)
            fake.Route("GET", TablePath(file)).Respond(200, ShippedTable(file));
        fake.Route("GET", "/GetTime.php").Respond(200, "2026-12-26 10:00:00");
    }

    // Loads "Connection" and lets the chain run.
    void Start(int frames = 40) {
        engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
        world.Step(frames);
    }

    ConnectionController* Controller() const {
        return engine::Object::FindObjectOfType<ConnectionController>();
    }

    // The message is the text on the panel's fourth child. The marker strings keep a missing
    // controller, panel or text from crashing the test and show up in the failed comparison
    // instead.
    std::string InfoText() const {
        ConnectionController* c = Controller();
        if (!c || !c->m_InfoPanel) return "<no panel>";
        auto* text = c->m_InfoPanel->transform().GetChild(3)->gameObject().GetComponent<ui::Text>();
        return text ? text->text : "<no text>";
    }

    bool Shown(engine::GameObject* panel) const { return panel && panel->ActiveSelf(); }

    std::size_t Count(const std::string& path) const { return fake.CountOf("GET", path); }

    const std::string& Scene() const { return engine::SceneManager::ActiveSceneName(); }

    static int ObjectsFrom(const std::string& templateName) {
        int n = 0;
        for (const auto& o : engine::Runtime::Get().Objects())
            if (!o->IsDestroyed() && o->TemplateName() == templateName) ++n;
        return n;
    }

    // Clicks the button at this child index of a panel.
    static void Click(engine::GameObject* panel, int child) {
        auto* button = panel->transform().GetChild(child)->gameObject().GetComponent<ui::Button>();
        // A failed assertion returns from this helper only; the calling test goes on after it.
        ASSERT_NE(button, nullptr);
        button->onClick.Invoke();
    }

    TestWorld world;
    http::FakeServer& fake;
    int mainMenuLoads = 0;
    int achievementBuilds = 0;
};

}  // namespace startup_test
