/*
 * Copies the inventory's coin and gem balances into two labels at each physics step and, when
 * Blink is called, holds the animator's Blink flag on for kBlinkTime.
 */
#include "menus/CoinGemInfo.h"

#include <string>

#include "core/InventoryController.h"
#include "platform/anim/animator.h"

void CoinGemInfo::BindMethods(engine::MethodTable& table) {
    table.AddRoutine("StartBlinking", &CoinGemInfo::StartBlinking);
}

void CoinGemInfo::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_Coins);
    map.Remap(m_Gems);
}

void CoinGemInfo::FixedUpdate() {
    if (!InventoryController::m_PlayerData) return;
    if (ui::Text* t = m_Coins.Get()) t->text = std::to_string(InventoryController::CoinBalance);
    if (ui::Text* t = m_Gems.Get()) t->text = std::to_string(InventoryController::GemBalance);
}

void CoinGemInfo::Blink() {
    // Started by name, so the string must match the one registered in BindMethods.
    StartCoroutine("StartBlinking");
}

engine::Routine CoinGemInfo::StartBlinking() {
    auto* animator = gameObject().GetComponent<anim::Animator>();
    if (animator) animator->SetBool("Blink", true);
    co_await engine::Seconds{kBlinkTime};
    if (animator) animator->SetBool("Blink", false);
}
