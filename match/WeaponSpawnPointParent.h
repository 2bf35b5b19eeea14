#pragma once
// The parent of every battle-royale weapon box, with the network view the boxes' take and
// swap calls go through, and the weapon models by weapon id.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/network_view.h"

class ItemCreatorForPubg;

class WeaponSpawnPointParent : public net::NetworkBehaviour {
public:
    net::NetworkView* m_PhotonView = nullptr;
    // Model templates; the index is the weapon id.
    std::vector<std::string> m_Weapons;

    // Weapon ids a box may hold: a model and a row of the weapons table.
    int WeaponCount() const;
    ItemCreatorForPubg* Box(int number) const;

    // A player took the box's weapon (`_WeaponToSwitch` -1: nothing left) or swapped one in.
    void PlayerTookWeapon(uint8_t _PointName, int16_t _WeaponToSwitch, int16_t _WeaponToTake,
                          uint8_t _AmmoCount, uint8_t _AmmoInClip, const net::MessageInfo& info);
    // Sends the take or swap for box `box`, ammunition clamped to what a byte carries.
    void SendTookWeapon(int box, int weaponToSwitch, int weaponToTake, int ammoCount,
                        int ammoInClip);

    void Awake() override;

protected:
    void BindRpcs(net::RpcTable& table) override;
};
