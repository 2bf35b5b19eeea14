#pragma once
// The reward panel: experience, coins and gems about to be paid, each counting up from 0
// under one of three titles. It only shows and keeps the amounts; the screen that owns it
// pays them at the claim through Claim(), which hands them out once.
#include <array>
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

// What a claim pays.
struct PrizeAmounts {
    int xp = 0;
    int coins = 0;
    int gems = 0;
    bool Any() const { return xp > 0 || coins > 0 || gems > 0; }
};

class PrizeController : public engine::Component {
public:
    ENGINE_COPYABLE(PrizeController)
    std::array<engine::Ref<engine::GameObject>, 3> m_TitleText;
    // 0 experience, 1 coins, 2 gems: the figure's id.
    std::array<engine::Ref<ui::Text>, 3> m_RewardTexts;
    engine::Ref<ui::Text> m_Rank;
    int m_MaxXP = 0;
    int m_MaxCoins = 0;
    int m_MaxGems = 0;
    int m_HasWon = 0;

    static constexpr float kCountDelay = 0.6f;

    void Init(int coins, int gems, int xp, int hasWon);
    void StartCounting();
    engine::Routine NumberCounter(int _ID);
    int GetMaxNumber(int _ID) const;
    void ClearMenu();
    void SetRank(int _Rank);

    // Whether amounts wait for their claim (from Init until Claim or ClearMenu).
    bool IsOpen() const { return m_IsOpen; }
    // The kept amounts, once: the panel is cleared and a second call (a second or queued
    // click, a click after the panel closed) gets nothing. Stops the counter sounds without
    // the end sound. The owner credits what it gets with CreditPrize.
    PrizeAmounts Claim();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    bool m_IsOpen = false;
};

// Adds the amounts to the balances (never past the largest balance) and logs the reward
// event; the caller saves.
void CreditPrize(const PrizeAmounts& amounts);
