#pragma once
// Test helpers that drive input through the same feed a backend uses, so UI clicks go
// through the event system's hit tests. Positions are screen pixels from the bottom-left.
// Helpers taking a TestWorld step frames themselves; the others only queue input for the
// next frame.
#include <string>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "tests/support/test_world.h"

class TestInput {
public:
    // Pointer down at the centre of the object's rect, a frame, pointer up, a frame.
    // False (and nothing fed) when the object has no RectTransform.
    static bool Click(TestWorld& world, engine::GameObject* go);
    static bool Click(TestWorld& world, engine::Component* c) {
        return c && Click(world, &c->gameObject());
    }
    // The same with the mouse at a screen point.
    static void ClickAt(TestWorld& world, engine::Vector2 screen);
    // A tap of one finger at the object's centre: Began, a frame, Ended, a frame.
    static bool Tap(TestWorld& world, engine::GameObject* go, int fingerId = 0);
    // The screen centre of the object's rect ((0, 0) without one).
    static engine::Vector2 CenterOf(const engine::GameObject* go);

    static void MoveMouse(engine::Vector2 screen);
    static void MouseDown(engine::Vector2 screen, int button = 0);
    static void MouseUp(engine::Vector2 screen, int button = 0);
    // Mouse button 0 down at `from`, moved to `to` in `steps` frames, released.
    static void Drag(TestWorld& world, engine::Vector2 from, engine::Vector2 to, int steps = 4);

    static void PressKey(input::KeyCode key) { input::InputFeed::KeyDown(key); }
    static void ReleaseKey(input::KeyCode key) { input::InputFeed::KeyUp(key); }
    // Down, a frame, up, a frame.
    static void TapKey(TestWorld& world, input::KeyCode key);
    static void Type(const std::string& utf8) { input::InputFeed::Text(utf8); }

    // One touch report; Stationary reports nothing (a touch that does not move stays).
    static void Touch(int fingerId, input::TouchPhase phase, engine::Vector2 screen);
};
