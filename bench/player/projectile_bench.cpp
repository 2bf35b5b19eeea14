// A fight with projectiles: 20 grenades and 10 missiles in flight over a floor among eight
// players' hit boxes, and 5 grenades bursting every frame (radius damage, the explosion
// calls and their effects): physics and game logic of one frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/InventoryController.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/net/transport.h"
#include "platform/physics/physics.h"
#include "player/Granade.h"
#include "player/HitCollider.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"
#include "player/ProjectileTemplates.h"
#include "player/RPGMissle.h"
#include "player/WeaponController.h"
#include "player/WeaponRig.h"

namespace {

// Measures whole Runtime frames of a networked fight that keeps itself going. Fight resets the
// shared engine and network state, registers the templates and the scene, joins a room on an
// in-process server and spawns the players. A Thrower component then works inside each frame,
// replacing projectiles that are gone and adding the requested bursts, so its own work is part of
// the measured time. Run lets the scene settle, times the frames, reads the counters and tears
// everything down.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGrenadeID = 8, kLauncherID = 4;

// Connecting, joining and spawning advance as frames run, so the setup uses this to wait.
void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Runtime::Get().Frame(kFrame);
}

// Takes the damage calls as the victim's handler would, without its consequences.
struct DamageSink : net::NetworkBehaviour {
    long taken = 0;
    void TakeDamage(int32_t damage, int32_t, uint8_t, uint8_t) { taken += damage; }
    void BindRpcs(net::RpcTable& table) override {
        // The handler is bound under the name the damage call carries, so the string has to match
        // the caller's.
        table.Add("TakeDamage", &DamageSink::TakeDamage);
    }
};

// Keeps the flying counts and throws the bursting grenades.
struct Thrower : engine::Component {
    engine::Ref<WeaponController> wc;
    int bursts = 0;
    // Seconds until a flying grenade bursts: 3600 frames, far beyond the warm-up, so these
    // grenades mostly fly and roll instead of exploding.
    float fuse = 60;
    std::vector<engine::Ref<Granade>> grenades;
    std::vector<engine::Ref<RPGMissle>> missiles;
    template <class T>
    static int Alive(std::vector<engine::Ref<T>>& list) {
        // A reference whose object is gone yields null and is erased, so the size left is the live
        // count. Update and the final counters both rely on this.
        std::erase_if(list, [](const engine::Ref<T>& r) { return !r.Get(); });
        return static_cast<int>(list.size());
    }
    void Update() override {
        // The component exists before Fight gives it a weapon controller, and it does nothing
        // until then.
        if (!wc) return;
        // Counts up from the number alive: with 17 left, n runs 17, 18, 19 and three are thrown.
        for (int n = Alive(grenades); n < 20; ++n) grenades.push_back(Throw(fuse, {0, 0, 1}));
        // The index also picks the lane, from x = -10 for n = 0 to x = 8 for n = 9. A single
        // replacement for a lost missile thus starts at x = 8, whichever one was lost.
        for (int n = Alive(missiles); n < 10; ++n) {
            wc->SpawnMissle({float(n) * 2 - 10, 3, -20}, engine::Quaternion::identity(),
                            {0, 0.02f, 1}, uint8_t(kLauncherID));
            // The spawn call's result is not used, so the new missile is taken as the last one
            // found. This needs the search to list the newest object last.
            missiles.push_back(engine::Object::FindObjectsOfType<RPGMissle>().back());
        }
        // These have no fuse and are not stored in the list, so they never count towards the
        // twenty in flight.
        for (int i = 0; i < bursts; ++i) Throw(0, {});
    }
    Granade* Throw(float seconds, engine::Vector3 forward) {
        // The random spot lies within 6 units of the origin at height 1, over and around the eight
        // standing players, so bursts happen close to their hit boxes.
        const engine::Vector3 at{engine::Random::Range(-6.0f, 6.0f), 1,
                                 engine::Random::Range(-6.0f, 6.0f)};
        engine::GameObject* go = engine::Object::Instantiate(ProjectileTemplates::kGranade, at,
                                                             engine::Quaternion::identity());
        auto* g = go->GetComponent<Granade>();
        ProjectileLaunch launch;
        launch.owner = wc.Get();
        launch.forward = forward;
        launch.up = {0, 1, 0};
        launch.weaponID = kGrenadeID;
        g->Launch(launch);
        // Set after Launch, so that the fuse chosen here is the one that holds.
        g->m_ExplosionTime = seconds;
        return g;
    }
};

// Builds the fight and returns its thrower. The order matters: resets come first, templates and
// scene are registered before use, and the room is joined before anything is instantiated over the
// network.
Thrower* Fight(int bursts) {
    engine::Log::SetPrinting(std::getenv("BENCH_LOG") != nullptr);
    engine::Runtime::Get().Reset();
    net::Network::Reset();
    PlayerData p;
    // One entry per weapon and per boost, so a lookup by index stays in range.
    p.m_WeaponUpgrades = std::vector<int>(InventoryController::kWeaponCount, 0);
    p.BoostActivateTime = std::vector<std::string>(InventoryController::kBoostCount);
    p.m_WeaponIDs = std::vector<int>{0};
    p.m_IsSFX = true;
    InventoryController::m_PlayerData = p;
    ProjectileTemplates::Register();
    // A player: view, networked player, controller and weapons, and one hit box.
    engine::Templates::Register("Player", [] {
        auto* go = engine::GameObject::Create("Player");
        go->AddComponent<net::NetworkView>();
        auto* np = go->AddComponent<NetPlayer>();
        go->AddComponent<DamageSink>();
        auto* pc = go->AddComponent<PlayerController>();
        // The controller and the networked player point at each other, and both links are set by
        // hand here.
        pc->m_Owner = np;
        // Only its owner link is needed: no movement, input or idle kick.
        pc->SetEnabled(false);
        np->PC = pc;
        WeaponRig::AddTo(*go);
        auto* box = engine::GameObject::Create("Body_jnt");
        box->transform().SetParent(&go->transform(), false);
        box->transform().SetLocalPosition({0, 1, 0});
        box->SetLayer(engine::Layers::Char);
        box->SetTag(HitCollider::kTag);
        // Centred at height 1 and 1.6 high, the box spans 0.2 to 1.8 above the player's feet.
        box->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 1.6f, 0.3f});
        box->AddComponent<HitCollider>()->PC = pc;
        return go;
    });
    engine::SceneManager::Register("Map", [] {
        auto* floor = engine::GameObject::Create("Floor");
        floor->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        // The floor is 1 thick, so its centre at -0.5 puts the top at 0, where the players stand.
        floor->transform().SetPosition({0, -0.5f, 0});
    });
    engine::SceneManager::LoadScene("Map");
    Frames(1);
    // Five bursts a frame send far more calls than a player may: the server here lets them.
    static net::ServiceLimits limits = [] {
        net::ServiceLimits l;
        l.messagesPerSecond = 1e9;
        l.bytesPerSecond = 1e12;
        return l;
    }();
    // Static, because the library may call a benchmark function several times while it settles on
    // an iteration count; each call connects to this same server under its name.
    static net::LoopbackServer server("projectiles", {}, limits);
    net::Network::Settings().serverAddress = "loopback:projectiles";
    net::Network::SetAutoJoinLobby(false);
    net::Network::ConnectUsingSettings("1.0");
    Frames(3);
    net::Network::GetClient().JoinOrCreateRoom("R", {});
    // Waits at most 120 frames, or 2 simulated seconds, for the room.
    for (int i = 0; i < 120 && !net::Network::InRoom(); ++i) Frames(1);
    net::Network::SetMessageQueueRunning(true);
    auto* thrower = engine::GameObject::Create("Thrower")->AddComponent<Thrower>();
    // The own player stands at z = -30, well away from the bursts near the origin, as the whole
    // thrower depends on its weapon controller.
    engine::GameObject* own = net::Network::Instantiate("Player", {0, 0, -30}, {});
    thrower->wc = own->GetComponent<WeaponController>();
    // Two rows of four, 3 apart: i = 5 stands at x = -1.5, z = 1.5.
    for (int i = 0; i < 8; ++i)
        net::Network::Instantiate("Player", {float(i % 4) * 3 - 4.5f, 0, float(i / 4) * 3 - 1.5f},
                                  {});
    // With bursts still at zero, these frames fill the air with grenades and missiles before the
    // explosions begin.
    Frames(30);
    thrower->bursts = bursts;
    if (!thrower->wc) engine::Log::Error("bench: the thrower is gone");
    return thrower;
}

// Out of line, so a profiler can count just the measured frames.
[[gnu::noinline]] void MeasuredFrame() {
    engine::Runtime::Get().Frame(kFrame);
}

// The warm-up runs before the timed loop and the counters are read after it, while the scene still
// exists. Fight builds everything anew on each call.
void Run(benchmark::State& state, int bursts) {
    Fight(bursts);
    Frames(240);  // the effects of earlier bursts reach their steady count
    for (auto _ : state) MeasuredFrame();
    Thrower* t = engine::Object::FindObjectOfType<Thrower>();
    state.counters["grenades"] = Thrower::Alive(t->grenades);
    state.counters["missiles"] = Thrower::Alive(t->missiles);
    state.counters["objects"] = static_cast<double>(engine::Runtime::Get().Objects().size());
    // Disconnects first, while the networked objects still exist, then clears them.
    net::Network::Disconnect();
    engine::Runtime::Get().Reset();
}

void BM_ProjectilesWithFiveBurstsAFrame(benchmark::State& state) {
    Run(state, 5);
}
// The same fight without bursts; subtracting it from the other result gives the cost of five
// explosions a frame.
void BM_ProjectilesInFlightOnly(benchmark::State& state) {
    Run(state, 0);
}

}  // namespace

BENCHMARK(BM_ProjectilesWithFiveBurstsAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectilesInFlightOnly)->Unit(benchmark::kMicrosecond);
