/*
 * Keeps local placement as the only stored state and derives world values from it through the
 * parents, so moving a parent carries its children along with no update pass. World setters
 * convert through the parent held at that moment, so a later change of parent can alter what they
 * stored. The links between transforms are plain pointers that own nothing.
 */
#pragma once
// Position, rotation and scale of a game object, relative to its parent, and the ordered
// list of children (the order scene data and game code address children by).
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : m_GameObject(&owner) {}
    // Parents and children point at this very address, so a copy would have links that nobody
    // returns.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_GameObject; }

    Vector3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 p) { m_LocalPosition = p; }
    Quaternion LocalRotation() const { return m_LocalRotation; }
    // Normalized so that repeated products of rotations don't pick up a scale.
    void SetLocalRotation(Quaternion q) { m_LocalRotation = q.Normalized(); }
    Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 s) { m_LocalScale = s; }
    Vector3 LocalEulerAngles() const { return m_LocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { m_LocalRotation = Quaternion::Euler(e); }

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    // Angles aren't stored but derived from the quaternion, so they may differ from the ones set
    // while meaning the same rotation.
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // Either order gives the same result, as each setter reads only the parent.
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::forward(); }
    Vector3 Right() const { return Rotation() * Vector3::right(); }
    Vector3 Up() const { return Rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void Rotate(Vector3 eulers, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void Translate(Vector3 delta, Space space = Space::Self);
    void LookAt(Vector3 target, Vector3 up = Vector3::up());
    void LookAt(const Transform& target, Vector3 up = Vector3::up()) {
        LookAt(target.Position(), up);
    }

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    // Rotates only: unlike TransformPoint, position and scale have no effect.
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const {
        return Quaternion::Inverse(Rotation()) * d;
    }

    Transform* Parent() const { return m_Parent; }
    Transform* Root();
    // Keeps the world placement by default, as editors do.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    // nullptr when out of range.
    Transform* GetChild(int index) const;
    // A direct child by name, or a path "a/b/c" through children.
    Transform* Find(std::string_view name) const;
    // The live list, not a copy: reparenting or reordering a child while looping over it
    // invalidates the iterators.
    const std::vector<Transform*>& Children() const { return m_Children; }
    bool IsChildOf(const Transform& other) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class Runtime;
    void DetachFromParent();

    GameObject* m_GameObject;
    // Null for a root. When set, the parent's m_Children must contain this transform.
    Transform* m_Parent = nullptr;
    // Not owned; the order is the sibling index.
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale{1, 1, 1};
};

}  // namespace engine
