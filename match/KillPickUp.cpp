/*
 * Keeps a process-wide list of live kill drops and takes each one from its spawn to its removal. A
 * drop enters the list in Awake and leaves it in OnDestroy, and Find searches that list by object
 * name. Touching the trigger takes nothing yet: it only sends a call through the own player, and
 * the drop stays in sight until Picked is called.
 */
#include "match/KillPickUp.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/InventoryController.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/collider.h"
#include "platform/physics/physics.h"
#include "player/NetPlayer.h"

namespace {
// Handles, so a drop that went with a reset of the world is simply no longer found.
std::vector<engine::Ref<KillPickUp>>& Drops() {
    static std::vector<engine::Ref<KillPickUp>> drops;
    return drops;
}
}  // namespace

KillPickUp* KillPickUp::Find(const std::string& name) {
    auto& drops = Drops();
    // Dead handles go first, so the loop below can use each Get() without a null check.
    std::erase_if(drops, [](const engine::Ref<KillPickUp>& r) { return !r.Get(); });
    for (const auto& r : drops) {
        KillPickUp* d = r.Get();
        // A picked drop lives on for kDestroyDelay, so it is skipped here and its name counts as
        // free again.
        if (!d->m_Picked && !d->IsDestroyed() && d->gameObject().Name() == name) return d;
    }
    return nullptr;
}

bool KillPickUp::IsDropName(const std::string& name) {
    if (name.size() > kMaxNameLength) return false;
    // The split is at the first underscore and a second one fails the digit test: "12_3" passes,
    // "12_", "_3" and "1_2_3" do not.
    const size_t bar = name.find('_');
    if (bar == std::string::npos || bar == 0 || bar + 1 == name.size()) return false;
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view s(name);
    return digits(s.substr(0, bar)) && digits(s.substr(bar + 1));
}

void KillPickUp::Awake() {
    Drops().push_back(this);
}

void KillPickUp::OnDestroy() {
    std::erase_if(Drops(), [this](const engine::Ref<KillPickUp>& r) {
        KillPickUp* d = r.Get();
        return !d || d == this;
    });
}

void KillPickUp::Update() {
    if (!m_Picked)
        transform().Rotate(engine::Vector3(0, 1, 0),
                           kSpinDegreesPerSecond * engine::Time::DeltaTime());
}

void KillPickUp::OnTriggerEnter(engine::Collider* other) {
    if (m_Picked || m_Handed || !other || other->gameObject().Tag() != "NetPlayer") return;
    NetPlayer* player = other->gameObject().GetComponent<NetPlayer>();
    // IsMine keeps this client from reporting the touch of a player another client owns.
    if (!player || !player->IsMine()) return;
    m_Handed = true;
    player->SendKillPickup(gameObject().Name(), static_cast<int>(m_Type));
}

void KillPickUp::Picked() {
    if (m_Picked) return;
    m_Picked = true;
    const engine::Transform& t = transform();
    if (engine::Templates::Has(PS_PickUp))
        engine::Object::Instantiate(PS_PickUp, t.Position(), t.Rotation());
    const auto& profile = InventoryController::m_PlayerData;
    if (profile && profile->m_IsSFX)
        if (auto* source = gameObject().GetComponent<audio::AudioSource>()) source->Play();
    if (auto* r = gameObject().GetComponent<engine::Renderer>()) r->SetEnabled(false);
    if (auto* c = gameObject().GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
    // The object outlives its hiding so that its audio source can go on playing for 1.5 seconds.
    engine::Object::Destroy(&gameObject(), kDestroyDelay);
}
