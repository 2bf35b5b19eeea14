/*
 * Describes four templates in code and registers each under its name with a function that builds
 * the object from components. The two flying bodies share Body, which sets their mass and leaves
 * them kinematic. The two explosions share one builder and differ only in name, sound clip and
 * flash brightness. Register has to run before anything asks for these names.
 */
#include "player/ProjectileTemplates.h"

#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "player/EffectPool.h"
#include "player/Granade.h"
#include "player/LightAnimation.h"
#include "player/NetworkSoundPlayer.h"
#include "player/RPGMissle.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

engine::Rigidbody* Body(GameObject& go, float mass) {
    auto* body = go.AddComponent<engine::Rigidbody>();
    body->SetMass(mass);
    // While kinematic the body ignores gravity and forces, so it stays put until the throw turns
    // this off, as RPGMissle::Throw does.
    body->SetKinematic(true);
    return body;
}

GameObject* GranadeBody() {
    GameObject* go = GameObject::Create(ProjectileTemplates::kGranade);
    auto* look = go->AddComponent<engine::Renderer>();
    look->shape = engine::MeshShape::Sphere;
    look->size = {0.14f, 0.16f, 0.14f};
    look->material().color = {0.25f, 0.32f, 0.2f, 1};
    go->AddComponent<engine::SphereCollider>()->SetRadius(0.08f);
    // The mass is part of the throw speed: over a step of 0.02 seconds a force of 300 gives 300 *
    // 0.02 / 0.4 = 15. Change one and the other has to follow.
    Body(*go, 0.4f)->SetDrag(0.1f);
    auto* g = go->AddComponent<Granade>();
    g->m_Damage = 100;
    g->m_ExplosionTime = 3;
    // Forces over one fixed step: about 15 units per second forward and 5 up.
    g->m_Direction = {300, 100};
    return go;
}

GameObject* MissleBody() {
    GameObject* go = GameObject::Create(ProjectileTemplates::kMissle);
    GameObject* shell = GameObject::Create("Shell");
    shell->transform().SetParent(&go->transform(), false);
    // Cylinders stand on y; the missile flies along its z.
    shell->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
    auto* look = shell->AddComponent<engine::Renderer>();
    look->shape = engine::MeshShape::Cylinder;
    look->size = {0.1f, 0.5f, 0.1f};
    look->material().color = {0.45f, 0.45f, 0.4f, 1};
    auto* hull = go->AddComponent<engine::CapsuleCollider>();
    hull->SetRadius(0.06f);
    hull->SetHeight(0.5f);
    // Direction 2 is the z axis, so the hull lies along the flight like the turned shell and
    // matches its length of 0.5.
    hull->SetDirection(2);
    Body(*go, 1)->SetUseGravity(false);
    auto* m = go->AddComponent<RPGMissle>();
    m->m_Speed = 1500;  // about 30 units per second
    return go;
}

// Fire and smoke sit on the explosion itself: bursts come many at a time, one object each.
void Burst(GameObject& go, Color color, float duration) {
    // Each call adds another particle system to the same object, which is how Explosion gets both
    // fire and smoke.
    auto* ps = go.AddComponent<engine::ParticleSystem>();
    ps->color = color;
    ps->duration = duration;
    ps->Play();
}

GameObject* Explosion(const char* name, const char* clip, float flash) {
    GameObject* go = GameObject::Create(name);
    // Fire and smoke spread as far as the blast reaches, not a hand's width.
    go->transform().SetLocalScale({3, 3, 3});
    auto* light = go->AddComponent<engine::Light>();
    light->kind = engine::Light::Kind::Point;
    light->color = {1, 0.7f, 0.35f, 1};
    light->range = 12;
    light->intensity = flash;
    auto* fade = go->AddComponent<LightAnimation>();
    // The curve starts at the light's own intensity and reaches zero after 0.4 seconds, long
    // before the smoke is gone.
    fade->lightIntenseCurve = anim::AnimationCurve::Linear(0, flash, 0.4f, 0);
    fade->disableOnAnimEnd = true;
    Burst(*go, {1, 0.55f, 0.15f, 1}, 0.5f);
    Burst(*go, {0.35f, 0.35f, 0.35f, 0.8f}, 3);
    auto* source = go->AddComponent<audio::AudioSource>();
    // The source must not start by itself on waking: TutorialController, for one, creates the
    // explosion first and moves it to the burst afterwards.
    source->playOnAwake = false;
    source->spatialBlend = 1;
    source->clip = audio::AudioClips::Get(clip);
    auto* life = go->AddComponent<EffectPool>();
    // The life matches the smoke's duration of 3 seconds; longer smoke needs a longer life.
    life->m_LifeTime = ProjectileTemplates::kExplosionSeconds;
    life->m_CanPlayAudio = true;
    return go;
}

}  // namespace

void ProjectileTemplates::Register() {
    engine::Templates::Register(kGranade, [] { return GranadeBody(); });
    engine::Templates::Register(kMissle, [] { return MissleBody(); });
    engine::Templates::Register(kGranadeExplosion,
                                [] { return Explosion(kGranadeExplosion, "GranadeExplosion", 6); });
    engine::Templates::Register(kMissleExplosion,
                                [] { return Explosion(kMissleExplosion, "MissleExplosion", 8); });
}
