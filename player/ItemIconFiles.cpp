/*
 * Assigns an icon file to each item sprite. Weapons are chosen by their catalogue group and gear
 * by words in the piece's name, while skins share one picture. RegisterItemIconFiles walks the
 * container's sprite lists, where the index is the item's id, and passes the results to
 * ui::SpriteFiles.
 */
#include "player/ItemIconFiles.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "platform/ui/sprite_files.h"
#include "player/WeaponCatalogue.h"

namespace {

// The pistol group holds the revolvers too; the catalogue draws both alike.
bool IsRevolver(std::string_view rowName) {
    return rowName == "Magnum" || rowName == "Anaconda";
}

// Matches a word anywhere in the name, with case: "Hat" is found in "TopHat" but not in "Tophat".
bool Names(std::string_view name, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (name.find(w) != std::string_view::npos) return true;
    return false;
}

void SetAll(const std::vector<std::string>& sprites, std::string_view file) {
    for (const std::string& sprite : sprites) ui::SpriteFiles::Set(sprite, file);
}

// Sprites and gears are paired by index. A sprite past the end of the gear list gets its slot's
// usual picture: with five head sprites and three gears loaded, ids 3 and 4 show the helmet.
void SetGear(int slot, const std::vector<std::string>& sprites, const std::vector<Gear>& gears) {
    for (std::size_t id = 0; id < sprites.size(); ++id)
        ui::SpriteFiles::Set(sprites[id],
                             GearIconFile(slot, id < gears.size() ? gears[id].m_Name : ""));
}

}  // namespace

std::string_view WeaponIconFile(int weaponId) {
    // The check comes before the cast, which would turn a negative id into a huge index.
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
    // Reached only by a group value that no case names; the caller then sets no file.
    return {};
}

std::string_view GearIconFile(int slot, std::string_view name) {
    switch (slot) {
        case 0:
            // The first match wins, so a name holding both "Crown" and "Cap" shows a crown.
            if (Names(name, {"Crown"})) return "crown.svg";
            if (Names(name, {"Cap", "Bandana", "Beanie", "Hat"})) return "cap.svg";
            return "helmet.svg";
        case 1:
            if (Names(name, {"Hoodie", "Jacket", "Suit", "Shirt"})) return "jacket.svg";
            return "armour.svg";
        case 2:
            if (Names(name, {"Sneakers", "Shoes"})) return "shoe.svg";
            return "boot.svg";
        default:
            return {};
    }
}

void RegisterItemIconFiles(const ItemContainer& items) {
    const std::vector<std::string>& weapons = items.GetWeaponSprite();
    for (std::size_t id = 0; id < weapons.size(); ++id) {
        const std::string_view file = WeaponIconFile(static_cast<int>(id));
        // An id without a picture is passed over, leaving that sprite's entry untouched.
        if (!file.empty()) ui::SpriteFiles::Set(weapons[id], file);
    }
    using IC = InventoryController;
    SetGear(0, items.GetHeadGears(), IC::m_HeadGears);
    SetGear(1, items.GetBodyGears(), IC::m_BodyGears);
    SetGear(2, items.GetFootGears(), IC::m_FootGears);
    SetAll(items.GetSkinGears(), "figure.svg");
}

void RegisterItemIconFiles() {
    // A temporary container is enough, as only its sprite names are needed during the call.
    ItemContainer names;
    names.FillDefaultAssets();
    RegisterItemIconFiles(names);
}
