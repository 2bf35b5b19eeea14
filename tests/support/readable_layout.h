#pragma once
// Layout checks for screens built in code: every shown text and button lies inside the
// screen, texts are drawn at a readable size and buttons are big enough for a finger; a
// dialog is one opaque window that nothing else draws over.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace testlayout {

inline std::string PathOf(const engine::GameObject& go) {
    std::string path = go.Name();
    for (auto* t = go.transform().Parent(); t; t = t->Parent())
        path = t->gameObject().Name() + "/" + path;
    return path;
}

// Screen pixels: smallest text size and smallest button side.
inline void ExpectReadable(const engine::GameObject& root, float minTextPx = 16,
                           float minButtonPx = 44) {
    const float w = static_cast<float>(engine::Application::ScreenWidth());
    const float h = static_cast<float>(engine::Application::ScreenHeight());
    auto inside = [&](const ui::RectTransform& rt) {
        engine::Rect r = rt.ScreenRect();
        return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= w + 0.5f &&
               r.y + r.height <= h + 0.5f;
    };
    for (ui::Text* t : root.GetComponentsInChildren<ui::Text>()) {
        if (!t->IsActiveAndEnabled()) continue;
        auto* rt = t->gameObject().GetComponent<ui::RectTransform>();
        ASSERT_NE(rt, nullptr) << PathOf(t->gameObject());
        EXPECT_TRUE(inside(*rt)) << PathOf(t->gameObject()) << " leaves the screen";
        ui::Canvas* canvas = rt->RootCanvas();
        const float scale = canvas ? canvas->ScaleFactor() : 1;
        EXPECT_GE(t->fontSize * scale, minTextPx) << PathOf(t->gameObject());
    }
    for (ui::Selectable* s : root.GetComponentsInChildren<ui::Selectable>()) {
        if (!s->IsActiveAndEnabled()) continue;
        auto* rt = s->gameObject().GetComponent<ui::RectTransform>();
        ASSERT_NE(rt, nullptr);
        EXPECT_TRUE(inside(*rt)) << PathOf(s->gameObject()) << " leaves the screen";
        engine::Rect r = rt->ScreenRect();
        EXPECT_GE(std::min(r.width, r.height), minButtonPx) << PathOf(s->gameObject());
    }
}

// `dialog` as drawn now: its own image is fully opaque, every graphic it shows lies on that
// image, nothing drawn after it (another panel, another canvas) overlaps it, and its edge
// cuts no text under it (a text half hidden reads as part of the dialog).
inline void ExpectOpaqueOnTop(const engine::GameObject& dialog) {
    const ui::Graphic* backing = dialog.GetComponent<ui::Image>();
    ASSERT_NE(backing, nullptr) << PathOf(dialog) << " has no backing";
    std::vector<ui::DrawItem> items;
    ui::CollectDrawables(items);
    auto at = std::find_if(items.begin(), items.end(),
                           [&](const ui::DrawItem& d) { return d.graphic == backing; });
    ASSERT_NE(at, items.end()) << PathOf(dialog) << " is not drawn";
    EXPECT_GE(at->color.a, 1.0f) << PathOf(dialog) << " lets what is under it show through";
    const engine::Rect back = at->rect->ScreenRect();
    const float e = 0.5f;
    auto within = [&](const engine::Rect& r) {
        return r.x >= back.x - e && r.y >= back.y - e && r.x + r.width <= back.x + back.width + e &&
               r.y + r.height <= back.y + back.height + e;
    };
    auto overlaps = [&](const engine::Rect& r) {
        return r.x < back.x + back.width - e && back.x < r.x + r.width - e &&
               r.y < back.y + back.height - e && back.y < r.y + r.height - e;
    };
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it == at || !it->rect || it->color.a <= 0) continue;
        if (it->canvas && it->canvas->renderMode == ui::RenderMode::WorldSpace) continue;
        const engine::Rect r = it->rect->ScreenRect();
        const engine::GameObject& go = it->graphic->gameObject();
        if (it < at) {
            auto* text = dynamic_cast<const ui::Text*>(it->graphic);
            if (text && !text->text.empty()) {
                EXPECT_TRUE(within(r) || !overlaps(r))
                    << PathOf(go) << " is cut by the edge of " << PathOf(dialog);
            }
        } else if (go.transform().IsChildOf(dialog.transform())) {
            EXPECT_TRUE(within(r)) << PathOf(go) << " sticks out of " << PathOf(dialog);
        } else {
            EXPECT_FALSE(overlaps(r)) << PathOf(go) << " is drawn over " << PathOf(dialog);
        }
    }
}

}  // namespace testlayout
