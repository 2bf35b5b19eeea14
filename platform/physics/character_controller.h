#pragma once
// A walking capsule: Move sweeps it through the world with sliding along walls, climbing
// steps up to StepOffset and slopes up to SlopeLimit. It is also a collider, so triggers
// see it (with its object's tag and name) and ray casts can hit it.
#include "platform/physics/colliders.h"

namespace engine {

using CollisionFlags = physics::CollisionFlags;

class CharacterController : public PhysicsCollider {
public:
    ENGINE_COPYABLE(CharacterController)
    // Returns the CollisionFlags bits of this move: Sides, Above, Below.
    int Move(Vector3 motion);
    // Touching ground at the end of the last move. A controller that was only placed
    // (a remote copy) probes the ground under it instead.
    bool IsGrounded() const;
    int LastFlags() const { return m_Flags; }
    // Displacement of the last move divided by the frame time.
    Vector3 Velocity() const { return m_Velocity; }

    float Height() const { return m_Height; }
    void SetHeight(float h);
    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    Vector3 Center() const { return m_Center; }
    void SetCenter(Vector3 c);
    float StepOffset() const { return m_StepOffset; }
    void SetStepOffset(float s);
    float SlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float SkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float w) { m_SkinWidth = w; }

    physics::ShapeDesc Shape() const override;
    physics::BodyKind KindWithoutRigidbody() const override { return physics::BodyKind::Character; }
    void OnEnable() override;

private:
    void ApplySettings();
    float m_Height = 2.0f;
    float m_Radius = 0.5f;
    Vector3 m_Center;
    float m_StepOffset = 0.3f;
    float m_SlopeLimit = 45.0f;
    float m_SkinWidth = 0.08f;
    int m_Flags = 0;
    Vector3 m_Velocity;
    bool m_Moved = false;
    Vector3 m_AfterMove;  // where the last move left the object
};

}  // namespace engine
