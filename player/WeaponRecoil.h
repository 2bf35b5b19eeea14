#pragma once
// The first-person model's kick at each shot: it jumps back and tips up, then eases home,
// and the muzzle flash shows for a moment. Only the look: the weapon's numbers are not
// touched.
#include "platform/engine/engine.h"

class WeaponRecoil : public engine::Component {
public:
    // The model that kicks (a child, so the weapon's own placement stays).
    engine::Transform* m_Model = nullptr;
    // The flash shown at the muzzle for m_FlashTime after a shot.
    engine::GameObject* m_Flash = nullptr;
    float m_KickBack = 0.06f;  // metres
    float m_KickUp = 6;        // degrees
    float m_Recovery = 12;     // share of the kick undone per second
    float m_FlashTime = 0.05f;

    void Kick();
    // How far the model is kicked now: 1 just after a shot, 0 at rest.
    float Amount() const { return m_Amount; }
    void Update() override;
    void OnDisable() override;

private:
    void Apply();

    float m_Amount = 0;
    float m_FlashLeft = 0;
};
