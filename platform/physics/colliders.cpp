/*
 * Keeps one physics body in step with each collider component, from Awake until OnDestroy or the
 * destructor. CreateBody gathers shape, rigid body settings and pose into one description, and a
 * changed shape setting releases that body and makes another. Between rebuilds, PushPose carries
 * transform changes to the body and PullPose carries simulated motion back. Both share the cached
 * last pose, which is how a push tells an outside move from one the simulation made.
 */
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/physics.h"

namespace engine {

using physics_detail::ToBullet;
using physics_detail::ToEngine;

namespace {

// Mirrored objects have negative scale, but a shape's extents must stay positive.
btVector3 AbsScale(Vector3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Spheres scale by their largest axis, capsules by the largest axis across them.
btVector3 ShapeScale(const physics::ShapeDesc& shape, Vector3 lossy) {
    btVector3 s = AbsScale(lossy);
    if (shape.type == physics::ShapeType::Sphere) {
        // Scale (1, -2, 3) gives 3 on all axes, so the sphere stays round.
        float m = std::max({s.x(), s.y(), s.z()});
        return {m, m, m};
    }
    if (shape.type == physics::ShapeType::Capsule) {
        int a = std::clamp(shape.axis, 0, 2);
        // For a y capsule scaled (2, 3, 0.5), the larger of x and z is 2, so the result is (2, 3,
        // 2) and the cross-section stays circular.
        float across = 0;
        for (int i = 0; i < 3; ++i)
            if (i != a) across = std::max(across, s[i]);
        btVector3 r(across, across, across);
        r[a] = s[a];
        return r;
    }
    return s;
}

}  // namespace

PhysicsCollider::~PhysicsCollider() {
    // Covers a collider destroyed without OnDestroy; after OnDestroy the id is already cleared and
    // this does nothing.
    ReleaseBody();
}

Rigidbody* PhysicsCollider::AttachedRigidbody() const {
    return gameObject().GetComponent<Rigidbody>();
}

void PhysicsCollider::SetTrigger(bool trigger) {
    Collider::SetTrigger(trigger);
    if (m_Body) Physics::World().SetTrigger(m_Body, trigger);
}

void PhysicsCollider::SetMaterial(float friction, float bounciness) {
    m_Friction = friction;
    m_Bounciness = bounciness;
    if (m_Body) Physics::World().SetMaterial(m_Body, friction, bounciness);
}

void PhysicsCollider::Awake() {
    m_Live = true;
    CreateBody();
}

void PhysicsCollider::OnEnable() {
    if (!m_Body) CreateBody();
    auto& w = Physics::World();
    // PushPose compares scales exactly, so this unlikely value makes it send the real scale again
    // even if that did not change while disabled.
    m_LastScale = Vector3(-1e9f, 0, 0);  // force a placement
    PushPose();
    w.SetEnabled(m_Body, true);
}

void PhysicsCollider::OnDisable() {
    if (m_Body) Physics::World().SetEnabled(m_Body, false);
}

void PhysicsCollider::OnDestroy() {
    m_Live = false;
    ReleaseBody();
}

void PhysicsCollider::CreateBody() {
    // Outside Awake to OnDestroy no body is made, so setters called earlier only store values,
    // which are picked up here later.
    if (m_Body || !m_Live) return;
    physics::BodyDesc d;
    d.shape = Shape();
    // A character is moved by its controller, so a Rigidbody on the same object is ignored for it.
    Rigidbody* rb = KindWithoutRigidbody() == physics::BodyKind::Character
                        ? nullptr
                        : gameObject().GetComponent<Rigidbody>();
    // A Rigidbody on its way out counts as absent, so a rebuild during its removal falls back to
    // the kind used without one.
    if (rb && !rb->m_Destroying) {
        d.kind = physics::BodyKind::Dynamic;
        d.mass = rb->Mass();
        d.linearDrag = rb->Drag();
        d.angularDrag = rb->AngularDrag();
        d.useGravity = rb->UseGravity();
        d.kinematic = rb->IsKinematic();
    } else {
        d.kind = KindWithoutRigidbody();
    }
    const Transform& t = transform();
    // Caching the pose the body is created with keeps the next PushPose from sending it again.
    m_LastPosition = t.Position();
    m_LastRotation = t.Rotation();
    m_LastScale = t.LossyScale();
    d.transform = btTransform(ToBullet(m_LastRotation), ToBullet(m_LastPosition));
    d.scale = ShapeScale(d.shape, m_LastScale);
    d.layer = gameObject().Layer();
    d.trigger = m_IsTrigger;
    d.friction = m_Friction;
    d.restitution = m_Bounciness;
    d.user = this;
    auto& w = Physics::World();
    m_Body = w.Create(d);
    if (rb && !rb->m_Destroying) w.SetVelocity(m_Body, ToBullet(rb->m_PendingVelocity));
    // A rebuild can happen while the component is disabled, so the new body takes the current
    // state instead of starting enabled.
    const bool on = IsActiveAndEnabled();
    w.SetEnabled(m_Body, on);
    physics_detail::Register(this);
}

void PhysicsCollider::ReleaseBody() {
    if (!m_Body) return;
    // Both calls need the collider's old body gone from the books before the id is cleared;
    // clearing it makes a second release harmless.
    physics_detail::Unregister(this);
    Physics::World().Destroy(m_Body);
    m_Body = physics::kNoBody;
}

void PhysicsCollider::RebuildBody() {
    // No body means nothing to refresh: the next CreateBody reads the current settings anyway.
    if (!m_Body) return;
    ReleaseBody();
    CreateBody();
}

void PhysicsCollider::ShapeChanged() {
    RebuildBody();
}

void PhysicsCollider::PushPose() {
    if (!m_Body) return;
    const Transform& t = transform();
    const Vector3 p = t.Position();
    const Quaternion q = t.Rotation();
    const Vector3 s = t.LossyScale();
    auto& w = Physics::World();
    // Scale is handled before the pose check, whose early return would otherwise skip it for an
    // object that only grew or shrank.
    if (!(s == m_LastScale)) {
        m_LastScale = s;
        w.SetScale(m_Body, ShapeScale(Shape(), s));
    }
    if (p == m_LastPosition && q == m_LastRotation) return;
    m_LastPosition = p;
    m_LastRotation = q;
    w.SetTransform(m_Body, btTransform(ToBullet(q), ToBullet(p)));
}

void PhysicsCollider::PullPose() {
    if (!m_Body) return;
    auto& w = Physics::World();
    // Only simulated bodies write to the transform. Static, character and kinematic ones take
    // their pose from elsewhere, and pulling would overwrite a placement not yet pushed.
    if (w.Kind(m_Body) != physics::BodyKind::Dynamic) return;
    Rigidbody* rb = AttachedRigidbody();
    if (rb && rb->IsKinematic()) return;
    btTransform bt = w.GetTransform(m_Body);
    m_LastPosition = ToEngine(bt.getOrigin());
    m_LastRotation = ToEngine(bt.getRotation());
    transform().SetPosition(m_LastPosition);
    transform().SetRotation(m_LastRotation);
    // Read back what the transform holds, so the next push sees no change.
    m_LastPosition = transform().Position();
    m_LastRotation = transform().Rotation();
}

void PhysicsCollider::SyncLayer() {
    if (m_Body && Physics::World().Layer(m_Body) != gameObject().Layer())
        Physics::World().SetLayer(m_Body, gameObject().Layer());
}

// ---- shapes ---------------------------------------------------------------------------

void BoxCollider::SetSize(Vector3 size) {
    m_Size = size;
    ShapeChanged();
}
void BoxCollider::SetCenter(Vector3 center) {
    m_Center = center;
    ShapeChanged();
}
physics::ShapeDesc BoxCollider::Shape() const {
    physics::ShapeDesc s;
    s.type = physics::ShapeType::Box;
    // Size is the full edge length, so (2, -4, 6) becomes half extents (1, 2, 3).
    s.halfExtents = AbsScale(m_Size) * 0.5f;
    s.center = ToBullet(m_Center);
    return s;
}

void SphereCollider::SetRadius(float r) {
    m_Radius = r;
    ShapeChanged();
}
void SphereCollider::SetCenter(Vector3 center) {
    m_Center = center;
    ShapeChanged();
}
physics::ShapeDesc SphereCollider::Shape() const {
    physics::ShapeDesc s;
    s.type = physics::ShapeType::Sphere;
    s.radius = std::fabs(m_Radius);
    s.center = ToBullet(m_Center);
    return s;
}

void CapsuleCollider::SetRadius(float r) {
    m_Radius = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    m_Height = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // Out-of-range axes go to the nearest valid one: 7 becomes 2, the z axis.
    m_Direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}
void CapsuleCollider::SetCenter(Vector3 center) {
    m_Center = center;
    ShapeChanged();
}
physics::ShapeDesc CapsuleCollider::Shape() const {
    physics::ShapeDesc s;
    s.type = physics::ShapeType::Capsule;
    s.radius = std::fabs(m_Radius);
    s.height = std::fabs(m_Height);
    s.axis = m_Direction;
    s.center = ToBullet(m_Center);
    return s;
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    // Both lists are replaced before the single rebuild, so new indices are never paired with old
    // vertices.
    m_Vertices = std::move(vertices);
    m_Indices = std::move(indices);
    ShapeChanged();
}
physics::ShapeDesc MeshCollider::Shape() const {
    physics::ShapeDesc s;
    s.type = physics::ShapeType::Mesh;
    // Copies the whole mesh on each call, and PushPose calls Shape on every scale change, so
    // animating the scale of a large mesh is costly.
    for (const auto& v : m_Vertices) s.vertices.push_back(ToBullet(v));
    s.indices = m_Indices;
    return s;
}

}  // namespace engine
