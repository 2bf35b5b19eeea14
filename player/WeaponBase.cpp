/*
 * Turns a weapon's table row, upgrade level and active boosts into live numbers, then runs
 * drawing, shooting and reloading as timers bound to method names. Init reads the row, SetDefProps
 * fills the ammunition and applies the boosts, and WeaponChanged starts the drawing timer. Fire
 * spends the clip and EndReload refills it from the reserve, both refreshing the HUD. CanFire and
 * CanReload ask which timers are pending, not the state flags. The effect methods pick the
 * first-person or third-person sources by their argument.
 */
#include "player/WeaponBase.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/InventoryController.h"
#include "match/GameModeManager.h"
#include "player/WeaponController.h"
#include "player/WeaponHud.h"

namespace {

// Each slot number indexes both the profile's activation times and the tuning table's boosts, so
// the two must keep the same order.
constexpr int kReserveBoosts[] = {2, 3};
constexpr int kDamageBoosts[] = {4, 5};
constexpr int kAmmoPickUp = 1;

// With no current mode the answer is false, so upgrades and boosts apply.
bool IsLevelFreeMode() {
    GameMode* mode = GameModeManager::CurrentGamemode();
    if (!mode) return false;
    GameType type = mode->GetGamemodeType();
    return type == GameType::Rambo || type == GameType::PUBG;
}

std::string Describe(const WeaponBase& w) {
    return "weapon " + std::to_string(w.m_weaponID);
}

// The amount of an active boost slot, none when the slot is off. Slots and amounts come
// from the profile and the tuning table: a slot missing from either counts as off.
std::optional<int> BoostAmount(int slot) {
    const auto& profile = InventoryController::m_PlayerData;
    if (!profile || !profile->BoostActivateTime) return std::nullopt;
    const auto& times = *profile->BoostActivateTime;
    if (slot < 0 || slot >= static_cast<int>(times.size())) {
        engine::Log::Warning("Weapon: the profile has no boost slot " + std::to_string(slot));
        return std::nullopt;
    }
    // A non-empty entry counts as active; its content is not read here.
    if (times[static_cast<size_t>(slot)].empty()) return std::nullopt;
    const auto& boosts = InventoryController::m_Boosts;
    if (slot >= static_cast<int>(boosts.size())) {
        engine::Log::Warning("Weapon: the tuning table has no boost " + std::to_string(slot));
        return std::nullopt;
    }
    return boosts[static_cast<size_t>(slot)].m_BoostCount;
}

// ceil(base x percent / 100), the product in integers and divided as a float.
int PercentOf(int base, int percent) {
    // Rounds up, so a small base still gains something: 25 percent of 90 is 22.5 and gives 23, 10
    // percent of 1 gives 1.
    return static_cast<int>(std::ceil(static_cast<float>(base * percent) / 100.0f));
}

// Only the increase is rounded up, the value keeps its fraction: 7.5 raised by 10 percent gains
// 0.75, rounded to 1, and becomes 8.5.
float Raised(float value, int percent) {
    return value + std::ceil(value * static_cast<float>(percent) / 100.0f);
}

// Animation play speed; a delay of 0 from the table would make it infinite.
float PlaySpeed(float animationLength, float delay) {
    // Fits the animation to the delay: a length of 0.6 over a delay of 1.2 plays at half speed.
    return delay > 0 ? animationLength / delay : 1.0f;
}

float Draw(engine::Vector2 range) {
    return engine::Random::Range(range.x, range.y);
}

}  // namespace

// The names must match the strings given to Invoke, CancelInvoke and IsInvoking. The pointers are
// to virtual methods, so a call through them reaches the override, such as a launcher's EndFire,
// without a binding of its own.
void WeaponBase::BindMethods(engine::MethodTable& table) {
    table.Add("EndFire", &WeaponBase::EndFire);
    table.Add("EndReload", &WeaponBase::EndReload);
    table.Add("EndWeaponChange", &WeaponBase::EndWeaponChange);
}

// --- lookups --------------------------------------------------------------------------------

const Weapon* WeaponBase::Row() const {
    const auto& rows = InventoryController::m_Weapons;
    if (m_weaponID < 0 || m_weaponID >= static_cast<int>(rows.size())) {
        engine::Log::Error("Weapon: the weapons table has no row " + std::to_string(m_weaponID));
        return nullptr;
    }
    // Points into the table itself, so use it at once and don't keep it across a change of
    // m_Weapons.
    return &rows[static_cast<size_t>(m_weaponID)];
}

// Falls back to 0 on every missing or bad entry, so the result is a valid level below kLevelCount.
// A row's own lists may still be shorter, which AtLevel checks.
int WeaponBase::UpgradeLevel() const {
    if (IsLevelFreeMode()) return 0;
    const auto& profile = InventoryController::m_PlayerData;
    if (!profile || !profile->m_WeaponUpgrades) return 0;
    const auto& upgrades = *profile->m_WeaponUpgrades;
    if (m_weaponID < 0 || m_weaponID >= static_cast<int>(upgrades.size())) {
        engine::Log::Warning("Weapon: the profile has no upgrade entry for " + Describe(*this));
        return 0;
    }
    const int level = upgrades[static_cast<size_t>(m_weaponID)];
    if (level < 0 || level >= Weapon::kLevelCount) {
        engine::Log::Warning("Weapon: upgrade level " + std::to_string(level) + " of " +
                             Describe(*this) + " is out of range; level 0 is used");
        return 0;
    }
    return level;
}

WeaponHud* WeaponBase::Hud() const {
    if (!m_Owner || !m_Owner->PC) return nullptr;
    return m_Owner->PC->Hud();
}

bool WeaponBase::SoundEffectsOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
}

uint8_t WeaponBase::AmmoToByte(int count) {
    // Without the clamp a count of 300 would wrap to 44; here it becomes 255, and a negative count
    // becomes 0.
    return static_cast<uint8_t>(std::clamp(count, 0, 255));
}

// --- initialisation -------------------------------------------------------------------------

namespace {
// The entry of a per-level list; none (logged) when the row's list is too short.
std::optional<float> AtLevel(const std::vector<float>& list, int level, const char* what,
                             const WeaponBase& w) {
    if (level >= 0 && level < static_cast<int>(list.size()))
        return list[static_cast<size_t>(level)];
    engine::Log::Error("Weapon: the " + std::string(what) + " list of " + Describe(w) +
                       " has no level " + std::to_string(level));
    return std::nullopt;
}
}  // namespace

void WeaponBase::Init(int _AllAmmoCount, int _AmmoInClip) {
    // A reload still pending from before would otherwise end on the fresh numbers.
    CancelInvoke("EndReload");
    const Weapon* row = Row();
    if (!row) return;
    const int level = UpgradeLevel();
    auto spread = AtLevel(row->m_Spread, level, "spread", *this);
    auto fireDelay = AtLevel(row->m_FireDelay, level, "fire delay", *this);
    auto reloadTime = AtLevel(row->m_LoadingTime, level, "loading time", *this);
    // All three values are fetched before any field is written, so a short list leaves the earlier
    // numbers whole and starts no drawing.
    if (!spread || !fireDelay || !reloadTime) return;

    m_ClipCapacity = m_AmmoInClip = row->m_BulltersInClip;
    m_AllAmmoCount = row->m_AllBullets;
    m_SpreadFactor = *spread;
    m_FireDelay = *fireDelay;
    m_ReloadTime = *reloadTime;
    m_FireSpeed = PlaySpeed(m_FireAnimationLength, m_FireDelay);
    m_ReloadSpeed = PlaySpeed(m_ReloadAnimationLength, m_ReloadTime);
    m_FPSAnimator = gameObject().GetComponent<anim::Animator>();
    m_Weight = row->m_Weight;
    // Must follow the full counts and the level's numbers, since it copies the counts into the
    // live ones, and must precede LateInitForPUBG, whose counts it would overwrite.
    SetDefProps();
    // Both counts must be 0 or more to replace the full ones: 0 and 0 gives an empty weapon, -1
    // and -1 keeps the row's.
    if (_AllAmmoCount >= 0 && _AmmoInClip >= 0) LateInitForPUBG(_AllAmmoCount, _AmmoInClip);
    WeaponChanged();
    if (WeaponHud* hud = Hud()) hud->SetWeaponUI(m_WeaponIcon, m_WeaponType, m_weaponID);
}

void WeaponBase::SetDefProps() {
    CancelInvoke("EndReload");
    m_DefAllAmmoCount = m_AllAmmoCount;
    m_DefAmmoInClip = m_AmmoInClip;
    const Weapon* row = Row();
    if (!row) return;
    auto damage = AtLevel(row->m_BaseDamage, UpgradeLevel(), "damage", *this);
    if (!damage) return;
    // Damage restarts from the row on each call, so calling this again doesn't stack the boosts.
    m_Damage = *damage;
    m_HeadShotDamage = row->m_HeadShotDamage;
    // With a full reserve of 90, boosts of 10 and 20 percent add 9 and 18, giving 117: both shares
    // come from m_AllAmmoCount, not from the running total.
    if (m_weaponID != kGrenadeID && !IsLevelFreeMode()) {
        // Both reserve boosts add a share of the full reserve; damage boosts compound.
        for (int slot : kReserveBoosts)
            if (auto n = BoostAmount(slot)) m_DefAllAmmoCount += PercentOf(m_AllAmmoCount, *n);
        // Here the second boost works on the first one's result: 20 raised by 10 percent is 22,
        // and 20 percent of that is 4.4, rounded up to 5, giving 27.
        for (int slot : kDamageBoosts)
            if (auto n = BoostAmount(slot)) m_Damage = Raised(m_Damage, *n);
        for (int slot : kDamageBoosts)
            if (auto n = BoostAmount(slot)) m_HeadShotDamage = Raised(m_HeadShotDamage, *n);
    }
    SetAmmoStatToUI();
    if (WeaponHud* hud = Hud()) hud->SelectDefaultButtons();
}

void WeaponBase::LateInitForPUBG(int _AllAmmoCount, int _AmmoInClip) {
    m_DefAllAmmoCount = _AllAmmoCount;
    m_DefAmmoInClip = _AmmoInClip;
    SetAmmoStatToUI();
}

void WeaponBase::SetAmmoStatToUI() {
    if (WeaponHud* hud = Hud())
        hud->ChangeWeaponAmmoStatus(
            std::to_string(m_DefAmmoInClip) + "/" + std::to_string(m_DefAllAmmoCount),
            static_cast<int>(m_WeaponType));
}

// --- states ---------------------------------------------------------------------------------

void WeaponBase::WeaponChanged() {
    // Until this timer ends, CanFire and CanReload both refuse.
    m_IsChanging = true;
    Invoke("EndWeaponChange", m_WeaponChangeTime);
    if (WeaponHud* hud = Hud()) {
        // Asks for the current weapon id too, so initialising a weapon that isn't in hand doesn't
        // bring up the zoom button.
        hud->ShowZoomButton(m_CanZoom && m_Owner && m_Owner->m_CurrentWeaponID == m_weaponID);
        ShowNeedAmmoWhenEmpty();
    }
}

void WeaponBase::EndWeaponChange() {
    m_IsChanging = false;
}

// CanFire asks the timers, not these flags, so a weapon taken up again still can't shoot while an
// old EndFire or EndReload is pending.
void WeaponBase::PutAway() {
    m_IsReloading = false;
    m_IsFiring = false;
}

// Checks neither CanFire nor the clip, so the caller must do both first. One call spends one round
// whatever m_TraceCount says.
void WeaponBase::Fire(engine::Transform* fireFrom) {
    m_IsFiring = true;
    --m_DefAmmoInClip;
    // A zoomable weapon ends its shot half a second early; a short table delay must not
    // turn that into no rate limit at all.
    float delay = m_FireDelay - (m_CanZoom ? 0.5f : 0.0f);
    // A zoomable weapon with a delay of 1.4 ends its shot after 0.9.
    Invoke("EndFire", std::max(delay, 0.0f));
    SetAmmoStatToUI();
}

void WeaponBase::EndFire() {
    m_IsFiring = false;
    ShowNeedAmmoWhenEmpty();
}

// The reload is asked of the owner, not started here, so a copy without an owner only ends its
// shot.
void WeaponBase::EndFireAndReload() {
    m_IsFiring = false;
    if (m_Owner) m_Owner->Reload();
    ShowNeedAmmoWhenEmpty();
}

void WeaponBase::ShowNeedAmmoWhenEmpty() {
    // Counts clip and reserve together, so an empty clip with reserve left shows no message.
    if (m_DefAllAmmoCount + m_DefAmmoInClip != 0 || m_WeaponType == WeaponType::Melee) return;
    if (WeaponHud* hud = Hud()) hud->SetWeaponInfo(WeaponHud::kInfoNeedAmmo, 0);
}

// EndFire is virtual: for launchers and sniper-type weapons, cancelling a shot also asks the owner
// to reload.
void WeaponBase::CancelFire() {
    CancelInvoke("EndFire");
    EndFire();
}

void WeaponBase::CancelReload() {
    CancelInvoke("EndReload");
    EndFire();
    // Cleared last on purpose of order: an EndFire override may ask the owner to reload, and a
    // Reload that reaches this weapon returns early while the flag is still set.
    m_IsReloading = false;
}

bool WeaponBase::CanFire() {
    return !IsInvoking("EndFire") && !IsInvoking("EndReload") && !IsInvoking("EndWeaponChange");
}

bool WeaponBase::NeedReload() {
    return m_DefAmmoInClip == 0;
}

// A pending EndFire doesn't block a reload, unlike a pending draw or reload.
bool WeaponBase::CanReload() {
    return !IsInvoking("EndReload") && m_DefAmmoInClip != m_ClipCapacity && m_DefAllAmmoCount > 0 &&
           !IsInvoking("EndWeaponChange");
}

void WeaponBase::Reload() {
    // Keeps a second request from setting another EndReload timer; the reserve is not checked here
    // but in CanReload.
    if (m_IsReloading) return;
    Invoke("EndReload", m_ReloadTime);
    m_IsReloading = true;
    if (WeaponHud* hud = Hud()) hud->SetWeaponInfo(WeaponHud::kInfoReloading, m_ReloadTime);
}

void WeaponBase::EndReload() {
    // Moves rounds without changing their sum. With a capacity of 30 and 10 in the clip, 20 are
    // needed: a reserve of 12 gives 22 and 0, a reserve of 50 gives 30 and 30.
    const int need = m_ClipCapacity - m_DefAmmoInClip;
    if (m_DefAllAmmoCount < need) {
        m_DefAmmoInClip += m_DefAllAmmoCount;
        m_DefAllAmmoCount = 0;
    } else {
        m_DefAllAmmoCount -= need;
        m_DefAmmoInClip += need;
    }
    SetAmmoStatToUI();
    m_IsReloading = false;
}

void WeaponBase::AddAmmo() {
    const auto& pickUps = InventoryController::m_PickUp;
    if (kAmmoPickUp >= static_cast<int>(pickUps.size())) {
        engine::Log::Error("Weapon: the tuning table has no ammunition pickup");
        return;
    }
    // The share is taken from the row's full reserve, so at 25 percent of 90 a drop adds 23 even
    // when the live reserve is 0.
    m_DefAllAmmoCount += PercentOf(m_AllAmmoCount, pickUps[kAmmoPickUp].m_BonusAmount);
    SetAmmoStatToUI();
}

void WeaponBase::Update() {
    WeaponHud* hud = Hud();
    if (!hud) return;
    // Per frame, not per second, and not clamped: it rests just under 1.
    if (m_SightScale.x > 1) {
        m_SightScale.x -= 0.05f;
        m_SightScale.y -= 0.05f;
        m_SightScale.z -= 0.05f;
    }
    hud->SetSightScale(m_SightScale);
}

// --- effects --------------------------------------------------------------------------------

bool WeaponBase::CanSound(const audio::AudioSource* source,
                          const std::vector<audio::AudioClip*>& clips) {
    // The empty-list test also protects the random index, which needs at least one clip.
    return source && source->IsActiveAndEnabled() && !clips.empty();
}

bool WeaponBase::PlayRandomClip(audio::AudioSource* source,
                                const std::vector<audio::AudioClip*>& clips) {
    if (!CanSound(source, clips)) return false;
    source->clip =
        clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    source->Play();
    return true;
}

void WeaponBase::PlayFireSoundOnly(bool isFPS) {
    if (!SoundEffectsOn()) return;
    audio::AudioSource* source = isFPS ? m_FPSFireAudioSource : m_TPSFireAudioSource;
    // Tested before the pitch and volume are drawn, so a missing or inactive source is not
    // touched.
    if (!CanSound(source, m_ShootSounds)) return;
    source->pitch = Draw(isFPS ? m_FPSFirePitch : m_TPSFirePitch);
    source->volume = Draw(isFPS ? m_FPSFireVolume : m_TPSFireVolume);
    PlayRandomClip(source, m_ShootSounds);
}

void WeaponBase::PlayFireEffect(bool isFPS) {
    // The flash and the shells show also with sound effects off.
    if (auto* flash = isFPS ? PS_FPSMuzzleFlash : PS_TPMuzzleFlash) flash->Play();
    if (auto* shells = isFPS ? PS_FPSBulletDrop : PS_TPBulletDrop) shells->Play();
    if (!SoundEffectsOn()) return;
    PlayFireSoundOnly(isFPS);
    audio::AudioSource* drop = isFPS ? m_FPSBulletDropAudioSource : m_TPSBulletDropAudioSource;
    if (!CanSound(drop, m_BulletDropSounds)) return;
    // Picks the clip itself because PlayRandomClip plays at once, and the shell should sound only
    // after the drawn delay.
    drop->clip = m_BulletDropSounds[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(m_BulletDropSounds.size())))];
    drop->PlayDelayed(Draw(m_BulletDropDelay));
}

void WeaponBase::PlayReloadEffect(bool isFPS) {
    if (!SoundEffectsOn()) return;
    PlayRandomClip(isFPS ? m_FPSReloadAudioSource : m_TPSReloadAudioSource, m_ReloadSounds);
}

void WeaponBase::PlayEmptyFireEffect(bool isFPS) {
    if (!SoundEffectsOn()) return;
    audio::AudioSource* source = isFPS ? m_FPSEmptyAudioSource : m_TPSEmptyAudioSource;
    // Lets the running click finish, so repeated pulls on an empty clip don't restart it;
    // PlayReloadEffect has no such test.
    if (source && source->IsPlaying()) return;
    PlayRandomClip(source, m_EmptyFireSounds);
}

void WeaponBase::PlayPickUpEffect(bool isFPS) {
    if (!SoundEffectsOn()) return;
    audio::AudioSource* source = isFPS ? m_FPSPickUpAudioSource : m_TPSPickUpAudioSource;
    if (source && source->IsPlaying()) return;
    PlayRandomClip(source, m_PickUpSounds);
}
