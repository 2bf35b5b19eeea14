/*
 * Pairs an amount with its currency, zero coins by default.
 */
#pragma once

#include "core/MoneyType.h"

struct DailyBonus {
    int m_Amount = 0;
    MoneyType m_Currency = MoneyType::Coin;
};
