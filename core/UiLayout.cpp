/*
 * Builds UI objects in layers: UiObject creates a child with a rect, Panel stretches it over the
 * parent and Box places it at an anchor. Label and MakeButton add their components to a Box, and
 * MakeButton uses Label for its caption.
 */
#include "core/UiLayout.h"

#include <utility>

namespace uilayout {

using engine::GameObject;
using engine::Vector2;

GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    auto* canvas = go->AddComponent<ui::Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = sortingOrder;
    go->AddComponent<ui::RectTransform>();
    return go;
}

GameObject* UiObject(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name);
    // False keeps the child's local placement instead of preserving its world position.
    if (parent) go->transform().SetParent(&parent->transform(), false);
    go->AddComponent<ui::RectTransform>();
    return go;
}

ui::RectTransform& Rect(GameObject* go) {
    // The object must already have a RectTransform, as those from UiObject do; the pointer is not
    // checked.
    return *go->GetComponent<ui::RectTransform>();
}

GameObject* Panel(const std::string& name, GameObject* parent, engine::Color color) {
    GameObject* go = UiObject(name, parent);
    Rect(go).Stretch();
    // With alpha 0 the panel is a bare container for its children.
    if (color.a > 0) go->AddComponent<ui::Image>()->color = color;
    return go;
}

GameObject* Box(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size,
                Vector2 anchor) {
    GameObject* go = UiObject(name, parent);
    Rect(go).Anchor(anchor, offset, size);
    return go;
}

ui::Text* Label(const std::string& name, GameObject* parent, const std::string& text, int fontSize,
                Vector2 offset, Vector2 size, engine::Color color, ui::TextAnchor align,
                Vector2 anchor) {
    GameObject* go = Box(name, parent, offset, size, anchor);
    auto* t = go->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = color;
    t->richText = false;
    t->raycastTarget = false;
    return t;
}

ui::Button* MakeButton(const std::string& name, GameObject* parent, const std::string& caption,
                       Vector2 offset, Vector2 size, std::function<void()> onClick,
                       engine::Color color, Vector2 anchor) {
    GameObject* go = Box(name, parent, offset, size, anchor);
    auto* image = go->AddComponent<ui::Image>();
    image->color = color;
    auto* button = go->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    // An empty function adds no listener, leaving the caller to attach one.
    if (onClick) button->onClick.AddPersistentListener(std::move(onClick));
    // The font follows the button height: 60 high gives 25.2, cut to 25. The caption is created
    // first so that it is child 0.
    Label("Text", go, caption, static_cast<int>(size.y * 0.42f), {0, 0}, size, kWindow);
    return button;
}

}  // namespace uilayout
