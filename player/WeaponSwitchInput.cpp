/*
 * Turns this frame's wheel, button and number-key input into one slot index; the caller keeps the
 * wheel's position between frames.
 */
#include "player/WeaponSwitchInput.h"

#include "platform/input/input.h"

int WeaponSwitchInput::ChosenSlot(int& scrollSlot, int slotCount) {
    if (slotCount <= 0) return -1;
    const float wheel = input::Input::GetAxis("Mouse ScrollWheel");
    int step = 0;
    if (wheel > 0 || input::Input::GetButtonDown("NextWeapon")) {
        step = 1;
    } else if (wheel < 0 || input::Input::GetButtonDown("PrevWeapon")) {
        step = -1;
    }
    int chosen = -1;
    if (step != 0) {
        // Adding slotCount keeps a backward step positive: from slot 0 of 5, -1 becomes 4.
        scrollSlot = ((scrollSlot + step) % slotCount + slotCount) % slotCount;
        chosen = scrollSlot;
    }
    const input::KeyCode keys[] = {input::KeyCode::Alpha1, input::KeyCode::Alpha2,
                                   input::KeyCode::Alpha3, input::KeyCode::Alpha4,
                                   input::KeyCode::Alpha5};
    // Checked last, so a number key beats the wheel; scrollSlot does not follow it.
    for (int i = 0; i < kSlotCount && i < slotCount; ++i)
        if (input::Input::GetKeyDown(keys[i])) chosen = i;
    return chosen;
}
