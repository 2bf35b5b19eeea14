#pragma once
// One weapon box of the battle royale: a trigger tagged "WSP", the child of the boxes'
// parent whose position among its children is the box number (its name). It holds one
// weapon with its ammunition, or nothing (-1), and shows the weapon's model as its first
// child.
#include <vector>

#include "platform/engine/engine.h"

class NetPlayer;
class WeaponSpawnPointParent;

class ItemCreatorForPubg : public engine::Component {
public:
    static constexpr const char* kTag = "WSP";

    std::vector<engine::Ref<NetPlayer>> m_PlayerInTrigger;
    int m_AllAmmoCount = 20;
    int m_AllAmmoInClip = 20;
    int m_CurrentWeaponID = -1;
    WeaponSpawnPointParent* m_Owner = nullptr;

    // Fills the box from the layout's own generator: the weapon's reserve from its clip
    // size up to its total ammunition, its clip from 1 up to the clip size (both ends
    // exclusive; an empty range gives its lower end).
    void SpawnWeapon(int _ID, engine::RandomGenerator& random);
    // Puts weapon `_ID` with these amounts in the box in place of what it held.
    void SwapWeapon(int _ID, int _AllAmmoCount, int _AllAmmoInClip);
    void AddPlayer(NetPlayer* _Player, bool _Add);
    bool HasPlayer(const NetPlayer* _Player) const;
    // The box number its name carries; -1 for a name that is no number.
    int BoxNumber() const;

    void Awake() override;

private:
    void ShowModel(int _ID);
    void DropModel();
};
