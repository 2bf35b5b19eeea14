#pragma once
// The free-coin boxes as the menus show them: the main menu's chest beside the player's
// figure (collider "Mistery_Box") with its caption, and the button of the shop and of the
// store panel. Each caption shows "FREE COINS" or the time to the window's end.
#include "platform/engine/engine.h"

class MainMenuFreeCoin;
class ShopFreeCoin;
class IAPFreeCoin;

namespace rewards {

MainMenuFreeCoin* BuildMainMenuChest(engine::GameObject* camera, engine::GameObject* canvas);
// A button named after its box's class, at `offset` from `anchor` of `parent`.
ShopFreeCoin* BuildShopFreeCoin(engine::GameObject* parent, engine::Vector2 offset,
                                engine::Vector2 anchor);
IAPFreeCoin* BuildIAPFreeCoin(engine::GameObject* parent, engine::Vector2 offset,
                              engine::Vector2 anchor);

}  // namespace rewards
