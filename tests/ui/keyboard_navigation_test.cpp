// Keyboard focus: Tab order, modal panels, presses, sliders and the focus frame.
#include "platform/ui/keyboard_navigation.h"
#include "tests/ui/ui_fixture.h"

namespace {

using input::KeyCode;

// Adds a ready canvas and a log of pressed button names to the UI fixture. Listeners made by
// MakeButton write to that log, so tests can compare presses by name and order.
struct KeyboardTest : UiTest {
    engine::GameObject* canvas = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override {
        // Must stay: the base sets the 800x600 screen on which the positions depend.
        UiTest::SetUp();
        canvas = MakeCanvas();
        ui::EventSystem::Get();
    }
    ui::Button* MakeButton(engine::GameObject* parent, const std::string& name,
                           engine::Vector2 pos) {
        auto* b = MakeWidget<ui::Button>(parent, name, pos, {120, 50});
        // The name is captured by value, because the parameter is a reference that may be gone
        // when the click comes.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Null when nothing has the focus, so a caller has to check before using the result.
    engine::GameObject* Focused() const {
        return ui::EventSystem::Get().currentSelectedGameObject();
    }
};

// The buttons are made in an order unlike their places on screen, so the expected walk can come
// only from position: top row first, left to right, then the row below.
TEST_F(KeyboardTest, TabWalksInReadingOrderAndReturnPresses) {
    MakeButton(canvas, "BottomLeft", {-200, -100});
    MakeButton(canvas, "TopRight", {200, 100});
    MakeButton(canvas, "TopLeft", {-200, 100});
    auto* off = MakeButton(canvas, "Off", {0, 0});
    off->SetInteractable(false);
    world.Step();
    std::vector<std::string> order;
    // Three buttons can be reached and Off is skipped, so the fourth Tab shows the wrap back to
    // the first.
    for (int i = 0; i < 4; ++i) {
        TestInput::TapKey(world, KeyCode::Tab);
        order.push_back(Focused() ? Focused()->Name() : "-");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"TopLeft", "TopRight", "BottomLeft", "TopLeft"}));
    EXPECT_NE(Focused()->GetComponent<ui::Outline>(), nullptr);  // framed
    // Shift is held across the Tab and reverses the walk: from TopLeft, the first, it wraps to
    // BottomLeft, the last.
    TestInput::PressKey(KeyCode::LeftShift);
    TestInput::TapKey(world, KeyCode::Tab);
    TestInput::ReleaseKey(KeyCode::LeftShift);
    EXPECT_EQ(Focused()->Name(), "BottomLeft");
    TestInput::TapKey(world, KeyCode::Return);
    TestInput::TapKey(world, KeyCode::Space);  // Space is the game's (a jump)
    EXPECT_EQ(clicks, (std::vector<std::string>{"BottomLeft"}));
}

TEST_F(KeyboardTest, AModalPanelKeepsTheFocusInside) {
    MakeButton(canvas, "Behind", {-200, 100});
    world.Step();
    TestInput::TapKey(world, KeyCode::Tab);
    ASSERT_EQ(Focused()->Name(), "Behind");
    // Fills the 800x600 screen and is made later, so it lies over Behind.
    auto* shade = MakeBox(canvas, "Shade", {0, 0}, {800, 600});
    MakeButton(shade, "Claim", {0, -100});
    world.Step();
    EXPECT_EQ(Focused(), nullptr);  // covered now: dropped
    // Claim is the one button left to reach, so repeated Tabs must come back to it and never to
    // Behind.
    for (int i = 0; i < 3; ++i) {
        TestInput::TapKey(world, KeyCode::Tab);
        EXPECT_EQ(Focused()->Name(), "Claim");
    }
    TestInput::TapKey(world, KeyCode::KeypadEnter);
    EXPECT_EQ(clicks, std::vector<std::string>{"Claim"});
}

TEST_F(KeyboardTest, APointerPressIsNotRepeatedByKeysAndArrowsAloneFocusNothing) {
    ui::Button* b = MakeButton(canvas, "Play", {0, 0});
    MakeButton(canvas, "Other", {0, -100});
    world.Step();
    TestInput::TapKey(world, KeyCode::DownArrow);  // walking in a match
    EXPECT_EQ(Focused(), nullptr);
    TestInput::Click(world, b);
    ASSERT_EQ(clicks.size(), 1u);
    // The click leaves neither Return nor the arrows anything to act on, so the count stays at 1.
    // No focus frame is drawn either.
    TestInput::TapKey(world, KeyCode::Return);
    TestInput::TapKey(world, KeyCode::DownArrow);
    TestInput::TapKey(world, KeyCode::Return);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(b->gameObject().GetComponent<ui::Outline>(), nullptr);
}

TEST_F(KeyboardTest, ArrowsMoveAFocusedSliderAndReturnFlipsAToggle) {
    auto* slider = MakeWidget<ui::Slider>(canvas, "Slider", {0, 100}, {200, 40});
    // Set before the value, which is clamped to the maximum in force at the time.
    slider->SetMaxValue(10);
    slider->SetValue(5);
    auto* toggle = MakeWidget<ui::Toggle>(canvas, "Toggle", {0, -100}, {60, 60});
    world.Step();
    TestInput::TapKey(world, KeyCode::Tab);
    ASSERT_EQ(Focused(), &slider->gameObject());
    TestInput::TapKey(world, KeyCode::RightArrow);
    // One arrow press moves by 0.5, a twentieth of the range 0..10. The two left presses below
    // then give 5.5 - 1 = 4.5.
    EXPECT_FLOAT_EQ(slider->value(), 5.5f);
    TestInput::TapKey(world, KeyCode::LeftArrow);
    TestInput::TapKey(world, KeyCode::LeftArrow);
    EXPECT_FLOAT_EQ(slider->value(), 4.5f);
    // Down does not run along this slider, so it moves the focus to the toggle below instead of
    // changing the value.
    TestInput::TapKey(world, KeyCode::DownArrow);
    ASSERT_EQ(Focused(), &toggle->gameObject());
    TestInput::TapKey(world, KeyCode::Return);
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(KeyboardTest, WhileTypingOnlyTabLeavesTheField) {
    auto* field = MakeWidget<ui::InputField>(canvas, "Field", {0, 100}, {200, 40});
    MakeButton(canvas, "Ok", {0, -100});
    world.Step();
    TestInput::Click(world, field);
    ASSERT_TRUE(field->isFocused());
    // Ok lies straight below, where this key would otherwise lead; the field being edited keeps
    // the focus.
    TestInput::TapKey(world, KeyCode::DownArrow);
    EXPECT_EQ(Focused(), &field->gameObject());
    TestInput::TapKey(world, KeyCode::Tab);
    EXPECT_EQ(Focused()->Name(), "Ok");
}

}  // namespace
