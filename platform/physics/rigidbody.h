#pragma once
// A simulated body for the collider on the same object. Set the fields before or after
// the collider is added; the body follows either way.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_world.h"

namespace engine {

using ForceMode = physics::ForceMode;

class PhysicsCollider;

class Rigidbody : public Component {
public:
    ENGINE_COPYABLE(Rigidbody)
    float Mass() const { return m_Mass; }
    void SetMass(float mass);
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool on);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetKinematic(bool kinematic);

    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 v);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;

    // The collider this body moves, if the object has one.
    PhysicsCollider* Collider() const;

    void Awake() override;
    void OnDestroy() override;

private:
    physics::BodyId BodyId() const;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    bool m_Destroying = false;
    // Velocity set before the body exists is applied when it is made.
    Vector3 m_PendingVelocity;

    friend class PhysicsCollider;
};

}  // namespace engine
