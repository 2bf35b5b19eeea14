#pragma once
// The main menu's wheel of fortune: a five-coloured wheel beside the player's figure (its
// face carries the collider "WheelOfForune"), a spin button with the time to the next spin,
// and the claim panel that shows the spinning wheel close up through the render camera.
#include "platform/engine/engine.h"

class WheelOfFortuneController;

namespace rewards {

// The wheel hangs from `camera` (the menu camera does not move); the spin button goes on
// `canvas`, the claim panel on `modalCanvas`.
WheelOfFortuneController* BuildWheelOfFortune(engine::GameObject* camera,
                                              engine::GameObject* canvas,
                                              engine::GameObject* modalCanvas);

}  // namespace rewards
