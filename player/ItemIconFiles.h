#pragma once
// Which picture draws each item icon of the registry (ItemContainer): a weapon icon shows
// the kind its catalogue group is drawn as, a gear icon its slot, a skin icon a figure.
// The windowed client reads the files from assets/icons; sprites without one stay boxes.
#include <string_view>

class ItemContainer;

// The file of the weapon's icon; "" for an id outside the catalogue.
std::string_view WeaponIconFile(int weaponId);
// Hands every icon sprite the registry names its file (ui::SpriteFiles).
void RegisterItemIconFiles(const ItemContainer& items);
// The same for the registry's own sprite names, before any registry object exists.
void RegisterItemIconFiles();
