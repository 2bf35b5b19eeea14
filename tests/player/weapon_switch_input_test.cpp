// Choosing a weapon slot with the number keys, the wheel and the gamepad's shoulders.
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/input.h"
#include "player/WeaponSwitchInput.h"
#include "tests/support/test_world.h"

namespace {

using input::InputFeed;
using input::KeyCode;

// Feeds one input at a time and checks both results of ChosenSlot: the slot it returns, or -1 for
// none, and the scroll position it updates through its reference argument. Input is fed first and
// the world stepped afterwards, so that the press belongs to the frame in which ChosenSlot is
// asked.
TEST(WeaponSwitchInput, KeysWheelAndShouldersChooseASlot) {
    TestWorld world;
    struct Case {
        const char* what;
        std::function<void()> press;
        int scrollBefore, chosen, scrollAfter;
    };
    const int next = 5, prev = 4;  // the shoulders: "NextWeapon", "PrevWeapon"
    // The wheel and shoulders move from the scroll position and wrap over five slots: 4 goes up to
    // 0, and 0 goes down to 4. Number keys choose directly and leave the position alone, so key 1
    // with position 2 gives slot 0 and keeps 2.
    const Case cases[] = {
        {"nothing", [] {}, 2, -1, 2},
        {"key 1", [] { InputFeed::KeyDown(KeyCode::Alpha1); }, 2, 0, 2},
        {"key 5", [] { InputFeed::KeyDown(KeyCode::Alpha5); }, 0, 4, 0},
        {"wheel up",
         [] {
             InputFeed::MouseWheel({0, 1});
         },
         1, 2, 2},
        {"wheel up from the last",
         [] {
             InputFeed::MouseWheel({0, 1});
         },
         4, 0, 0},
        {"wheel down from the first",
         [] {
             InputFeed::MouseWheel({0, -1});
         },
         0, 4, 4},
        {"next shoulder", [=] { InputFeed::GamepadButtonDown(next); }, 3, 4, 4},
        {"previous shoulder", [=] { InputFeed::GamepadButtonDown(prev); }, 3, 2, 2},
        {"up wins over down",
         [=] {
             InputFeed::GamepadButtonDown(prev);
             InputFeed::MouseWheel({0, 1});
         },
         1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lets go of the previous case's input and steps once, so that the next press counts as
        // new.
        InputFeed::ReleaseAll();
        world.Step();
        c.press();
        world.Step();
        int scroll = c.scrollBefore;
        EXPECT_EQ(WeaponSwitchInput::ChosenSlot(scroll), c.chosen);
        EXPECT_EQ(scroll, c.scrollAfter);
    }
}

TEST(WeaponSwitchInput, AHeldShoulderStepsOnce) {
    TestWorld world;
    InputFeed::GamepadButtonDown(5);
    world.Step();
    int scroll = 0;
    EXPECT_EQ(WeaponSwitchInput::ChosenSlot(scroll), 1);
    // The button is not released here: the second frame must give -1 and leave the position at 1.
    world.Step();
    EXPECT_EQ(WeaponSwitchInput::ChosenSlot(scroll), -1);
    EXPECT_EQ(scroll, 1);
}

}  // namespace
