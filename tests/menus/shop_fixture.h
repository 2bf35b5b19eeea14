/*
 * Prepares the state that the shop tests share and gives them helpers to drive the scene and look
 * at the result. SetUp routes the web replies, fills the static tables and the profile, and
 * registers the scenes; OpenShop then loads the shop and sets the shop pointer. Tests change the
 * profile or tables between the two when the scene should start from those values. Select needs
 * the pointer and so has to come after OpenShop. The profile helpers look at live static state,
 * whereas Saved returns the stored text, which shows whether a change was really written.
 */
#pragma once
// The "Shop" scene on the in-memory web API, with a loaded default profile, a weapons
// table whose rows are told apart by price and a stand-in main menu to leave to.
#include <gtest/gtest.h>

#include <string>

#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/UsersController.h"
#include "menus/ShopController.h"
#include "menus/ShopScene.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/store/prefs.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace shoptest {

using IC = InventoryController;

// Eleven levels: damage 10 + level, delays and spreads falling.
inline Weapon TableWeapon(int id) {
    Weapon w;
    w.m_WeaponName = "W" + std::to_string(id);
    for (int l = 0; l < Weapon::kLevelCount; ++l) {
        // Level 0 deals 10 and each level adds 1, so a damage value names its level: 13 is level
        // 3.
        w.m_BaseDamage.push_back(10.0f + l);
        w.m_FireDelay.push_back(0.1f);
        w.m_LoadingTime.push_back(2.25f);
        w.m_Spread.push_back(0.05f);
    }
    // Upgrades start at 50 and purchases at 100 plus the id, so weapon 3 costs 103 to buy and 50
    // for its first upgrade.
    for (int l = 0; l < Weapon::kUpgradeCount; ++l) w.m_UpgradePrice.push_back(50 + l);
    w.m_BoughtPrice = 100 + id;
    w.m_BulltersInClip = 30;
    w.m_Weight = 0.25f;
    return w;
}

class ShopTest : public ::testing::Test {
protected:
    // A reference member has to be bound here. The world is declared before it, so it already
    // exists when the fake server is installed.
    ShopTest() : fake(http::UseFakeServer()) {}

    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        fake.Route("GET", "/GetTime.php").Respond(200, "2026-12-26 10:00:00");
        fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "{}");
        // Weapons are looked up by position, so position and id agree only if the table is empty
        // before this loop.
        for (int id = 0; id < IC::kWeaponCount; ++id) IC::m_Weapons.push_back(TableWeapon(id));
        // The one weapon priced in gems, for tests that need the other currency.
        IC::m_Weapons[2].m_Currency = MoneyType::Gem;
        IC::m_DefaultWeapons = {0, 1, 7, 3, 4, 8};
        IC::LoadDefaultPlayer();
        IC::m_PlayerData->m_IsSFX = false;
        engine::SceneManager::Register(SceneName::MainMenu, [] {});
        menus::RegisterShopScene();
        UsersController::RegisterTemplate();
        users = engine::Object::Instantiate(UsersController::kTemplateName)
                    ->GetComponent<UsersController>();
    }

    void OpenShop() {
        engine::Runtime::Get().LoadSceneNow(SceneName::Shop);
        world.Step();
        shop = ShopController::m_Instance;
        // A failed assertion leaves only this helper; the calling test carries on with a null
        // pointer.
        ASSERT_NE(shop, nullptr);
    }

    static engine::GameObject* Named(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    bool Press(const std::string& name) { return TestInput::Click(world, Named(name)); }
    static bool Shown(const engine::Ref<engine::GameObject>& go) {
        // An empty reference counts as not shown, so expecting false also passes when the object
        // does not exist.
        return go.Get() && go->ActiveInHierarchy();
    }
    static std::string Text(const engine::Ref<ui::Text>& t) { return t.Get() ? t->text : ""; }
    // Selects weapon `id` as a click on its row would.
    void Select(int id) {
        const int c = ShopController::WeaponClass(id);
        // The class is switched only when it differs, so selecting within the open class does not
        // rebuild the selection first.
        if (shop->m_CurrentTabClass != c) shop->ChangeWeaponClass(c);
        engine::GameObject* row = nullptr;
        for (auto& r : shop->m_AllTabs[0]._Classes[static_cast<std::size_t>(c)]._ItemsInPanel)
            if (r.Get() && r->Name() == std::to_string(id)) row = r.Get();
        ASSERT_NE(row, nullptr) << id;
        shop->WeaponButtonClicked(row);
    }
    // The lists are optional in the profile and are dereferenced unchecked, so the profile has to
    // contain them.
    std::vector<int>& Bought() { return *IC::m_PlayerData->m_BoughtWeapons; }
    std::vector<int>& Equipped() { return *IC::m_PlayerData->m_WeaponIDs; }
    int Level(int id) {
        return (*IC::m_PlayerData->m_WeaponUpgrades)[static_cast<std::size_t>(id)];
    }
    static std::string Saved() { return store::Prefs::GetString(IC::kSaveKey, ""); }

    TestWorld world;
    http::FakeServer& fake;
    UsersController* users = nullptr;
    ShopController* shop = nullptr;
};

}  // namespace shoptest
