#pragma once
// The player controller as its weapon controller sees it: the running shot, the zoom and
// the HUD. The player controller implements it; without one the weapon controller ends
// the held weapon's shot itself and skips the rest.
class WeaponHud;

class WeaponHolder {
public:
    virtual ~WeaponHolder() = default;

    // Ends the held weapon's running shot (and lets go of the fire input).
    virtual void CancelFire() = 0;
    // The zoom request (`m_isZoom`).
    virtual void SetZoom(bool isZoom) = 0;
    // The own player's HUD; null when there is none.
    virtual WeaponHud* Hud() const = 0;
};
