// The room browser and the in-match lobby as the window draws them, at 1280x720 and
// 1920x1080. Each shot is written as a PNG (into MATCH_SHOTS when set, for a look).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/UiLayout.h"
#include "match/LobbyCanvasController.h"
#include "match/LobbyCanvasScene.h"
#include "match/RoomBrowserScene.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/render/backend.h"
#include "rewards/PrizeController.h"
#include "tests/support/shared_backend.h"
#include "tests/support/test_world.h"

namespace {

using engine::Color;

using testsupport::SharedBackend;

int Diff(std::array<uint8_t, 4> p, Color c) {
    return std::abs(p[0] - static_cast<int>(std::lround(c.r * 255))) +
           std::abs(p[1] - static_cast<int>(std::lround(c.g * 255))) +
           std::abs(p[2] - static_cast<int>(std::lround(c.b * 255)));
}

class MatchScreens : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        backend = SharedBackend();
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for these tests)";
        auto [w, h] = GetParam();
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
        backend->Frame(1 / 60.0f);
        backend->BeginFrame();
        if (engine::Application::ScreenWidth() != w)
            GTEST_SKIP() << "the display cannot hold a " << w << "x" << h << " window";
        // Nothing to connect to: the browser's own connect at its start finds no server.
        net::Network::Settings().serverAddress = "loopback:nowhere";
        InventoryController::LoadDefaultPlayer();
    }
    render::Image Shoot(const std::string& name) {
        backend->BeginFrame();
        world.Step();
        backend->Render();
        render::Image shot = backend->ReadBackBuffer();
        auto [w, h] = GetParam();
        const char* dir = std::getenv("MATCH_SHOTS");
        const std::string path = (dir ? std::string(dir) : world.DataDir()) + "/" + name + "_" +
                                 std::to_string(w) + "x" + std::to_string(h) + ".png";
        std::string error;
        EXPECT_TRUE(render::WritePng(path, shot, &error)) << error;
        return shot;
    }
    // The pixel at the centre of the active object of that name.
    static std::array<uint8_t, 4> CentreOf(const render::Image& shot, const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        if (!go) return {};
        engine::Vector2 c = go->GetComponent<ui::RectTransform>()->ScreenCenter();
        return shot.At(static_cast<int>(c.x), shot.height - 1 - static_cast<int>(c.y));
    }
    // A pixel just inside the left edge of the active object of that name, clear of its
    // caption.
    static std::array<uint8_t, 4> EdgeOf(const render::Image& shot, const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        if (!go) return {};
        engine::Rect r = go->GetComponent<ui::RectTransform>()->ScreenRect();
        return shot.At(static_cast<int>(r.x + 6),
                       shot.height - 1 - static_cast<int>(r.y + r.height / 2));
    }
    // Light pixels inside the object's rect: its caption is drawn.
    static int LightPixels(const render::Image& shot, const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        if (!go) return 0;
        engine::Rect r = go->GetComponent<ui::RectTransform>()->ScreenRect();
        int light = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                light += shot.At(x, shot.height - 1 - y)[0] > 200;
        return light;
    }

    TestWorld world;
    render::Backend* backend = nullptr;
};

TEST_P(MatchScreens, TheRoomBrowserShowsItsTabsMapsAndPlayButtons) {
    GameProps::m_LastMapName = "MainMenu";  // from the menu: no getBack video offer
    BuildRoomBrowserScene();
    world.Step(2);
    render::Image shot = Shoot("room_browser");
    EXPECT_LT(Diff(CentreOf(shot, "OfferBoost:true"), uilayout::kAccent), 40);
    EXPECT_LT(Diff(EdgeOf(shot, "OpenWeeklyTournament"), uilayout::kAccent), 40);
    EXPECT_LT(Diff(EdgeOf(shot, "GoToMainMenu"), uilayout::kLight), 40);
    EXPECT_GT(LightPixels(shot, "Oasis"), 30);         // a map button's name
    EXPECT_GT(LightPixels(shot, "QueryServers"), 30);  // a tab's caption
}

TEST_P(MatchScreens, TheLobbyShowsItsSpawnButtonAndTheRewardCoversIt) {
    LobbyCanvasController* lobby = BuildLobbyCanvas();
    world.Step(2);
    render::Image before = Shoot("lobby");
    EXPECT_LT(Diff(CentreOf(before, "SelectTeam:-1"), uilayout::kAccent), 40);
    EXPECT_LT(Diff(EdgeOf(before, "LeaveRoom"), uilayout::kLight), 40);
    EXPECT_GT(LightPixels(before, "Titles"), 30);  // the board's column titles

    lobby->GivePrize(120, 3, 45, 1);
    world.StepSeconds(2);
    render::Image after = Shoot("lobby_reward");
    EXPECT_LT(Diff(CentreOf(after, "GetPrize"), uilayout::kAccent), 40);
    // The shade lies over the rest of the lobby until the claim.
    EXPECT_GT(Diff(EdgeOf(after, "LeaveRoom"), uilayout::kLight), 200);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MatchScreens,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
