// The weapon models under a display (CI: xvfb-run): each group's model is drawn where it
// stands, and the screenshot is kept beside the test binary to look at. Skips without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/render/backend.h"
#include "player/WeaponCatalogue.h"
#include "player/WeaponModels.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kW = 640, kH = 360;
const engine::Color kSky{0.55f, 0.7f, 0.9f, 1};

// One weapon of each group, left to right and top to bottom.
constexpr int kShown[] = {1, 0, 10, 13, 5, 3, 28, 7, 4, 8};

TEST(WeaponLook, EachGroupsModelIsDrawnWhereItStands) {
    TestWorld world;
    render::Backend backend;
    render::RunOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    if (!backend.Init(o)) GTEST_SKIP() << "no display (run under xvfb-run for this test)";
    engine::Application::SetScreenSize(kW, kH);

    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->clearColor = kSky;
    engine::GameObject::Create("Sun")->AddComponent<engine::Light>();

    std::vector<engine::Vector3> places;
    for (int i = 0; i < 10; ++i) {
        const int id = kShown[i];
        const WeaponEntry& e = WeaponCatalogue()[static_cast<size_t>(id)];
        engine::GameObject* holder = engine::GameObject::Create(std::string(e.className));
        // Seen from the side, muzzle to the right, four to a row.
        const engine::Vector3 at{-3.0f + 1.65f * static_cast<float>(i % 4),
                                 0.9f - 0.9f * static_cast<float>(i / 4), 3.5f};
        holder->transform().SetPosition(at);
        holder->transform().SetEulerAngles({0, 90, 0});
        BuildWeaponModel(holder->transform(), e.group, e.rowName, 1.2f);
        places.push_back(at);
    }
    backend.BeginFrame();
    world.Step();
    backend.Render();
    render::Image shot = backend.ReadBackBuffer();
    std::string error;
    EXPECT_TRUE(backend.SaveScreenshot("weapon_models.png", &error)) << error;

    // Around each model's place, enough pixels are not sky.
    for (size_t i = 0; i < places.size(); ++i) {
        engine::Vector3 p = camera->WorldToScreenPoint(places[i]);
        int covered = 0, total = 0;
        for (int dy = -30; dy <= 30; dy += 2)
            for (int dx = -20; dx <= 60; dx += 2) {
                const int x = std::clamp(static_cast<int>(p.x) + dx, 0, kW - 1);
                const int y = std::clamp(static_cast<int>(p.y) + dy, 0, kH - 1);
                auto px = shot.At(x, kH - 1 - y);
                const bool sky = std::abs(px[0] - 140) < 12 && std::abs(px[1] - 178) < 12 &&
                                 std::abs(px[2] - 229) < 12;
                covered += sky ? 0 : 1;
                ++total;
            }
        EXPECT_GT(covered, total / 80) << WeaponCatalogue()[kShown[i]].className;
    }
    backend.Shutdown();
}

}  // namespace
