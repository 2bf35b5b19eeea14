// The player controller at a battle-royale weapon box: taking, swapping, and the zone test
// of a player who starts the fight outside the zone.
#include <algorithm>
#include <cmath>

#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/ItemCreatorForPubg.h"
#include "match/WeaponSpawnPointParent.h"
#include "platform/physics/colliders.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"
#include "player/WeaponBase.h"
#include "player/WeaponController.h"

namespace {

// Null unless the current mode is the battle royale and its match has started, so callers need one
// test for both.
GM_PUBG* FightingPubg() {
    auto* mode = dynamic_cast<GM_PUBG*>(GameModeManager::CurrentGamemode());
    return mode && mode->HasMatchStarted ? mode : nullptr;
}

}  // namespace

ItemCreatorForPubg* PlayerController::BoxInTrigger() const {
    return _WeaponBoxTriggerName ? _WeaponBoxTriggerName->GetComponent<ItemCreatorForPubg>()
                                 : nullptr;
}

// OnTriggerEnter stores the box and the offered id before it calls this. A negative id, a box
// without an owner or an id that has no weapon in the controller ends the call with nothing sent.
void PlayerController::CanTakeWeaponFromBox() {
    ItemCreatorForPubg* box = BoxInTrigger();
    if (!box || !m_WeaponController || m_WeaponToTake < 0 || !box->m_Owner) return;
    const int offered = m_WeaponToTake;
    WeaponBase* weapon = m_WeaponController->Weapon(offered);
    if (!weapon) return;
    bool same = false;
    if (m_WeaponController->HasSameClass(offered, same)) {
        const std::vector<int> slots = m_PlayerCanvasController
                                           ? m_PlayerCanvasController->GetCurrentWeapons()
                                           : std::vector<int>{};
        // The HUD's list is indexed by weapon type. With four slots and an offered type of 5, or
        // with no HUD, held stays -1.
        const size_t slot = static_cast<size_t>(weapon->m_WeaponType);
        const int held = slot < slots.size() ? slots[slot] : -1;
        if (auto* hud = dynamic_cast<PlayerCanvasController*>(m_PlayerCanvasController))
            hud->ShowWeaponSwap(true, offered, held);
        return;
    }
    // The box empties for everybody at once, this client included.
    box->m_Owner->SendTookWeapon(box->BoxNumber(), -1, -1, box->m_AllAmmoCount,
                                 box->m_AllAmmoInClip);
    weapon->m_Owner = m_WeaponController;
    weapon->Init(-1, -1);
    weapon->PlayPickUpEffect(true);
    // With the id cleared, a later SwapWeapons returns at once, so the weapon just taken is not
    // offered from this box a second time.
    m_WeaponToTake = -1;
    m_TookWeaponFromBox = true;
}

void PlayerController::SwapWeapons() {
    ItemCreatorForPubg* box = BoxInTrigger();
    if (m_WeaponToTake == -1 || !box || !box->m_Owner || !m_WeaponController ||
        !m_PlayerCanvasController)
        return;
    const int offered = m_WeaponToTake;
    // Read before SendTookWeapon, which puts the held weapon's counts into the box. Read
    // afterwards, a box that offered 90 and 30 could give the taken weapon the old one's numbers.
    const int reserve = box->m_AllAmmoCount, clip = box->m_AllAmmoInClip;
    WeaponBase* taken = m_WeaponController->Weapon(offered);
    if (!taken) return;
    const std::vector<int> slots = m_PlayerCanvasController->GetCurrentWeapons();
    const int slot = static_cast<int>(taken->m_WeaponType);
    WeaponBase* held = slot < static_cast<int>(slots.size())
                           ? m_WeaponController->Weapon(slots[static_cast<size_t>(slot)])
                           : nullptr;
    // The exchange needs a weapon of the same type to leave behind; without one the box is not
    // touched.
    if (!held || held->m_WeaponType != taken->m_WeaponType) return;
    box->m_Owner->SendTookWeapon(box->BoxNumber(), held->m_weaponID, offered,
                                 held->m_DefAllAmmoCount, held->m_DefAmmoInClip);
    taken->m_Owner = m_WeaponController;
    taken->Init(reserve, clip);
    WeaponBase* current = m_WeaponController->CurrentWeapon();
    // If the weapon in hand is of the swapped type, its slot is selected again to bring out the
    // new one. Otherwise the hand keeps its weapon, which just plays the pick-up effect.
    if (current && current->m_WeaponType == taken->m_WeaponType) {
        m_PlayerCanvasController->ChangeWeapon(slot);
    } else if (current) {
        current->PlayPickUpEffect(true);
    }
    m_TookWeaponFromBox = true;
}

void PlayerController::CheckZoneOnSpawn() {
    if (m_ZoneChecked || !IsMine() || !m_Owner || !m_Owner->m_IsVisible) return;
    GM_PUBG* mode = FightingPubg();
    if (!mode) return;
    // Set only once the player is visible and the match runs, so earlier calls can try again. From
    // here the test counts as done even if no zone is found.
    m_ZoneChecked = true;
    engine::GameObject* zone = engine::GameObject::Find(kSafeZone);
    auto* sphere = zone ? zone->GetComponent<engine::SphereCollider>() : nullptr;
    if (!sphere) return;
    // Triggers report leaving, never having started outside.
    const engine::Transform& t = zone->transform();
    const engine::Vector3 s = t.LossyScale();
    // The largest axis scale sizes the sphere: a collider radius of 0.5 under a scale of 200 gives
    // 100.
    const float radius = sphere->Radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    const engine::Vector3 d = transform().Position() - t.Position();
    // Squares are compared, so no root is needed, and a player exactly on the edge counts as
    // inside. The IsInvoking test keeps a second timer from doubling the damage.
    if (d.x * d.x + d.y * d.y + d.z * d.z > radius * radius && !IsInvoking("KillingMeSoftly"))
        InvokeRepeating("KillingMeSoftly", 0, 1);
}
