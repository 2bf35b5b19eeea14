/*
 * Sends takes and swaps at battle-royale weapon boxes over the network and applies them on each
 * client. SendTookWeapon raises the PlayerTookWeapon call for all; the handler checks its numbers,
 * empties or restocks the box, then renews the swap offer of a local player standing at it. A box
 * is addressed by its child index, so the children must stand in the same order on every client.
 */
#include "match/WeaponSpawnPointParent.h"

#include <algorithm>
#include <string>

#include "core/InventoryController.h"
#include "match/ItemCreatorForPubg.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"

namespace {

uint8_t AsByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The swap offer lives on the in-match HUD; a HUD without it (a test's) offers nothing.
void ShowWeaponSwap(PlayerController& pc, bool show, int take, int swap) {
    if (auto* hud = dynamic_cast<PlayerCanvasController*>(pc.m_PlayerCanvasController))
        hud->ShowWeaponSwap(show, take, swap);
}

}  // namespace

void WeaponSpawnPointParent::Awake() {
    m_PhotonView = networkView();
}

void WeaponSpawnPointParent::BindRpcs(net::RpcTable& table) {
    // The name must match the one SendTookWeapon sends.
    table.Add("PlayerTookWeapon", &WeaponSpawnPointParent::PlayerTookWeapon);
}

int WeaponSpawnPointParent::WeaponCount() const {
    // An id must be valid in both lists: 12 models and 10 table rows give 10, so ids 0-9.
    return static_cast<int>(std::min(m_Weapons.size(), InventoryController::m_Weapons.size()));
}

ItemCreatorForPubg* WeaponSpawnPointParent::Box(int number) const {
    if (number < 0 || number >= transform().ChildCount()) return nullptr;
    return transform().GetChild(number)->gameObject().GetComponent<ItemCreatorForPubg>();
}

void WeaponSpawnPointParent::SendTookWeapon(int box, int weaponToSwitch, int weaponToTake,
                                            int ammoCount, int ammoInClip) {
    // The box number travels as one byte: 256 would arrive as 0 and name another box.
    if (!m_PhotonView || box < 0 || box > 255) return;
    // A reserve above 255 (or -1) would wrap into some other amount on the way.
    m_PhotonView->RPC("PlayerTookWeapon", net::RpcTarget::All, uint8_t(box),
                      int16_t(weaponToSwitch), int16_t(weaponToTake), AsByte(ammoCount),
                      AsByte(ammoInClip));
}

void WeaponSpawnPointParent::PlayerTookWeapon(uint8_t _PointName, int16_t _WeaponToSwitch,
                                              int16_t _WeaponToTake, uint8_t _AmmoCount,
                                              uint8_t _AmmoInClip, const net::MessageInfo& info) {
    ItemCreatorForPubg* box = Box(_PointName);
    const int weapons = WeaponCount();
    // The ids come from a peer and are checked before use; -1 passes for either, meaning no
    // weapon.
    if (!box || _WeaponToSwitch < -1 || _WeaponToSwitch >= weapons || _WeaponToTake < -1 ||
        _WeaponToTake >= weapons) {
        engine::Log::Warning("WeaponSpawnPointParent: \"PlayerTookWeapon\" from actor " +
                             std::to_string(info.senderActor) + " for box " +
                             std::to_string(int(_PointName)) + " with weapons " +
                             std::to_string(_WeaponToSwitch) + "/" + std::to_string(_WeaponToTake) +
                             " out of range, dropped");
        return;
    }
    box->m_CurrentWeaponID = _WeaponToSwitch;
    if (_WeaponToSwitch == -1) {
        box->gameObject().SetActive(false);
    } else {
        box->SwapWeapon(_WeaponToSwitch, _AmmoCount, _AmmoInClip);
    }
    script::Events::Log("box", {{"n", int(_PointName)},
                                {"weapon", int(_WeaponToSwitch)},
                                {"took", int(_WeaponToTake)},
                                {"actor", info.senderActor}});
    // Runs over a copy, so a change to the box's list during the loop cannot upset the iteration.
    for (const engine::Ref<NetPlayer>& ref : std::vector(box->m_PlayerInTrigger)) {
        NetPlayer* p = ref.Get();
        // Each client updates the offer of its own player only.
        if (!p || !p->IsMine() || !p->PC || !p->PC->m_PlayerCanvasController) continue;
        PlayerController& pc = *p->PC;
        if (_WeaponToSwitch == -1) {
            pc.m_WeaponToTake = -1;
            ShowWeaponSwap(pc, false, -1, -1);
            continue;
        }
        pc.m_WeaponToTake = _WeaponToSwitch;
        // The taker can swap straight back: after leaving weapon 3 for weapon 7, the offer is to
        // take 3 and give up 7. Others at the box carry weapons of their own, so
        // CanTakeWeaponFromBox deals with their offer.
        if (p->OwnerActor() == info.senderActor) {
            ShowWeaponSwap(pc, true, _WeaponToSwitch, _WeaponToTake);
        } else {
            pc.CanTakeWeaponFromBox();
        }
    }
}
