/*
 * Copies the player's level, experience and flag from the inventory state into the badge each
 * frame, so no change notice is needed. Awake finds the flag object by its child name. Blink works
 * apart from this, through a coroutine started by its bound name.
 */
#include "rewards/PlayerLevelController.h"

#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "platform/anim/animator.h"

void PlayerLevelController::BindMethods(engine::MethodTable& table) {
    // Blink starts the routine by this string, so the two names must stay the same.
    table.AddRoutine("StartBlinking", &PlayerLevelController::StartBlinking);
}

void PlayerLevelController::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_PlayerLevelText);
    map.Remap(m_PlayerXPText);
    map.Remap(m_Flag);
}

void PlayerLevelController::Awake() {
    engine::Transform* flag = transform().Find("Flag");
    m_Flag = flag ? &flag->gameObject() : nullptr;
}

void PlayerLevelController::Update() {
    SetPlayerLevel();
    engine::GameObject* flag = m_Flag.Get();
    ItemContainer* items = ItemContainer::m_Instance;
    // The level texts are already written at this point; only the flag picture depends on these
    // three being present.
    if (!flag || !InventoryController::m_PlayerData || !items) return;
    // A flag id from an imported account may lie outside the registry: keep what shows.
    const int id = InventoryController::m_PlayerData->m_FlagID;
    if (id < 0 || id >= static_cast<int>(items->m_FlagTexturs.size())) return;
    if (auto* image = flag->GetComponent<ui::RawImage>()) image->texture = items->m_FlagTexturs[id];
}

void PlayerLevelController::SetPlayerLevel() {
    const int level = InventoryController::GetPlayerLevel();
    if (ui::Text* t = m_PlayerLevelText.Get()) t->text = std::to_string(level) + " lvl";
    const std::vector<int>& thresholds = InventoryController::m_LevelValues;
    // The entry at index level is the next threshold. With 5 entries, level 4 shows the last one,
    // and from level 5 on the experience text keeps what it had.
    if (thresholds.empty() || level >= static_cast<int>(thresholds.size())) return;
    if (ui::Text* t = m_PlayerXPText.Get())
        t->text = std::to_string(InventoryController::XPBalance) + "/" +
                  std::to_string(thresholds[level]);
}

void PlayerLevelController::Blink() {
    StartCoroutine("StartBlinking");
}

engine::Routine PlayerLevelController::StartBlinking() {
    auto* animator = gameObject().GetComponent<anim::Animator>();
    if (animator) animator->SetBool("Blink", true);
    co_await engine::Seconds{kBlinkTime};
    if (animator) animator->SetBool("Blink", false);
}
