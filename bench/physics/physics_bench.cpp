// Ray casts against the largest map, and one fixed step with a full battle-royale load.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/engine/engine.h"
#include "platform/physics/map_loader.h"
#include "platform/physics/map_physics.h"
#include "platform/physics/physics.h"

namespace {

// Loads one map from the source tree and measures physics on it in three ways: a fixed set of
// rays, steps of a bare PhysicsWorld, and steps of the same kind of load built from engine
// objects. Each benchmark builds its own setup before its timed loop, so loading is not measured.
// A map that fails to load aborts the program, since figures from an empty world would mean
// nothing. The bare world is local to its benchmark, while the engine version works on the shared
// Runtime and resets it on both sides.
physics::MapData LoadRizaza() {
    physics::MapData m;
    std::string error;
    if (!physics::LoadMapFile(std::string(GAME_SOURCE_DIR) + "/assets/maps/Rizaza.json", &m,
                              &error)) {
        std::abort();
    }
    return m;
}

// Starts from all layers and clears two bits, so rays pass through the character controllers and
// the invisible walls.
const uint32_t kShotMask =
    ~((1u << engine::Layers::CharController) | (1u << engine::Layers::InvisibleWall));

void BM_Raycast10k(benchmark::State& state) {
    physics::MapData map = LoadRizaza();
    physics::PhysicsWorld world;
    physics::BuildPhysics(map, world);
    // A fixed seed gives the same rays on each run, and drawing them before the loop keeps the
    // generator out of the timing.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-115, 115), height(0.5f, 6), dir(-1, 1);
    std::vector<std::pair<btVector3, btVector3>> rays;
    for (int i = 0; i < 10000; ++i) {
        // The vertical part is scaled to at most 0.2 either way, so most rays run nearly level
        // across the map instead of into the floor or sky.
        rays.push_back({{pos(rng), height(rng), pos(rng)}, {dir(rng), dir(rng) * 0.2f, dir(rng)}});
    }
    int hits = 0;
    for (auto _ : state) {
        for (const auto& [o, d] : rays) {
            physics::RayHit hit;
            hits += world.Raycast(o, d, 5000, &hit, kShotMask);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * rays.size());
    // An inverted rate is time per item: 10000 rays in 20 ms are 500000 a second, which inverts to
    // 2e-6 s and prints as 2u.
    state.counters["us_per_ray"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rays.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
    // Hits add up over all iterations, so they are divided by the rays of all iterations too.
    state.counters["hit_ratio"] = static_cast<double>(hits) / (state.iterations() * rays.size());
}
BENCHMARK(BM_Raycast10k)->Unit(benchmark::kMillisecond);

// The plain world: 16 walking capsules and 20 grenades on the battle-royale map.
void BM_FixedStepWorld(benchmark::State& state) {
    physics::MapData map = LoadRizaza();
    physics::PhysicsWorld world;
    physics::BuildPhysics(map, world);
    world.IgnoreLayerCollision(engine::Layers::CharController, engine::Layers::Char);
    std::vector<physics::BodyId> players, grenades;
    for (int i = 0; i < 16; ++i) {
        physics::BodyDesc d;
        d.kind = physics::BodyKind::Character;
        d.shape.type = physics::ShapeType::Capsule;
        d.layer = engine::Layers::CharController;
        // A four by four grid with 5 units between neighbours: i = 6 is column 2, row 1, at x =
        // -100, z = -105.
        d.transform.setOrigin({-110.0f + (i % 4) * 5, 1.1f, -110.0f + (i / 4) * 5});
        players.push_back(world.Create(d));
    }
    for (int i = 0; i < 20; ++i) {
        physics::BodyDesc d;
        d.kind = physics::BodyKind::Dynamic;
        d.shape.type = physics::ShapeType::Sphere;
        d.shape.radius = 0.1f;
        d.restitution = 0.5f;
        d.transform.setOrigin({-20.0f + i * 2, 3, 10});
        grenades.push_back(world.Create(d));
        world.SetVelocity(grenades.back(), {3, 5, 2});
    }
    // Argument 0 times the step alone and 1 adds the character moves, so the difference is the
    // cost of sixteen moves.
    const bool withMoves = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        if (withMoves) {
            // The heading turns 0.05 rad a frame while each move is 0.2 long, so an unobstructed
            // player walks a circle of radius 0.2 / 0.05 = 4 and stays near its start. The small
            // downward part keeps it pressed to the ground.
            const float a = frame * 0.05f;
            for (auto p : players)
                world.MoveCharacter(p, btVector3(std::cos(a) * 0.2f, -0.02f, std::sin(a) * 0.2f));
        }
        world.Step(0.02f);
        ++frame;
        // 200 steps of 0.02 s are 4 simulated seconds.
        if (frame % 200 == 0) {  // keep the grenades flying
            for (auto g : grenades) world.SetVelocity(g, {3, 5, 2});
        }
    }
    state.SetLabel(withMoves ? "16 moves + step" : "step only");
}
BENCHMARK(BM_FixedStepWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same load through the engine: map objects, player objects, grenade objects.
void BM_FixedStepEngine(benchmark::State& state) {
    using namespace engine;
    Log::SetPrinting(false);
    // The Runtime is shared by the whole process, so it is reset before building and again after
    // measuring, to keep one benchmark's objects out of the next.
    Runtime::Get().Reset();
    MapLoader::Build(LoadRizaza());
    std::vector<CharacterController*> players;
    for (int i = 0; i < 16; ++i) {
        GameObject* go = GameObject::Create("NetPlayer");
        go->SetTag("NetPlayer");
        go->SetLayer(Layers::CharController);
        go->transform().SetPosition({-110.0f + (i % 4) * 5, 1.1f, -110.0f + (i / 4) * 5});
        players.push_back(go->AddComponent<CharacterController>());
        // The centres lie at -0.6, 0 and 0.6 and each box is 0.6 high, so the three stack without
        // gaps from -0.9 to 0.9. As children they move with the player, which gives the step 48
        // colliders to update.
        for (int h = 0; h < 3; ++h) {  // hit boxes following the body
            GameObject* box = GameObject::Create("HitBox");
            box->SetLayer(Layers::Char);
            box->transform().SetParent(&go->transform(), false);
            box->transform().SetLocalPosition({0, -0.6f + h * 0.6f, 0});
            box->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.4f});
        }
    }
    std::vector<Rigidbody*> grenades;
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Granade");
        go->transform().SetPosition({-20.0f + i * 2, 3, 10});
        auto* rb = go->AddComponent<Rigidbody>();
        go->AddComponent<SphereCollider>()->SetRadius(0.1f);
        rb->SetVelocity({3, 5, 2});
        grenades.push_back(rb);
    }
    int frame = 0;
    for (auto _ : state) {
        // The same circling move as in the plain world, so this compares with its run under
        // argument 1.
        const float a = frame * 0.05f;
        for (auto* p : players) p->Move(Vector3(std::cos(a) * 0.2f, -0.02f, std::sin(a) * 0.2f));
        // Simulate is called directly instead of running a whole Runtime frame, so the figure
        // covers the moves and physics only.
        Physics::Simulate(0.02f);
        ++frame;
        if (frame % 200 == 0)
            for (auto* g : grenades) g->SetVelocity({3, 5, 2});
    }
    state.SetLabel("16 moves + step, 48 hit boxes");
    Runtime::Get().Reset();
}
BENCHMARK(BM_FixedStepEngine)->Unit(benchmark::kMicrosecond);

}  // namespace
