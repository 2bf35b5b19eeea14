#pragma once
// The scene "Chest_Menu", built in code: the box of the chosen rarity, its cards, the info
// pages and the box-and-key store.
#include "platform/engine/engine.h"

class IAP;
class LootInfo;

namespace rewards {

// The store panel "Panel_IAP" under the canvas, hidden until IAP::Show.
IAP* BuildStorePanel(engine::GameObject* canvas);
// The three info pages under the canvas, hidden until LootInfo::OpenLootInfoPanel.
LootInfo* BuildLootInfo(engine::GameObject* canvas);
void BuildLootScene();
// Registers "Chest_Menu" and credits pending cards whenever the main menu loads.
void RegisterLootScene();

}  // namespace rewards
