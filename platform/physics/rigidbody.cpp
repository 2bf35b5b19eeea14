/*
 * Keeps a rigid body's settings in fields and passes each change to the physics world, under the
 * body id reported by a collider on the same object. The collider is looked up on every call, so
 * no pointer to it is held. Setters store before they forward, so mass, drag, gravity and the
 * kinematic flag hold even with no body yet; forces and angular velocity are dropped then. Waking
 * and destruction can make the collider rebuild its body.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/game_object.h"
#include "platform/physics/physics.h"

namespace engine {

using physics_detail::ToBullet;
using physics_detail::ToEngine;

PhysicsCollider* Rigidbody::Collider() const {
    // Asked on every force and velocity: no list is made.
    for (const auto& c : gameObject().Components()) {
        if (c->IsDestroyed()) continue;
        auto* collider = ComponentAs<PhysicsCollider>(c.get());
        // A CharacterController is passed over, so forces and velocities set here do not reach its
        // body.
        if (collider && !ComponentAs<CharacterController>(c.get())) return collider;
    }
    return nullptr;
}

physics::BodyId Rigidbody::BodyId() const {
    PhysicsCollider* c = Collider();
    return c ? c->Body() : physics::kNoBody;
}

void Rigidbody::Awake() {
    // A collider that woke before this body was made static; make it simulated. One that
    // woke with this body on the object is simulated already.
    PhysicsCollider* c = Collider();
    if (c && c->Body() && Physics::World().Kind(c->Body()) != physics::BodyKind::Dynamic)
        c->RebuildBody();
}

void Rigidbody::OnDestroy() {
    // Set before the rebuild, so the collider, a friend of this class, can already see that this
    // component is going.
    m_Destroying = true;
    if (PhysicsCollider* c = Collider()) c->RebuildBody();
}

void Rigidbody::SetMass(float mass) {
    m_Mass = mass;
    if (auto id = BodyId()) Physics::World().SetMass(id, mass);
}

void Rigidbody::SetDrag(float drag) {
    m_Drag = drag;
    // The world takes both drags in one call, so the unchanged one is sent again.
    if (auto id = BodyId()) Physics::World().SetDrag(id, m_Drag, m_AngularDrag);
}

void Rigidbody::SetAngularDrag(float drag) {
    m_AngularDrag = drag;
    if (auto id = BodyId()) Physics::World().SetDrag(id, m_Drag, m_AngularDrag);
}

void Rigidbody::SetUseGravity(bool on) {
    m_UseGravity = on;
    if (auto id = BodyId()) Physics::World().SetUseGravity(id, on);
}

void Rigidbody::SetKinematic(bool kinematic) {
    m_IsKinematic = kinematic;
    if (auto id = BodyId()) Physics::World().SetKinematic(id, kinematic);
}

Vector3 Rigidbody::Velocity() const {
    if (auto id = BodyId()) return ToEngine(Physics::World().Velocity(id));
    // With no body this is the last velocity set; nothing here copies the solver's result back
    // into it.
    return m_PendingVelocity;
}

void Rigidbody::SetVelocity(Vector3 v) {
    m_PendingVelocity = v;
    if (auto id = BodyId()) Physics::World().SetVelocity(id, ToBullet(v));
}

Vector3 Rigidbody::AngularVelocity() const {
    if (auto id = BodyId()) return ToEngine(Physics::World().AngularVelocity(id));
    return {};
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    if (auto id = BodyId()) Physics::World().SetAngularVelocity(id, ToBullet(v));
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (auto id = BodyId()) Physics::World().AddForce(id, ToBullet(force), mode);
}

bool Rigidbody::IsSleeping() const {
    auto id = BodyId();
    return id && Physics::World().IsSleeping(id);
}

}  // namespace engine
