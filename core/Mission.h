/*
 * A plain mission record whose defaults describe an empty coin mission with no target and no
 * reward.
 */
#pragma once

#include <string>

#include "core/MoneyType.h"

struct Mission {
    int m_Class = 0;                // slot 0, 1 or 2
    int ID = 0;                     // event kind
    float m_CompleteAmount = 0.0f;  // target
    int Type = 0;                   // sub-type
    float m_CooldownTime = 0.0f;    // hours
    MoneyType m_RewardType = MoneyType::Coin;
    int m_RewardAmount = 0;
    std::string m_Description;
    bool m_IsSingleRound = false;

    // Floats are compared exactly, so a NaN amount makes a mission unequal even to itself.
    bool operator==(const Mission&) const = default;
};
