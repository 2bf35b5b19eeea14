#pragma once
// The collider base that contact callbacks name; the physics library implements it.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    Collider() = default;
    bool IsTrigger() const { return m_IsTrigger; }
    virtual void SetTrigger(bool trigger) { m_IsTrigger = trigger; }

protected:
    Collider(const Collider& other) : Component(other), m_IsTrigger(other.m_IsTrigger) {}
    bool m_IsTrigger = false;
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    GameObject* gameObject = nullptr;
    Vector3 point;
    Vector3 normal;
    Vector3 relativeVelocity;
};

}  // namespace engine
