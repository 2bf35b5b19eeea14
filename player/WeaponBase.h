#pragma once
// The component on every weapon object. On the owner's copy the weapon controller
// initialises the weapons of the loadout: each takes its live numbers from its row of the
// weapons table at the player's upgrade level with the active boosts, keeps the live clip
// and reserve, and runs its states as timed calls by name ("EndFire", "EndReload",
// "EndWeaponChange"); it fires only while none of the three is pending. On every copy it
// plays the weapon's sounds and particles: the first-person set on the owner's copy, the
// third-person set on the others.
//
// The names keep a swap: m_DefAmmoInClip and m_DefAllAmmoCount are the live counts shown
// and spent, m_AmmoInClip and m_AllAmmoCount the full values of the row.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Weapon.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"

class WeaponController;
class WeaponHud;

class WeaponBase : public engine::Component {
public:
    static constexpr int kGrenadeID = 8;

    float m_FireSpeed = 0;
    float m_ReloadSpeed = 0;
    // Set by the controller that initialised this weapon; empty on copies that never do.
    // The weapon is a child of the controller's object, so the two die together.
    WeaponController* m_Owner = nullptr;
    bool m_IsReloading = false;
    bool m_IsFiring = false;
    bool m_IsChanging = false;
    anim::Animator* m_FPSAnimator = nullptr;
    engine::Vector3 m_SightScale{1, 1, 1};
    float m_SpreadFactor = 0.02f;
    float m_FireDelay = 0.1f;
    int m_DefAllAmmoCount = 0;
    int m_DefAmmoInClip = 0;
    float m_Weight = 1;
    float m_ReloadTime = 0.1f;
    int m_AllAmmoCount = 30;
    int m_ClipCapacity = 10;
    int m_AmmoInClip = 10;
    float m_Damage = 5;
    float m_HeadShotDamage = 5;
    float m_WeaponChangeTime = 0.2f;

    // Set by the weapon's object template.
    int m_weaponID = 0;
    WeaponType m_WeaponType = WeaponType::Primary;
    std::string m_WeaponIcon;
    bool m_CanZoom = false;
    float m_FireDistance = 5000;
    float m_FireAnimationLength = 0;
    float m_ReloadAnimationLength = 0;
    int m_TraceCount = 1;
    bool m_CanSpawnDecal = true;
    engine::GameObject* ThirdPersonWeaponMesh = nullptr;
    std::vector<audio::AudioClip*> m_ShootSounds, m_ReloadSounds, m_PickUpSounds, m_EmptyFireSounds,
        m_BulletDropSounds;
    // (min, max) ranges drawn uniformly at each play.
    engine::Vector2 m_FPSFirePitch{1, 1}, m_FPSFireVolume{1, 1};
    engine::Vector2 m_TPSFirePitch{1, 1}, m_TPSFireVolume{1, 1};
    engine::Vector2 m_BulletDropDelay{0, 0};
    // Sources and particles live on the weapon's own objects and die with it.
    audio::AudioSource *m_FPSFireAudioSource = nullptr, *m_FPSReloadAudioSource = nullptr,
                       *m_FPSPickUpAudioSource = nullptr, *m_FPSEmptyAudioSource = nullptr,
                       *m_FPSBulletDropAudioSource = nullptr;
    engine::ParticleSystem *PS_FPSMuzzleFlash = nullptr, *PS_FPSBulletDrop = nullptr;
    audio::AudioSource *m_TPSFireAudioSource = nullptr, *m_TPSReloadAudioSource = nullptr,
                       *m_TPSPickUpAudioSource = nullptr, *m_TPSEmptyAudioSource = nullptr,
                       *m_TPSBulletDropAudioSource = nullptr;
    engine::ParticleSystem *PS_TPMuzzleFlash = nullptr, *PS_TPBulletDrop = nullptr;
    // Raised by firing, lowered by the player's frame step; never below 0.
    float m_CurrentSpread = 0;

    float SpreadFactor() const { return m_SpreadFactor; }
    float FireDistance() const { return m_FireDistance; }
    float Damage() const { return m_Damage; }
    float HeadShotDamage() const { return m_HeadShotDamage; }
    float Weight() const { return m_Weight; }
    float ReloadDelay() const { return m_ReloadTime; }
    float FireDelay() const { return m_FireDelay; }
    int TraceCount() const { return m_TraceCount; }
    engine::Vector3 SightScale() const { return m_SightScale; }
    void SetSightScale(engine::Vector3 s) { m_SightScale = s; }

    virtual void SetDefProps();
    // Derives every number from the row, fills the ammunition and draws the weapon; counts
    // of 0 or more replace the full clip and reserve (a battle-royale box).
    virtual void Init(int _AllAmmoCount, int _AmmoInClip);
    virtual void WeaponChanged();
    virtual void EndWeaponChange();
    virtual void SetAmmoStatToUI();
    virtual void Fire(engine::Transform* fireFrom);
    virtual void EndFire();
    virtual bool CanFire();
    virtual bool NeedReload();
    virtual bool CanReload();
    virtual void Reload();
    virtual void EndReload();
    virtual void PlayFireEffect(bool isFPS);
    virtual void PlayReloadEffect(bool isFPS);
    virtual void PlayEmptyFireEffect(bool isFPS);
    virtual void PlayPickUpEffect(bool isFPS);
    // The weapon is put away on the owner's copy: the running shot and reload flags drop
    // (their timers stay).
    virtual void PutAway();

    void LateInitForPUBG(int _AllAmmoCount, int _AmmoInClip);
    void CancelFire();
    void CancelReload();
    bool CanSpawnDecal() const { return m_CanSpawnDecal; }
    // An ammunition drop: a percentage of the full reserve, not capped.
    void AddAmmo();
    // The crosshair falls back after a shot, one step a frame.
    void Update() override;

    // The live reserve grows without a cap; ammunition that travels as a byte is clamped.
    static uint8_t AmmoToByte(int count);
    // The upgrade level the numbers come from: 0 in Rambo and the battle royale.
    int UpgradeLevel() const;
    // This weapon's row, or null (logged) when the table has none for its id.
    const Weapon* Row() const;
    // The owner's HUD, or null.
    WeaponHud* Hud() const;
    static bool SoundEffectsOn();

protected:
    void BindMethods(engine::MethodTable& table) override;
    // Ends a shot and reloads at once while reserve lasts (sniper-type and launchers).
    void EndFireAndReload();
    // The shot's sound alone: melee and the grenade have no particles or shells.
    void PlayFireSoundOnly(bool isFPS);
    // A random clip of the list on the source, when the source can sound.
    static bool PlayRandomClip(audio::AudioSource* source,
                               const std::vector<audio::AudioClip*>& clips);
    static bool CanSound(const audio::AudioSource* source,
                         const std::vector<audio::AudioClip*>& clips);
    void ShowNeedAmmoWhenEmpty();
};
