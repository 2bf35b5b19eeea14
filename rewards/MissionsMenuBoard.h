#pragma once
// The main menu's mission board: three contract cards in the world beside the menu figure,
// built in the child order MissionsUI addresses, with the claim and skip colliders.
#include "platform/engine/engine.h"

class MissionsUI;

namespace rewards {

// The cards hang in the view of `camera`; `waiting` is the menu's waiting indicator.
MissionsUI* BuildMenuMissionBoard(engine::GameObject* camera, engine::GameObject* waiting);

}  // namespace rewards
