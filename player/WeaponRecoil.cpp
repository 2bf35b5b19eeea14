/*
 * Kick sets the full offset, and Update eases it to zero while a separate timer hides the flash.
 */
#include "player/WeaponRecoil.h"

#include <algorithm>

void WeaponRecoil::Kick() {
    m_Amount = 1;
    m_FlashLeft = m_FlashTime;
    if (m_Flash) m_Flash->SetActive(true);
    Apply();
}

void WeaponRecoil::Update() {
    if (m_Amount <= 0 && m_FlashLeft <= 0) return;
    const float dt = engine::Time::DeltaTime();
    // The fixed 0.01 brings the shrinking amount to exactly zero: with recovery 12 and a 1/60 s
    // frame, 1 becomes 1 - 0.2 - 0.01 = 0.79.
    m_Amount = std::max(0.0f, m_Amount - m_Amount * std::min(1.0f, m_Recovery * dt) - 0.01f);
    m_FlashLeft -= dt;
    if (m_FlashLeft <= 0 && m_Flash) m_Flash->SetActive(false);
    Apply();
}

void WeaponRecoil::OnDisable() {
    m_Amount = 0;
    m_FlashLeft = 0;
    if (m_Flash) m_Flash->SetActive(false);
    Apply();
}

void WeaponRecoil::Apply() {
    if (!m_Model) return;
    m_Model->SetLocalPosition({0, 0, -m_KickBack * m_Amount});
    m_Model->SetLocalEulerAngles({-m_KickUp * m_Amount, 0, 0});
}
