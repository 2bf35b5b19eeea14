#pragma once
// The weapon classes in the order of the weapons table's rows. A class finds its row by
// its position here: entry i is weapon id i, the row i of Weapons.csv (the row's name is
// kept beside it, and a test holds the two lists together). Besides the class, an entry
// fixes what the table leaves to the weapon's template: its type (the HUD slot and shop
// class), whether it zooms, and the model group it is drawn and heard as.
#include <array>
#include <string_view>

#include "core/Weapon.h"

class WeaponBase;
namespace engine {
class GameObject;
}

enum class WeaponGroup : int {
    Pistol,
    Rifle,
    SubmachineGun,
    Minigun,
    Shotgun,
    SniperType,
    SteampunkRifle,
    Melee,
    Launcher,
    Grenade,
};

struct WeaponEntry {
    std::string_view rowName;    // column 0 of the row
    std::string_view className;  // the weapon class
    WeaponGroup group;
    WeaponType type;
    bool canZoom;
    WeaponBase* (*addTo)(engine::GameObject& go);
};

inline constexpr int kWeaponClassCount = 47;

const std::array<WeaponEntry, kWeaponClassCount>& WeaponCatalogue();
std::string_view GroupName(WeaponGroup group);
