#pragma once
// A shop button with the panel it opens and the rows inside that panel.
#include <vector>

#include "platform/engine/engine.h"

struct CustomButton {
    engine::Ref<engine::GameObject> _Panel;
    engine::Ref<engine::GameObject> _Button;
    std::vector<engine::Ref<engine::GameObject>> _ItemsInPanel;
};
