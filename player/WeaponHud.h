#pragma once
// The HUD as the weapons see it: the slot icons and ammunition texts, the info line, the
// sight and the zoom button. The in-match HUD implements it; a weapon without a HUD (a
// remote copy, a test) skips these calls.
#include <string>
#include <vector>

#include "platform/engine/math.h"

enum class WeaponType : int;

class WeaponHud {
public:
    // The info line's notices.
    static constexpr int kInfoClear = 0;
    static constexpr int kInfoReloading = 1;
    static constexpr int kInfoNeedAmmo = 2;

    virtual ~WeaponHud() = default;

    // The slot of the weapon's type shows the icon; its button is named by the weapon id.
    virtual void SetWeaponUI(const std::string& _image, WeaponType _WeaponType, int _WeaponID) = 0;
    // The weapon ids of the slot buttons in slot order, then the grenade.
    virtual std::vector<int> GetCurrentWeapons() const = 0;
    // The grenade's count: the number, and the slot button disabled at 0.
    virtual void ChangeWeaponAmmoStatus(int _AmmoStatus, int _WeaponIndex) = 0;
    // The text shown as it is; slot -1 empties the melee slot's text.
    virtual void ChangeWeaponAmmoStatus(const std::string& _AmmoStatus, int _WeaponIndex) = 0;
    // kInfoClear, kInfoReloading (cleared after _ClearTime seconds) or kInfoNeedAmmo.
    virtual void SetWeaponInfo(int _ID, float _ClearTime) = 0;
    virtual void SelectDefaultButtons() = 0;
    virtual void SetSightScale(engine::Vector3 scale) = 0;
    virtual void ShowZoomButton(bool _Zoom) = 0;
};
