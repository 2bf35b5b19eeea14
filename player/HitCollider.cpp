/*
 * Builds a figure's hit boxes from a table. Each row names a joint, and AddHitBoxes hangs a tagged
 * box collider on it that leads back to the player's controller.
 */
#include "player/HitCollider.h"

#include "platform/physics/physics.h"
#include "platform/render/figure_builder.h"

namespace {

// `joint` is looked up in the figure; `name` is what the new box object is called. Centre and size
// go to the collider unchanged: a forearm at y -0.16 with height 0.34 reaches from 0.01 above its
// joint to 0.33 below.
struct Box {
    const char* joint;
    const char* name;
    engine::Vector3 center, size;
};

// Centres in the joint's space: limbs hang down from their joint.
constexpr Box kBoxes[] = {
    {"Head", HitCollider::kHeadName, {0, 0.16f, 0.01f}, {0.24f, 0.3f, 0.26f}},
    {"Spine", "Body_jnt", {0, 0.22f, 0}, {0.42f, 0.5f, 0.26f}},
    {"Hips", "Hips_jnt", {0, 0.06f, 0}, {0.32f, 0.2f, 0.24f}},
    {"UpperArm_L", "UpperArm_L_jnt", {0, -0.14f, 0}, {0.12f, 0.3f, 0.12f}},
    {"UpperArm_R", "UpperArm_R_jnt", {0, -0.14f, 0}, {0.12f, 0.3f, 0.12f}},
    {"Forearm_L", "Forearm_L_jnt", {0, -0.16f, 0}, {0.1f, 0.34f, 0.1f}},
    {"Forearm_R", "Forearm_R_jnt", {0, -0.16f, 0}, {0.1f, 0.34f, 0.1f}},
    {"Thigh_L", "Thigh_L_jnt", {0, -0.21f, 0}, {0.17f, 0.44f, 0.16f}},
    {"Thigh_R", "Thigh_R_jnt", {0, -0.21f, 0}, {0.17f, 0.44f, 0.16f}},
    {"Shin_L", "Shin_L_jnt", {0, -0.22f, 0.02f}, {0.13f, 0.48f, 0.16f}},
    {"Shin_R", "Shin_R_jnt", {0, -0.22f, 0.02f}, {0.13f, 0.48f, 0.16f}},
};

}  // namespace

void HitCollider::AddHitBoxes(engine::GameObject& figure, PlayerController& pc) {
    for (const Box& b : kBoxes) {
        engine::Transform* joint = render::FigureBuilder::Find(figure, b.joint);
        // A figure lacking a joint just goes without that box.
        if (!joint) continue;
        engine::GameObject* go = engine::GameObject::Create(b.name);
        go->transform().SetParent(joint, false);
        go->SetTag(kTag);
        go->SetLayer(engine::Layers::Char);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetCenter(b.center);
        box->SetSize(b.size);
        // The box keeps a plain pointer, so `pc` has to live as long as the boxes are used.
        go->AddComponent<HitCollider>()->PC = &pc;
    }
}
