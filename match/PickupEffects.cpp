/*
 * Registers builders under template names, so other code can make these objects by name alone. Two
 * helpers do the building: one makes a coloured burst with a light that removes itself, the other
 * a kill drop with its trigger, sound and pickup component.
 */
#include "match/PickupEffects.h"

#include "match/KillPickUp.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "player/NetworkObjectDestroy.h"

namespace {

// The same number of seconds sets the length of the burst and the life of the object, so both end
// together.
engine::GameObject* Effect(const char* name, engine::Color color, float seconds) {
    engine::GameObject* go = engine::GameObject::Create(name);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->color = color;
    ps->duration = seconds;
    ps->Play();
    auto* light = go->AddComponent<engine::Light>();
    light->kind = engine::Light::Kind::Point;
    light->color = color;
    light->range = 4;
    go->AddComponent<NetworkObjectDestroy>()->m_LifeTime = seconds;
    return go;
}

// A small box that spins where a player died, with a trigger a little larger than itself.
engine::GameObject* KillDrop(const char* name, E_KillPickup type, engine::Color color) {
    engine::GameObject* go = engine::GameObject::Create(name);
    auto* look = go->AddComponent<engine::Renderer>();
    look->size = {0.45f, 0.45f, 0.45f};
    look->material().color = color;
    auto* trigger = go->AddComponent<engine::BoxCollider>();
    trigger->SetSize({0.9f, 0.9f, 0.9f});
    trigger->SetTrigger(true);
    auto* source = go->AddComponent<audio::AudioSource>();
    // Silent until something plays it; the clip is the sound of the taking, not of the drop
    // appearing.
    source->playOnAwake = false;
    source->spatialBlend = 1;
    source->clip = audio::AudioClips::Get("Pickup");
    auto* drop = go->AddComponent<KillPickUp>();
    drop->m_Type = type;
    drop->PS_PickUp = PickupEffects::kPickUp;
    return go;
}

}  // namespace

void PickupEffects::Register() {
    engine::Templates::Register(kPickUp, [] { return Effect(kPickUp, {1, 1, 0.6f, 1}, 1); });
    engine::Templates::Register(kFlagCapture, [] {
        return Effect(kFlagCapture, {1, 0.85f, 0.2f, 1}, 3);
    });
    const engine::Color colors[] = {
        {0.48f, 0.54f, 0.23f, 1}, {0.91f, 0.2f, 0.2f, 1}, {0.23f, 0.44f, 0.85f, 1}};
    // One index picks the name, the colour and the enum value, so the three orders must agree: i =
    // 1 gives "KillHealth", the red colour and the enum value 1.
    for (int i = 0; i < 3; ++i) {
        const char* name = kKillDrops[size_t(i)];
        const engine::Color c = colors[i];
        engine::Templates::Register(
            name, [name, i, c] { return KillDrop(name, static_cast<E_KillPickup>(i), c); });
    }
}
