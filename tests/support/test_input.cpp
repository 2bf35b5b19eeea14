/*
 * Turns clicks, taps, drags and key presses into input feed events, stepping the world between
 * them so that each press and release is seen in its own frame. Mouse helpers all go through
 * FeedMouse, which shares the last fed position between calls to work out movement.
 */
#include "tests/support/test_input.h"

#include "platform/ui/rect_transform.h"

using engine::Vector2;

namespace {
// Movement is measured from the last position fed this frame, or else the current one.
Vector2 g_LastFed;
// No real frame has this number, so the first feed starts from the current mouse position.
uint64_t g_LastFedFrame = ~0ull;

// Two feeds in one frame, from 10 to 30 and then to 35, report movements of 20 and 5; measuring
// both from the frame's start would count the first 20 twice.
void FeedMouse(Vector2 to) {
    uint64_t frame = engine::Time::FrameCount();
    Vector2 from = g_LastFed;
    if (frame != g_LastFedFrame) {
        auto p = input::Input::MousePosition();
        from = {p.x, p.y};
    }
    input::InputFeed::MouseMoved(to, to - from);
    g_LastFed = to;
    g_LastFedFrame = frame;
}
}  // namespace

Vector2 TestInput::CenterOf(const engine::GameObject* go) {
    auto* rt = go ? go->GetComponent<ui::RectTransform>() : nullptr;
    return rt ? rt->ScreenCenter() : Vector2{};
}

bool TestInput::Click(TestWorld& world, engine::GameObject* go) {
    if (!go || !go->GetComponent<ui::RectTransform>()) return false;
    ClickAt(world, CenterOf(go));
    return true;
}

void TestInput::ClickAt(TestWorld& world, Vector2 screen) {
    MouseDown(screen);
    world.Step();
    MouseUp(screen);
    world.Step();
}

bool TestInput::Tap(TestWorld& world, engine::GameObject* go, int fingerId) {
    if (!go || !go->GetComponent<ui::RectTransform>()) return false;
    Vector2 at = CenterOf(go);
    input::InputFeed::TouchBegan(fingerId, at);
    world.Step();
    input::InputFeed::TouchEnded(fingerId, at);
    world.Step();
    return true;
}

void TestInput::MoveMouse(Vector2 screen) {
    FeedMouse(screen);
}

void TestInput::MouseDown(Vector2 screen, int button) {
    FeedMouse(screen);
    input::InputFeed::MouseButtonDown(button);
}

void TestInput::MouseUp(Vector2 screen, int button) {
    FeedMouse(screen);
    input::InputFeed::MouseButtonUp(button);
}

void TestInput::Drag(TestWorld& world, Vector2 from, Vector2 to, int steps) {
    // Keeps the division below from dividing by zero.
    if (steps < 1) steps = 1;
    MouseDown(from);
    world.Step();
    for (int i = 1; i <= steps; ++i) {
        // From 0 to 100 in 4 steps this feeds 25, 50, 75 and 100, so the pointer is already at
        // `to` when the button is released.
        FeedMouse(from + (to - from) * (static_cast<float>(i) / steps));
        world.Step();
    }
    MouseUp(to);
    world.Step();
}

void TestInput::TapKey(TestWorld& world, input::KeyCode key) {
    PressKey(key);
    world.Step();
    ReleaseKey(key);
    world.Step();
}

void TestInput::Touch(int fingerId, input::TouchPhase phase, Vector2 screen) {
    switch (phase) {
        case input::TouchPhase::Began:
            input::InputFeed::TouchBegan(fingerId, screen);
            break;
        case input::TouchPhase::Moved:
            input::InputFeed::TouchMoved(fingerId, screen);
            break;
        case input::TouchPhase::Ended:
            input::InputFeed::TouchEnded(fingerId, screen);
            break;
        case input::TouchPhase::Canceled:
            input::InputFeed::TouchCanceled(fingerId);
            break;
        case input::TouchPhase::Stationary:
            break;
    }
}
