#pragma once
// The rewarded-video dialog's layout, built in code for each menu scene that offers videos:
// the offer, reward, waiting and failure panels (in that order), and the offer-wall panel.
// Buttons are named after the methods they call.
#include "rewards/VideoRewardController.h"

namespace rewards {

VideoRewardController* BuildVideoRewardDialog(engine::GameObject* canvas);

}  // namespace rewards
