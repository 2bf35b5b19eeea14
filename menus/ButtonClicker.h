#pragma once

#include "platform/engine/engine.h"

// On a shop weapon row (named by its weapon id): forwards a click on the row's button to
// the shop.
class ButtonClicker : public engine::Component {
public:
    ENGINE_COPYABLE(ButtonClicker)
    void Awake() override;
    void ClickedOnButton();
};
