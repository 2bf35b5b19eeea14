#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/AdsConform.h"
#include "core/Boost.h"
#include "core/Loot.h"
#include "core/PickUp.h"
#include "core/Rent.h"

// Everything "Other.csv" sets, in the order of its lines, with the values of a fresh
// process. InventoryController shows each member under its own name.
struct TuningValues {
    std::vector<PickUp> m_PickUp;                              // lines 1-3
    std::optional<AdsConform> m_iOSConform, m_AndroidConform;  // line 4
    int m_Holiday = -1;                                        // line 5
    std::vector<Boost> m_Boosts;                               // lines 6-11
    std::vector<Rent> m_Rents;                                 // lines 12-14

    // Line 15: the weekly tournament.
    int m_WeeklyWeaponID = 0;
    float m_WeeklyRoundTime = 3.0f;
    std::string m_WeeklyMapName = "Desert";
    bool m_IsWeeklyTournamentOn = false;
    int m_WeeklyTournamentEndHour = 20;
    int m_WeeklyTournamentEndDay = 1;

    // Line 16: the monthly tournament.
    bool m_IsKillsOrPointsForMT = false;
    bool m_IsMonthlyTouramentOn = false;
    int m_MonthlyTournamentEndHour = 20;
    float m_DamageMulForMobile = 1.35f;

    // Line 17: prize divisors and mission experience.
    float m_XPDelta = 5.0f, m_CoinDelta = 25.0f, m_GemDelta = 50.0f;
    std::vector<int> m_MissionRewardEXP = {10, 20, 40};

    // Line 18: new-profile defaults and switches.
    bool m_IsSale = false;
    int _DefCoins = 0, _DefGems = 0, _DefXP = 0;
    std::vector<int> m_DefaultWeapons;
    int m_IsDebugDB = 0;
    int m_DBUpdateTime = 30;
    bool m_IsPlayerLevelEnabled = true;

    std::vector<int> m_LevelValues;  // line 19
    // Line 20: weapon stat maxima.
    float m_MaxWeaponDamage = 0.0f, m_MaxWeaponBulltes = 0.0f, m_MaxWeaponFireRate = 0.0f,
          m_MaxWeaponAccuracy = 0.0f, m_MaxWeight = 0.0f;
    Loot m_Loots;                                            // lines 21-22
    std::vector<int> m_IncomeBoosterPower;                   // line 23
    int m_IncomeBoosterDuration = 0;                         // line 24
    int m_CopyCatDelta = 10;                                 // line 25
    float m_MobileMovementSpeedMul = 1.0f;                   // line 26
    std::vector<int> m_DailyRewards;                         // line 27
    int m_CoinPrize = 0, m_GemPrize = 0, m_AdShowCount = 0;  // line 28
    // Line 29: house ads and the promoted game.
    bool m_IsAndroidHouseAdsOn = false, m_IsAmazonHouseAdsOn = false, m_IsIosHouseAdsOn = false,
         m_IsWSAHouseAdsOn = false;
    std::string m_PromoGameLink;

    bool operator==(const TuningValues&) const = default;
};
