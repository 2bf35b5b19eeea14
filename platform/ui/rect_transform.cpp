/*
 * Works out where a UI rectangle lies by combining its anchors, size and pivot with its parent's
 * rect, and gives matrices to canvas and screen space. Queries and position setters go through
 * ComputeLayout, which keeps no finished layout between calls but climbs the parents again. Even
 * const queries may therefore write to this Transform and to those of its ancestors. The mutable
 * fields remember what was last written, so a later pass can tell a move made through the
 * Transform from one made through the anchored position.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"

namespace ui {

using engine::Rect;
using engine::Vector2;

// The right-hand operand is applied first, so order matters: parent * local takes a point out of
// local space and then through the parent.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

bool Affine2D::Inverse(Affine2D& out) const {
    float det = a * d - b * c;
    // Written as a negated comparison so that a NaN determinant is refused as well as one near
    // zero; out is then left untouched.
    if (!(std::fabs(det) > 1e-12f)) return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    // Combines the inverted a to d just stored in out with this matrix's own tx and ty, so out
    // must be a different object from this one.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// Scales first, then rotates counter-clockwise, then translates. With 90 degrees and a scale of
// (2, 1), the point (1, 0) becomes (0, 2) before t is added.
Affine2D Affine2D::TRS(Vector2 t, float degrees, Vector2 s) {
    float rad = degrees * engine::Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(engine::Application::ScreenWidth()),
            static_cast<float>(engine::Application::ScreenHeight())};
}
}  // namespace

RectTransform* RectTransform::ParentRect() const {
    for (auto* t = transform().Parent(); t; t = t->Parent())
        if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // No early exit: a later hit overwrites an earlier one, so with nested canvases the topmost
    // wins.
    for (auto* t = &transform(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

RectTransform::Layout RectTransform::ComputeLayout(const Layout* parent) const {
    Layout out;
    engine::Transform& tr = transform();
    // With the parent's layout given this is an inner rect (a nested canvas lays out as one).
    RectTransform* parentRect = parent ? nullptr : ParentRect();
    auto* canvas = parent || parentRect ? nullptr : gameObject().GetComponent<Canvas>();
    if (canvas) {
        if (canvas->renderMode != RenderMode::WorldSpace) {
            // A screen canvas covers the screen, centred, at its scale factor.
            Vector2 screen = ScreenSize();
            // On a 1920 x 1080 screen at scale factor 2 the rect is 960 x 540 starting at (-480,
            // -270), and toScreen sends that corner to (0, 0).
            float s = canvas->ScaleFactor();
            Vector2 size = screen / s;
            out.rect = Rect{-size.x / 2, -size.y / 2, size.x, size.y};
            out.toScreen = Affine2D::TRS(screen / 2, 0, {s, s});
            auto lp = tr.LocalPosition();
            tr.SetLocalPosition({screen.x / 2, screen.y / 2, lp.z});
            tr.SetLocalScale({s, s, s});
            tr.SetLocalRotation(engine::Quaternion::identity());
        } else {
            out.rect =
                Rect{-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
        }
        m_Anchored = {};
        return out;
    }

    Layout p;
    if (parent) {
        p = *parent;
    } else if (parentRect) {
        p = parentRect->ComputeLayout();
    } else {
        // Not under a canvas: laid out against the screen, in pixels.
        Vector2 screen = ScreenSize();
        p.rect = Rect{0, 0, screen.x, screen.y};
    }
    const Rect& pr = p.rect;
    // For a parent spanning -100 to 100 with anchors 0 and 1 the span is 200, so a sizeDelta of
    // -20 gives a width of 180. With equal anchors the span is zero and sizeDelta is the size
    // itself.
    Vector2 amin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    Vector2 amax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    Vector2 span = amax - amin;
    Vector2 size = span + sizeDelta;
    Vector2 anchorRef{amin.x + span.x * pivot.x, amin.y + span.y * pivot.y};

    auto lp = tr.LocalPosition();
    const engine::Transform* parentT = tr.Parent();
    // A changed local position is read back as a new anchored position only after a first layout,
    // under the same parent and with no SetAnchoredPosition pending. Otherwise a stale local
    // position would overwrite the anchored one.
    if (m_Synced && !m_AnchoredSet && parentT == m_SyncedParent &&
        (lp.x != m_Written.x || lp.y != m_Written.y))
        m_Anchored = Vector2{lp.x, lp.y} - anchorRef;  // code moved the Transform
    Vector2 pivotPos = anchorRef + m_Anchored;
    if (lp.x != pivotPos.x || lp.y != pivotPos.y)
        tr.SetLocalPosition({pivotPos.x, pivotPos.y, lp.z});
    m_Written = pivotPos;
    m_SyncedParent = parentT;
    m_Synced = true;
    m_AnchoredSet = false;

    out.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    auto scale = tr.LocalScale();
    engine::Quaternion q = tr.LocalRotation();
    float angle = q.x == 0 && q.y == 0 && q.z == 0 ? 0.0f : tr.LocalEulerAngles().z;
    Affine2D local = Affine2D::TRS(pivotPos, angle, {scale.x, scale.y});
    out.toCanvas = p.toCanvas * local;
    out.toScreen = p.toScreen * local;
    return out;
}

Vector2 RectTransform::anchoredPosition() const {
    // Run for its side effect: a move made through the Transform since the last layout is folded
    // into m_Anchored here.
    ComputeLayout();
    return m_Anchored;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    m_Anchored = p;
    // Must be set before the layout, or a Transform moved in the meantime would replace p.
    m_AnchoredSet = true;
    ComputeLayout();
}

Vector2 RectTransform::offsetMin() const {
    Vector2 a = anchoredPosition();
    return {a.x - sizeDelta.x * pivot.x, a.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    Vector2 a = anchoredPosition();
    return {a.x + sizeDelta.x * (1 - pivot.x), a.y + sizeDelta.y * (1 - pivot.y)};
}

// Moves the lower-left edges and keeps the upper-right ones. With pivot 0.5, position 10 and
// sizeDelta 100 the offsets are -40 and 60; a new minimum of -20 gives sizeDelta 80 and position
// 20, so the maximum is still 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 off = v - offsetMin();
    sizeDelta -= off;
    Vector2 a = anchoredPosition();
    SetAnchoredPosition({a.x + off.x * (1 - pivot.x), a.y + off.y * (1 - pivot.y)});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 off = v - offsetMax();
    sizeDelta += off;
    Vector2 a = anchoredPosition();
    SetAnchoredPosition({a.x + off.x * pivot.x, a.y + off.y * pivot.y});
}

// The pivot is kept, so the position has to make up for it: insets of 10 left and 20 right at
// pivot 0.5 give sizeDelta -30 and position 10 - 15 = -5.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {-(left + right), -(bottom + top)};
    SetAnchoredPosition({left + sizeDelta.x * pivot.x, bottom + sizeDelta.y * pivot.y});
}

void RectTransform::Anchor(Vector2 point, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = point;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

// Solves size = span + sizeDelta for sizeDelta: a parent 400 wide, anchors 0.25 and 0.75 and a
// wanted size of 300 give 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parentSize;
    if (RectTransform* p = ParentRect()) {
        parentSize = p->size();
    } else {
        parentSize = ScreenSize();
    }
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

Rect RectTransform::rect() const {
    return ComputeLayout().rect;
}

Affine2D RectTransform::LocalToCanvas() const {
    return ComputeLayout().toCanvas;
}

Affine2D RectTransform::LocalToScreen() const {
    return ComputeLayout().toScreen;
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    Layout l = ComputeLayout();
    const Rect& r = l.rect;
    out[0] = l.toScreen.Apply({r.x, r.y});
    out[1] = l.toScreen.Apply({r.x, r.y + r.height});
    out[2] = l.toScreen.Apply({r.x + r.width, r.y + r.height});
    out[3] = l.toScreen.Apply({r.x + r.width, r.y});
}

Rect RectTransform::ScreenRect() const {
    Vector2 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenCenter() const {
    Layout l = ComputeLayout();
    return l.toScreen.Apply(l.rect.center());
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    Affine2D inv;
    if (!ComputeLayout().toScreen.Inverse(inv)) return false;
    local = inv.Apply(screen);
    return true;
}

// Tests in local space, so a rotated rect is hit by its true shape and not by its screen box.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Layout l = ComputeLayout();
    Affine2D inv;
    if (!l.toScreen.Inverse(inv)) return false;
    return l.rect.Contains(inv.Apply(screen));
}

namespace RectTransformUtility {
bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screen, const void*) {
    return rt && rt->ContainsScreenPoint(screen);
}
bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screen, const void*,
                                        Vector2* local) {
    if (!rt || !local) return false;
    return rt->ScreenToLocal(screen, *local);
}
}  // namespace RectTransformUtility

}  // namespace ui
