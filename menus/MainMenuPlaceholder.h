#pragma once

// Registers "MainMenu" as a placeholder scene until the main menu is built; does nothing
// when a "MainMenu" scene is registered already.
void RegisterMainMenuPlaceholder();
