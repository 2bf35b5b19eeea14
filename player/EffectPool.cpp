/*
 * Reuses short-lived effects by template name. Spawn asks Take for a resting object, moves it,
 * activates it and starts it over; failing that it instantiates the template, and Start begins
 * that copy's life. Begin schedules Rest, which deactivates the object and files its id under its
 * template name for the next Take. The id lists are shared through the runtime and emptied on its
 * reset.
 */
#include "player/EffectPool.h"

#include <unordered_map>
#include <vector>

#include "core/InventoryController.h"
#include "platform/audio/audio_source.h"
#include "player/LightAnimation.h"

namespace {

// Resting effects by template, as object ids: an id whose object went with its scene finds
// nothing and is dropped.
struct Resting {
    std::unordered_map<std::string, std::vector<uint64_t>> ids;
};

// The static initialiser runs on the first call alone, so the reset hook is registered once
// however often the lists are used.
Resting& R() {
    static const bool hooked = [] {
        engine::OnReset([] { engine::Runtime::Shared<Resting>().ids.clear(); });
        return true;
    }();
    (void)hooked;
    return engine::Runtime::Shared<Resting>();
}

EffectPool* Take(const std::string& templateName) {
    auto it = R().ids.find(templateName);
    if (it == R().ids.end()) return nullptr;
    std::vector<uint64_t>& ids = it->second;
    // The last effect to rest is reused first, and an id is popped whether or not it proves
    // usable. With ids {4, 7, 9} and 9 destroyed, 9 is dropped, 7 is returned and 4 stays.
    while (!ids.empty()) {
        engine::GameObject* go = engine::Runtime::Get().FindById(ids.back());
        ids.pop_back();
        auto* pool = go && !go->IsDestroyed() && !go->ActiveSelf() ? go->GetComponent<EffectPool>()
                                                                   : nullptr;
        if (pool) return pool;
    }
    return nullptr;
}

}  // namespace

void EffectPool::BindMethods(engine::MethodTable& table) {
    // Begin schedules Rest by this string, so the two must match.
    table.Add("Rest", &EffectPool::Rest);
}

engine::GameObject* EffectPool::Spawn(const std::string& templateName, engine::Vector3 at) {
    if (EffectPool* pool = Take(templateName)) {
        engine::GameObject& go = pool->gameObject();
        go.transform().SetPosition(at);
        go.SetActive(true);
        pool->Replay();
        // A reused effect gets its new life from this call; a new copy gets it from Start.
        pool->Begin();
        return &go;
    }
    engine::GameObject* go = engine::Object::Instantiate(templateName);
    if (go) go->transform().SetPosition(at);
    return go;
}

int EffectPool::Resting(const std::string& templateName) {
    int n = 0;
    auto it = R().ids.find(templateName);
    if (it == R().ids.end()) return 0;
    // Counting leaves the list as it is: stale ids are skipped here and removed by Take.
    for (uint64_t id : it->second) {
        engine::GameObject* go = engine::Runtime::Get().FindById(id);
        if (go && !go->IsDestroyed() && !go->ActiveSelf()) ++n;
    }
    return n;
}

void EffectPool::Start() {
    Begin();
}

void EffectPool::Begin() {
    const auto& profile = InventoryController::m_PlayerData;
    if (m_CanPlayAudio && profile && profile->m_IsSFX)
        if (auto* source = gameObject().GetComponent<audio::AudioSource>()) source->Play();
    Invoke("Rest", m_LifeTime);
}

void EffectPool::Replay() {
    for (auto* ps : gameObject().GetComponents<engine::ParticleSystem>()) ps->Play();
    for (auto* light : gameObject().GetComponents<LightAnimation>()) light->Restart();
}

void EffectPool::Rest() {
    engine::GameObject& go = gameObject();
    // Copies made from a template carry its name; hand-made ones are not pooled.
    const std::string& templateName = go.TemplateName();
    if (templateName.empty()) {
        engine::Object::Destroy(&go);
        return;
    }
    // Take accepts inactive objects only, so an effect must be switched off to count as resting.
    go.SetActive(false);
    R().ids[templateName].push_back(go.Id());
}
