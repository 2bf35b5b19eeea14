/*
 * Registers factories for the bullet hole, the two puffs and the dead body, and places puffs on
 * request. Each factory schedules its object's destruction as it builds it, so whoever
 * instantiates a template has nothing to clean up.
 */
#include "player/HitEffects.h"

#include "platform/anim/animator.h"
#include "platform/render/figure_builder.h"

namespace {

// Blood and sparks differ only in name and colour. The particles' duration and the object's
// lifetime share one constant, so both end together.
engine::GameObject* PuffObject(const char* name, engine::Color color) {
    auto* go = engine::GameObject::Create(name);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->color = color;
    ps->duration = HitEffects::kPuffSeconds;
    auto* r = go->AddComponent<engine::Renderer>();
    r->shape = engine::MeshShape::Sphere;
    r->size = {0.08f, 0.08f, 0.08f};
    r->material().color = color;
    ps->Play();
    engine::Object::Destroy(go, HitEffects::kPuffSeconds);
    return go;
}

}  // namespace

void HitEffects::RegisterTemplates() {
    engine::Templates::Register(kHitDecal, [] {
        auto* go = engine::GameObject::Create(kHitDecal);
        auto* r = go->AddComponent<engine::Renderer>();
        r->shape = engine::MeshShape::Box;
        // Thin along z, so the mark lies flat when its z axis is turned along the surface normal.
        r->size = {0.06f, 0.06f, 0.004f};
        r->material().name = "BulletHole";
        r->material().color = {0.08f, 0.07f, 0.06f, 1};
        engine::Object::Destroy(go, kDecalSeconds);
        return go;
    });
    engine::Templates::Register(kBloodPuff, [] {
        return PuffObject(kBloodPuff, {0.6f, 0.02f, 0.02f, 1});
    });
    engine::Templates::Register(kSparkPuff, [] {
        return PuffObject(kSparkPuff, {1.0f, 0.85f, 0.4f, 1});
    });
    // The body falls over, then goes.
    engine::Templates::Register(kDeadPlayer, [] {
        engine::GameObject* body = render::FigureBuilder::Build(kDeadPlayer, {});
        if (auto* a = body->GetComponent<anim::Animator>()) a->Play("Dead");
        engine::Object::Destroy(body, kDeadBodySeconds);
        return body;
    });
}

void HitEffects::Puff(const char* kind, engine::Vector3 at, engine::Vector3 normal) {
    // Before RegisterTemplates has run, or for an unknown kind, nothing is spawned.
    if (!engine::Templates::Has(kind)) return;
    // LookRotation turns the puff's forward axis along the normal, away from the surface.
    const engine::Quaternion facing = engine::Quaternion::LookRotation(normal);
    engine::Object::Instantiate(kind, at, facing);
}
