#pragma once

#include "core/SampleButton.h"

// One country flag of the flag picker; its object name is the flag id.
class Flag : public SampleButton {
public:
    ENGINE_COPYABLE(Flag)
    // The row's raw image shows the registry's flag texture at _ID.
    void Init(int _ID);
    // Saves the row's flag as the player's flag.
    void ButtonClicked() override;

    // Binds the row's button to ButtonClicked (a clone binds its own).
    void Awake() override;
};
