#include "player/ItemIconFiles.h"

#include <cstddef>
#include <string>
#include <vector>

#include "core/ItemContainer.h"
#include "platform/ui/sprite_files.h"
#include "player/WeaponCatalogue.h"

namespace {

// The pistol group holds the revolvers too; the catalogue draws both alike.
bool IsRevolver(std::string_view rowName) {
    return rowName == "Magnum" || rowName == "Anaconda";
}

void SetAll(const std::vector<std::string>& sprites, std::string_view file) {
    for (const std::string& sprite : sprites) ui::SpriteFiles::Set(sprite, file);
}

}  // namespace

std::string_view WeaponIconFile(int weaponId) {
    if (weaponId < 0 || weaponId >= kWeaponClassCount) return {};
    const WeaponEntry& e = WeaponCatalogue()[static_cast<std::size_t>(weaponId)];
    switch (e.group) {
        case WeaponGroup::Pistol:
            return IsRevolver(e.rowName) ? "revolver.svg" : "pistol.svg";
        case WeaponGroup::Rifle:
            return "assault_rifle.svg";
        case WeaponGroup::SubmachineGun:
            return "smg.svg";
        case WeaponGroup::Minigun:
            return "machine_gun.svg";
        case WeaponGroup::Shotgun:
            return "shotgun.svg";
        case WeaponGroup::SniperType:
        case WeaponGroup::SteampunkRifle:
            return "sniper_rifle.svg";
        case WeaponGroup::Melee:
            return "knife.svg";
        case WeaponGroup::Launcher:
            return "rocket_launcher.svg";
        case WeaponGroup::Grenade:
            return "grenade.svg";
    }
    return {};
}

void RegisterItemIconFiles(const ItemContainer& items) {
    const std::vector<std::string>& weapons = items.GetWeaponSprite();
    for (std::size_t id = 0; id < weapons.size(); ++id) {
        const std::string_view file = WeaponIconFile(static_cast<int>(id));
        if (!file.empty()) ui::SpriteFiles::Set(weapons[id], file);
    }
    SetAll(items.GetHeadGears(), "helmet.svg");
    SetAll(items.GetBodyGears(), "armour.svg");
    SetAll(items.GetFootGears(), "boot.svg");
    SetAll(items.GetSkinGears(), "figure.svg");
}

void RegisterItemIconFiles() {
    ItemContainer names;
    names.FillDefaultAssets();
    RegisterItemIconFiles(names);
}
