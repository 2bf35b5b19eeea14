#pragma once

#include "core/SampleButton.h"

// A gear or skin row of the shop; its object name is the catalogue id.
class GearButton : public SampleButton {
public:
    ENGINE_COPYABLE(GearButton)
    void Init(int _ID);
    // Passes the row to the shop.
    void ButtonClicked() override;

    // Binds the row's button to ButtonClicked (a clone binds its own).
    void Awake() override;
};
