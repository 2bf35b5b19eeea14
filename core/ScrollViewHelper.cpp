/*
 * Each frame, halts a scroll view whose speed has fallen below 0.1.
 */
#include "core/ScrollViewHelper.h"

void ScrollViewHelper::Start() {
    _ScrollRect = gameObject().GetComponent<ui::ScrollRect>();
}

void ScrollViewHelper::Update() {
    ui::ScrollRect* view = _ScrollRect.Get();
    if (view && view->velocity().Magnitude() < 0.1f) view->StopMovement();
}
