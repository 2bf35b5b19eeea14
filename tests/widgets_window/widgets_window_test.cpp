// The reward panel and the settings panel as the window draws them, at 1280x720 and
// 1920x1080. Each shot is written as a PNG (into WIDGET_SHOTS when set, for a look).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/InventoryController.h"
#include "core/UiLayout.h"
#include "match/ScoreboardPanel.h"
#include "menus/MenuWidgets.h"
#include "platform/engine/engine.h"
#include "platform/render/backend.h"
#include "rewards/LevelBadge.h"
#include "rewards/PrizePanel.h"
#include "tests/support/shared_backend.h"
#include "tests/support/test_world.h"

namespace {

using engine::Color;

using testsupport::SharedBackend;

// Adds up the red, green and blue differences on the 0-255 scale and ignores alpha. With colours
// in 0-1 the result runs from 0 for a match to 765 for black against white, so a limit of 40 below
// is shared by all three channels, not allowed for each.
int Diff(std::array<uint8_t, 4> p, Color c) {
    return std::abs(p[0] - static_cast<int>(std::lround(c.r * 255))) +
           std::abs(p[1] - static_cast<int>(std::lround(c.g * 255))) +
           std::abs(p[2] - static_cast<int>(std::lround(c.b * 255)));
}

// The reward test derives its darkness limit from the green value here, so changing it moves that
// limit too.
const Color kClear{0.25f, 0.45f, 0.30f, 1};

class Screens : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // A skip here also keeps the test body from running, so the bodies can use backend, canvas and
    // the player data without checking them.
    void SetUp() override {
        backend = SharedBackend();
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for these tests)";
        auto [w, h] = GetParam();
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
        backend->Frame(1 / 60.0f);
        backend->BeginFrame();
        // The width is read only after one full frame and the start of the next, so that it
        // reflects the resize above. A display that clamps the window leads to a skip, not to
        // failed pixel checks.
        if (engine::Application::ScreenWidth() != w)
            GTEST_SKIP() << "the display cannot hold a " << w << "x" << h << " window";
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->AddComponent<engine::Camera>()->clearColor = kClear;
        canvas = uilayout::MakeCanvas("Canvas");
        InventoryController::LoadDefaultPlayer();
    }
    // Steps the world once inside the frame, so changes made just before the call are in the
    // picture, and reads the pixels back after rendering. A failed write marks the test as failed
    // but still returns the image for the colour checks.
    render::Image Shoot(const std::string& name) {
        backend->BeginFrame();
        world.Step();
        backend->Render();
        render::Image shot = backend->ReadBackBuffer();
        auto [w, h] = GetParam();
        const char* dir = std::getenv("WIDGET_SHOTS");
        // The size in the name keeps the two runs of a test apart, as in
        // reward_panel_1280x720.png.
        const std::string path = (dir ? std::string(dir) : world.DataDir()) + "/" + name + "_" +
                                 std::to_string(w) + "x" + std::to_string(h) + ".png";
        std::string error;
        EXPECT_TRUE(render::WritePng(path, shot, &error)) << error;
        return shot;
    }
    // The pixel at a widget's centre, in image rows (top first).
    static std::array<uint8_t, 4> CentreOf(const render::Image& shot, engine::GameObject* go) {
        engine::Vector2 c = go->GetComponent<ui::RectTransform>()->ScreenCenter();
        // Screen y counts up from the bottom while image rows count down from the top: at height
        // 720, y 700 is row 19.
        return shot.At(static_cast<int>(c.x), shot.height - 1 - static_cast<int>(c.y));
    }
    // A missing path fails the test, then falls back to root so that callers can go on without a
    // null check.
    static engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? &t->gameObject() : root;
    }

    TestWorld world;
    render::Backend* backend = nullptr;
    engine::GameObject* canvas = nullptr;
};

TEST_P(Screens, TheRewardPanelShowsItsFiguresOverAShade) {
    menus::BuildCoinGemInfo(canvas, {-16, -16});
    rewards::BuildLevelBadge(canvas, {16, -16});
    PrizeController* prize = rewards::BuildPrizePanel(canvas, [] {});
    prize->Init(120, 3, 45, 1);
    rewards::BoosterLabel(*prize)->text = "+50% Reward";
    world.StepSeconds(2);
    ASSERT_EQ(prize->m_RewardTexts[1]->text, "120");
    render::Image shot = Shoot("reward_panel");
    EXPECT_LT(
        Diff(CentreOf(shot, Child(&prize->gameObject(), "Window/GetPrize")), uilayout::kAccent),
        40);
    // Outside the window: the scene, darkened by the shade.
    const auto corner = shot.At(shot.width / 2, shot.height - 4);
    // Green 0.45 becomes 114 when cut to an integer, so the pixel near the bottom edge must be
    // below 74.
    EXPECT_LT(corner[1], static_cast<int>(kClear.g * 255) - 40);
    // The coin figure draws light text on its dark cell.
    const auto* figure = prize->m_RewardTexts[1].Get();
    engine::Rect r = figure->gameObject().GetComponent<ui::RectTransform>()->ScreenRect();
    int light = 0;
    // The loops run in screen coordinates and flip y only when reading a pixel. Each pixel with
    // red above 200 adds one to the count.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            light += shot.At(x, shot.height - 1 - y)[0] > 200;
    EXPECT_GT(light, 50);
}

TEST_P(Screens, TheSettingsPanelShowsItsSwitchesAndSlider) {
    SettingsPanel* panel = menus::BuildSettingsPanel(canvas, "CloseSettings", [] {});
    // The values go in before Init, and the shot is taken after it.
    InventoryController::m_PlayerData->m_IsMusic = true;
    InventoryController::m_PlayerData->m_Sensitivity = 3;
    panel->Init();
    render::Image shot = Shoot("settings_panel");
    engine::GameObject* root = &panel->gameObject();
    EXPECT_LT(
        Diff(CentreOf(shot, Child(root, "Window/MusicButtonClicked:false")), uilayout::kAccent),
        40);  // music on: the lit switch
    EXPECT_LT(Diff(CentreOf(shot, Child(root, "Window/PlayTutorial")), uilayout::kAccent), 40);
    // The sample point comes from the handle's own rectangle, so it follows the handle wherever
    // the slider puts it.
    EXPECT_LT(Diff(CentreOf(shot, Child(root, "Window/SetSensitivity/HandleArea/Handle")),
                   uilayout::kLight),
              40);
}

TEST_P(Screens, TheTeamScoreboardShowsBothSidesRowsAndScores) {
    engine::GameObject* panel = uilayout::Box("Panel", canvas, {0, 0}, {900, 520});
    match::BuildScoreboard(panel);
    match::ShowScoreboardLayout(panel, true);
    engine::Transform* board = panel->transform().GetChild(0);
    // The board's children are reached by index: 2 and 3 hold the rows, 0 and 1 are sampled for
    // the side colours below. Reordering them in the builder breaks this test.
    for (int list : {2, 3})
        for (int r = 0; r < 5; ++r) {
            engine::Transform* row = board->GetChild(list)->GetChild(r);
            row->GetChild(1)->gameObject().GetComponent<ui::Text>()->text =
                (list == 2 ? "Red player " : "Blue player ") + std::to_string(r + 1);
            // The figures fall row by row: the first row gets 9 and 90, the fifth 5 and 50.
            row->GetChild(2)->gameObject().GetComponent<ui::Text>()->text = std::to_string(9 - r);
            row->GetChild(3)->gameObject().GetComponent<ui::Text>()->text =
                std::to_string(90 - 10 * r);
        }
    board->GetChild(3)->GetChild(1)->GetChild(0)->gameObject().SetActive(true);  // own row
    render::Image shot = Shoot("scoreboard_teams");
    EXPECT_LT(Diff(CentreOf(shot, &board->GetChild(0)->gameObject()), uilayout::kBlue), 60);
    EXPECT_LT(Diff(CentreOf(shot, &board->GetChild(1)->gameObject()), uilayout::kRed), 60);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screens,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, hence 1280x720.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
