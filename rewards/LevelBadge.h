#pragma once
// The level badge's layout: the flag (the child named "Flag"), the level and the
// experience against the next threshold, with its "Blink" animation.
#include "rewards/PlayerLevelController.h"

namespace rewards {

// A 300x80 badge whose pivot sits at `anchor` of the parent.
PlayerLevelController* BuildLevelBadge(engine::GameObject* parent, engine::Vector2 offset,
                                       engine::Vector2 anchor = {0, 1});

}  // namespace rewards
