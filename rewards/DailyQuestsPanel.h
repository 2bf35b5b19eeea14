#pragma once
// The daily ladder's objects in the child order DailyQuests addresses: the "Panel_DailyGift"
// root (its child 0 the ladder window, child 1 the claim window) and the gift button.
#include "platform/engine/engine.h"

class DailyQuests;

namespace rewards {

// The root goes on `modalCanvas`; the gift button on `canvas` at `offset` from the bottom
// left.
DailyQuests* BuildDailyQuests(engine::GameObject* modalCanvas, engine::GameObject* canvas,
                              engine::Vector2 offset);

}  // namespace rewards
