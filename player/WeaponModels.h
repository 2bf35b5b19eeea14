#pragma once
// Weapon models made of boxes, cylinders and spheres, one shape per group (a rifle has a
// receiver, barrel, stock and magazine; a launcher a thick tube), laid along +z with the
// grip at the origin. Returns the muzzle point.
#include <string_view>

#include "platform/engine/engine.h"
#include "player/WeaponCatalogue.h"

engine::Transform* BuildWeaponModel(engine::Transform& parent, WeaponGroup group,
                                    std::string_view name, float scale = 1);
