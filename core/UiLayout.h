#pragma once
// Small builders for screens made in code: UI objects with a rect, boxes placed by anchor,
// labels and buttons, in one look (colours and sizes readable at 1280x720 and up, on a
// canvas scaled from that reference).
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace uilayout {

inline const engine::Color kDim{0, 0, 0, 0.72f};
inline const engine::Color kWindow{0.14f, 0.16f, 0.21f, 0.97f};
inline const engine::Color kRowDark{0.20f, 0.22f, 0.28f, 1};
inline const engine::Color kAccent{0.95f, 0.62f, 0.12f, 1};
inline const engine::Color kLight{0.94f, 0.94f, 0.94f, 1};
inline const engine::Color kRed{0.86f, 0.25f, 0.22f, 1};
inline const engine::Color kBlue{0.22f, 0.47f, 0.90f, 1};

// A canvas scaled from 1280x720, blending width and height.
engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0);
// A child with a rect (the rect left at its defaults).
engine::GameObject* UiObject(const std::string& name, engine::GameObject* parent);
ui::RectTransform& Rect(engine::GameObject* go);
// Filling the parent, with an image of the colour (alpha 0: no image).
engine::GameObject* Panel(const std::string& name, engine::GameObject* parent, engine::Color color);
// A box of the given size whose pivot sits at `anchor` of the parent, moved by `offset`.
engine::GameObject* Box(const std::string& name, engine::GameObject* parent, engine::Vector2 offset,
                        engine::Vector2 size, engine::Vector2 anchor = {0.5f, 0.5f});
// A label that never takes the pointer. Plain text unless asked: names and other outside
// input must not turn into markup.
ui::Text* Label(const std::string& name, engine::GameObject* parent, const std::string& text,
                int fontSize, engine::Vector2 offset, engine::Vector2 size,
                engine::Color color = kLight, ui::TextAnchor align = ui::TextAnchor::MiddleCenter,
                engine::Vector2 anchor = {0.5f, 0.5f});
// A button with a caption (its child 0). Name it after the method its click calls, so
// scripts can press it.
ui::Button* MakeButton(const std::string& name, engine::GameObject* parent,
                       const std::string& caption, engine::Vector2 offset, engine::Vector2 size,
                       std::function<void()> onClick, engine::Color color = kAccent,
                       engine::Vector2 anchor = {0.5f, 0.5f});

}  // namespace uilayout
