#pragma once

#include <string>

// Entry 0 health added, 1 percent of the full reserve given, 2 armour added.
struct PickUp {
    int m_BonusAmount = 10;
    std::string m_Name = "Pickup";

    bool operator==(const PickUp&) const = default;
};
