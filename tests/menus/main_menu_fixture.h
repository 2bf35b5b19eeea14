/*
 * Builds the world the menu tests run in and gives them short helpers to drive it. SetUp answers
 * the web routes, fills the item tables, loads the default profile and registers the scenes, but
 * leaves the menu closed. A test first adjusts the static profile and then calls OpenMenu, which
 * loads the scene and fills the menu pointer. From there Press clicks a control by its object's
 * name, and Shown and Scene read the result.
 */
#pragma once
// The main menu scene on the in-memory web API and the in-process multiplayer service,
// with a loaded default profile and stand-in scenes to leave to.
#include <gtest/gtest.h>

#include <string>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/UsersController.h"
#include "menus/MainMenuController.h"
#include "menus/MainMenuScene.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/store/prefs.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace menutest {

using IC = InventoryController;

class MainMenuTest : public ::testing::Test {
protected:
    MainMenuTest() : fake(http::UseFakeServer()) {}

    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        fake.Route("GET", "/GetTime.php").Respond(200, "2026-12-26 10:00:00");
        fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "");
        IC::m_Weapons.assign(47, Weapon{});
        IC::m_Skins.assign(5, Skin{});
        IC::m_HeadGears.assign(3, Gear{});
        IC::m_BodyGears.assign(3, Gear{});
        IC::m_FootGears.assign(3, Gear{});
        IC::m_DefaultWeapons = {0, 1, 7, 3, 4, 8};
        IC::LoadDefaultPlayer();
        // An empty builder is enough to make a scene loadable. The loot scene is left out on
        // purpose: a test relies on its load failing.
        for (const char* scene :
             {SceneName::Connection, SceneName::Shop, SceneName::RoomBrowser, SceneName::Tutorial})
            engine::SceneManager::Register(scene, [] {});
        menus::RegisterMainMenuScene();
        UsersController::RegisterTemplate();
        users = engine::Object::Instantiate(UsersController::kTemplateName)
                    ->GetComponent<UsersController>();
    }

    // May be called again in one test; each call points menu at the new scene's controller.
    void OpenMenu() {
        engine::Runtime::Get().LoadSceneNow(SceneName::MainMenu);
        world.Step();
        menu = engine::Object::FindObjectOfType<MainMenuController>();
        ASSERT_NE(menu, nullptr);
    }

    static engine::GameObject* Named(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    bool Press(const std::string& name) { return TestInput::Click(world, Named(name)); }
    static const std::string& Scene() { return engine::SceneManager::ActiveSceneName(); }
    static bool Shown(const engine::Ref<engine::GameObject>& go) {
        return go.Get() && go->ActiveInHierarchy();
    }
    // Sets the stored id and the live one together, without going through a login.
    void SignIn(const std::string& id) {
        store::Prefs::SetString(UsersController::kFBIDKey, id);
        users->m_FBID = id;
    }

    TestWorld world;
    http::FakeServer& fake;
    UsersController* users = nullptr;
    MainMenuController* menu = nullptr;
};

}  // namespace menutest
