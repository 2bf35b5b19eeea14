#pragma once
// Keyboard use of the UI, run by the event system every frame after the pointers:
// - Tab / Shift+Tab and Down / Up move the focus (the selected object) through the
//   interactable selectables that a press could reach now, in reading order (top to
//   bottom, then left to right). What lies under a modal panel cannot be reached, so the
//   focus stays inside the panel.
// - Return, the keypad's Enter and Space press the focused button or flip the focused
//   toggle; Left / Right move a focused slider by a twentieth of its range.
// - The focused element is framed: an outline on its target graphic while it has focus.
//   Keys press only what they focused, never what the pointer last pressed.
// While an input field has the focus, only Tab and Shift+Tab act (the rest is typing).
#include <vector>

#include "platform/ui/selectable.h"

namespace ui {

class KeyboardNavigation {
public:
    KeyboardNavigation() = delete;

    static constexpr engine::Color kFrameColor{1, 0.85f, 0.2f, 1};

    // One pass over the keys.
    static void Process();
    // The selectables the focus may visit now, in order.
    static std::vector<Selectable*> Reachable();
    // Gives the focus to `target` (nullptr clears it) and frames it.
    static void Focus(Selectable* target);
};

}  // namespace ui
