/*
 * Drives a capsule body in the shared physics world and copies its position back to the object's
 * transform. Setters that change the capsule remake the body, so they call ApplySettings again
 * afterwards to give the new body its step, slope and skin values. Move records its flags and end
 * position, and IsGrounded answers from them for as long as the object stands exactly where Move
 * left it.
 */
#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/physics.h"

namespace engine {

using physics_detail::ToBullet;
using physics_detail::ToEngine;

physics::ShapeDesc CharacterController::Shape() const {
    physics::ShapeDesc s;
    s.type = physics::ShapeType::Capsule;
    s.radius = std::max(0.01f, m_Radius);
    // Height covers both end caps, so it never falls below the diameter: radius 0.5 with height
    // 0.6 gives 1.0, a plain sphere.
    s.height = std::max(2 * s.radius, m_Height);
    s.axis = 1;
    s.center = ToBullet(m_Center);
    return s;
}

void CharacterController::OnEnable() {
    PhysicsCollider::OnEnable();
    ApplySettings();
}

void CharacterController::ApplySettings() {
    if (!Body()) return;
    physics::CharacterSettings s;
    s.stepOffset = m_StepOffset;
    s.slopeLimit = m_SlopeLimit;
    s.skinWidth = m_SkinWidth;
    Physics::World().SetCharacterSettings(Body(), s);
}

void CharacterController::SetHeight(float h) {
    m_Height = h;
    ShapeChanged();
    ApplySettings();
}
void CharacterController::SetRadius(float r) {
    m_Radius = r;
    ShapeChanged();
    ApplySettings();
}
void CharacterController::SetCenter(Vector3 c) {
    m_Center = c;
    ShapeChanged();
    ApplySettings();
}
void CharacterController::SetStepOffset(float s) {
    m_StepOffset = std::max(0.0f, s);
    ApplySettings();
}
void CharacterController::SetSlopeLimit(float degrees) {
    m_SlopeLimit = std::clamp(degrees, 0.0f, 180.0f);
    ApplySettings();
}

int CharacterController::Move(Vector3 motion) {
    if (!Body() || !IsActiveAndEnabled()) return 0;
    auto& w = Physics::World();
    PushPose();  // the object may have been placed since the last move
    const Vector3 before = transform().Position();
    m_Flags = w.MoveCharacter(Body(), ToBullet(motion));
    const Vector3 after = ToEngine(w.GetTransform(Body()).getOrigin());
    transform().SetPosition(after);
    // Read back from the transform rather than taken from the body, so rounding there cannot make
    // the exact comparisons in PushPose and IsGrounded see a move.
    m_LastPosition = transform().Position();
    m_AfterMove = m_LastPosition;
    m_Moved = true;
    const float dt = Time::DeltaTime();
    // Uses the distance really covered, so a blocked move reports less than was asked; a zero
    // frame time gives zero.
    m_Velocity = dt > 0 ? (after - before) / dt : Vector3();
    return m_Flags;
}

bool CharacterController::IsGrounded() const {
    if (!Body() || !IsActiveAndEnabled()) return false;
    if (m_Moved && transform().Position() == m_AfterMove) return (m_Flags & physics::Below) != 0;
    // Placed from outside (a remote copy): look under its feet as it stands now.
    auto& w = Physics::World();
    const Vector3 p = transform().Position();
    w.SetTransform(Body(), btTransform(btQuaternion::getIdentity(), ToBullet(p)));
    return w.ProbeGround(Body(), std::max(0.05f, m_SkinWidth));
}

}  // namespace engine
