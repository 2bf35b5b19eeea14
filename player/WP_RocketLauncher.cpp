/*
 * Spends one round and has the owner send out the missile's start, rotation, direction and weapon
 * id; the timed EndFire then asks for the reload.
 */
#include "player/WP_RocketLauncher.h"

#include "player/WeaponController.h"

void WP_RocketLauncher::Fire(engine::Transform* fireFrom) {
    m_IsFiring = true;
    --m_DefAmmoInClip;
    const engine::Transform& pivot = FirePivot ? *FirePivot : transform();
    if (m_Owner)
        m_Owner->SendToAll("SpawnMissle", pivot.Position(), transform().Rotation(), pivot.Forward(),
                           static_cast<uint8_t>(m_weaponID));
    Invoke("EndFire", m_FireDelay);
    SetAmmoStatToUI();
}
