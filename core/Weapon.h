#pragma once

#include <string>
#include <vector>

#include "core/MoneyType.h"

// Category of a weapon and the index of its HUD slot.
enum class WeaponType : int {
    Primary = 0,
    Backup = 1,
    Melee = 2,
    Special = 3,
    Premium = 4,
    Grenade = 5,
    Count = 6,
};

// One row of the weapons table. Per-level lists hold levels 0 to 10.
struct Weapon {
    static constexpr int kLevelCount = 11;
    static constexpr int kUpgradeCount = 10;

    std::vector<float> m_BaseDamage;
    float m_HeadShotDamage = 0.0f;
    int m_BulltersInClip = 0;
    int m_AllBullets = 0;
    std::vector<float> m_FireDelay;
    std::vector<float> m_LoadingTime;
    std::vector<float> m_Spread;
    int m_BoughtPrice = 0;
    std::vector<int> m_UpgradePrice;
    MoneyType m_Currency = MoneyType::Coin;
    std::string m_WeaponName;
    float m_Weight = 0.0f;
    std::string m_ExtraInfo;
};
