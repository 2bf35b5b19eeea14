// The player controller's shots and the battle royale's zone damage.
#include <cmath>

#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/ItemCreatorForPubg.h"
#include "platform/physics/physics.h"
#include "player/HitCollider.h"
#include "player/HitEffects.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"
#include "player/WeaponBase.h"
#include "player/WeaponController.h"

namespace {

// A set bit lets a ray hit that layer, so the inverted mask leaves out movement capsules and
// invisible walls. Without it a shot could stop at a player's capsule before it reached a hit box.
constexpr unsigned kShotMask =
    ~((1u << engine::Layers::CharController) | (1u << engine::Layers::InvisibleWall));

bool NoDecalTag(const std::string& tag) {
    return tag == "DeathCollider" || tag == "Pickup" || tag == "NoDecal";
}

GameMode* Mode() {
    return GameModeManager::CurrentGamemode();
}

// The map's battle-royale mode, current or not: its zone stage prices the zone's damage.
GM_PUBG* Pubg() {
    // The cast is unchecked: whatever is registered under GameType::PUBG must be a GM_PUBG. A null
    // mode stays null, and KillingMeSoftly then works with stage 0.
    GameModeManager* m = GameModeManager::Instance;
    return m ? static_cast<GM_PUBG*>(m->GetGamemode(GameType::PUBG)) : nullptr;
}

}  // namespace

void PlayerController::BindMethods(engine::MethodTable& table) {
    // The zone timer is started, queried and cancelled by this string, so the name here must match
    // the one in those calls.
    table.Add("KillingMeSoftly", &PlayerController::KillingMeSoftly);
}

void PlayerController::Fire() {
    if (!m_WeaponController || !m_Camera) return;
    engine::Transform* from = &m_Camera->transform();
    if (m_WeaponController->m_CurrentWeaponID == WeaponController::kGrenadeID) {
        m_WeaponController->FireGrenade(from);
        return;
    }
    // The weapon controller decides whether a shot happens; on false no ray is cast.
    if (!m_WeaponController->Fire(from)) return;
    WeaponBase* w = CurrentWeapon();
    // A weapon with a trace count of 8 casts eight rays for one shot, with separate random spread
    // and separate damage messages for those that hit.
    const int rays = w ? w->TraceCount() : 1;
    for (int i = 0; i < rays; ++i) DoTrace(from);
}

void PlayerController::DoTrace(engine::Transform* fireFrom) {
    // In the battle royale rays do nothing until the fight has started. Fire has already run the
    // weapon's own shot by then, so just the hit is suppressed.
    if (IsPUBG() && !(Mode() && Mode()->IsFightStarted())) return;
    WeaponBase* w = CurrentWeapon();
    if (!w || !fireFrom) return;
    // With a spread factor of 0.2, zooming gives 0.01 and a zoomable weapon fired unzoomed gives
    // 0.2. Other weapons widen by the frame time per ray: at 60 frames a second, 12 rays from zero
    // reach 0.2, where the cap below holds them.
    if (m_isZoom) {
        w->m_CurrentSpread = w->SpreadFactor() / 20;
    } else if (w->m_CanZoom) {
        w->m_CurrentSpread = w->SpreadFactor();
    } else {
        w->m_CurrentSpread += engine::Time::DeltaTime();
    }
    if (w->m_CurrentSpread >= w->SpreadFactor()) w->m_CurrentSpread = w->SpreadFactor();
    const float s = w->m_CurrentSpread;
    const engine::Vector3 dir = fireFrom->Forward() + engine::Vector3(engine::Random::Range(-s, s),
                                                                      engine::Random::Range(-s, s),
                                                                      engine::Random::Range(-s, s));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(fireFrom->Position(), dir, &hit, w->FireDistance(), kShotMask))
        return;
    engine::GameObject& target = hit.collider->gameObject();
    if (target.Tag() == HitCollider::kTag) {
        auto* box = target.GetComponent<HitCollider>();
        PlayerController* victimPC = box ? box->PC : nullptr;
        NetPlayer* victim = victimPC ? victimPC->m_Owner : nullptr;
        // Hits on oneself, on a team mate or on a dead player end here, before the message and the
        // puff. Team::None is not a side, so two players without a team can hurt each other.
        if (!victim || victim == m_Owner || !m_Owner) return;
        const int team = m_Owner->TeamMember();
        if (team != static_cast<int>(Team::None) && team == victim->TeamMember()) return;
        if (victim->m_Health <= 0) return;
        float damage = w->Damage();
        uint8_t head = 0;
        if (target.Name() == HitCollider::kHeadName) {
            // A head hit adds to the body damage instead of replacing it: 30 with a head bonus of
            // 50 makes 80.
            damage = w->Damage() + w->HeadShotDamage();
            head = 1;
        }
        net::NetworkView* victimView = victim->networkView();
        net::NetworkView* own = m_Owner->networkView();
        if (!victimView || !own) return;
        // Damage travels as whole hundredths, so 37.5 is sent as 3750; KillingMeSoftly uses the
        // same scale. The shooter's view id, weapon id and head flag go with it.
        victimView->RPC("TakeDamage", net::RpcTarget::All, int32_t(std::lround(damage * 100)),
                        int32_t(own->viewID()), uint8_t(w->m_weaponID), head);
        m_Owner->NoteHit(victim->OwnerActor());
        HitEffects::Puff(HitEffects::kBloodPuff, hit.point, hit.normal);
        // A protected victim gives no hit marker, though the message and the blood puff have
        // already gone out.
        if (!victimPC->m_IsProtected && m_PlayerCanvasController)
            m_PlayerCanvasController->ShowEnemyHit();
        return;
    }
    HitEffects::Puff(HitEffects::kSparkPuff, hit.point, hit.normal);
    if (w->CanSpawnDecal() && !NoDecalTag(target.Tag())) SpawnHitDecal(hit.point, hit.normal);
}

void PlayerController::SpawnHitDecal(engine::Vector3 _hit, engine::Vector3 _normal) {
    if (m_HitDecal.empty() || !engine::Templates::Has(m_HitDecal)) return;
    // The hole's back, (0, 0, -1), along the normal: it faces into the wall.
    const engine::Quaternion rot = engine::Quaternion::LookRotation(_normal * -1.0f);
    // The small lift along the normal keeps the decal from flickering in the same plane as the
    // wall.
    engine::Object::Instantiate(m_HitDecal, _hit + _normal * 0.002f, rot);
}

void PlayerController::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::GameObject& go = other->gameObject();
    if (go.Tag() == ItemCreatorForPubg::kTag) {
        auto* box = go.GetComponent<ItemCreatorForPubg>();
        if (!box) return;
        // Triggers fire on other copies of the player too. The offer is for the owner's copy,
        // while AddPlayer below runs on whichever copy entered.
        if (IsMine()) {
            _WeaponBoxTriggerName = &go;
            m_WeaponToTake = box->m_CurrentWeaponID;
            if (m_WeaponToTake >= 0) CanTakeWeaponFromBox();
        }
        box->AddPlayer(m_Owner, true);
        return;
    }
    // Back inside the zone, the damage timer started by OnTriggerExit or CheckZoneOnSpawn stops.
    if (IsMine() && go.Name() == kSafeZone) CancelInvoke("KillingMeSoftly");
}

void PlayerController::OnTriggerExit(engine::Collider* other) {
    if (!other) return;
    engine::GameObject& go = other->gameObject();
    const bool isBox = go.Tag() == ItemCreatorForPubg::kTag;
    if (isBox)
        if (auto* box = go.GetComponent<ItemCreatorForPubg>()) box->AddPlayer(m_Owner, false);
    if (!IsMine()) return;
    // CheckZoneOnSpawn may already have started the timer, and a second one would hurt twice a
    // second.
    if (go.Name() == kSafeZone && !IsInvoking("KillingMeSoftly"))
        InvokeRepeating("KillingMeSoftly", 0, 1);
    if (isBox) {
        m_WeaponToTake = -1;
        if (_WeaponBoxTriggerName == &go) _WeaponBoxTriggerName = nullptr;
        if (auto* hud = dynamic_cast<PlayerCanvasController*>(m_PlayerCanvasController))
            hud->ShowWeaponSwap(false, -1, -1);
    }
}

void PlayerController::KillingMeSoftly() {
    GM_PUBG* pubg = Pubg();
    // The timer ends itself when the player is hidden or the match is over, so neither case has to
    // cancel it.
    if (!m_Owner || !m_Owner->m_IsVisible || (pubg && pubg->HasMatchFinished)) {
        CancelInvoke("KillingMeSoftly");
        return;
    }
    net::NetworkView* own = m_Owner->networkView();
    if (!own) return;
    const int stage = pubg ? pubg->KillerSphereStage : 0;
    // The damage per second grows with the zone: stage 3 gives 4.5, passed on as 450, and stage 0
    // gives none. The player's own view id stands as the source.
    const float damage = static_cast<float>(stage) * kZoneDamagePerStage;
    const int weapon = m_WeaponController ? m_WeaponController->m_CurrentWeaponID : 0;
    m_Owner->ApplyDamage(static_cast<int>(std::lround(damage * 100)), own->viewID(),
                         static_cast<uint8_t>(weapon), 0);
}
