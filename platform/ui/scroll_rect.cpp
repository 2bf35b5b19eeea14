/*
 * Moves a content rect inside a view in answer to dragging, the wheel and leftover velocity. All
 * three go through MoveContent, which applies a step, pulls the content back if it left its bounds
 * and reports how much was refused. Bounds are compared in the view's local space, while steps and
 * velocity are in the units of the content's parent, so corrections are converted. OnDrag records
 * a velocity, and LateUpdate spends it once the drag has ended.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clone_map.h"

namespace ui {

using engine::Rect;
using engine::Vector2;

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return {};
    Vector2 corners[4];
    // Going through screen space lets the two rects differ in parent, scale or rotation; the
    // result is the box around the corners.
    c->GetWorldCorners(corners);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : corners) {
        Vector2 l;
        if (!view->ScreenToLocal(p, l)) return {};
        x0 = std::min(x0, l.x);
        y0 = std::min(y0, l.y);
        x1 = std::max(x1, l.x);
        y1 = std::max(y1, l.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

Vector2 ScrollRect::ViewToContentParent(Vector2 v) const {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return v;
    Vector2 screen = view->LocalToScreen().ApplyVector(v);
    RectTransform* parent = c->ParentRect();
    if (!parent) return screen;
    Affine2D inv;
    if (!parent->LocalToScreen().Inverse(inv)) return v;
    return inv.ApplyVector(screen);
}

// How far the content must move (view units) to keep its edges in the view. Content
// smaller than the view is aligned by its pivot.
Vector2 ScrollRect::BoundsOffset() const {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return {};
    Rect vb = view->rect();
    Rect cb = ContentBounds();
    auto axis = [](float vmin, float vsize, float cmin, float csize, float pivot) {
        // Smaller content is treated as if it filled the view, with the slack shared out by the
        // pivot. View 0 to 100, content 30 to 70 and pivot 1: the box becomes -30 to 70 and the
        // offset 30, which lines up the top edges.
        if (csize < vsize) {
            cmin -= (vsize - csize) * pivot;
            csize = vsize;
        }
        // Here csize is at least vsize, so the two edges never ask for opposite moves. Content
        // from 10 to 310 in a view from 0 to 100 gives -10; the tolerance ignores rounding errors.
        float minOff = vmin - cmin;
        float maxOff = (vmin + vsize) - (cmin + csize);
        if (minOff < -0.001f) return minOff;
        if (maxOff > 0.001f) return maxOff;
        return 0.0f;
    };
    Vector2 off;
    if (horizontal) off.x = axis(vb.x, vb.width, cb.x, cb.width, c->pivot.x);
    if (vertical) off.y = axis(vb.y, vb.height, cb.y, cb.height, c->pivot.y);
    return off;
}

Vector2 ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.Get();
    if (!c) return delta;
    // A locked axis is cleared in delta itself, so it does not count as refused.
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    Vector2 before = c->anchoredPosition();
    c->SetAnchoredPosition(before + delta);
    if (movementType != MovementType::Unrestricted) {
        Vector2 off = BoundsOffset();
        if (off.x != 0 || off.y != 0)
            c->SetAnchoredPosition(c->anchoredPosition() + ViewToContentParent(off));
    }
    Vector2 moved = c->anchoredPosition() - before;
    if (moved.x != 0 || moved.y != 0) onValueChanged.Invoke(normalizedPosition());
    return delta - moved;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsActiveAndEnabled()) return;
    m_Dragging = true;
    m_Velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_Dragging || e.button != InputButton::Left) return;
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 d = e.delta;
    if (RectTransform* parent = c->ParentRect()) {
        Affine2D inv;
        if (!parent->LocalToScreen().Inverse(inv)) return;
        d = inv.ApplyVector(d);
    }
    Vector2 before = c->anchoredPosition();
    MoveContent(d);
    // Velocity comes from the distance really covered, so pulling against an edge leaves none to
    // carry on with.
    Vector2 moved = c->anchoredPosition() - before;
    float dt = engine::Time::UnscaledDeltaTime();
    if (dt > 0) m_Velocity = moved / dt;
    m_DragFrame = engine::Time::FrameCount();
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled()) return;
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // wheel away from the user shows what is above
    if (vertical && !horizontal) {
        // With one axis free the stronger wheel direction drives it, so a sideways wheel still
        // scrolls a vertical list.
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0;
    } else if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0;
    }
    StopMovement();
    MoveContent(d * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    float dt = engine::Time::UnscaledDeltaTime();
    if (m_Dragging) {
        // Held still this frame: nothing to carry on with when let go.
        if (m_DragFrame != engine::Time::FrameCount()) m_Velocity = {};
        return;
    }
    if (!inertia || dt <= 0) {
        m_Velocity = {};
        return;
    }
    if (m_Velocity.x == 0 && m_Velocity.y == 0) return;
    // Raising the rate to dt makes the decay independent of frame length: at 0.135, a velocity of
    // 1000 is 135 after one second, in one step or many.
    m_Velocity = m_Velocity * std::pow(decelerationRate, dt);
    if (std::fabs(m_Velocity.x) < 1) m_Velocity.x = 0;
    if (std::fabs(m_Velocity.y) < 1) m_Velocity.y = 0;
    Vector2 refused = MoveContent(m_Velocity * dt);
    if (std::fabs(refused.x) > 1e-4f) m_Velocity.x = 0;  // hit an edge
    if (std::fabs(refused.y) > 1e-4f) m_Velocity.y = 0;
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* view = View();
    if (!content.Get() || !view) return {};
    Rect vb = view->rect();
    Rect cb = ContentBounds();
    auto axis = [](float vmin, float vsize, float cmin, float csize) {
        // Content 300 high in a view of 100 hides 200; with its lower edge 50 below the view's,
        // this gives 0.25. Content that fits gives 0.
        float hidden = csize - vsize;
        return hidden > 0 ? (vmin - cmin) / hidden : 0.0f;
    };
    return {axis(vb.x, vb.width, cb.x, cb.width), axis(vb.y, vb.height, cb.y, cb.height)};
}

// Inverts normalizedPosition: for p = 0.25 and 200 hidden units the lower edge goes 50 below the
// view's. An axis where the content fits is left alone, and the event fires only if something has
// to move.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return;
    Rect vb = view->rect();
    Rect cb = ContentBounds();
    Vector2 d;
    if (cb.width > vb.width)
        d.x = (vb.x - engine::Mathf::Clamp01(p.x) * (cb.width - vb.width)) - cb.x;
    if (cb.height > vb.height)
        d.y = (vb.y - engine::Mathf::Clamp01(p.y) * (cb.height - vb.height)) - cb.y;
    if (d.x == 0 && d.y == 0) return;
    c->SetAnchoredPosition(c->anchoredPosition() + ViewToContentParent(d));
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::RemapReferences(const engine::CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
}

}  // namespace ui
