#pragma once
// Keyboard use of the UI, run by the event system every frame after the pointers:
// - Tab / Shift+Tab move the focus (the selected object) through the interactable
//   selectables that a press could reach now, in reading order (top to bottom, then left
//   to right). What lies under a modal panel cannot be reached, so the focus stays inside
//   the panel. Once Tab has given the focus, Down / Up move it too.
// - Return and the keypad's Enter press the focused button or flip the focused toggle;
//   Left / Right move a focused slider by a twentieth of its range.
// - The focused element is framed: an outline on its target graphic while it has focus.
//   Keys act only on a focus Tab gave, never on what the pointer last pressed (in a match
//   the arrows walk and Space jumps).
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
