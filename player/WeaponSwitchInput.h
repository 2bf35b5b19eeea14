#pragma once
// The weapon-switching part of the keyboard, mouse and gamepad input: keys 1 to 5 name the
// HUD's weapon slots 0 to 4; the wheel and the buttons "NextWeapon" and "PrevWeapon" step
// through the slots, round at either end, up winning over down in the same frame. The
// player controller hands the chosen slot's button to the HUD, which switches the weapon.
class WeaponSwitchInput {
public:
    static constexpr int kSlotCount = 5;

    // The slot chosen this frame, or -1. `scrollSlot` is the slot the wheel chose last and
    // moves with the wheel.
    static int ChosenSlot(int& scrollSlot, int slotCount = kSlotCount);
};
