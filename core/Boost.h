#pragma once

#include <string>

#include "core/MoneyType.h"

// Slots 0 and 1 armour, 2 and 3 reserve ammunition, 4 and 5 damage.
struct Boost {
    int m_BuyPrice = 0;
    float m_BoostDuration = 0.0f;  // hours
    int m_BoostCount = 0;          // strength, as the applying code reads it
    std::string m_Name = "Boost";
    MoneyType m_Currency = MoneyType::Coin;

    bool operator==(const Boost&) const = default;
};
