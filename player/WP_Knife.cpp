/*
 * Runs a melee stroke as a bare timer: firing spends no rounds and leaves the ammunition text
 * empty, while the base class supplies the damage, the drawing and the end of the stroke.
 */
#include "player/WP_Knife.h"

#include "player/WeaponHud.h"

// The lengths are set first because the base Init divides them by the table's delays: at a fire
// delay of 1.334 the stroke plays at 0.667 / 1.334 = 0.5 speed.
void WP_Knife::Init(int _AllAmmoCount, int _AmmoInClip) {
    m_FireDistance = kFireDistance;
    m_FireAnimationLength = kFireAnimation;
    m_ReloadAnimationLength = 0;
    WeaponBase::Init(_AllAmmoCount, _AmmoInClip);
}

void WP_Knife::Fire(engine::Transform* fireFrom) {
    m_IsFiring = true;
    Invoke("EndFire", m_FireDelay);
}

void WP_Knife::SetAmmoStatToUI() {
    // Slot -1 empties the melee slot's text.
    if (WeaponHud* hud = Hud()) hud->ChangeWeaponAmmoStatus(std::string(), -1);
}

void WP_Knife::PlayPickUpEffect(bool isFPS) {
    if (!SoundEffectsOn()) return;
    if (!isFPS && (!m_TPSPickUpAudioSource || !m_TPSPickUpAudioSource->gameObject().ActiveSelf()))
        return;
    audio::AudioSource* source = isFPS ? m_FPSPickUpAudioSource : m_TPSPickUpAudioSource;
    if (!source || !source->Enabled() || source->IsPlaying() || m_PickUpSounds.empty()) return;
    source->clip = m_PickUpSounds[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(m_PickUpSounds.size())))];
    source->Play();
}
