// Sixteen players in one room, each holding an automatic weapon and firing every frame it
// can: the weapon logic of one frame (fire tests and shots, their calls to every copy and
// the effects they show, the timed ends of shots and reloads, the crosshair), against the
// same room with nobody firing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/InventoryController.h"
#include "core/TableParsers.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "player/WeaponController.h"
#include "player/WeaponRig.h"

namespace {

constexpr int kPlayers = 16;
constexpr float kFrame = 1.0f / 60.0f;
// The automatic weapons: M4A, AK47, UZI, TMP SMG, MP69, minigun.
constexpr int kAutomatics[] = {0, 2, 9, 10, 11, 13};

std::string Table(const char* name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/content/Vask/Data/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Trigger : engine::Component {
    std::vector<WeaponController*> players;
    bool firing = false;
    void Update() override {
        if (!firing) return;
        for (WeaponController* wc : players) wc->Fire(&wc->transform());
    }
};

Trigger* Room() {
    engine::Log::SetPrinting(false);
    engine::Runtime::Get().Reset();
    net::Network::Reset();
    TableParsers::CreateWeaponsFromData(Table("Weapons.csv"));
    TableParsers::CreateOtherData(Table("Other.csv"));
    PlayerData p;
    p.m_WeaponUpgrades = std::vector<int>(InventoryController::kWeaponCount, 0);
    p.BoostActivateTime = std::vector<std::string>(InventoryController::kBoostCount);
    p.m_IsSFX = true;
    InventoryController::m_PlayerData = p;
    engine::Templates::Register("Player", [] {
        auto* go = engine::GameObject::Create("Player");
        go->AddComponent<net::NetworkView>();
        WeaponRig::AddTo(*go);
        return go;
    });
    engine::SceneManager::Register("Map", [] {});
    engine::SceneManager::LoadScene("Map");
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) engine::Runtime::Get().Frame(kFrame);
    };
    frames(1);
    net::Network::SetAutoJoinLobby(false);
    net::Network::ConnectUsingSettings("1.0");
    frames(3);
    net::Network::GetClient().JoinOrCreateRoom("R", {});
    frames(3);
    net::Network::SetMessageQueueRunning(true);
    auto* trigger = engine::GameObject::Create("Trigger")->AddComponent<Trigger>();
    for (int i = 0; i < kPlayers; ++i) {
        InventoryController::m_PlayerData->m_WeaponIDs =
            std::vector<int>{kAutomatics[i % std::size(kAutomatics)]};
        engine::GameObject* go = net::Network::Instantiate("Player", {float(i), 0, 0}, {});
        trigger->players.push_back(go->GetComponent<WeaponController>());
        frames(1);
    }
    frames(30);  // past the drawing time
    for (WeaponController* wc : trigger->players)
        wc->CurrentWeapon()->m_DefAllAmmoCount = 1'000'000;  // reloads, but never dry
    return trigger;
}

void Run(benchmark::State& state, bool firing) {
    Trigger* trigger = Room();
    trigger->firing = firing;
    for (int i = 0; i < 120; ++i) engine::Runtime::Get().Frame(kFrame);
    auto rounds = [&] {
        long n = 0;
        for (WeaponController* wc : trigger->players)
            n += wc->CurrentWeapon()->m_DefAmmoInClip + wc->CurrentWeapon()->m_DefAllAmmoCount;
        return n;
    };
    const long before = rounds();
    for (auto _ : state) engine::Runtime::Get().Frame(kFrame);
    // Shots fired per frame, all sixteen together.
    state.counters["shots"] = benchmark::Counter(static_cast<double>(before - rounds()) /
                                                 static_cast<double>(state.iterations()));
    net::Network::Disconnect();
    engine::Runtime::Get().Reset();
}

void BM_SixteenPlayersFiring(benchmark::State& state) {
    Run(state, true);
}
void BM_SixteenPlayersHolding(benchmark::State& state) {
    Run(state, false);
}

}  // namespace

BENCHMARK(BM_SixteenPlayersFiring)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixteenPlayersHolding)->Unit(benchmark::kMicrosecond);
