#pragma once
// The 2D layout of a UI object, a component beside its Transform. Positions are in the
// units of the object's root canvas; an overlay canvas maps them to screen pixels from
// the bottom-left corner (y up), scaled by the canvas's scale factor.
//
// Layout, per object, against its parent's rect (the nearest ancestor with a
// RectTransform; a root canvas's rect is the screen size divided by its scale factor):
//   anchor corners = parent rect min + parent size * anchorMin / anchorMax
//   size           = (anchor max corner - anchor min corner) + sizeDelta
//   pivot position = anchor min corner + anchor span * pivot + anchoredPosition
// then the Transform's local scale (x, y) and rotation about z apply around the pivot.
//
// The Transform's local x, y follow the anchored position (as in the usual editors: a UI
// object's local position is its pivot relative to the parent's pivot), so code may move a
// widget through either. When the object's parent has changed since the last layout, the
// anchored position wins (whatever SetParent did to the local position): build UI with
// anchoredPosition/sizeDelta. The local z is left alone.
// A root canvas's Transform is kept at the screen centre with its scale factor, so the
// world position of an overlay UI object is its screen position in pixels.
//
// Renderers read GetWorldCorners / LocalToScreen / rect(); layout is computed on demand.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace ui {

class Canvas;

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    engine::Vector2 Apply(engine::Vector2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    engine::Vector2 ApplyVector(engine::Vector2 v) const {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }
    Affine2D operator*(const Affine2D& o) const;  // this after o
    // False when it cannot be inverted (a zero scale).
    bool Inverse(Affine2D& out) const;
    static Affine2D TRS(engine::Vector2 t, float degrees, engine::Vector2 s);
};

class RectTransform : public engine::Component {
public:
    ENGINE_COPYABLE(RectTransform)
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 sizeDelta{100, 100};
    engine::Vector2 pivot{0.5f, 0.5f};

    engine::Vector2 anchoredPosition() const;
    void SetAnchoredPosition(engine::Vector2 p);
    // Edges relative to the anchor corners.
    engine::Vector2 offsetMin() const;
    engine::Vector2 offsetMax() const;
    void SetOffsetMin(engine::Vector2 v);
    void SetOffsetMax(engine::Vector2 v);
    // Fills the parent (anchors 0..1) with the given insets.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Anchors and pivot at one point of the parent, e.g. (1, 1) for the top-right corner.
    void Anchor(engine::Vector2 point, engine::Vector2 position, engine::Vector2 size);
    enum class Axis { Horizontal, Vertical };
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rect in local space: origin at the pivot, unscaled.
    engine::Rect rect() const;
    engine::Vector2 size() const {
        auto r = rect();
        return {r.width, r.height};
    }
    // Local space to the root canvas's space (its pivot at the origin).
    Affine2D LocalToCanvas() const;
    // Local space to screen pixels (overlay and camera canvases).
    Affine2D LocalToScreen() const;
    // Screen corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(engine::Vector2 out[4]) const;
    // The screen-space bounding box of the corners.
    engine::Rect ScreenRect() const;
    engine::Vector2 ScreenCenter() const;
    bool ContainsScreenPoint(engine::Vector2 screen) const;
    bool ScreenToLocal(engine::Vector2 screen, engine::Vector2& local) const;

    // Lays out once on creation (after a template's parent is set), so code that moves the
    // Transform right after instantiating moves the widget.
    void Awake() override { ComputeLayout(); }

    // The nearest ancestor RectTransform (not this one), or nullptr.
    RectTransform* ParentRect() const;
    // The root canvas above (or on) this object, or nullptr.
    Canvas* RootCanvas() const;

    struct Layout {
        engine::Rect rect;  // local, pivot at the origin
        Affine2D toCanvas;  // local -> root canvas space
        Affine2D toScreen;  // local -> screen
    };
    // The layout, given the parent rect's own (nullptr: computed up the chain). Syncs the
    // Transform's local position with the anchored position.
    Layout ComputeLayout(const Layout* parent = nullptr) const;

private:
    mutable engine::Vector2 m_Anchored;
    mutable engine::Vector2 m_Written;  // local x, y last written to the Transform
    mutable const engine::Transform* m_SyncedParent = nullptr;
    mutable bool m_Synced = false;
    mutable bool m_AnchoredSet = false;
};

// Helpers over rect transforms (the camera argument is accepted for overlay canvases).
namespace RectTransformUtility {
bool RectangleContainsScreenPoint(const RectTransform* rt, engine::Vector2 screen,
                                  const void* camera = nullptr);
bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, engine::Vector2 screen,
                                        const void* camera, engine::Vector2* local);
}  // namespace RectTransformUtility

}  // namespace ui
