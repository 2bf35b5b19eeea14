#pragma once
// The weapons on a player object: the downloaded tables from assets/, a profile, a HUD
// and a player controller that record what the weapons ask of them, and the game client
// in a room of a chosen game type against scripted peers (tests/match's fixture).
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/InventoryController.h"
#include "core/TableParsers.h"
#include "platform/audio/audio.h"
#include "player/WeaponController.h"
#include "player/WeaponHud.h"
#include "player/WeaponRig.h"
#include "tests/match/match_fixture.h"

namespace weapontest {

inline std::string ReadAsset(const std::string& name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/content/Vask/Data/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FakeHud : WeaponHud {
    std::map<int, std::string> texts;  // by slot
    std::map<int, int> counts;         // by slot
    std::vector<int> infos;
    float infoTime = -1;
    int defaultButtons = 0;
    engine::Vector3 sight{1, 1, 1};
    int sightCalls = 0;
    bool zoomButton = false;
    std::vector<int> slots;  // what GetCurrentWeapons gives
    std::vector<int> uiIDs;

    void SetWeaponUI(const std::string&, WeaponType, int id) override { uiIDs.push_back(id); }
    std::vector<int> GetCurrentWeapons() const override { return slots; }
    void ChangeWeaponAmmoStatus(int n, int slot) override { counts[slot] = n; }
    void ChangeWeaponAmmoStatus(const std::string& t, int slot) override { texts[slot] = t; }
    void SetWeaponInfo(int id, float t) override {
        infos.push_back(id);
        infoTime = t;
    }
    void SelectDefaultButtons() override { ++defaultButtons; }
    void SetSightScale(engine::Vector3 s) override {
        sight = s;
        ++sightCalls;
    }
    void ShowZoomButton(bool z) override { zoomButton = z; }
    bool Showed(int info) const {
        return std::find(infos.begin(), infos.end(), info) != infos.end();
    }
};

struct FakeHolder : WeaponHolder {
    WeaponController* controller = nullptr;
    FakeHud hud;
    int cancelFires = 0;
    bool zoom = true;
    void CancelFire() override {
        ++cancelFires;
        if (WeaponBase* w = controller->CurrentWeapon()) w->CancelFire();
    }
    void SetZoom(bool z) override { zoom = z; }
    WeaponHud* Hud() const override { return const_cast<FakeHud*>(&hud); }
};

inline constexpr const char* kPlayerTemplate = "WeaponPlayer";

class WeaponTest : public matchtest::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        TableParsers::CreateWeaponsFromData(ReadAsset("Weapons.csv"));
        TableParsers::CreateOtherData(ReadAsset("Other.csv"));
        PlayerData p;
        p.m_WeaponIDs = std::vector<int>{0, 1, 7, 3, 4, 8};
        p.m_WeaponUpgrades = std::vector<int>(InventoryController::kWeaponCount, 0);
        p.BoostActivateTime = std::vector<std::string>(InventoryController::kBoostCount);
        p.m_IsSFX = true;
        InventoryController::m_PlayerData = p;
        engine::Templates::Register(kPlayerTemplate, [] {
            auto* go = engine::GameObject::Create(kPlayerTemplate);
            go->AddComponent<net::NetworkView>();
            WeaponRig::AddTo(*go);
            return go;
        });
        engine::Log::StartCapture();
    }
    void TearDown() override { engine::Log::StopCapture(); }

    static PlayerData& Profile() { return *InventoryController::m_PlayerData; }

    // The own player in the game client's room; its loadout runs on the next frame.
    WeaponController* Spawn() {
        engine::GameObject* go = net::Network::Instantiate(kPlayerTemplate, {}, {});
        if (!go) return nullptr;
        auto* wc = go->GetComponent<WeaponController>();
        holder.controller = wc;
        wc->PC = &holder;
        Step();
        return wc;
    }
    // A weapon of a player object that never went on the network: for the weapon's own
    // rules, with this fixture's HUD.
    WeaponBase* Loose(int id) {
        if (!loose) {
            loose = engine::GameObject::Create("Loose");
            looseController = WeaponRig::AddTo(*loose);
            looseController->PC = &looseHolder;
            // No loadout: the tests initialise the weapons themselves.
            looseController->SetEnabled(false);
            looseHolder.controller = looseController;
        }
        WeaponBase* w = looseController->m_Weapons[static_cast<size_t>(id)];
        w->m_Owner = looseController;
        looseController->m_CurrentWeaponID = id;
        return w;
    }
    FakeHud& Hud() { return holder.hud; }
    FakeHud& LooseHud() { return looseHolder.hud; }

    FakeHolder holder;
    FakeHolder looseHolder;
    engine::GameObject* loose = nullptr;
    WeaponController* looseController = nullptr;
};

}  // namespace weapontest
