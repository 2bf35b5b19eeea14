#pragma once
// The weapon part of the player object's template: the 47 weapon objects in id order,
// each with its class, numbers left to the template, sounds, muzzle flash, recoil and
// first-person model; their third-person meshes; and the weapon controller that holds
// them. The player template adds its network view first.
#include "platform/engine/engine.h"

class WeaponBase;
class WeaponController;

class WeaponRig {
public:
    // Where the first-person weapons are held, and where a body carries the others'.
    static constexpr const char* kFirstPersonHolder = "FPSWeapons";
    static constexpr const char* kThirdPersonHolder = "TPSWeapons";

    static WeaponController* AddTo(engine::GameObject& player);
    // One first-person weapon of this id under `holder`, hidden, with its own sounds: for a
    // scene that shows weapons without a weapon controller.
    static WeaponBase* AddFirstPersonWeapon(engine::Transform& holder, int id);
};
