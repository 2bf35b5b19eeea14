#pragma once
// Melee: a stroke is one hit-scan ray of length 3; no ammunition, never reloads, and only
// the stroke's and the pick-up's sounds. The variants are exactly the knife.
#include "player/WeaponBase.h"

class WP_Knife : public WeaponBase {
public:
    static constexpr float kFireDistance = 3;
    static constexpr float kFireAnimation = 0.667f;

    void Init(int _AllAmmoCount, int _AmmoInClip) override;
    void Fire(engine::Transform* fireFrom) override;
    void SetAmmoStatToUI() override;
    bool NeedReload() override { return false; }
    void Reload() override {}
    void PlayFireEffect(bool isFPS) override { PlayFireSoundOnly(isFPS); }
    void PlayReloadEffect(bool isFPS) override {}
    void PlayEmptyFireEffect(bool isFPS) override {}
    void PlayPickUpEffect(bool isFPS) override;
};

class WP_Banana : public WP_Knife {};
class WP_BaseballBat : public WP_Knife {};
class WP_Candy : public WP_Knife {};
class WP_Crowbar : public WP_Knife {};
class WP_MagicStick : public WP_Knife {};
class WP_Saber : public WP_Knife {};
class WP_Scythe : public WP_Knife {};
class WP_SquickyHammer : public WP_Knife {};
class WP_Tomahawk : public WP_Knife {};
class WP_Witchbroom : public WP_Knife {};
