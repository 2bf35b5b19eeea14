#pragma once
// The battle royale's part of its map scene: the boxes under their parent with its network
// view, the weapon models they show, the zone with its stage states, and the mode's scene
// fields (delays, centre ranges, lobby camera, mini-map), from the map's objects and
// settings.
#include <string>
#include <vector>

#include "platform/engine/engine.h"

class GM_PUBG;

namespace battleroyale {

// Template name of the box model of a weapon id.
std::string WeaponModelName(int weaponId);
// Registers the box models that are not registered yet.
void RegisterWeaponModels();
// How long a zone stage takes to shrink to its size, at most.
inline constexpr float kShrinkSeconds = 12.0f;

void BuildBattleRoyale(const std::vector<engine::GameObject*>& roots, GM_PUBG& mode);

}  // namespace battleroyale
