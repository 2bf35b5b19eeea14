/*
 * Works out world placement by walking up the parent chain on each call, since only local values
 * are stored, and turns world values back into local ones when they are set. Changes to the
 * hierarchy keep a child's parent pointer and the parent's child list in step. SetParent also
 * refreshes the active state of the moved object before it tells the runtime.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace engine {

Vector3 Transform::Position() const {
    if (!m_Parent) return m_LocalPosition;
    return m_Parent->TransformPoint(m_LocalPosition);
}

void Transform::SetPosition(Vector3 p) {
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(p) : p;
}

Quaternion Transform::Rotation() const {
    if (!m_Parent) return m_LocalRotation;
    return m_Parent->Rotation() * m_LocalRotation;
}

void Transform::SetRotation(Quaternion q) {
    q = q.Normalized();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    m_LocalRotation = m_Parent ? (Quaternion::Inverse(m_Parent->Rotation()) * q).Normalized() : q;
}

Vector3 Transform::LossyScale() const {
    Vector3 s = m_LocalScale;
    // Multiplies axis by axis and ignores rotation, so the result is inexact below a rotated
    // parent with uneven scale.
    for (Transform* p = m_Parent; p; p = p->m_Parent) s = Vector3::Scale(s, p->m_LocalScale);
    return s;
}

void Transform::Rotate(Vector3 eulers, Space space) {
    Quaternion r = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        m_LocalRotation = (m_LocalRotation * r).Normalized();
    else
        SetRotation(r * Rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        m_LocalRotation = (m_LocalRotation * r).Normalized();
    else
        SetRotation(r * Rotation());
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self)
        SetPosition(Position() + TransformDirection(delta));
    else
        SetPosition(Position() + delta);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - Position();
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then move: with scale 2, position (1,0,0) and no rotation, (3,0,0)
    // becomes (7,0,0).
    Vector3 local = m_LocalRotation * Vector3::Scale(p, m_LocalScale) + m_LocalPosition;
    return m_Parent ? m_Parent->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Undoes TransformPoint in reverse, outermost ancestor first.
    Vector3 inParent = m_Parent ? m_Parent->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(m_LocalRotation) * (inParent - m_LocalPosition);
    // An axis scaled to zero has lost its coordinate, so it yields 0 instead of infinity.
    auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    return {safe(v.x, m_LocalScale.x), safe(v.y, m_LocalScale.y), safe(v.z, m_LocalScale.z)};
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

void Transform::DetachFromParent() {
    if (!m_Parent) return;
    auto& siblings = m_Parent->m_Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    for (Transform* p = parent; p; p = p->m_Parent)
        if (p == this) return;  // would make a cycle
    // Read before the link changes, because afterwards these would be computed through the new
    // parent.
    Vector3 pos = Position();
    Quaternion rot = Rotation();
    Vector3 scale = LossyScale();
    bool wasActive = m_GameObject->ActiveInHierarchy();
    DetachFromParent();
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent ? parent->LossyScale() : Vector3::one();
        // World scale 6 under a parent of 2 gives local 3; a zero parent axis leaves the value
        // undivided.
        auto safe = [](float a, float s) { return s != 0 ? a / s : a; };
        m_LocalScale = {safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)};
    }
    m_GameObject->RefreshActiveInHierarchy(parent ? parent->m_GameObject->ActiveInHierarchy()
                                                  : true);
    Runtime::Get().OnActiveChanged(*m_GameObject, wasActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Children.size())) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    // Without a slash, head is the whole name. With "a/b", a child "a" that lacks "b" doesn't end
    // the search: later siblings also named "a" are tried.
    auto slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (Transform* c : m_Children) {
        if (c->m_GameObject->IsDestroyed() || c->m_GameObject->Name() != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* deeper = c->Find(name.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_Parent) return 0;
    auto& s = m_Parent->m_Children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& s = m_Parent->m_Children;
    // The index counts positions after removal: moving A to 2 in [A,B,C] leaves [B,C], then gives
    // [B,C,A].
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (!m_Parent) return;
    SetSiblingIndex(static_cast<int>(m_Parent->m_Children.size()));
}

}  // namespace engine
