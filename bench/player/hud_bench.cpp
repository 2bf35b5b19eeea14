// One frame of the in-match HUD's own work with everything on screen: the kill feed and
// the chat overlay full, the chat history full, the corner map tracking sixteen icons
// (the player, the zone and fourteen team mates, all moving), then the UI draw list of the
// whole HUD as a renderer takes it. Engine passes and drawing itself are not counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ItemContainer.h"
#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"
#include "player/DrawMap.h"
#include "player/ManageMap.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerMessenger.h"
#include "player/UIContainer.h"

namespace {

void BM_HudFrame(benchmark::State& state) {
    engine::Runtime::Get().Reset();
    engine::Application::SetScreenSize(1920, 1080);
    PlayerCanvasController::RegisterTemplate();
    engine::GameObject* go = engine::Object::Instantiate(PlayerCanvasController::kTemplateName);
    auto* hud = go->GetComponent<PlayerCanvasController>();
    engine::Runtime::Get().Frame(1 / 60.0f);

    engine::GameObject* mapObject = engine::GameObject::Create("Map");
    mapObject->transform().SetLocalScale({200, 1, 200});
    auto* manager = mapObject->AddComponent<ManageMap>();
    std::vector<engine::GameObject*> tracked;
    for (int i = 0; i < 16; ++i)
        tracked.push_back(engine::GameObject::Create("P" + std::to_string(i)));
    DrawMap& map = *hud->m_MapDawer;
    map.Init(&tracked[0]->transform(), &tracked[1]->transform(), manager);
    std::vector<engine::Transform*> mates;
    for (int i = 2; i < 16; ++i) mates.push_back(&tracked[static_cast<size_t>(i)]->transform());
    map.SetMates(mates);
    map.mapUI->SetActive(true);
    for (int i = 0; i < 4; ++i)
        hud->SetKiller("Killer" + std::to_string(i), "Victim" + std::to_string(i), 3, i % 2, 10,
                       20);
    for (int i = 0; i < 12; ++i) hud->AddChatText("Player" + std::to_string(i) + ": good game all");

    std::vector<ui::DrawItem> items;
    float t = 0;
    for (auto _ : state) {
        t += 1 / 60.0f;
        for (size_t i = 0; i < tracked.size(); ++i) {
            const float a = t + static_cast<float>(i);
            tracked[i]->transform().SetPosition({50 * std::sin(a), 0, 50 * std::cos(a)});
            tracked[i]->transform().SetEulerAngles({0, a * 57.3f, 0});
        }
        hud->Update();
        map.Update();
        items.clear();
        ui::CollectDrawables(items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["drawn"] = static_cast<double>(items.size());
    state.counters["feed"] = static_cast<double>(hud->m_UI->m_PlayerMessenger->Shown().size());
    state.counters["chat"] = static_cast<double>(hud->m_UI->m_PlayerChatMessenger->Shown().size());
    engine::Runtime::Get().Reset();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
