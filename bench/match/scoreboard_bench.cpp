// The open scoreboard is refilled every frame: a search of the scene for the players, the
// sort and the rows. Sixteen players in a scene of a few thousand objects (a map's size).
#include <benchmark/benchmark.h>

#include "core/GameProps.h"
#include "core/UiLayout.h"
#include "match/KDPlayer.h"
#include "match/ScoreboardPanel.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "player/NetPlayer.h"

namespace {

// Sets up one joined room over the loopback transport and returns the scoreboard panel. The steps
// depend on each other: the template must exist before Instantiate names it, and the client must
// be connected before it joins. Each wait runs at most 120 frames, two seconds of game time, and
// then goes on without reporting a failure.
engine::GameObject* Room(int players, int sceneObjects) {
    engine::Log::SetPrinting(false);
    engine::Runtime::Get().Reset();
    net::Network::Reset();
    engine::Templates::Register("NetPlayer", [] {
        auto* go = engine::GameObject::Create("NetPlayer");
        go->AddComponent<net::NetworkView>();
        go->AddComponent<NetPlayer>();
        return go;
    });
    engine::SceneManager::Register("Map", [] {});
    engine::SceneManager::LoadScene("Map");
    auto step = [] { engine::Runtime::Get().Frame(1.0f / 60.0f); };
    step();
    net::Network::Connect("loopback:", "bench");
    for (int i = 0; i < 120 && !net::Network::IsConnectedAndReady(); ++i) step();
    net::RoomOptions options;
    options.maxPlayers = 20;
    net::Network::GetClient().JoinOrCreateRoom("R", options);
    for (int i = 0; i < 120 && !net::Network::InRoom(); ++i) step();
    for (int i = 0; i < sceneObjects; ++i) engine::GameObject::Create("Prop");
    // The one client creates all the players, so no further connections are needed.
    for (int i = 0; i < players; ++i) net::Network::Instantiate("NetPlayer", {}, {});
    step();
    engine::GameObject* panel =
        uilayout::Box("Panel", uilayout::MakeCanvas("Canvas"), {0, 0}, {900, 520});
    match::BuildScoreboard(panel);
    return panel;
}

void BM_ShowLeaderBoard(benchmark::State& state) {
    engine::GameObject* panel = Room(static_cast<int>(state.range(0)), 3000);
    // Catches a room that was never joined, which would otherwise be timed with too few rows.
    if (GameProps::GetKDSortedPlayersNoTeam().size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("players not in the room");
        return;
    }
    for (auto _ : state) GameProps::ShowLeaderBoardForTeamPlay(panel);
}
// The 3000 props are the same in both runs, so the difference between them comes from the number
// of players.
BENCHMARK(BM_ShowLeaderBoard)->Arg(2)->Arg(16);

void BM_SortedListOnly(benchmark::State& state) {
    Room(static_cast<int>(state.range(0)), 3000);
    // Leaves out filling the rows, so comparing it with the 16-player run above shows what they
    // cost.
    for (auto _ : state) benchmark::DoNotOptimize(GameProps::GetKDSortedPlayersNoTeam());
}
BENCHMARK(BM_SortedListOnly)->Arg(16);

}  // namespace
