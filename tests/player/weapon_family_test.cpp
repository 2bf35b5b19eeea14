// The weapon classes: each one on its row, and the groups' own behaviour.
#include <cctype>
#include <set>

#include "player/WP_Grenade.h"
#include "player/WP_Knife.h"
#include "player/WP_Minigun.h"
#include "player/WP_RocketLauncher.h"
#include "player/WP_SniperTypes.h"
#include "player/WeaponCatalogue.h"
#include "tests/player/weapon_fixture.h"

namespace weapontest {
namespace {

// Checks the weapon classes against the catalogue and the loaded weapon table, then plays single
// weapons of several groups through firing, reloading and drawing. A test takes its weapon from
// Loose, which builds one player object on first use, or from Ready, which also activates,
// initialises and finishes drawing it. Time passes only through the world's steps, so each wait is
// chosen to fall just past the event under test. The constants are row numbers, used alike as
// catalogue index and weapon ID.
constexpr int kSniper = 3, kKnife = 7, kGrenade = 8, kMinigun = 13, kSteampunk = 28, kScythe = 35;

// Letters and digits only, lower case: "Squeaky Hammer" and "SquickyHammer" still differ.
std::string Key(std::string_view s) {
    // Spaces and underscores drop out, so "WP_Knife" becomes "wpknife". The casts to unsigned char
    // matter because isalnum and tolower are undefined for a negative char.
    std::string k;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

class WeaponFamily : public WeaponTest {
protected:
    // Returns the weapon drawn and ready to fire. The controller of the loose player is disabled,
    // so nothing else activates or initialises the weapon. The step outlasts the weapon's own
    // change time by 0.05 s; a shorter one would leave it in the middle of its draw.
    WeaponBase* Ready(int id) {
        WeaponBase* w = Loose(id);
        w->gameObject().SetActive(true);
        w->Init(-1, -1);
        world.StepSeconds(w->m_WeaponChangeTime + 0.05f);
        return w;
    }
};

TEST_F(WeaponFamily, EveryClassSitsOnItsRowOfTheTable) {
    // An assertion rather than an expectation, because the loop below indexes this table by ID.
    ASSERT_EQ(InventoryController::m_Weapons.size(), 47u);
    // Class names that spell their row differently.
    const std::map<std::string, std::string> spelledApart = {
        {"Auto Shotgun", "WP_AutomaticShotgun"},
        {"Squeaky Hammer", "WP_SquickyHammer"},
    };
    // A set drops duplicates, so two rows that named the same class would leave fewer than 47
    // entries at the end.
    std::set<std::string_view> classes;
    for (int id = 0; id < kWeaponClassCount; ++id) {
        const WeaponEntry& e = WeaponCatalogue()[static_cast<size_t>(id)];
        EXPECT_EQ(InventoryController::m_Weapons[static_cast<size_t>(id)].m_WeaponName, e.rowName);
        auto apart = spelledApart.find(std::string(e.rowName));
        if (apart == spelledApart.end()) {
            // The row name gets the "wp" that the class name carries as its prefix. The keys of
            // "Auto Shotgun" would be "wpautoshotgun" and "wpautomaticshotgun", which is why that
            // row is listed apart.
            EXPECT_EQ("wp" + Key(e.rowName), Key(e.className)) << id;
        } else {
            // Rows listed apart are compared exactly, with case and underscore, not through Key.
            EXPECT_EQ(apart->second, e.className);
        }
        classes.insert(e.className);
    }
    EXPECT_EQ(classes.size(), 47u) << "one class per row";
    EXPECT_EQ(WeaponCatalogue()[kKnife].className, "WP_Knife");
    EXPECT_EQ(WeaponCatalogue()[kGrenade].className, "WP_Grenade");
}

TEST_F(WeaponFamily, TheTemplatesCarryTheirGroupsTypeAndClass) {
    // Called only to build the loose player; looseController is null until then.
    Loose(0);
    for (int id = 0; id < kWeaponClassCount; ++id) {
        const WeaponEntry& e = WeaponCatalogue()[static_cast<size_t>(id)];
        WeaponBase* w = looseController->m_Weapons[static_cast<size_t>(id)];
        SCOPED_TRACE(std::string(e.className));
        EXPECT_EQ(w->m_weaponID, id);
        EXPECT_EQ(w->gameObject().Name(), e.className);
        // The casts also accept derived classes, so they ask for the group's base and not for one
        // exact class. Comparing the result with the group checks both directions: a launcher row
        // must have the base, and any other row must not.
        const bool launcher = dynamic_cast<WP_RocketLauncher*>(w) != nullptr;
        const bool melee = dynamic_cast<WP_Knife*>(w) != nullptr;
        EXPECT_EQ(launcher, e.group == WeaponGroup::Launcher);
        EXPECT_EQ(melee, e.group == WeaponGroup::Melee);
        // Launchers cast no rays only because they are Premium; the melee slot is 2.
        if (launcher) {
            EXPECT_EQ(w->m_WeaponType, WeaponType::Premium);
        }
        if (melee) {
            EXPECT_EQ(w->m_WeaponType, WeaponType::Melee);
        }
        EXPECT_EQ(dynamic_cast<SniperTypeWeapon*>(w) != nullptr,
                  e.group == WeaponGroup::SniperType);
        EXPECT_NE(w->ThirdPersonWeaponMesh, nullptr);
        EXPECT_FALSE(w->gameObject().ActiveSelf()) << "shown only when drawn";
    }
}

TEST_F(WeaponFamily, ASniperShotIsFollowedByAReload) {
    WeaponBase* w = Ready(kSniper);
    // Set just before the shot, so that the zoom found off later was turned off by what followed
    // the shot.
    looseHolder.zoom = true;
    w->Fire(nullptr);
    EXPECT_EQ(w->m_DefAmmoInClip, 4);
    world.StepSeconds(0.75f);  // 1.2 less the zoom's half second
    EXPECT_TRUE(w->m_IsReloading);
    EXPECT_FALSE(looseHolder.zoom) << "the reload leaves the zoom";
    // The reload moves the one missing round: 4 in the clip become 5, and the reserve ends on 39.
    world.StepSeconds(2.45f);
    EXPECT_EQ(w->m_DefAmmoInClip, 5);
    EXPECT_EQ(w->m_DefAllAmmoCount, 39);
}

TEST_F(WeaponFamily, ASniperWithoutReserveFiresItsClipThenNeedsAmmo) {
    WeaponBase* w = Ready(kSniper);
    // Two rounds and no reserve: both shots must be allowed, and neither may start a reload, since
    // there is nothing to load from.
    w->m_DefAmmoInClip = 2;
    w->m_DefAllAmmoCount = 0;
    for (int shot = 0; shot < 2; ++shot) {
        ASSERT_TRUE(w->CanFire()) << shot;
        w->Fire(nullptr);
        world.StepSeconds(0.75f);
        EXPECT_FALSE(w->m_IsReloading);
    }
    EXPECT_TRUE(LooseHud().Showed(WeaponHud::kInfoNeedAmmo));
}

TEST_F(WeaponFamily, TheSteampunkRifleDoesNotReloadByItself) {
    WeaponBase* w = Ready(kSteampunk);
    w->Fire(nullptr);
    // More than twice the 0.75 s after which the other sniper is already reloading, and the clip
    // still stands at 3.
    world.StepSeconds(1.7f);
    EXPECT_FALSE(w->m_IsReloading);
    EXPECT_EQ(w->m_DefAmmoInClip, 3);
}

TEST_F(WeaponFamily, MeleeNeverSpendsShowsAmmoOrReloads) {
    for (int id : {kKnife, kScythe}) {
        WeaponBase* w = Ready(id);
        EXPECT_EQ(LooseHud().texts[-1], "");
        // Uses count because operator[] would insert the missing slot; zero means that no text was
        // ever set for it.
        EXPECT_EQ(LooseHud().texts.count(static_cast<int>(WeaponType::Melee)), 0u);
        w->Fire(nullptr);
        EXPECT_TRUE(w->m_IsFiring);
        EXPECT_FALSE(w->CanFire());
        // Waits out the stroke: CanFire is false right after Fire and true again once the fire
        // delay has passed.
        world.StepSeconds(w->FireDelay() + 0.05f);
        EXPECT_TRUE(w->CanFire());
        EXPECT_EQ(w->m_DefAmmoInClip, 0);
        EXPECT_FALSE(w->NeedReload());
        EXPECT_FALSE(w->CanReload());
        w->Reload();
        EXPECT_FALSE(w->m_IsReloading);
        EXPECT_FALSE(LooseHud().Showed(WeaponHud::kInfoNeedAmmo));
        EXPECT_FLOAT_EQ(w->FireDistance(), 3);
    }
}

TEST_F(WeaponFamily, MeleeSoundsOnlyItsStroke) {
    WeaponBase* w = Ready(kKnife);
    // Forgets the sounds logged while the knife was drawn. The three calls below must then leave
    // one record in all, the stroke's.
    audio::PlayLog::Clear();
    w->PlayFireEffect(true);
    w->PlayReloadEffect(true);
    w->PlayEmptyFireEffect(true);
    EXPECT_EQ(audio::PlayLog::CountPlays("Fire_Melee"), 1);
    EXPECT_EQ(audio::PlayLog::Records().size(), 1u);
    EXPECT_EQ(w->PS_FPSMuzzleFlash, nullptr);
}

TEST_F(WeaponFamily, TheMinigunHumsWhileHeldAndFollowsTheSoundSetting) {
    auto* m = dynamic_cast<WP_Minigun*>(Ready(kMinigun));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->m_IdleSoundSource, nullptr);
    EXPECT_TRUE(m->m_IdleSoundSource->IsPlaying());
    EXPECT_EQ(m->m_IdleSoundSource->clip, m->m_IdleSound);
    // The setting is read again on every frame, so one step after each change is enough to stop
    // the hum or start it again.
    Profile().m_IsSFX = false;
    world.Step();
    EXPECT_FALSE(m->m_IdleSoundSource->IsPlaying());
    Profile().m_IsSFX = true;
    world.Step();
    EXPECT_TRUE(m->m_IdleSoundSource->IsPlaying());
    // A reload pauses it for a frame.
    m->m_DefAmmoInClip = 50;
    m->Reload();
    EXPECT_FALSE(m->m_IdleSoundSource->IsPlaying());
    world.Step();
    EXPECT_TRUE(m->m_IdleSoundSource->IsPlaying());
    m->gameObject().SetActive(false);
    // No step in between: deactivating the object has to silence the hum at once.
    EXPECT_FALSE(m->m_IdleSoundSource->IsPlaying());
}

TEST_F(WeaponFamily, TheGrenadeIsTakenInHandWhenTheDrawEnds) {
    auto* grenade = dynamic_cast<WP_Grenade*>(Ready(kGrenade));
    grenade->m_DefAmmoInClip = 1;
    ASSERT_TRUE(grenade->CanReload()) << "one left: it may be taken";
    grenade->WeaponChanged();
    EXPECT_FALSE(grenade->CanReload());
    // Starting the draw spends nothing yet. The count falls from 1 to 0 only when the draw ends,
    // within the next 0.25 s.
    EXPECT_EQ(grenade->m_DefAmmoInClip, 1);
    world.StepSeconds(0.25f);
    EXPECT_EQ(grenade->m_DefAmmoInClip, 0);
    EXPECT_EQ(LooseHud().counts[static_cast<int>(WeaponType::Grenade)], 0);
    EXPECT_FALSE(grenade->CanReload()) << "none left until the respawn refills";
    grenade->SetDefProps();
    EXPECT_EQ(grenade->m_DefAmmoInClip, 3);
}

TEST_F(WeaponFamily, AGrenadePutAwayWhileDrawnGoesBackIntoThePocket) {
    auto* grenade = dynamic_cast<WP_Grenade*>(Ready(kGrenade));
    grenade->WeaponChanged();
    world.StepSeconds(0.1f);
    grenade->PutAway();
    // Together with the 0.1 s before, 0.4 s have passed, beyond the 0.25 s in which an undisturbed
    // draw takes its grenade. A draw still running after PutAway would therefore show as 2 instead
    // of 3.
    world.StepSeconds(0.3f);
    EXPECT_EQ(grenade->m_DefAmmoInClip, 3);
    EXPECT_FALSE(grenade->m_IsChanging);
    EXPECT_TRUE(grenade->CanReload());
}

}  // namespace
}  // namespace weapontest
