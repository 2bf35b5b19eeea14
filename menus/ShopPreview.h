#pragma once
// The shop's 3D character preview: the figure with its gear pieces, the weapon in its hand
// and the screen area that turns it when dragged.
#include "platform/engine/engine.h"

class MenuPlayer;
class ShopController;

namespace menus {

// A figure under `stand` with a MenuPlayer and a GearSwitcher, its gear pieces and the
// weapons for its hand (the loot scene shows its cards on one too).
MenuPlayer* BuildPreviewFigure(engine::Transform& stand);
// The figure beside the stats panel, seen by `camera`; the drag area goes on `canvas`.
void BuildShopPreview(engine::GameObject* camera, engine::GameObject* canvas, ShopController& shop);

}  // namespace menus
