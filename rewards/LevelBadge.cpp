/*
 * Builds the badge from a background, a flag image and two labels, then attaches the
 * PlayerLevelController that fills them and returns it.
 */
#include "rewards/LevelBadge.h"

#include "core/BlinkAnimator.h"
#include "core/UiLayout.h"

namespace rewards {

using namespace uilayout;

PlayerLevelController* BuildLevelBadge(engine::GameObject* parent, engine::Vector2 offset,
                                       engine::Vector2 anchor) {
    engine::GameObject* badge = Box("LevelBadge", parent, offset, {300, 80}, anchor);
    auto* back = badge->AddComponent<ui::Image>();
    back->color = kWindow;
    // The badge only displays, so its images let pointer input through to what lies behind.
    back->raycastTarget = false;
    engine::GameObject* flag = Box("Flag", badge, {-105, 0}, {72, 48});
    flag->AddComponent<ui::RawImage>()->raycastTarget = false;
    ui::Text* level = Label("Level", badge, "0 lvl", 30, {45, 14}, {190, 40}, kAccent,
                            ui::TextAnchor::MiddleLeft);
    level->fontStyle = ui::FontStyle::Bold;
    ui::Text* xp =
        Label("XP", badge, "", 22, {45, -20}, {190, 30}, kLight, ui::TextAnchor::MiddleLeft);
    AddBlinkAnimator(badge);
    // Last, so Awake finds the flag child.
    auto* controller = badge->AddComponent<PlayerLevelController>();
    // Awake may already have run inside AddComponent, so it cannot count on these two texts.
    controller->m_PlayerLevelText = level;
    controller->m_PlayerXPText = xp;
    return controller;
}

}  // namespace rewards
