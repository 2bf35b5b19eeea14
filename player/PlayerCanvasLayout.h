#pragma once
// The in-match HUD built in code on a canvas scaled from 1280x720: every element in the
// child order the HUD addresses (UIContainer), laid out so nothing overlaps at 16:9 from
// 1280x720 to 1920x1080. Buttons are named after the method their press calls.
#include "match/GameType.h"
#include "platform/engine/engine.h"

class PlayerCanvasController;
class UIContainer;

namespace hud {

inline constexpr int kFeedLines = 4;
inline constexpr int kChatOverlayLines = 4;
inline constexpr int kChatHistoryLines = 8;
inline constexpr int kStreakBanners = 5;
inline constexpr int kMateIcons = 15;

// The "PlayerCanvas" object with its HUD, container, map and joystick.
engine::GameObject* BuildPlayerCanvas();
// The death screen's card, countdown and result block inside `killPanel` (after its team
// offer), and the win screen on `root`.
void BuildEndPanels(engine::GameObject* root, engine::GameObject* killPanel,
                    PlayerCanvasController* hud, UIContainer* ui);
// The scoreboard list shows the side layout in the team modes.
void ShowScoreboardFor(engine::GameObject* list, GameType type);

}  // namespace hud
