#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/AdsConform.h"
#include "core/Boost.h"
#include "core/DailyBonus.h"
#include "core/Gear.h"
#include "core/Loot.h"
#include "core/Mission.h"
#include "core/PickUp.h"
#include "core/PlayerData.h"
#include "core/Rent.h"
#include "core/ShopTabID.h"
#include "core/Skin.h"
#include "core/Weapon.h"

class Users;
class Online;

// The one store of live state: balances, box and key counters, the downloaded catalogues
// and tuning values, and the player profile.
class InventoryController {
public:
    InventoryController() = delete;

    static constexpr int kWeaponCount = 47;
    static constexpr int kBoostCount = 6;
    static constexpr int kCleanMarker = 999;

    // Live state.
    static int CoinBalance;
    static int GemBalance;
    static int XPBalance;
    static int m_CommonBox, m_EpicBox, m_LegendaryBox;
    static int m_CommonKey, m_EpicKey, m_LegendaryKey;
    static int m_BoosterMP;
    static std::optional<PlayerData> m_PlayerData;
    static bool m_IsSaving;
    static std::string m_KVDInfo;
    static int m_LootToOpen;
    static ShopTabID m_ShopTabToOpen;
    static bool m_IsFreeLootBoxOpening;

    // Catalogues; an id is an index.
    static std::vector<Weapon> m_Weapons;
    static std::vector<Skin> m_Skins;
    static std::vector<Gear> m_HeadGears, m_BodyGears, m_FootGears;
    static std::vector<Mission> m_Missions;
    static std::vector<Boost> m_Boosts;
    static std::vector<Rent> m_Rents;
    static std::vector<PickUp> m_PickUp;
    static Loot m_Loots;
    static std::vector<DailyBonus> m_DailyBonus;

    // Tuning values.
    static float m_XPDelta, m_CoinDelta, m_GemDelta;
    static std::vector<int> m_MissionRewardEXP;
    static int m_Holiday;
    static bool m_IsMonthlyTouramentOn, m_IsKillsOrPointsForMT;
    static int m_MonthlyTournamentEndHour;
    static int m_WeeklyWeaponID;
    static float m_WeeklyRoundTime;
    static std::string m_WeeklyMapName;
    static bool m_IsWeeklyTournamentOn;
    static int m_WeeklyTournamentEndDay, m_WeeklyTournamentEndHour;
    static bool m_IsSale, m_IsPlayerLevelEnabled;
    static int _DefCoins, _DefGems, _DefXP;
    static std::vector<int> m_DefaultWeapons;
    static int m_IsDebugDB;
    static int m_DBUpdateTime;
    static std::vector<int> m_LevelValues;
    static float m_MaxWeaponDamage, m_MaxWeaponBulltes, m_MaxWeaponFireRate, m_MaxWeaponAccuracy,
        m_MaxWeight;
    static std::vector<int> m_IncomeBoosterPower;
    static int m_IncomeBoosterDuration;
    static int m_CopyCatDelta;
    static float m_DamageMulForMobile;
    static float m_MobileMovementSpeedMul;
    static std::vector<int> m_DailyRewards;
    static int m_CoinPrize, m_GemPrize, m_AdShowCount;
    static std::optional<AdsConform> m_iOSConform, m_AndroidConform;
    static bool m_IsAndroidHouseAdsOn, m_IsAmazonHouseAdsOn, m_IsIosHouseAdsOn, m_IsWSAHouseAdsOn;
    static std::string m_PromoGameLink;

    // Preference keys.
    static constexpr const char* kSaveKey = "Save";
    static constexpr const char* kCleanKey = "Clean";

    // Profile JSON to the store, then flush. Does nothing without a profile or while a save
    // runs; the flag is cleared even when storing throws.
    static void Save();
    // The stored profile, or the default one when none can be read.
    static void Load();
    static void LoadDefaultPlayer();
    static int GetPlayerLevel();

    // The account record crossing to and from the web API (implemented beside `Users`).
    // SetDBUser returns false when the record was refused and nothing was copied.
    static bool SetDBUser(const Users& _User);
    static Users GetCurrentUserWithStats();
    static std::optional<Users> GetUserByMonthlyPoints();
    static std::optional<Users> GetUserByWeeklyPoints();
    static std::optional<Users> GetUserByClearingMonthlyPoints();
    static std::optional<Users> GetUserByClearingWeeklyPoints();
    static std::optional<Users> GetUserByClearingKVDInfo();
    static std::optional<Online> GetUserOnlineStatus();

    // Back to the values of a fresh process.
    static void Reset();

private:
    static void RepairLists(PlayerData& profile);
};
