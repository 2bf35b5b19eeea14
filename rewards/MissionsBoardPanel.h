#pragma once
// The pause menu's mission board: three contract cards in the child order MissionsUI
// addresses.
#include "platform/engine/engine.h"

class MissionsUI;

namespace rewards {

// Three cards in a column at `offset` from the middle of `parent`.
MissionsUI* BuildPauseMissionBoard(engine::GameObject* parent, engine::Vector2 offset,
                                   engine::GameObject* waiting);

}  // namespace rewards
