#pragma once

#include <vector>

// Prices by LootType: boxes in coins, keys in gems.
struct Loot {
    std::vector<int> m_BoxPrice;
    std::vector<int> m_KeyPrice;

    bool operator==(const Loot&) const = default;
};
