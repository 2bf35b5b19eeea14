#pragma once
// The mission boards' objects in the child order MissionsUI addresses: the pause menu's
// three contract cards and the main menu's three 3D slot boards.
#include "platform/engine/engine.h"

class MissionsUI;

namespace rewards {

// Three cards in a column at `offset` from the middle of `parent`.
MissionsUI* BuildPauseMissionBoard(engine::GameObject* parent, engine::Vector2 offset,
                                   engine::GameObject* waiting);

}  // namespace rewards
