// One full-automatic burst: sixteen players each fire one shot in a frame at the others,
// on the largest map, against sixteen bodies' hit boxes. A shot is the ray with its spread
// and the shot's layer mask, then the hit-box test (the box's player and whether it is the
// head), as the player controller does it.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/map_loader.h"
#include "platform/physics/map_physics.h"
#include "platform/physics/physics.h"
#include "platform/render/figure_builder.h"
#include "player/HitCollider.h"
#include "player/PlayerController.h"

namespace {

constexpr int kPlayers = 16;
constexpr float kSpread = 0.02f;
constexpr unsigned kShotMask =
    ~((1u << engine::Layers::CharController) | (1u << engine::Layers::InvisibleWall));

struct Burst {
    std::vector<engine::Vector3> eyes, chests;
};

Burst Arena() {
    engine::Log::SetPrinting(false);
    engine::Runtime::Get().Reset();
    physics::MapData map;
    std::string error;
    if (!physics::LoadMapFile(std::string(GAME_SOURCE_DIR) + "/assets/maps/Rizaza.json", &map,
                              &error))
        std::abort();
    physics::BuildPhysics(map, engine::Physics::World());
    engine::SceneManager::Register("Map", [] {});
    engine::SceneManager::LoadScene("Map");
    engine::Runtime::Get().Frame(1.0f / 60);
    Burst b;
    for (int i = 0; i < kPlayers; ++i) {
        // A loose crowd on open ground, standing where a ray down meets the floor.
        const float x = -20.0f + static_cast<float>(i % 4) * 6,
                    z = -20.0f + static_cast<float>(i / 4) * 6;
        engine::RaycastHit ground;
        float y = 0;
        if (engine::Physics::Raycast({x, 200, z}, {0, -1, 0}, &ground, 400)) y = ground.point.y;
        engine::GameObject* root = engine::GameObject::Create("Player");
        root->transform().SetPosition({x, y, z});
        auto* pc = root->AddComponent<PlayerController>();
        engine::GameObject* figure = render::FigureBuilder::Build("Body", {}, &root->transform());
        HitCollider::AddHitBoxes(*figure, *pc);
        b.eyes.push_back({x, y + 1.6f, z});
        b.chests.push_back({x, y + 1.3f, z});
    }
    engine::Physics::SyncTransforms();
    return b;
}

void BM_FullAutoBurstOfSixteen(benchmark::State& state) {
    const Burst b = Arena();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> spread(-kSpread, kSpread);
    long shots = 0, hits = 0, heads = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i) {
            const int target = (i + 1 + static_cast<int>(rng() % (kPlayers - 1))) % kPlayers;
            engine::Vector3 dir =
                (b.chests[static_cast<size_t>(target)] - b.eyes[static_cast<size_t>(i)])
                    .Normalized();
            dir = dir + engine::Vector3(spread(rng), spread(rng), spread(rng));
            engine::RaycastHit hit;
            ++shots;
            if (!engine::Physics::Raycast(b.eyes[static_cast<size_t>(i)], dir, &hit, 5000,
                                          kShotMask))
                continue;
            engine::GameObject& go = hit.collider->gameObject();
            if (go.Tag() != HitCollider::kTag) continue;
            auto* box = go.GetComponent<HitCollider>();
            if (!box || !box->PC) continue;
            ++hits;
            if (go.Name() == HitCollider::kHeadName) ++heads;
        }
    }
    benchmark::DoNotOptimize(heads);
    state.counters["us_per_shot"] = benchmark::Counter(
        static_cast<double>(shots), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(shots);
    engine::Runtime::Get().Reset();
}
BENCHMARK(BM_FullAutoBurstOfSixteen)->Unit(benchmark::kMicrosecond);

}  // namespace
