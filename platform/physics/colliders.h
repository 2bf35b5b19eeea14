#pragma once
// Collider components. Each owns one body in the process-wide physics world, placed from
// its object's transform: at enable, and at every fixed step unless marked static.
#include <vector>

#include "platform/engine/collider.h"
#include "platform/engine/math.h"
#include "platform/physics/physics_world.h"

namespace engine {

class Rigidbody;

class PhysicsCollider : public Collider {
public:
    PhysicsCollider() = default;
    ~PhysicsCollider() override;

    void SetTrigger(bool trigger) override;
    // Level geometry that never moves skips the per-step placement.
    void SetStatic(bool isStatic) { m_Static = isStatic; }
    bool IsStatic() const { return m_Static; }
    float Friction() const { return m_Friction; }
    float Bounciness() const { return m_Bounciness; }
    void SetMaterial(float friction, float bounciness);

    // The rigid body on the same object, if any.
    Rigidbody* AttachedRigidbody() const;
    physics::BodyId Body() const { return m_Body; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Internal to the physics library.
    virtual physics::ShapeDesc Shape() const = 0;
    virtual physics::BodyKind KindWithoutRigidbody() const { return physics::BodyKind::Static; }
    void RebuildBody();
    void PushPose();  // transform -> body, when the transform moved
    void PullPose();  // body -> transform, for simulated bodies
    void SyncLayer();

protected:
    // A copy makes a body of its own when it wakes.
    PhysicsCollider(const PhysicsCollider& other)
        : Collider(other),
          m_Friction(other.m_Friction),
          m_Bounciness(other.m_Bounciness),
          m_Static(other.m_Static) {}
    // Shape settings changed: the body is made again.
    void ShapeChanged();
    Vector3 m_LastPosition;
    Quaternion m_LastRotation;
    Vector3 m_LastScale{1, 1, 1};

private:
    void CreateBody();
    void ReleaseBody();
    physics::BodyId m_Body = physics::kNoBody;
    float m_Friction = 0.6f;
    float m_Bounciness = 0.0f;
    bool m_Static = false;
    bool m_Live = false;  // between Awake and OnDestroy
};

class BoxCollider : public PhysicsCollider {
public:
    ENGINE_COPYABLE(BoxCollider)
    Vector3 Size() const { return m_Size; }
    void SetSize(Vector3 size);
    Vector3 Center() const { return m_Center; }
    void SetCenter(Vector3 center);
    physics::ShapeDesc Shape() const override;

private:
    Vector3 m_Size{1, 1, 1};
    Vector3 m_Center;
};

class SphereCollider : public PhysicsCollider {
public:
    ENGINE_COPYABLE(SphereCollider)
    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    Vector3 Center() const { return m_Center; }
    void SetCenter(Vector3 center);
    physics::ShapeDesc Shape() const override;

private:
    float m_Radius = 0.5f;
    Vector3 m_Center;
};

class CapsuleCollider : public PhysicsCollider {
public:
    ENGINE_COPYABLE(CapsuleCollider)
    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    float Height() const { return m_Height; }
    void SetHeight(float h);
    int Direction() const { return m_Direction; }  // 0 x, 1 y, 2 z
    void SetDirection(int axis);
    Vector3 Center() const { return m_Center; }
    void SetCenter(Vector3 center);
    physics::ShapeDesc Shape() const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1;
    Vector3 m_Center;
};

// A triangle mesh in the object's local space. On a non-kinematic rigid body the
// convex hull of the vertices is used.
class MeshCollider : public PhysicsCollider {
public:
    ENGINE_COPYABLE(MeshCollider)
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& Vertices() const { return m_Vertices; }
    const std::vector<int>& Indices() const { return m_Indices; }
    physics::ShapeDesc Shape() const override;

private:
    std::vector<Vector3> m_Vertices;
    std::vector<int> m_Indices;
};

}  // namespace engine
