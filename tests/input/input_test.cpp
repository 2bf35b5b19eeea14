#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

using engine::Vector2;
using input::Input;
using input::InputFeed;
using input::KeyCode;
using input::TouchPhase;

namespace {

struct InputTest : ::testing::Test {
    TestWorld world;
};

// Records what the key looked like from inside a frame's Update.
class KeyProbe : public engine::Component {
public:
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        s += Input::GetKeyDown(KeyCode::Space) ? "D" : "-";
        s += Input::GetKey(KeyCode::Space) ? "H" : "-";
        s += Input::GetKeyUp(KeyCode::Space) ? "U" : "-";
        seen.push_back(s);
    }
};

}  // namespace

TEST_F(InputTest, KeyEdgesLastOneFrameAndAreSeenByThatFramesUpdate) {
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<KeyProbe>();
    world.Step();  // Start pass
    probe->seen.clear();
    TestInput::PressKey(KeyCode::Space);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // queued until the next frame
    world.Step();
    world.Step();
    TestInput::ReleaseKey(KeyCode::Space);
    world.Step();
    world.Step();
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"DH-", "-H-", "--U", "---"}));
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesShowsBothEdges) {
    TestInput::PressKey(KeyCode::G);
    TestInput::ReleaseKey(KeyCode::G);
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::G));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::G));
    EXPECT_FALSE(Input::GetKey(KeyCode::G));
    EXPECT_TRUE(Input::AnyKeyDown());
    world.Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::G));
    EXPECT_FALSE(Input::AnyKeyDown());
}

TEST_F(InputTest, KeyRepeatDoesNotRepeatTheDownEdge) {
    TestInput::PressKey(KeyCode::R);
    world.Step();
    TestInput::PressKey(KeyCode::R);
    world.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::R));
    EXPECT_TRUE(Input::GetKey(KeyCode::R));
}

TEST_F(InputTest, MouseButtonsCountAsKeysForAnyKey) {
    TestInput::MouseDown({10, 20}, 1);
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_EQ(Input::MousePosition(), engine::Vector3(10, 20, 0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(99));
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingHeld) {
    TestInput::PressKey(KeyCode::W);
    TestInput::Touch(3, TouchPhase::Began, {5, 5});
    world.Step();
    InputFeed::ReleaseAll();
    world.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    world.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, NamedAxesFromKeysMouseWheelAndGamepad) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        Vector2 mouseDelta;
        Vector2 wheel;
        input::GamepadAxis pad;
        float padValue;
        float expected;
    };
    using input::GamepadAxis;
    const std::vector<Case> cases = {
        {"Horizontal", {KeyCode::D}, {}, {}, GamepadAxis::LeftX, 0, 1},
        {"Horizontal", {KeyCode::LeftArrow}, {}, {}, GamepadAxis::LeftX, 0, -1},
        {"Horizontal", {KeyCode::A, KeyCode::D}, {}, {}, GamepadAxis::LeftX, 0, 0},
        {"Horizontal", {}, {}, {}, GamepadAxis::LeftX, -0.6f, -0.6f},
        {"Horizontal", {}, {}, {}, GamepadAxis::LeftX, 0.1f, 0},  // dead zone
        {"Vertical", {KeyCode::W}, {}, {}, GamepadAxis::LeftY, 0, 1},
        {"Vertical", {KeyCode::S}, {}, {}, GamepadAxis::LeftY, 0, -1},
        {"Mouse X", {}, {30, 0}, {}, GamepadAxis::LeftX, 0, 3},
        {"Mouse Y", {}, {0, -20}, {}, GamepadAxis::LeftX, 0, -2},
        {"Mouse ScrollWheel", {}, {}, {0, 1}, GamepadAxis::LeftX, 0, 0.1f},
        {"Mouse ScrollWheel", {}, {}, {0, -2}, GamepadAxis::LeftX, 0, -0.2f},
        {"RJoyStickH", {}, {}, {}, GamepadAxis::RightX, 0.5f, 0.5f},
        {"RJoyStickV", {}, {}, {}, GamepadAxis::RightY, -1, -1},
        {"JoyFire", {}, {}, {}, GamepadAxis::RightTrigger, 0.9f, 1},
        {"JoyFire", {}, {}, {}, GamepadAxis::RightTrigger, 0.3f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputFeed::ReleaseAll();
        world.Step();
        for (KeyCode k : c.keys) TestInput::PressKey(k);
        if (c.mouseDelta.x != 0 || c.mouseDelta.y != 0)
            InputFeed::MouseMoved(Vector2{100, 100} + c.mouseDelta, c.mouseDelta);
        if (c.wheel.y != 0) InputFeed::MouseWheel(c.wheel);
        InputFeed::GamepadAxisMoved(c.pad, c.padValue);
        world.Step();
        EXPECT_NEAR(Input::GetAxis(c.name), c.expected, 1e-5f);
        InputFeed::GamepadAxisMoved(c.pad, 0);
    }
    // Mouse movement and the wheel last one frame.
    InputFeed::MouseMoved({0, 0}, {10, 0});
    InputFeed::MouseWheel({0, 1});
    world.Step();
    world.Step();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
}

TEST_F(InputTest, NamedButtonsFromGamepadButtons) {
    struct Case {
        const char* name;
        int button;
    };
    for (const Case& c : {Case{"NextWeapon", 5}, Case{"PrevWeapon", 4}, Case{"AButton", 0},
                          Case{"XButton", 2}, Case{"Grenade", 3}}) {
        SCOPED_TRACE(c.name);
        InputFeed::GamepadButtonDown(c.button);
        world.Step();
        EXPECT_TRUE(Input::GetButtonDown(c.name));
        EXPECT_TRUE(Input::GetButton(c.name));
        InputFeed::GamepadButtonUp(c.button);
        world.Step();
        EXPECT_TRUE(Input::GetButtonUp(c.name));
        EXPECT_FALSE(Input::GetButton(c.name));
    }
    EXPECT_FALSE(Input::GetButton("AButton"));
}

TEST_F(InputTest, UnknownAxisReadsZeroAndLogsOnce) {
    EXPECT_EQ(Input::GetAxis("Jump Sideways"), 0);
    EXPECT_FALSE(Input::GetButtonDown("Jump Sideways"));
    EXPECT_FALSE(Input::HasAxis("Jump Sideways"));
    EXPECT_TRUE(Input::HasAxis("Mouse X"));
    int lines = 0;
    for (auto& l : engine::Log::Captured())
        if (l.text.find("Jump Sideways") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    TestInput::Touch(7, TouchPhase::Began, {100, 200});
    world.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).deltaTime, 0);

    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    TestInput::Touch(7, TouchPhase::Moved, {110, 190});
    TestInput::Touch(7, TouchPhase::Moved, {130, 180});
    world.Step();
    input::Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, (Vector2{130, 180}));
    EXPECT_EQ(t.deltaPosition, (Vector2{30, -20}));  // the whole frame's movement
    EXPECT_NEAR(t.deltaTime, 2 * world.FrameDelta(), 1e-5f);

    TestInput::Touch(7, TouchPhase::Ended, {130, 180});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    ASSERT_NE(Input::FindTouch(7), nullptr);
    world.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::FindTouch(7), nullptr);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a default touch
}

TEST_F(InputTest, ATapBetweenTwoFramesIsSeenAsBeganThenEnded) {
    TestInput::Touch(1, TouchPhase::Began, {5, 5});
    TestInput::Touch(1, TouchPhase::Ended, {5, 5});
    TestInput::Touch(2, TouchPhase::Began, {9, 9});  // fed after the wait: also waits
    world.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    world.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::FindTouch(1)->phase, TouchPhase::Ended);
    EXPECT_EQ(Input::FindTouch(2)->phase, TouchPhase::Began);
}

TEST_F(InputTest, GamepadNamesPerSlot) {
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    InputFeed::GamepadConnected(0, "Pad One");
    world.Step();
    ASSERT_EQ(Input::GetJoystickNames().size(), 1u);
    EXPECT_EQ(Input::GetJoystickNames()[0], "Pad One");
    InputFeed::GamepadDisconnected(0);
    world.Step();
    EXPECT_EQ(Input::GetJoystickNames()[0], "");
}

TEST_F(InputTest, ABackendFeedingFromItsOwnInputSystemIsSeenTheSameFrame) {
    // Registered before the input library's own system has run this frame or after:
    // either way the events land in the frame they were fed in.
    bool feed = false;
    int id = engine::Runtime::Get().AddSystem(engine::Phase::Input, [&] {
        if (!feed) return;
        InputFeed::KeyDown(KeyCode::Tab);
        InputFeed::Apply();
    });
    feed = true;
    world.Step();
    feed = false;
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Tab));
    world.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Tab));
    EXPECT_TRUE(Input::GetKey(KeyCode::Tab));
    engine::Runtime::Get().RemoveSystem(id);
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
    TestInput::Type("hé");
    TestInput::Type("!");
    world.Step();
    EXPECT_EQ(Input::InputString(), "hé!");
    world.Step();
    EXPECT_EQ(Input::InputString(), "");
}
