/*
 * Checks when the pointer counts as being over the user interface. The fixture builds a canvas
 * with one panel, and the tests feed mouse and touch events before asking GameProps. A touch is
 * considered while it begins or moves; otherwise the mouse position decides.
 */
#include <gtest/gtest.h>

#include "core/GameProps.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

namespace {

using input::InputFeed;

// A 100 x 100 panel in the middle of an 800 x 600 screen.
class OverUITest : public ::testing::Test {
protected:
    // The panel covers x from 350 to 450 and y from 250 to 350. The mouse starts at (10, 10), well
    // outside it.
    void SetUp() override {
        engine::Application::SetScreenSize(800, 600);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        engine::GameObject* panel = engine::GameObject::Create("Panel");
        panel->transform().SetParent(&canvas->transform(), false);
        panel->AddComponent<ui::RectTransform>();
        panel->AddComponent<ui::Image>();
        MouseAt({10, 10});
    }

    void MouseAt(engine::Vector2 p) {
        // The event is fed first and then applied, so the new position is in force when the helper
        // returns.
        InputFeed::MouseMoved(p, {0, 0});
        InputFeed::Apply();
    }

    TestWorld world;
};

TEST_F(OverUITest, MouseOverThePanel) {
    EXPECT_FALSE(GameProps::IsOverUI());
    MouseAt({400, 300});
    EXPECT_TRUE(GameProps::IsOverUI());
}

TEST_F(OverUITest, FirstTouchWhileItBeginsOrMoves) {
    // The mouse is still at (10, 10), so only the touch can make the answer true.
    InputFeed::TouchBegan(3, {400, 300});
    InputFeed::Apply();
    EXPECT_TRUE(GameProps::IsOverUI());
    InputFeed::TouchMoved(3, {410, 310});
    InputFeed::Apply();
    EXPECT_TRUE(GameProps::IsOverUI());
    // Held still, the touch no longer counts; the mouse, away from the panel, decides.
    world.Step();
    EXPECT_FALSE(GameProps::IsOverUI());
}

TEST_F(OverUITest, TouchBesideThePanelFallsBackToTheMouse) {
    InputFeed::TouchBegan(1, {10, 10});
    InputFeed::Apply();
    EXPECT_FALSE(GameProps::IsOverUI());
    // The touch outside does not rule the mouse out: either one over the panel is enough.
    MouseAt({400, 300});
    EXPECT_TRUE(GameProps::IsOverUI());
}

}  // namespace
