/*
 * Shows a pending prize, counts its figures up and releases the amounts once. Init resets the
 * panel, stores the amounts and schedules StartCounting, which runs one NumberCounter for each
 * positive amount. The counters affect only the display, so Claim returns the full amounts even
 * while they are running. CreditPrize then adds those amounts to the balances as a separate step.
 */
#include "rewards/PrizeController.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>

#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "platform/script/events.h"

namespace {

// The figure's text as a number; anything else counts as 0.
int64_t ReadFigure(const ui::Text* text) {
    // The whole text must parse, so "12x" counts as 0 rather than 12.
    if (!text) return 0;
    int64_t n = 0;
    const std::string& s = text->text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() ? n : 0;
}

void AddClamped(int& balance, int amount) {
    if (amount <= 0) return;
    // The sum is made in 64 bits, so a balance 5 below INT_MAX plus 10 stops at INT_MAX instead of
    // overflowing.
    balance = static_cast<int>(std::min<int64_t>(int64_t(balance) + amount, INT_MAX));
}

}  // namespace

void PrizeController::BindMethods(engine::MethodTable& table) {
    table.Add("StartCounting", &PrizeController::StartCounting);
    table.AddRoutine("NumberCounter", &PrizeController::NumberCounter);
}

void PrizeController::RemapReferences(const engine::CloneMap& map) {
    for (auto& t : m_TitleText) map.Remap(t);
    for (auto& t : m_RewardTexts) map.Remap(t);
    map.Remap(m_Rank);
}

void PrizeController::Init(int coins, int gems, int xp, int hasWon) {
    // Must come before the assignments, because it zeroes the amounts and closes the panel.
    ClearMenu();
    m_MaxXP = xp;
    m_MaxCoins = coins;
    m_MaxGems = gems;
    m_HasWon = hasWon;
    m_IsOpen = true;
    gameObject().SetActive(true);
    const int title = hasWon == 0 ? 0 : hasWon == 1 ? 1 : 2;
    if (engine::GameObject* t = m_TitleText[title].Get()) t->SetActive(true);
    Invoke("StartCounting", kCountDelay);
}

void PrizeController::StartCounting() {
    for (int id = 0; id < 3; ++id) {
        if (GetMaxNumber(id) <= 0) continue;
        if (SoundManager* s = SoundManager::Instance) s->PlayCounterSound(id);
        StartCoroutine("NumberCounter", engine::Arg(id));
    }
}

engine::Routine PrizeController::NumberCounter(int _ID) {
    // One step a frame; the figure on screen is the only state, so a cleared or re-opened
    // panel is picked up at the next step.
    for (;;) {
        ui::Text* text = _ID >= 0 && _ID < 3 ? m_RewardTexts[_ID].Get() : nullptr;
        const int64_t n = ReadFigure(text);
        // Read anew at each step: after ClearMenu both figure and target are 0, so a running
        // counter stops by itself.
        const int target = GetMaxNumber(_ID);
        if (n < target) {
            // Targets up to 100 rise by 1 a frame, larger ones by 10. For 255 the figure reaches
            // 250, then 260, and the line after the loop's branch sets it to exactly 255.
            const int64_t next = std::min<int64_t>(n + (target <= 100 ? 1 : 10), INT_MAX);
            if (text) text->text = std::to_string(next);
            co_await engine::NextFrame{};
            continue;
        }
        if (text) text->text = std::to_string(target);
        if (SoundManager* s = SoundManager::Instance) s->StopCounterSound(_ID, false);
        co_return;
    }
}

int PrizeController::GetMaxNumber(int _ID) const {
    switch (_ID) {
        case 0:
            return m_MaxXP;
        case 1:
            return m_MaxCoins;
        case 2:
            return m_MaxGems;
        default:
            return 0;
    }
}

// Resets the contents but does not hide the panel object.
void PrizeController::ClearMenu() {
    for (auto& t : m_TitleText)
        if (engine::GameObject* go = t.Get()) go->SetActive(false);
    for (auto& t : m_RewardTexts)
        if (ui::Text* text = t.Get()) text->text = "0";
    m_MaxXP = m_MaxCoins = m_MaxGems = m_HasWon = 0;
    m_IsOpen = false;
}

void PrizeController::SetRank(int _Rank) {
    const char* suffix = _Rank == 1 ? "ST" : _Rank == 2 ? "ND" : _Rank == 3 ? "RD" : "TH";
    if (ui::Text* t = m_Rank.Get())
        t->text = "<color=white>Congrats you scored:</color> <color=red>" + std::to_string(_Rank) +
                  suffix + "</color>";
}

PrizeAmounts PrizeController::Claim() {
    if (!m_IsOpen) return {};
    if (SoundManager* s = SoundManager::Instance)
        for (int id = 0; id < 3; ++id) s->StopCounterSound(id, true);
    // Copied before ClearMenu zeroes the fields. The order here is experience, coins, gems, unlike
    // Init's coins, gems, experience.
    PrizeAmounts amounts{std::max(m_MaxXP, 0), std::max(m_MaxCoins, 0), std::max(m_MaxGems, 0)};
    ClearMenu();
    return amounts;
}

void CreditPrize(const PrizeAmounts& amounts) {
    // An empty claim changes no balance and logs no event.
    if (!amounts.Any()) return;
    AddClamped(InventoryController::GemBalance, amounts.gems);
    AddClamped(InventoryController::CoinBalance, amounts.coins);
    AddClamped(InventoryController::XPBalance, amounts.xp);
    script::Events::Log("reward",
                        {{"coins", amounts.coins}, {"gems", amounts.gems}, {"xp", amounts.xp}});
}
