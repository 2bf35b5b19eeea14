/*
 * Holds the constant table that ties each weapon id to its names, group, slot type, zoom flag and
 * the function that adds its component. An entry's position is the id, from 0 to 46, so the table
 * is read by index and carries no id field to check against. The same number picks the weapon's
 * row and its upgrade level in WeaponBase, so moving an entry would pair a class with another
 * weapon's numbers. The grenade has to stay at 8, the value of WeaponBase::kGrenadeID. Separately,
 * GroupName turns a group into text.
 */
#include "player/WeaponCatalogue.h"

#include "platform/engine/game_object.h"
#include "player/WP_Grenade.h"
#include "player/WP_Knife.h"
#include "player/WP_Minigun.h"
#include "player/WP_Pistols.h"
#include "player/WP_Rifles.h"
#include "player/WP_RocketLauncher.h"
#include "player/WP_Shotguns.h"
#include "player/WP_SniperTypes.h"
#include "player/WP_SubmachineGuns.h"

namespace {

// Every instantiation has the same signature, a game object in and a WeaponBase pointer out, so
// the addresses of functions for different classes fit one field of the table. For entry 7,
// &Add<WP_Knife> attaches a knife without the caller knowing that class. The compiler checks the
// class given here but not the class name written as text beside it, so a new entry needs both
// kept equal by hand.
template <class T>
WeaponBase* Add(engine::GameObject& go) {
    // T is the template's own parameter here, not the alias for WeaponType declared further down.
    // The new component comes back as its base class, so a class not derived from WeaponBase fails
    // to compile at this return.
    return go.AddComponent<T>();
}

using G = WeaponGroup;
using T = WeaponType;

// Row order of Weapons.csv; the index is the weapon id. Pistols are the backup slot,
// automatic weapons and shotguns the primary one, sniper-type weapons the special one
// (and they zoom), launchers the premium one.
const std::array<WeaponEntry, kWeaponClassCount> kCatalogue = {{
    {"M4A", "WP_M4A", G::Rifle, T::Primary, false, &Add<WP_M4A>},                               // 0
    {"HS9", "WP_HS9", G::Pistol, T::Backup, false, &Add<WP_HS9>},                               // 1
    {"AK47", "WP_AK47", G::Rifle, T::Primary, false, &Add<WP_AK47>},                            // 2
    {"Sniper Rifle", "WP_SniperRifle", G::SniperType, T::Special, true, &Add<WP_SniperRifle>},  // 3
    {"Rocket Launcher", "WP_RocketLauncher", G::Launcher, T::Premium, false,
     &Add<WP_RocketLauncher>},                                                       // 4
    {"Shotgun", "WP_ShotGun", G::Shotgun, T::Primary, false, &Add<WP_ShotGun>},      // 5
    {"USP45", "WP_USP45", G::Pistol, T::Backup, false, &Add<WP_USP45>},              // 6
    {"Knife", "WP_Knife", G::Melee, T::Melee, false, &Add<WP_Knife>},                // 7
    {"Grenade", "WP_Grenade", G::Grenade, T::Grenade, false, &Add<WP_Grenade>},      // 8
    {"UZI", "WP_UZI", G::SubmachineGun, T::Primary, false, &Add<WP_UZI>},            // 9
    {"TMP SMG", "WP_TMPSMG", G::SubmachineGun, T::Primary, false, &Add<WP_TMPSMG>},  // 10
    {"MP69", "WP_MP69", G::Rifle, T::Primary, false, &Add<WP_MP69>},                 // 11
    {"Nail Gun", "WP_NailGun", G::Rifle, T::Primary, false, &Add<WP_NailGun>},       // 12
    {"Minigun", "WP_Minigun", G::Minigun, T::Primary, false, &Add<WP_Minigun>},      // 13
    {"Auto Shotgun", "WP_AutomaticShotgun", G::Shotgun, T::Primary, false,
     &Add<WP_AutomaticShotgun>},  // 14
    {"Christmas Shotgun", "WP_ChristmasShotgun", G::Shotgun, T::Primary, false,
     &Add<WP_ChristmasShotgun>},                                                             // 15
    {"DBS", "WP_DBS", G::Shotgun, T::Primary, false, &Add<WP_DBS>},                          // 16
    {"Ice Pistol", "WP_IcePistol", G::Pistol, T::Backup, false, &Add<WP_IcePistol>},         // 17
    {"Magnum", "WP_Magnum", G::Pistol, T::Backup, false, &Add<WP_Magnum>},                   // 18
    {"Ray Gun", "WP_RayGun", G::Pistol, T::Backup, false, &Add<WP_RayGun>},                  // 19
    {"Anaconda", "WP_Anaconda", G::Pistol, T::Backup, false, &Add<WP_Anaconda>},             // 20
    {"Desert Eagle", "WP_DesertEagle", G::Pistol, T::Backup, false, &Add<WP_DesertEagle>},   // 21
    {"Ice Sniper", "WP_IceSniper", G::SniperType, T::Special, true, &Add<WP_IceSniper>},     // 22
    {"Laser Rifle", "WP_LaserRifle", G::SniperType, T::Special, true, &Add<WP_LaserRifle>},  // 23
    {"Swat", "WP_Swat", G::SniperType, T::Special, true, &Add<WP_Swat>},                     // 24
    {"Water Gun", "WP_WaterGun", G::SniperType, T::Special, true, &Add<WP_WaterGun>},        // 25
    {"Carabin", "WP_Carabin", G::SniperType, T::Special, true, &Add<WP_Carabin>},            // 26
    {"Crossbow", "WP_Crossbow", G::SniperType, T::Special, true, &Add<WP_Crossbow>},         // 27
    {"Steampunk Rifle", "WP_SteampunkRifle", G::SteampunkRifle, T::Special, true,
     &Add<WP_SteampunkRifle>},                                                            // 28
    {"Banana", "WP_Banana", G::Melee, T::Melee, false, &Add<WP_Banana>},                  // 29
    {"Baseball Bat", "WP_BaseballBat", G::Melee, T::Melee, false, &Add<WP_BaseballBat>},  // 30
    {"Candy", "WP_Candy", G::Melee, T::Melee, false, &Add<WP_Candy>},                     // 31
    {"Crowbar", "WP_Crowbar", G::Melee, T::Melee, false, &Add<WP_Crowbar>},               // 32
    {"Magic Stick", "WP_MagicStick", G::Melee, T::Melee, false, &Add<WP_MagicStick>},     // 33
    {"Saber", "WP_Saber", G::Melee, T::Melee, false, &Add<WP_Saber>},                     // 34
    {"Scythe", "WP_Scythe", G::Melee, T::Melee, false, &Add<WP_Scythe>},                  // 35
    {"Squeaky Hammer", "WP_SquickyHammer", G::Melee, T::Melee, false,
     &Add<WP_SquickyHammer>},                                                          // 36
    {"Tomahawk", "WP_Tomahawk", G::Melee, T::Melee, false, &Add<WP_Tomahawk>},         // 37
    {"Witch Broom", "WP_Witchbroom", G::Melee, T::Melee, false, &Add<WP_Witchbroom>},  // 38
    {"Boom Gun", "WP_BoomGun", G::Launcher, T::Premium, false, &Add<WP_BoomGun>},      // 39
    {"Cannon", "WP_Cannon", G::Launcher, T::Premium, false, &Add<WP_Cannon>},          // 40
    {"Firework", "WP_Firework", G::Launcher, T::Premium, false, &Add<WP_Firework>},    // 41
    {"Javelin", "WP_Javelin", G::Launcher, T::Premium, false, &Add<WP_Javelin>},       // 42
    {"RGL", "WP_RGL", G::Launcher, T::Premium, false, &Add<WP_RGL>},                   // 43
    {"RPG", "WP_RPG", G::Launcher, T::Premium, false, &Add<WP_RPG>},                   // 44
    {"Snowball Launcher", "WP_SnowballLauncher", G::Launcher, T::Premium, false,
     &Add<WP_SnowballLauncher>},                                                  // 45
    {"Striker", "WP_Striker", G::Launcher, T::Premium, false, &Add<WP_Striker>},  // 46
}};

}  // namespace

// Hands out a reference to the one table, which has static storage, so entries can be pointed to
// without a copy and nobody may change them. Indexing a std::array with [] does no range check, so
// an id from the profile or the network must be tested against kWeaponClassCount first. That count
// belongs to the type: extra entries fail to compile, but with too few the language fills the end
// with value-initialised ones, so change the count together with the list.
const std::array<WeaponEntry, kWeaponClassCount>& WeaponCatalogue() {
    return kCatalogue;
}

// The views point to string literals, so they stay valid for the whole run and nothing has to own
// them.
std::string_view GroupName(WeaponGroup group) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point to
    // a group added without a name.
    switch (group) {
        case WeaponGroup::Pistol:
            return "Pistol";
        case WeaponGroup::Rifle:
            return "Rifle";
        case WeaponGroup::SubmachineGun:
            return "SubmachineGun";
        case WeaponGroup::Minigun:
            return "Minigun";
        case WeaponGroup::Shotgun:
            return "Shotgun";
        case WeaponGroup::SniperType:
            // The one text that differs from its enumerator, Sniper for SniperType, so a search by
            // the enumerator's spelling would miss it.
            return "Sniper";
        // Kept apart from the sniper types although it shares their slot and zoom, as its class
        // doesn't reload after each shot by itself.
        case WeaponGroup::SteampunkRifle:
            return "SteampunkRifle";
        case WeaponGroup::Melee:
            return "Melee";
        case WeaponGroup::Launcher:
            return "Launcher";
        case WeaponGroup::Grenade:
            return "Grenade";
    }
    // Reached only by a value that matches none of the cases, such as a number cast to
    // WeaponGroup; the caller still gets usable text.
    return "Weapon";
}
