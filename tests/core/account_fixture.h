#pragma once
// Shared set-up of the account tests: catalogues of known sizes, a loaded profile, the two
// menu scenes and the web API client on the in-memory server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/Users.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/http/web_request.h"
#include "platform/store/prefs.h"
#include "tests/support/test_world.h"

namespace account_test {

using IC = InventoryController;

inline constexpr int kWeapons = 47;
inline constexpr int kSkins = 5;
inline constexpr int kGears = 3;  // per slot

// Catalogues as the downloaded tables would leave them, and a fresh default profile.
inline void LoadCatalogues() {
    IC::m_Weapons.assign(kWeapons, Weapon{});
    IC::m_Skins.assign(kSkins, Skin{});
    IC::m_HeadGears.assign(kGears, Gear{});
    IC::m_BodyGears.assign(kGears, Gear{});
    IC::m_FootGears.assign(kGears, Gear{});
    IC::m_DefaultWeapons = {0, 1, 7, 3, 4, 8};
    IC::_DefCoins = 500;
    IC::_DefGems = 10;
}

// A complete, importable account record.
inline Users GoodRecord() {
    Users u;
    u.username = "Alice";
    u.fbId = "alice";
    u.weapons = "0,1,7,3,4,8,12";
    u.CurrentWeapons = "12,1,7,3,4,8";
    u.skins = "0,2";
    u.coins = 1234;
    u.gems = 56;
    u.xp = 789;
    u.CurrentSkinID = 2;
    u.CurrentCostums = "1,-1,2";
    u.HeadGear = "1";
    u.BodyGear = "";
    u.FootGear = "0,2";
    u.Loots = "3,0,1,2,0,0";
    u.BoosterMP = "200";
    u.IncomeBoosterTime = "2026-12-26 10:00:00";
    u.MonthlyReward = "";
    u.WeeklyReward = "";
    u.Misc = "0,0,0";
    std::vector<int> upgrades(kWeapons, 0);
    upgrades[0] = 3;
    upgrades[12] = 10;
    u.upgrades = GameProps::ListToString(upgrades);
    return u;
}

class AccountTest : public ::testing::Test {
protected:
    AccountTest() : fake(http::UseFakeServer()) {
        LoadCatalogues();
        IC::LoadDefaultPlayer();
        engine::SceneManager::Register(SceneName::Connection, [] {});
        engine::SceneManager::Register(SceneName::MainMenu, [] {});
        engine::SceneManager::Register("Shop", [] {});
        engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
    }

    // The client as the start-up scene creates it.
    UsersController& Client() {
        if (!client) {
            UsersController::RegisterTemplate();
            client = engine::Object::Instantiate(UsersController::kTemplateName)
                         ->GetComponent<UsersController>();
        }
        return *client;
    }

    void SignIn(const std::string& id) {
        store::Prefs::SetString(UsersController::kFBIDKey, id);
        if (client) client->m_FBID = id;
    }

    const std::string& Scene() const { return engine::SceneManager::ActiveSceneName(); }

    std::size_t Count(const std::string& method, const std::string& function) const {
        return fake.CountOf(method, "/api/" + function);
    }

    // The last request to a function, or nullptr.
    const http::FakeRequest* Last(const std::string& function) const {
        const http::FakeRequest* found = nullptr;
        for (const auto& r : fake.Requests()) {
            if (r.path.rfind("/api/" + function, 0) == 0) found = &r;
        }
        return found;
    }

    TestWorld world;
    http::FakeServer& fake;
    UsersController* client = nullptr;
};

}  // namespace account_test
