/*
 * Turns device reports into per-frame input state and answers the game's queries from it.
 * InputFeed calls put an Event on a queue, and InputFeed::Apply, run in the engine's input phase,
 * plays that queue into one shared State through ApplyOne. Apply and the state queries both go
 * through Current, and whichever comes first in a new frame clears the edges, movement and text of
 * the frame before. An event that would hide a touch edge stops the queue until the next frame,
 * with the events behind it waiting in order.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace input {
namespace {

using engine::Vector2;

// One queued report. What code holds depends on kind: a key index, a finger id, a gamepad slot or
// an axis number. For Mouse, a is the position and b the movement; for Wheel, a is the notches;
// for touches, a is the position. PadAxis uses value, and text is typed text or a gamepad's name.
struct Event {
    enum class Kind {
        KeyDown,
        KeyUp,
        Mouse,
        Wheel,
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCanceled,
        PadConnected,
        PadDisconnected,
        PadAxis,
        Text,
        ReleaseAll
    };
    Kind kind = Kind::KeyDown;
    int code = 0;
    Vector2 a, b;
    float value = 0;
    std::string text;
};

Event Ev(Event::Kind kind, int code = 0, Vector2 a = {}, Vector2 b = {}) {
    Event e;
    e.kind = kind;
    e.code = code;
    e.a = a;
    e.b = b;
    return e;
}

// Keeps a touch together with where and when it stood as the frame began. Deltas are measured from
// those start values, so several moves within one frame add up instead of the last one replacing
// the others.
struct TouchSlot {
    Touch touch;
    Vector2 frameStart;  // position when this frame began
    double lastReport = 0;
    double frameStartReport = 0;  // lastReport when this frame began
};

struct State {
    // held lasts from press to release, while down and up are cleared when a frame starts. A key
    // whose press and release are applied in the same frame ends with down and up true and held
    // false, so GetKeyDown sees it and GetKey does not.
    std::array<bool, kKeyCodeCount> held{}, down{}, up{};
    Vector2 mousePos, mouseDelta, wheel;
    std::vector<TouchSlot> touches;
    std::vector<Touch> touchView;
    std::vector<std::string> pads;
    std::array<float, static_cast<int>(GamepadAxis::Count)> padAxes{};
    std::string text;
    uint64_t frame = 0;
    std::vector<Event> pending;
    std::set<std::string, std::less<>> warned;
};

State& S() {
    static State s;
    return s;
}

// Registers the input system and the reset handler on first use; the static's initializer runs a
// single time. A reset replaces the whole State, so waiting events and the record of names already
// warned about go too.
void Hook() {
    static const bool hooked = [] {
        engine::Runtime::Get().AddSystem(engine::Phase::Input, [] { InputFeed::Apply(); });
        engine::OnReset([] { S() = State{}; });
        return true;
    }();
    (void)hooked;
}

uint64_t Frame() {
    return engine::Runtime::Get().Time().frameCount;
}

// Starts a new frame's state when the engine has moved on since the last one.
State& Current() {
    Hook();
    State& s = S();
    if (s.frame != Frame()) {
        s.frame = Frame();
        s.down.fill(false);
        s.up.fill(false);
        s.mouseDelta = {};
        s.wheel = {};
        s.text.clear();
        // Ended and canceled touches have had their one visible frame. They have to go before the
        // loop below, which would turn them into Stationary.
        std::erase_if(s.touches, [](const TouchSlot& t) {
            return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
        });
        for (auto& t : s.touches) {
            t.touch.phase = TouchPhase::Stationary;
            t.touch.deltaPosition = {};
            t.frameStart = t.touch.position;
            t.frameStartReport = t.lastReport;
        }
    }
    return s;
}

void Queue(Event e) {
    Hook();
    S().pending.push_back(std::move(e));
}

// Maps a key to its array index, or to -1 for 0 and for values outside the arrays. SetKey and
// AnyOf have no upper check of their own, so key codes have to pass through here first.
int KeyIndex(KeyCode k) {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeyCodeCount ? i : -1;
}

TouchSlot* FindSlot(State& s, int finger) {
    for (auto& t : s.touches)
        if (t.touch.fingerId == finger) return &t;
    return nullptr;
}

bool Edge(const TouchSlot& t) {
    return t.touch.phase == TouchPhase::Began || t.touch.phase == TouchPhase::Ended ||
           t.touch.phase == TouchPhase::Canceled;
}

double Now() {
    return engine::Runtime::Get().Time().unscaledTime;
}

// Edges come from changes of held: a repeated press, or a release of a key that is not held,
// changes nothing. A negative index is an unknown key from KeyIndex and is ignored.
void SetKey(State& s, int i, bool isDown) {
    if (i < 0) return;
    if (isDown) {
        if (s.held[i]) return;  // key repeat
        s.held[i] = true;
        s.down[i] = true;
    } else {
        if (!s.held[i]) return;
        s.held[i] = false;
        s.up[i] = true;
    }
}

// False when the event has to wait for the next frame: a touch shows one edge per frame,
// so a tap that begins and ends between two frames is seen as Began, then Ended.
bool ApplyOne(State& s, const Event& e) {
    using K = Event::Kind;
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp:
            SetKey(s, e.code, e.kind == K::KeyDown);
            return true;
        case K::Mouse:
            s.mousePos = e.a;
            s.mouseDelta += e.b;
            return true;
        case K::Wheel:
            s.wheel += e.a;
            return true;
        case K::TouchBegan: {
            if (TouchSlot* t = FindSlot(s, e.code)) {
                // A finger id can come back while its old touch still shows Began, Ended or
                // Canceled; the new touch then waits until that edge has had its frame. A touch
                // that is moving or resting is replaced, and the new one goes to the end of the
                // list.
                if (Edge(*t)) return false;
                std::erase_if(s.touches, [&](const TouchSlot& x) { return &x == t; });
            }
            TouchSlot slot;
            slot.touch.fingerId = e.code;
            slot.touch.position = e.a;
            slot.touch.phase = TouchPhase::Began;
            slot.frameStart = e.a;
            slot.lastReport = slot.frameStartReport = Now();
            s.touches.push_back(slot);
            return true;
        }
        case K::TouchMoved:
        case K::TouchEnded:
        case K::TouchCanceled: {
            TouchSlot* t = FindSlot(s, e.code);
            if (!t) return true;  // never began: nothing to move or end
            bool ends = e.kind != K::TouchMoved;
            if (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled)
                return false;
            // Holds an end back while Began is still showing, so a tap fed before a single Apply
            // reads Began in this frame and Ended in the next.
            if (ends && t->touch.phase == TouchPhase::Began) return false;
            double now = Now();
            // A cancel is queued without a position, so its zero vector must not overwrite the
            // last known one.
            if (e.kind != K::TouchCanceled) t->touch.position = e.a;
            // Measured from the frame's start: a touch at x 10 that moves to 12 and then 15 within
            // a frame reports 5, not 3. deltaTime likewise counts from the last report before this
            // frame, so a finger that rested half a second shows 0.5 when it moves.
            t->touch.deltaPosition = t->touch.position - t->frameStart;
            t->touch.deltaTime = static_cast<float>(now - t->frameStartReport);
            t->lastReport = now;
            if (e.kind == K::TouchEnded)
                t->touch.phase = TouchPhase::Ended;
            else if (e.kind == K::TouchCanceled)
                t->touch.phase = TouchPhase::Canceled;
            else if (t->touch.phase != TouchPhase::Began)
                t->touch.phase = TouchPhase::Moved;
            return true;
        }
        case K::PadConnected:
            if (e.code < 0 || e.code > 15) return true;
            // Grows the list to reach the slot: slot 2 reported first gives three entries, with 0
            // and 1 empty. A disconnect clears the name without erasing the entry, so the other
            // slots keep their index.
            if (static_cast<int>(s.pads.size()) <= e.code) s.pads.resize(e.code + 1);
            s.pads[e.code] = e.text;
            return true;
        case K::PadDisconnected:
            if (e.code >= 0 && e.code < static_cast<int>(s.pads.size())) s.pads[e.code].clear();
            return true;
        case K::PadAxis:
            if (e.code >= 0 && e.code < static_cast<int>(GamepadAxis::Count))
                s.padAxes[e.code] = std::isfinite(e.value) ? e.value : 0.0f;
            return true;
        case K::Text:
            s.text += e.text;
            return true;
        case K::ReleaseAll:
            // Goes through SetKey so that held keys get their up edge and the others get none.
            for (int i = 0; i < kKeyCodeCount; ++i) SetKey(s, i, false);
            for (auto& t : s.touches)
                if (!Edge(t)) t.touch.phase = TouchPhase::Canceled;
            s.padAxes.fill(0);
            return true;
    }
    return true;
}

// The named axes and buttons.
using AxisDef = AxisBinding;

// Names match exactly, case included. The table is built once and is const, so the pointers that
// FindAxis and Binding hand out stay valid.
const std::vector<AxisDef>& Axes() {
    using A = AxisDef::Analog;
    using G = GamepadAxis;
    static const std::vector<AxisDef> axes = {
        {"Horizontal",
         {KeyCode::D, KeyCode::RightArrow},
         {KeyCode::A, KeyCode::LeftArrow},
         A::Pad,
         G::LeftX},
        {"Vertical",
         {KeyCode::W, KeyCode::UpArrow},
         {KeyCode::S, KeyCode::DownArrow},
         A::Pad,
         G::LeftY},
        {"Mouse X", {}, {}, A::MouseX},
        {"Mouse Y", {}, {}, A::MouseY},
        {"Mouse ScrollWheel", {}, {}, A::Wheel},
        {"RJoyStickH", {}, {}, A::Pad, G::RightX},
        {"RJoyStickV", {}, {}, A::Pad, G::RightY},
        // The right trigger as a button: 1 past half-way, else 0.
        {"JoyFire", {}, {}, A::PadDigital, G::RightTrigger},
        {"NextWeapon", {KeyCode::JoystickButton5}, {}},
        {"PrevWeapon", {KeyCode::JoystickButton4}, {}},
        {"AButton", {KeyCode::JoystickButton0}, {}},
        {"XButton", {KeyCode::JoystickButton2}, {}},
        {"Grenade", {KeyCode::JoystickButton3}, {}},
    };
    return axes;
}

// Mouse and wheel axes scale raw pixels and notches to the usual small numbers.
constexpr float kMouseScale = kMouseAxisScale;
constexpr float kWheelScale = kWheelAxisScale;
constexpr float kStickDeadZone = 0.15f;

const AxisDef* FindAxis(std::string_view name) {
    for (auto& a : Axes())
        if (name == a.name) return &a;
    State& s = S();
    if (!s.warned.contains(name)) {
        s.warned.emplace(name);
        engine::Log::Error("Input axis " + std::string(name) + " is not set up");
    }
    return nullptr;
}

bool AnyOf(const std::array<bool, kKeyCodeCount>& arr, const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys)
        if (int i = KeyIndex(k); i >= 0 && arr[i]) return true;
    return false;
}

// Works out keys and analog source separately and returns the one with the larger magnitude; on a
// tie the keys win. D and A held together give 0, so a stick at 0.4 shows through, while D alone
// gives 1 over a stick at -0.6.
float AxisValue(std::string_view name) {
    const State& s = Current();
    const AxisDef* a = FindAxis(name);
    if (!a) return 0;
    float keys =
        (AnyOf(s.held, a->positive) ? 1.0f : 0.0f) - (AnyOf(s.held, a->negative) ? 1.0f : 0.0f);
    float analog = 0;
    switch (a->analog) {
        case AxisDef::Analog::None:
            break;
        case AxisDef::Analog::MouseX:
            analog = s.mouseDelta.x * kMouseScale;
            break;
        case AxisDef::Analog::MouseY:
            analog = s.mouseDelta.y * kMouseScale;
            break;
        case AxisDef::Analog::Wheel:
            analog = s.wheel.y * kWheelScale;
            break;
        case AxisDef::Analog::Pad: {
            float v = s.padAxes[static_cast<int>(a->padAxis)];
            // Cuts the dead zone without rescaling the rest: 0.14 reads 0 and 0.16 reads 0.16.
            analog = std::fabs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
            break;
        }
        case AxisDef::Analog::PadDigital:
            analog = s.padAxes[static_cast<int>(a->padAxis)] > 0.5f ? 1.0f : 0.0f;
            break;
    }
    return std::fabs(analog) > std::fabs(keys) ? analog : keys;
}

}  // namespace

// ---- Input -----------------------------------------------------------------------------

bool Input::GetKey(KeyCode key) {
    int i = KeyIndex(key);
    return i >= 0 && Current().held[i];
}
bool Input::GetKeyDown(KeyCode key) {
    int i = KeyIndex(key);
    return i >= 0 && Current().down[i];
}
bool Input::GetKeyUp(KeyCode key) {
    int i = KeyIndex(key);
    return i >= 0 && Current().up[i];
}
bool Input::AnyKey() {
    auto& h = Current().held;
    return std::find(h.begin(), h.end(), true) != h.end();
}
bool Input::AnyKeyDown() {
    auto& d = Current().down;
    return std::find(d.begin(), d.end(), true) != d.end();
}

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < kMouseButtonCount && GetKey(MouseKey(button));
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtonCount && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kMouseButtonCount && GetKeyUp(MouseKey(button));
}
engine::Vector3 Input::MousePosition() {
    auto p = Current().mousePos;
    return {p.x, p.y, 0};
}
engine::Vector2 Input::MouseScrollDelta() {
    return Current().wheel;
}
engine::Vector2 Input::MouseDelta() {
    return Current().mouseDelta;
}

float Input::GetAxis(std::string_view name) {
    return AxisValue(name);
}
float Input::GetAxisRaw(std::string_view name) {
    return AxisValue(name);
}
bool Input::GetButton(std::string_view name) {
    const State& s = Current();
    const AxisDef* a = FindAxis(name);
    if (!a) return false;
    // The trigger is judged by its thresholded value. Other names go by their keys alone, so
    // pushing the stick does not make "Horizontal" a held button.
    if (a->analog == AxisDef::Analog::PadDigital) return AxisValue(name) > 0;
    return AnyOf(s.held, a->positive) || AnyOf(s.held, a->negative);
}
// Each key has its own edge, so pressing the Left arrow while A is held gives true again for
// "Horizontal".
bool Input::GetButtonDown(std::string_view name) {
    const State& s = Current();
    const AxisDef* a = FindAxis(name);
    return a && (AnyOf(s.down, a->positive) || AnyOf(s.down, a->negative));
}
bool Input::GetButtonUp(std::string_view name) {
    const State& s = Current();
    const AxisDef* a = FindAxis(name);
    return a && (AnyOf(s.up, a->positive) || AnyOf(s.up, a->negative));
}
const AxisBinding* Input::Binding(std::string_view name) {
    for (auto& a : Axes())
        if (name == a.name) return &a;
    return nullptr;
}

bool Input::HasAxis(std::string_view name) {
    for (auto& a : Axes())
        if (name == a.name) return true;
    return false;
}

// Rebuilds one shared list on every call, so a reference from an earlier call shows the newer
// contents and iterators into it go stale.
const std::vector<Touch>& Input::Touches() {
    State& s = Current();
    s.touchView.clear();
    for (auto& t : s.touches) s.touchView.push_back(t.touch);
    return s.touchView;
}
int Input::TouchCount() {
    return static_cast<int>(Current().touches.size());
}
Touch Input::GetTouch(int index) {
    State& s = Current();
    if (index < 0 || index >= static_cast<int>(s.touches.size())) return Touch{};
    return s.touches[index].touch;
}
// Points into the live touch list: use it at once and do not keep it past the next Apply or frame.
const Touch* Input::FindTouch(int fingerId) {
    TouchSlot* t = FindSlot(Current(), fingerId);
    return t ? &t->touch : nullptr;
}

std::vector<std::string> Input::GetJoystickNames() {
    return Current().pads;
}
float Input::GetGamepadAxis(GamepadAxis axis) {
    int i = static_cast<int>(axis);
    return i >= 0 && i < static_cast<int>(GamepadAxis::Count) ? Current().padAxes[i] : 0.0f;
}
const std::string& Input::InputString() {
    return Current().text;
}

// ---- InputFeed -------------------------------------------------------------------------

void InputFeed::KeyDown(KeyCode key) {
    Queue(Ev(Event::Kind::KeyDown, KeyIndex(key)));
}
void InputFeed::KeyUp(KeyCode key) {
    Queue(Ev(Event::Kind::KeyUp, KeyIndex(key)));
}
void InputFeed::MouseButtonDown(int button) {
    if (button >= 0 && button < kMouseButtonCount) KeyDown(MouseKey(button));
}
void InputFeed::MouseButtonUp(int button) {
    if (button >= 0 && button < kMouseButtonCount) KeyUp(MouseKey(button));
}
void InputFeed::MouseMoved(Vector2 position, Vector2 delta) {
    Queue(Ev(Event::Kind::Mouse, 0, position, delta));
}
void InputFeed::MouseWheel(Vector2 notches) {
    Queue(Ev(Event::Kind::Wheel, 0, notches));
}
void InputFeed::TouchBegan(int fingerId, Vector2 position) {
    Queue(Ev(Event::Kind::TouchBegan, fingerId, position));
}
void InputFeed::TouchMoved(int fingerId, Vector2 position) {
    Queue(Ev(Event::Kind::TouchMoved, fingerId, position));
}
void InputFeed::TouchEnded(int fingerId, Vector2 position) {
    Queue(Ev(Event::Kind::TouchEnded, fingerId, position));
}
void InputFeed::TouchCanceled(int fingerId) {
    Queue(Ev(Event::Kind::TouchCanceled, fingerId));
}
void InputFeed::GamepadConnected(int slot, std::string name) {
    Event e = Ev(Event::Kind::PadConnected, slot);
    e.text = std::move(name);
    Queue(std::move(e));
}
void InputFeed::GamepadDisconnected(int slot) {
    Queue(Ev(Event::Kind::PadDisconnected, slot));
}
void InputFeed::GamepadAxisMoved(GamepadAxis axis, float value) {
    Event e = Ev(Event::Kind::PadAxis, static_cast<int>(axis));
    e.value = value;
    Queue(std::move(e));
}
void InputFeed::Text(std::string utf8) {
    Event e = Ev(Event::Kind::Text);
    e.text = std::move(utf8);
    Queue(std::move(e));
}
void InputFeed::ReleaseAll() {
    Queue(Ev(Event::Kind::ReleaseAll));
}

// Applies events up to the first that has to wait, and everything behind that one waits too, even
// keys. Began, ended and key down fed together take two frames, the key arriving along with Ended.
// A second Apply in the same frame stops at the same event.
void InputFeed::Apply() {
    State& s = Current();
    std::vector<Event> events;
    events.swap(s.pending);
    size_t i = 0;
    for (; i < events.size(); ++i)
        if (!ApplyOne(s, events[i])) break;
    // What had to wait keeps its order ahead of anything fed meanwhile.
    if (i < events.size())
        s.pending.insert(s.pending.begin(), std::make_move_iterator(events.begin() + i),
                         std::make_move_iterator(events.end()));
}

}  // namespace input
