#pragma once
// The grenade: the live clip is the number carried. One is taken in hand when the drawing
// time ends; the throw leaves at the end of the fire delay and the player goes back to the
// weapon held before.
#include <string>

#include "player/WeaponBase.h"

class WP_Grenade : public WeaponBase {
public:
    // Templates: the explosion effect and the flying grenade.
    std::string PS_GranadeExplosion = "GranadeExplosion";
    std::string m_Granade = "Granade";

    // The arguments are not used: the grenade always starts with its full count.
    void Init(int _AllAmmoCount, int _AmmoInClip) override;
    void SetDefProps() override;
    void SetAmmoStatToUI() override;
    bool CanReload() override;
    bool NeedReload() override { return false; }
    void Reload() override {}
    void EndWeaponChange() override;
    void Fire(engine::Transform* fireFrom) override;
    void EndFire() override;
    void PlayFireEffect(bool isFPS) override { PlayFireSoundOnly(isFPS); }
    void PlayReloadEffect(bool isFPS) override {}
    void PlayEmptyFireEffect(bool isFPS) override {}
    void PlayPickUpEffect(bool isFPS) override;
    // Put away before it is in the hand: the grenade goes back into the pocket.
    void PutAway() override;
};
