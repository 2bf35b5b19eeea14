#pragma once
// The boost offer's layout, built in code for the room browser: the three pair items (each
// with its two currency buttons and a video button), the all-running note, the time left of
// a bought boost, and the waiting and message panels (on a canvas of their own, above).
#include "rewards/BoostOfferController.h"

namespace rewards {

// `parent` holds the offer box (552 x 220, its bottom centre at `offset`).
BoostOfferController* BuildBoostOffer(engine::GameObject* parent, engine::Vector2 offset);

}  // namespace rewards
