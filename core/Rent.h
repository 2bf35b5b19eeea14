/*
 * Pairs an item name with a rental duration, compared field by field.
 */
#pragma once

#include <string>

struct Rent {
    std::string m_ItemName;
    float m_RentDuration = 0.0f;

    bool operator==(const Rent&) const = default;
};
