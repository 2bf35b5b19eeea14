#pragma once
// The income booster's layout for the main menu: the bonus label (in its holder) with the
// time left, and the video button for the next level.
#include "rewards/IncomeBooster.h"

namespace rewards {

// A 400 x 150 box whose top-left corner sits at `offset` from the parent's top left.
IncomeBooster* BuildIncomeBooster(engine::GameObject* parent, engine::Vector2 offset,
                                  engine::GameObject* waiting);

}  // namespace rewards
