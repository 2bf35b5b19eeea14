#pragma once
// The main menu's character on show: an articulated figure that turns slowly, wearing the
// profile's skin, flag and gear and holding its equipped weapons.
#include "platform/engine/engine.h"

class MainMenuController;

namespace menus {

// The figure at the origin facing the camera, the light, and the camera looking at it.
// Fills the menu's m_CurrentWeapons (one child per class, each with one model per weapon
// id, named by the id) and m_3DFlagRenderer.
void BuildCharacterPreview(engine::GameObject* camera, MainMenuController& menu);

}  // namespace menus
