#pragma once
// The reward panel's layout, built in code: a full-screen shade that takes every press
// (the panel is modal while it shows), a window with the three titles, the experience,
// coin and gem figures, the place line and the claim button, and the booster label as the
// panel's last child. The panel starts hidden; PrizeController::Init shows it.
#include <array>
#include <functional>
#include <string>

#include "rewards/PrizeController.h"

namespace rewards {

struct PrizePanelTexts {
    std::array<std::string, 3> titles{"ROUND LOST", "YOU WON!", "DRAW"};
    std::string claim = "CLAIM";
};

// The claim button is named "GetPrize", after the owner's claim method it calls.
PrizeController* BuildPrizePanel(engine::GameObject* parent, std::function<void()> onClaim,
                                 const PrizePanelTexts& texts = {},
                                 const std::string& name = "PrizePanel");

// The booster label: the panel's last child.
ui::Text* BoosterLabel(PrizeController& panel);

}  // namespace rewards
