#pragma once
// Layout checks for screens built in code: every shown text and button lies inside the
// screen, texts are drawn at a readable size and buttons are big enough for a finger.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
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

}  // namespace testlayout
