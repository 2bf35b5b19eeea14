#pragma once
// Input state of the current frame, filled through InputFeed by a backend (SDL events)
// or by a test, and read by game code through Input.
//
// Coordinates: screen pixels from the bottom-left corner, y up (as
// engine::Camera::ScreenPointToRay expects). A backend flips SDL's y.
//
// Frames: fed events wait in a queue and take effect at the next engine::Phase::Input
// (the input system registers itself on first use). Edges (key down/up, touch Began/Ended)
// last exactly one frame. A backend that feeds from its own Input-phase system may call
// InputFeed::Apply() right after feeding: the first Apply of a frame rolls the state over,
// later ones only add events, so the order of the two systems does not matter.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/input/key_code.h"

namespace input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    engine::Vector2 position;
    // Movement since the touch was last reported.
    engine::Vector2 deltaPosition;
    // Seconds (unscaled) since the touch was last reported; 0 on the frame it began.
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// What drives a named axis or button: its keys and its analog source. Tools that act as
// a device (the script runner) read it to produce the input a player would.
struct AxisBinding {
    enum class Analog { None, MouseX, MouseY, Wheel, Pad, PadDigital };
    const char* name;
    std::vector<KeyCode> positive;
    std::vector<KeyCode> negative;
    Analog analog = Analog::None;
    GamepadAxis padAxis = GamepadAxis::LeftX;
};

// Mouse axes read pointer pixels times this; the wheel axis reads notches times this.
inline constexpr float kMouseAxisScale = 0.1f;
inline constexpr float kWheelAxisScale = 0.1f;

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // True while any key or button is held / when one went down this frame.
    static bool AnyKey();
    static bool AnyKeyDown();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static engine::Vector3 MousePosition();
    // Wheel notches this frame; y > 0 is away from the user.
    static engine::Vector2 MouseScrollDelta();
    // Pointer movement in pixels this frame.
    static engine::Vector2 MouseDelta();

    // Named axes and buttons. An unknown name logs an error (once per name) and reads as
    // 0 / false. Values are immediate (no smoothing), so GetAxis equals GetAxisRaw.
    //   "Horizontal"        D / Right arrow +1, A / Left arrow -1, or the left stick x
    //   "Vertical"          W / Up arrow +1, S / Down arrow -1, or the left stick y
    //   "Mouse X", "Mouse Y" pointer movement this frame in pixels × 0.1
    //   "Mouse ScrollWheel" wheel notches this frame × 0.1 (away from the user > 0)
    //   "RJoyStickH", "RJoyStickV" the right stick (y up); sticks have a 0.15 dead zone
    //   "JoyFire"           1 while the right trigger is past half-way, else 0
    //   "NextWeapon" / "PrevWeapon" right / left shoulder (JoystickButton5 / 4)
    //   "AButton", "XButton", "Grenade" JoystickButton0, 2, 3 (south, west, north)
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool HasAxis(std::string_view name);
    // Null for a name that is not set up (nothing is logged).
    static const AxisBinding* Binding(std::string_view name);

    static int TouchCount();
    // Touches in the order they began; an out-of-range index gives a default Touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    // The touch with this finger id, or nullptr.
    static const Touch* FindTouch(int fingerId);

    // One entry per gamepad slot; an empty name is a slot that has been disconnected.
    static std::vector<std::string> GetJoystickNames();
    static float GetGamepadAxis(GamepadAxis axis);

    // Text typed this frame (UTF-8), for input fields.
    static const std::string& InputString();
};

// What a backend (or a test) reports. Every call is queued; see the frame rule above.
class InputFeed {
public:
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void MouseButtonDown(int button);
    static void MouseButtonUp(int button);
    // The new pointer position and the movement that led there (with a locked cursor
    // the position stays put and only the movement counts).
    static void MouseMoved(engine::Vector2 position, engine::Vector2 delta);
    static void MouseWheel(engine::Vector2 notches);
    static void TouchBegan(int fingerId, engine::Vector2 position);
    static void TouchMoved(int fingerId, engine::Vector2 position);
    static void TouchEnded(int fingerId, engine::Vector2 position);
    static void TouchCanceled(int fingerId);
    static void GamepadConnected(int slot, std::string name);
    static void GamepadDisconnected(int slot);
    // Sticks in [-1, 1] with y up; triggers in [0, 1].
    static void GamepadAxisMoved(GamepadAxis axis, float value);
    static void GamepadButtonDown(int button) { KeyDown(JoystickKey(button)); }
    static void GamepadButtonUp(int button) { KeyUp(JoystickKey(button)); }
    static void Text(std::string utf8);
    // Focus lost: every held key, button and touch is released.
    static void ReleaseAll();

    // Applies the queued events to this frame's state (see above).
    static void Apply();
};

}  // namespace input
