// The weapon's own rules: numbers from its row by level and boosts, clip and reserve, the
// three timed states, the crosshair and the effects.
#include <cmath>

#include "player/WP_Grenade.h"
#include "tests/player/weapon_fixture.h"

namespace weapontest {
namespace {

using engine::Log;
using engine::LogLevel;

// Each id is also the index of the weapon's row in m_Weapons and of its level in m_WeaponUpgrades.
constexpr int kM4A = 0, kHS9 = 1, kAK47 = 2, kSniper = 3, kLauncher = 4, kShotgun = 5, kKnife = 7,
              kGrenade = 8, kTMP = 10, kMinigun = 13, kWaterGun = 25, kCrossbow = 27,
              kSteampunk = 28, kBanana = 29, kRPG = 44;

// Bit flags: kAll is 1 | 2, so it passes both tests in SetBoosts.
enum Boosts { kNone = 0, kReserve = 1, kDamage = 2, kAll = 3 };

// Builds on the loose weapon of the fixture, which runs with a stand-alone HUD and no player.
// Tests of the draw itself use Loose; the others use Ready, which waits it out.
class WeaponRules : public WeaponTest {
protected:
    // Clears all slots first, so boosts of the previous case do not carry over. Each kind has two
    // slots, a smaller and a larger boost, and both are switched on together.
    void SetBoosts(int which) {
        auto& slots = *Profile().BoostActivateTime;
        slots.assign(InventoryController::kBoostCount, "");
        if (which & kReserve) slots[2] = slots[3] = "2026-12-26 10:00:00";
        if (which & kDamage) slots[4] = slots[5] = "2026-12-26 10:00:00";
    }
    // The level is stored before Init because Init picks the row's column by it. The wait covers
    // the drawing time and 0.05 s more, so the weapon returned can fire.
    WeaponBase* Ready(int id, int level = 0) {
        (*Profile().m_WeaponUpgrades)[static_cast<size_t>(id)] = level;
        // Init with -1, -1 takes the clip and the reserve from the row; other values replace them.
        WeaponBase* w = Loose(id);
        w->gameObject().SetActive(true);
        w->Init(-1, -1);
        world.StepSeconds(w->m_WeaponChangeTime + 0.05f);
        return w;
    }
};

TEST_F(WeaponRules, EachGroupTakesItsRowByLevelAndBoosts) {
    // The numbers are those of our Weapons.csv and Other.csv (reserve boosts 25 and 50,
    // damage boosts 10 and 20).
    struct Case {
        int id, level, boosts;
        float damage, head, fireDelay;
        int clip, reserve;
        float reload, spread;
        int traces;
        float distance;
    };
    // Reserve boosts add up: 96 rounds plus 75 % are 168. Damage boosts follow one another, each
    // rounded up to whole points: the M4A at level 3 has 16.1, plus 1.61 rounded to 2 is 18.1,
    // plus 3.62 rounded to 4 is 22.1. The order matters, as 20 % before 10 % would give 23.1.
    const Case cases[] = {
        {kHS9, 0, kNone, 16, 12, 0.3f, 12, 96, 1.5f, 0.04f, 1, 5000},
        {kHS9, 10, kAll, 33, 17, 0.255f, 12, 168, 1.2f, 0.024f, 1, 5000},
        {kM4A, 3, kNone, 16.1f, 10, 0.115f, 30, 180, 1.786f, 0.044f, 1, 5000},
        // Bought and upgraded twice in the shop: its level 2 row.
        {kAK47, 2, kNone, 18.7f, 12, 0.136f, 30, 180, 2.016f, 0.064f, 1, 5000},
        {kM4A, 3, kAll, 22.1f, 14, 0.115f, 30, 315, 1.786f, 0.044f, 1, 5000},
        {kTMP, 10, kNone, 16.5f, 8, 0.076f, 30, 180, 1.44f, 0.048f, 1, 5000},
        {kMinigun, 0, kReserve, 9, 6, 0.06f, 100, 438, 2.6f, 0.11f, 1, 5000},
        {kShotgun, 3, kDamage, 17.65f, 6, 0.859f, 6, 48, 0.94f, 0.106f, 5, 5000},
        {kSniper, 3, kReserve, 80.5f, 60, 1.146f, 5, 70, 2.256f, 0.009f, 1, 5000},
        {kSteampunk, 0, kNone, 95, 80, 1.6f, 4, 32, 2.6f, 0.01f, 1, 5000},
        {kKnife, 0, kDamage, 53, 27, 0.7f, 0, 0, 1, 0.05f, 1, 3},
        {kBanana, 3, kNone, 43.7f, 18, 0.658f, 0, 0, 1, 0.044f, 1, 3},
        {kLauncher, 0, kNone, 90, 0, 1, 2, 10, 2.2f, 0.02f, 1, 5000},
        {kRPG, 10, kDamage, 183, 0, 0.935f, 2, 10, 1.84f, 0.012f, 1, 5000},
    };
    for (const Case& c : cases) {
        SetBoosts(c.boosts);
        WeaponBase* w = Ready(c.id, c.level);
        SCOPED_TRACE(std::to_string(c.id) + " level " + std::to_string(c.level) + " boosts " +
                     std::to_string(c.boosts));
        EXPECT_NEAR(w->Damage(), c.damage, 1e-4);
        EXPECT_NEAR(w->HeadShotDamage(), c.head, 1e-4);
        EXPECT_NEAR(w->FireDelay(), c.fireDelay, 1e-6);
        // The clip starts full, so its content and its capacity are the same number. Boosts raise
        // the reserve and leave the clip alone.
        EXPECT_EQ(w->m_DefAmmoInClip, c.clip);
        EXPECT_EQ(w->m_ClipCapacity, c.clip);
        EXPECT_EQ(w->m_DefAllAmmoCount, c.reserve);
        EXPECT_NEAR(w->ReloadDelay(), c.reload, 1e-6);
        EXPECT_NEAR(w->SpreadFactor(), c.spread, 1e-6);
        EXPECT_EQ(w->TraceCount(), c.traces);
        EXPECT_FLOAT_EQ(w->FireDistance(), c.distance);
    }
}

// Level 5 and all four boosts are on, yet the count stays 3 and the damage stays at the 5 a weapon
// is built with.
TEST_F(WeaponRules, TheGrenadeIsCountedAndTakesNoBoost) {
    SetBoosts(kAll);
    WeaponBase* g = Ready(kGrenade, 5);
    EXPECT_EQ(g->m_DefAmmoInClip, 3);
    EXPECT_EQ(g->m_DefAllAmmoCount, 3);
    EXPECT_FLOAT_EQ(g->Damage(), 5) << "the explosion's damage is its template's";
    EXPECT_EQ(LooseHud().counts[static_cast<int>(WeaponType::Grenade)], 3);
    EXPECT_TRUE(g->CanFire()) << "its Init starts no drawing time";
}

TEST_F(WeaponRules, PlaySpeedsFollowTheAnimationLengths) {
    WeaponBase* w = Ready(kM4A);
    // Speed is the animation's length over the delay: 0.533 s squeezed into 0.12 s plays about 4.4
    // times as fast.
    EXPECT_NEAR(w->m_FireSpeed, 0.533f / 0.12f, 1e-4);
    EXPECT_NEAR(w->m_ReloadSpeed, 1.933f / 1.9f, 1e-4);
    // A zero delay in a downloaded row would make the speed infinite.
    InventoryController::m_Weapons[kM4A].m_FireDelay[0] = 0;
    // The row is read again on each Init, so the changed delay takes effect on the same weapon.
    w->Init(-1, -1);
    EXPECT_TRUE(std::isfinite(w->m_FireSpeed));
}

// The waits end at 0.28 and 0.32 s, on either side of the HS9's 0.3 s. The reserve of 96 is
// untouched by a shot.
TEST_F(WeaponRules, AShotSpendsARoundAndBlocksForTheFireDelay) {
    WeaponBase* w = Ready(kHS9);
    ASSERT_TRUE(w->CanFire());
    w->Fire(nullptr);
    EXPECT_EQ(w->m_DefAmmoInClip, 11);
    EXPECT_EQ(LooseHud().texts[static_cast<int>(WeaponType::Backup)], "11/96");
    EXPECT_TRUE(w->m_IsFiring);
    world.StepSeconds(0.28f);
    EXPECT_FALSE(w->CanFire());
    world.StepSeconds(0.04f);
    EXPECT_TRUE(w->CanFire());
    EXPECT_FALSE(w->m_IsFiring);
}

TEST_F(WeaponRules, AZoomableWeaponEndsItsShotHalfASecondEarly) {
    WeaponBase* w = Ready(kCrossbow);  // fire delay 1.4
    ASSERT_TRUE(w->m_CanZoom);
    w->Fire(nullptr);
    // 1.4 less 0.5 leaves 0.9 s, and the two waits end at 0.88 and 0.92 s.
    world.StepSeconds(0.88f);
    EXPECT_FALSE(w->CanFire());
    world.StepSeconds(0.04f);
    // Nobody called Reload here: the end of the shot started it, and the pending EndReload is its
    // sign.
    EXPECT_TRUE(w->IsInvoking("EndReload")) << "and reloads at once";
}

TEST_F(WeaponRules, AShortTableDelayOnAZoomableWeaponStillEndsTheShot) {
    // 0.3 less the half second is -0.2 s. The shot must still block at first and then end within
    // two frames, not stay stuck. The row is changed before Ready because Init reads it.
    InventoryController::m_Weapons[kWaterGun].m_FireDelay[0] = 0.3f;
    WeaponBase* w = Ready(kWaterGun);
    w->m_DefAllAmmoCount = 0;  // no reload after the shot
    w->Fire(nullptr);
    EXPECT_FALSE(w->CanFire());
    world.Step(2);
    EXPECT_TRUE(w->CanFire());
}

TEST_F(WeaponRules, DrawingBlocksFiringAndReloadingForAFifthOfASecond) {
    WeaponBase* w = Loose(kM4A);
    w->Init(-1, -1);
    // Ten of thirty rounds, so a full clip is not what forbids the reload and only the drawing is
    // tested.
    w->m_DefAmmoInClip = 10;
    EXPECT_FALSE(w->CanFire());
    EXPECT_FALSE(w->CanReload());
    world.StepSeconds(0.18f);
    EXPECT_FALSE(w->CanFire());
    world.StepSeconds(0.04f);
    EXPECT_TRUE(w->CanFire());
    EXPECT_TRUE(w->CanReload());
}

TEST_F(WeaponRules, AReloadRefillsFromTheReserve) {
    struct Case {
        int clip, reserve, clipAfter, reserveAfter;
    };
    // What moves is the smaller of the free space and the reserve: 20 + 5 leaves the clip at 25,
    // an empty clip takes 30 of 100, and 29 takes the single round left.
    for (Case c : {Case{20, 5, 25, 0}, Case{0, 100, 30, 70}, Case{29, 1, 30, 0}}) {
        WeaponBase* w = Ready(kM4A);
        w->m_DefAmmoInClip = c.clip;
        w->m_DefAllAmmoCount = c.reserve;
        ASSERT_TRUE(w->CanReload());
        w->Reload();
        EXPECT_TRUE(LooseHud().Showed(WeaponHud::kInfoReloading));
        EXPECT_FLOAT_EQ(LooseHud().infoTime, 1.9f);
        // Refused although the first and the last case still have rounds in the clip.
        EXPECT_FALSE(w->CanFire());
        // Just past the 1.9 s reload; the rounds move at its end, not at its start.
        world.StepSeconds(1.95f);
        EXPECT_EQ(w->m_DefAmmoInClip, c.clipAfter);
        EXPECT_EQ(w->m_DefAllAmmoCount, c.reserveAfter);
        EXPECT_FALSE(w->m_IsReloading);
    }
}

TEST_F(WeaponRules, NoReloadWithAFullClipOrAnEmptyReserve) {
    WeaponBase* w = Ready(kM4A);
    EXPECT_FALSE(w->CanReload()) << "full clip";
    w->m_DefAmmoInClip = 3;
    w->m_DefAllAmmoCount = 0;
    EXPECT_FALSE(w->CanReload()) << "empty reserve";
    // One round in reserve is enough, so the two refusals above came from their own causes.
    w->m_DefAllAmmoCount = 1;
    EXPECT_TRUE(w->CanReload());
}

TEST_F(WeaponRules, TheLastRoundWithNoReserveShowsNeedAmmo) {
    WeaponBase* w = Ready(kM4A);
    w->m_DefAmmoInClip = 1;
    w->m_DefAllAmmoCount = 0;
    w->Fire(nullptr);
    // The message waits for the shot to end, 0.12 s later, and is not shown by Fire itself.
    EXPECT_FALSE(LooseHud().Showed(WeaponHud::kInfoNeedAmmo));
    world.StepSeconds(0.15f);
    EXPECT_TRUE(LooseHud().Showed(WeaponHud::kInfoNeedAmmo));
    // Stays true with nothing left to load: it tells that the clip is empty, while CanReload also
    // asks the reserve.
    EXPECT_TRUE(w->NeedReload());
}

TEST_F(WeaponRules, CancellingAReloadMovesNoAmmunition) {
    WeaponBase* w = Ready(kM4A);
    w->m_DefAmmoInClip = 4;
    w->Reload();
    w->CancelReload();
    EXPECT_FALSE(w->m_IsReloading);
    // The rounds are moved by this pending call, so cancelling has to remove it as well as the
    // flag.
    EXPECT_FALSE(w->IsInvoking("EndReload"));
    // Longer than the 1.9 s reload, so a call that survived would have moved rounds by now.
    world.StepSeconds(2);
    EXPECT_EQ(w->m_DefAmmoInClip, 4);
    EXPECT_EQ(w->m_DefAllAmmoCount, 180);
}

// Each frame takes off 0.05 while the scale is above 1. From 1.5 ten steps should give exactly 1,
// but rounding leaves a trace more, so an eleventh follows and it rests near 0.95.
TEST_F(WeaponRules, TheCrosshairFallsElevenStepsAndRestsJustBelowOne) {
    WeaponBase* w = Ready(kM4A);
    w->m_SightScale = {1.5f, 1.5f, 1.5f};
    world.Step(10);
    EXPECT_GT(w->m_SightScale.x, 1.0f) << "1.0000005 after ten steps in single precision";
    world.Step();
    const float rest = w->m_SightScale.x;
    EXPECT_NEAR(rest, 0.95f, 1e-4);
    world.Step(5);
    EXPECT_FLOAT_EQ(w->m_SightScale.x, rest);
    EXPECT_FLOAT_EQ(LooseHud().sight.x, rest);
}

TEST_F(WeaponRules, AnAmmunitionDropAddsAShareOfTheFullReserveWithoutACap) {
    WeaponBase* w = Ready(kM4A);
    w->AddAmmo();  // the pickup gives 50 %
    // Half of 180 is 90, which puts the reserve at 270, above its starting amount.
    EXPECT_EQ(w->m_DefAllAmmoCount, 270);
    EXPECT_EQ(LooseHud().texts[0], "30/270");
}

// A plain cast would wrap: 300 would become 44, 256 would become 0 and -4 would become 252.
TEST_F(WeaponRules, AmmunitionSentAsAByteIsClampedNotWrapped) {
    EXPECT_EQ(WeaponBase::AmmoToByte(117), 117);
    EXPECT_EQ(WeaponBase::AmmoToByte(300), 255);
    EXPECT_EQ(WeaponBase::AmmoToByte(256), 255);
    EXPECT_EQ(WeaponBase::AmmoToByte(-4), 0);
}

TEST_F(WeaponRules, OutOfRangeIdsFromTheProfileAreNeverIndexes) {
    struct Case {
        const char* what;
        // Damages the profile in one way, after the loop has restored it and before the weapon is
        // built.
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"level above 10", [] { (*Profile().m_WeaponUpgrades)[kM4A] = 11; }},
        {"negative level", [] { (*Profile().m_WeaponUpgrades)[kM4A] = -3; }},
        {"short upgrade list", [] { Profile().m_WeaponUpgrades->resize(0); }},
        {"short boost list", [] { Profile().BoostActivateTime->assign(3, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are restored first, so each case has only its own damage.
        InventoryController::m_PlayerData->m_WeaponUpgrades =
            std::vector<int>(InventoryController::kWeaponCount, 0);
        Profile().BoostActivateTime = std::vector<std::string>(6);
        c.spoil();
        // Without this the warning of an earlier case would satisfy the check below.
        Log::ClearCaptured();
        WeaponBase* w = Loose(kM4A);
        w->Init(-1, -1);
        EXPECT_FLOAT_EQ(w->Damage(), 14) << "level 0";
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Weapon:"));
    }
    // Boosts beyond the tuning table's count are off.
    InventoryController::m_Boosts.resize(4);
    Profile().BoostActivateTime = std::vector<std::string>(6, "on");
    WeaponBase* w = Loose(kM4A);
    w->Init(-1, -1);
    EXPECT_FLOAT_EQ(w->Damage(), 14);
    EXPECT_EQ(w->m_DefAllAmmoCount, 315);
}

TEST_F(WeaponRules, AWeaponWithoutARowStaysAsBuilt) {
    // Ten rows end at id 9, so id 29 has none.
    InventoryController::m_Weapons.resize(10);
    WeaponBase* w = Loose(kBanana);
    Log::ClearCaptured();
    w->Init(-1, -1);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "no row 29"));
    EXPECT_FLOAT_EQ(w->Damage(), 5);
    // Init gives up before it starts the draw, so the weapon is not left waiting in a changing
    // state.
    EXPECT_FALSE(w->m_IsChanging);
}

TEST_F(WeaponRules, ABoxInitGivesItsOwnCounts) {
    WeaponBase* w = Loose(kM4A);
    // The reserve comes first and the clip second, the reverse of the order in the HUD text.
    w->Init(40, 7);
    EXPECT_EQ(w->m_DefAllAmmoCount, 40);
    EXPECT_EQ(w->m_DefAmmoInClip, 7);
    EXPECT_EQ(LooseHud().texts[0], "7/40");
}

TEST_F(WeaponRules, TheOwnWeaponsBurstsAreSmallAsTheyAreDrawnAHandFromTheEye) {
    WeaponBase* w = Ready(kM4A);
    for (engine::ParticleSystem* ps : {w->PS_FPSMuzzleFlash, w->PS_FPSBulletDrop}) {
        // The scale is taken with that of all parents, as a small emitter under a large parent
        // would still draw large.
        ASSERT_NE(ps, nullptr);
        // The burst is drawn at its emitter's scale: a world-sized one would fill the view.
        EXPECT_LT(ps->transform().LossyScale().x, 0.2f);
    }
}

TEST_F(WeaponRules, WithSoundEffectsOffTheFlashShowsAndNothingSounds) {
    WeaponBase* w = Ready(kM4A);
    Profile().m_IsSFX = false;
    // Drops what was played while the weapon was being readied, so the counts cover just the calls
    // below.
    audio::PlayLog::Clear();
    const int flashes = w->PS_FPSMuzzleFlash->PlayCount();
    w->PlayFireEffect(true);
    w->PlayReloadEffect(true);
    w->PlayEmptyFireEffect(true);
    w->PlayPickUpEffect(true);
    // The flash is not a sound and plays whatever the setting.
    EXPECT_EQ(w->PS_FPSMuzzleFlash->PlayCount(), flashes + 1);
    EXPECT_EQ(audio::PlayLog::Records().size(), 0u);
    Profile().m_IsSFX = true;
    w->PlayFireEffect(true);
    EXPECT_EQ(audio::PlayLog::CountPlays("Fire_Rifle"), 1);
    // The pitch may stray up to 5 % either side of normal, so a range is checked, not a value.
    EXPECT_GE(w->m_FPSFireAudioSource->pitch, 0.95f);
    EXPECT_LE(w->m_FPSFireAudioSource->pitch, 1.05f);
    EXPECT_TRUE(w->m_FPSBulletDropAudioSource->IsWaiting()) << "the shell falls a moment later";
}

TEST_F(WeaponRules, TheEmptyClickDoesNotRestartWhilePlaying) {
    WeaponBase* w = Ready(kM4A);
    audio::PlayLog::Clear();
    w->PlayEmptyFireEffect(true);
    // No frame passes between the two calls, so the first click is still playing when the second
    // comes.
    w->PlayEmptyFireEffect(true);
    EXPECT_EQ(audio::PlayLog::CountPlays("EmptyFire"), 1);
}

}  // namespace
}  // namespace weapontest
