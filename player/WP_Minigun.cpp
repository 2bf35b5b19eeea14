/*
 * Starts and stops the idle loop around the base weapon's behaviour: enabling and disabling the
 * object start and stop it, and Update follows the sound setting in between.
 */
#include "player/WP_Minigun.h"

void WP_Minigun::OnEnable() {
    if (!m_IdleSoundSource) return;
    // A clip already set on the source wins over m_IdleSound.
    if (!m_IdleSoundSource->clip) m_IdleSoundSource->clip = m_IdleSound;
    if (SoundEffectsOn()) m_IdleSoundSource->Play();
}

void WP_Minigun::OnDisable() {
    if (m_IdleSoundSource) m_IdleSoundSource->Stop();
}

void WP_Minigun::Update() {
    if (m_IdleSoundSource) {
        const bool on = SoundEffectsOn();
        if (!on && m_IdleSoundSource->IsPlaying()) m_IdleSoundSource->Stop();
        // Without the IsPlaying test the loop would start over every frame.
        if (on && !m_IdleSoundSource->IsPlaying()) m_IdleSoundSource->Play();
    }
    WeaponBase::Update();
}

void WP_Minigun::Reload() {
    // The next frame starts the loop again while sound effects are on.
    if (m_IdleSoundSource) m_IdleSoundSource->Stop();
    WeaponBase::Reload();
}

void WP_Minigun::EndReload() {
    if (m_IdleSoundSource && SoundEffectsOn()) m_IdleSoundSource->Play();
    WeaponBase::EndReload();
}
