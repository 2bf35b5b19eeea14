#pragma once
// Layouts of the menu widgets, built in code, for any screen that shows them: the balance
// widget, loading dots and the settings panel. Buttons are named after the method their
// click calls, with the argument after a colon.
#include <functional>
#include <string>

#include "menus/CoinGemInfo.h"
#include "menus/Loading.h"
#include "menus/SettingsPanel.h"

namespace menus {

// Coins and gems side by side in a 360x64 box whose pivot sits at `anchor` of the parent.
CoinGemInfo* BuildCoinGemInfo(engine::GameObject* parent, engine::Vector2 offset,
                              engine::Vector2 anchor = {1, 1});
// A label of dots of its own (the cycle empties the whole text).
Loading* BuildLoadingDots(engine::GameObject* parent, engine::Vector2 offset, int fontSize = 40);
// A modal window with the three switches, the sensitivity slider, the tutorial button and,
// with a close action, a close button of that name. The panel fills the parent; Init is
// the owner's to call when it opens it.
SettingsPanel* BuildSettingsPanel(engine::GameObject* parent, const std::string& closeName = "",
                                  std::function<void()> onClose = {});

}  // namespace menus
