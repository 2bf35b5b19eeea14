#pragma once
// The texts and bar fills of the shop's stats panel for one weapon at one level. Every
// figure is safe for short or odd table rows: no level lists, one level, zero weight or
// zero delays.
#include <string>

#include "core/Weapon.h"

struct ShopStats {
    std::string damage, rate, weight, capacity, accuracy, reload;
    float currentFill = 0, nextFill = 0;
    bool topLevel = false;  // no further upgrade: the last level or no price for the next
    int upgradePrice = 0;   // the next upgrade's price when not at the top

    // The weapon with id `id` at level `level`; `bought` adds the next level's deltas.
    static ShopStats For(const Weapon& w, int id, int level, bool bought);

    // The level count, and whether level `level` can still be upgraded (a next level and a
    // price for it).
    static int Levels(const Weapon& w);
    static bool CanUpgrade(const Weapon& w, int level);
    // Exactly one decimal, "." whatever the locale.
    static std::string OneDecimal(double v);
    // Rounded to one decimal place (ties to even), in the shortest form: 15, 12.5.
    static std::string Rounded(double v);
};
