#pragma once
// A scroll view: dragging (or the wheel) moves the content inside the viewport; after a
// drag the content keeps moving with decaying velocity. Clamped and elastic both keep the
// content's edges within the viewport (elastic snaps back at once).
#include "platform/ui/event_system.h"
#include "platform/ui/ui_event.h"

namespace ui {

class ScrollRect : public engine::Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    ScrollRect() = default;
    // A copy starts at rest.
    ScrollRect(const ScrollRect& other)
        : Component(other),
          content(other.content),
          viewport(other.viewport),
          horizontal(other.horizontal),
          vertical(other.vertical),
          movementType(other.movementType),
          inertia(other.inertia),
          decelerationRate(other.decelerationRate),
          scrollSensitivity(other.scrollSensitivity),
          onValueChanged(other.onValueChanged) {}
    ENGINE_COPYABLE(ScrollRect)
    // The rows' parent.
    engine::Ref<RectTransform> content;
    // Defaults to this object's rect.
    engine::Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    bool inertia = true;
    // Velocity kept per second.
    float decelerationRate = 0.135f;
    // Canvas units per wheel notch.
    float scrollSensitivity = 20;
    Event<engine::Vector2> onValueChanged;

    engine::Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(engine::Vector2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {0, 0}; }
    bool IsDragging() const { return m_Dragging; }
    // 0 at the left/bottom, 1 at the right/top.
    engine::Vector2 normalizedPosition() const;
    void SetNormalizedPosition(engine::Vector2 p);

    void OnInitializePotentialDrag(PointerEventData& e) override { m_Velocity = {0, 0}; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override { m_Dragging = false; }
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    RectTransform* View() const;
    // Moves the content by a delta in its parent's units, kept in bounds unless
    // unrestricted; returns the part of the move that was refused.
    engine::Vector2 MoveContent(engine::Vector2 delta);
    // The content's bounds in the view's local space.
    engine::Rect ContentBounds() const;
    engine::Vector2 BoundsOffset() const;
    // A vector in the view's local units, in the units of the content's parent.
    engine::Vector2 ViewToContentParent(engine::Vector2 v) const;
    engine::Vector2 m_Velocity;
    uint64_t m_DragFrame = 0;
    bool m_Dragging = false;
};

}  // namespace ui
