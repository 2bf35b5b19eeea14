#pragma once
// One icon of a mini-map: it follows a world object over the map picture.
#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"

class MapElement {
public:
    // The tracked object (its transform is the target).
    engine::Ref<engine::GameObject> target;
    engine::Ref<ui::RectTransform> iconTransform;
    // The map picture's rect: x min, y min, width, height.
    engine::Rect uiMapSize;

    void Create(engine::GameObject* _Element, engine::Rect _uiMapSize,
                engine::Vector2 _relativePosition);
    void UpdatePosition(engine::Vector2 _relativePosition);
    void Activate(engine::Vector2 _relativePosition) { UpdatePosition(_relativePosition); }
    // Also turns the icon by the target's yaw (clockwise on screen, as seen from above).
    void UpdatePositionAndRotation(engine::Vector2 _relativePosition,
                                   engine::Vector3 _relativeRotation);
    // A nudge there and back so the display redraws the icon.
    void Refresh();

    // The icon's anchored position for a relative position on a map of this size.
    static engine::Vector2 IconPosition(engine::Rect map, engine::Vector2 relative);
};
