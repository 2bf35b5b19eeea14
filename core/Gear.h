/*
 * One plain catalogue row, shared by the head, body and foot gear lists.
 */
#pragma once

#include <string>

#include "core/LootType.h"
#include "core/MoneyType.h"

struct Gear {
    MoneyType m_Currency = MoneyType::Coin;
    int m_Price = 0;
    std::string m_Name;
    int m_LootWeight = 0;
    LootType m_Type = LootType::Common;
};
