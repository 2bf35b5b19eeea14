/*
 * Keeps one map icon in place. Create stores the icon and the picture's size, and the update
 * methods turn relative positions into anchored ones. They do nothing while there is no icon.
 */
#include "player/MapElement.h"

// Zero is the picture's middle, and negative values lie right and up: on a 200 by 100 map, (-0.25,
// 0.1) gives (150, 40).
engine::Vector2 MapElement::IconPosition(engine::Rect map, engine::Vector2 r) {
    const float w = map.width, h = map.height;
    return {w * 0.5f - w * r.x, h * 0.5f - h * r.y};
}

void MapElement::Create(engine::GameObject* _Element, engine::Rect _uiMapSize,
                        engine::Vector2 _relativePosition) {
    iconTransform = _Element ? _Element->GetComponent<ui::RectTransform>() : nullptr;
    uiMapSize = _uiMapSize;
    UpdatePosition(_relativePosition);
}

void MapElement::UpdatePosition(engine::Vector2 _relativePosition) {
    if (ui::RectTransform* icon = iconTransform.Get())
        icon->SetAnchoredPosition(IconPosition(uiMapSize, _relativePosition));
}

void MapElement::UpdatePositionAndRotation(engine::Vector2 _relativePosition,
                                           engine::Vector3 _relativeRotation) {
    UpdatePosition(_relativePosition);
    // A turn about the world's vertical axis becomes a flat turn with opposite sign: a heading of
    // 90 sets z to -90.
    if (ui::RectTransform* icon = iconTransform.Get())
        icon->transform().SetLocalEulerAngles({0, 0, -_relativeRotation.y});
}

void MapElement::Refresh() {
    ui::RectTransform* icon = iconTransform.Get();
    if (!icon) return;
    const engine::Vector2 p = icon->anchoredPosition();
    // The icon is moved slightly and put back, so it ends exactly where it was.
    icon->SetAnchoredPosition({p.x + 0.01f, p.y + 0.01f});
    icon->SetAnchoredPosition(p);
}
