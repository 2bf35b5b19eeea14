#pragma once
// Which picture draws each item icon of the registry (ItemContainer): a weapon icon shows
// the kind its catalogue group is drawn as, a gear icon what its catalogue name calls it
// (or its slot's usual piece while the catalogue is not loaded), a skin icon a figure.
// The windowed client reads the files from assets/icons; sprites without one stay boxes.
#include <string_view>

class ItemContainer;

// The file of the weapon's icon; "" for an id outside the catalogue.
std::string_view WeaponIconFile(int weaponId);
// The file of a gear piece of the slot (0 head, 1 body, 2 feet) named `name`.
std::string_view GearIconFile(int slot, std::string_view name);
// Hands every icon sprite the registry names its file (ui::SpriteFiles); again once the
// gear catalogue is loaded, for the pieces' own kinds.
void RegisterItemIconFiles(const ItemContainer& items);
// The same for the registry's own sprite names, before any registry object exists.
void RegisterItemIconFiles();
