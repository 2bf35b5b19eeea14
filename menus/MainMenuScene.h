#pragma once
// The "MainMenu" scene built in code: the controller with its panels, the profile panel,
// the play, shop and tournament buttons, the boards, the prize and offer panels and the
// character preview. Buttons are named after the controller method their click calls.

class MainMenuController;

namespace engine {
class GameObject;
}

namespace menus {

// Registers "MainMenu" (and the templates the menu creates when they are missing).
void RegisterMainMenuScene();
void BuildMainMenuScene();

}  // namespace menus
