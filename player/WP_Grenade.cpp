/*
 * Handles a grenade as a weapon that is used up by drawing it: the count drops when the weapon
 * change ends, not at the throw. Fire only starts a delay; EndFire then sends the spawn message to
 * all with the current pose and returns the owner to the previous weapon.
 */
#include "player/WP_Grenade.h"

#include "player/WeaponController.h"
#include "player/WeaponHud.h"

void WP_Grenade::Init(int _AllAmmoCount, int _AmmoInClip) {
    const Weapon* row = Row();
    if (!row) return;
    // All three counts come from the weapon's row; both arguments are ignored.
    m_AllAmmoCount = m_ClipCapacity = m_AmmoInClip = row->m_BulltersInClip;
    m_Weight = row->m_Weight;
    SetDefProps();
}

void WP_Grenade::SetDefProps() {
    m_DefAllAmmoCount = m_AllAmmoCount;
    m_DefAmmoInClip = m_AmmoInClip;
    SetAmmoStatToUI();
    if (WeaponHud* hud = Hud()) hud->SelectDefaultButtons();
}

void WP_Grenade::SetAmmoStatToUI() {
    if (WeaponHud* hud = Hud())
        hud->ChangeWeaponAmmoStatus(m_DefAmmoInClip, static_cast<int>(m_WeaponType));
}

bool WP_Grenade::CanReload() {
    return !IsInvoking("EndReload") && m_DefAmmoInClip > 0 && !IsInvoking("EndWeaponChange");
}

void WP_Grenade::EndWeaponChange() {
    --m_DefAmmoInClip;
    SetAmmoStatToUI();
    m_IsChanging = false;
}

void WP_Grenade::PutAway() {
    WeaponBase::PutAway();
    if (!IsInvoking("EndWeaponChange")) return;
    // Putting the grenade away before the change ends cancels the pending call, so none is
    // deducted.
    CancelInvoke("EndWeaponChange");
    m_IsChanging = false;
}

void WP_Grenade::Fire(engine::Transform* fireFrom) {
    m_IsFiring = true;
    Invoke("EndFire", m_FireDelay);
}

void WP_Grenade::EndFire() {
    m_IsFiring = false;
    // Without an owner the throw ends here, with the firing flag already cleared.
    if (!m_Owner) return;
    const engine::Transform& t = transform();
    m_Owner->SendToAll("SpawnGranade", t.Position(), t.Forward(), t.Up(),
                       static_cast<uint8_t>(m_weaponID));
    m_Owner->SwitchWeapon(m_Owner->m_OldWeaponID);
}

void WP_Grenade::PlayPickUpEffect(bool isFPS) {
    if (!SoundEffectsOn()) return;
    audio::AudioSource* source = isFPS ? m_FPSPickUpAudioSource : m_TPSPickUpAudioSource;
    if (!source || !source->Enabled() || source->IsPlaying()) return;
    PlayRandomClip(source, m_PickUpSounds);
}
