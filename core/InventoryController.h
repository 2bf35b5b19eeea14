#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/DailyBonus.h"
#include "core/Gear.h"
#include "core/Mission.h"
#include "core/PlayerData.h"
#include "core/ShopTabID.h"
#include "core/Skin.h"
#include "core/TuningValues.h"
#include "core/Weapon.h"

class Users;
class Online;

// Balances, counters, the profile and requests between scenes.
struct InventoryLiveState {
    int CoinBalance = 0, GemBalance = 0, XPBalance = 0;
    int m_CommonBox = 0, m_EpicBox = 0, m_LegendaryBox = 0;
    int m_CommonKey = 0, m_EpicKey = 0, m_LegendaryKey = 0;
    int m_BoosterMP = 0;
    std::optional<PlayerData> m_PlayerData;
    bool m_IsSaving = false;
    std::string m_KVDInfo;
    int m_LootToOpen = -1;
    ShopTabID m_ShopTabToOpen = ShopTabID::Count;
    bool m_IsFreeLootBoxOpening = false;
};
// Filled from the four row tables; an id is an index.
struct InventoryCatalogues {
    std::vector<Weapon> m_Weapons;
    std::vector<Skin> m_Skins;
    std::vector<Gear> m_HeadGears, m_BodyGears, m_FootGears;
    std::vector<Mission> m_Missions;
    std::vector<DailyBonus> m_DailyBonus;
};

// The one store of live state: balances, box and key counters, the downloaded catalogues
// and tuning values, and the player profile.
class InventoryController {
public:
    InventoryController() = delete;

    static constexpr int kWeaponCount = 47;
    static constexpr int kBoostCount = 6;
    static constexpr int kCleanMarker = 999;

    // The state lives in three plain values whose member initialisers are the values of a
    // fresh process; the names below are the public face of their members.
    static TuningValues& Tuning() { return s_Tuning; }

private:
    static inline InventoryLiveState s_Live{};
    static inline InventoryCatalogues s_Catalogues{};
    static inline TuningValues s_Tuning{};

public:
    // Live state.
    static inline int& CoinBalance = s_Live.CoinBalance;
    static inline int& GemBalance = s_Live.GemBalance;
    static inline int& XPBalance = s_Live.XPBalance;
    static inline int& m_CommonBox = s_Live.m_CommonBox;
    static inline int& m_EpicBox = s_Live.m_EpicBox;
    static inline int& m_LegendaryBox = s_Live.m_LegendaryBox;
    static inline int& m_CommonKey = s_Live.m_CommonKey;
    static inline int& m_EpicKey = s_Live.m_EpicKey;
    static inline int& m_LegendaryKey = s_Live.m_LegendaryKey;
    static inline int& m_BoosterMP = s_Live.m_BoosterMP;
    static inline std::optional<PlayerData>& m_PlayerData = s_Live.m_PlayerData;
    static inline bool& m_IsSaving = s_Live.m_IsSaving;
    static inline std::string& m_KVDInfo = s_Live.m_KVDInfo;
    static inline int& m_LootToOpen = s_Live.m_LootToOpen;
    static inline ShopTabID& m_ShopTabToOpen = s_Live.m_ShopTabToOpen;
    static inline bool& m_IsFreeLootBoxOpening = s_Live.m_IsFreeLootBoxOpening;

    // Catalogues; an id is an index.
    static inline std::vector<Weapon>& m_Weapons = s_Catalogues.m_Weapons;
    static inline std::vector<Skin>& m_Skins = s_Catalogues.m_Skins;
    static inline std::vector<Gear>& m_HeadGears = s_Catalogues.m_HeadGears;
    static inline std::vector<Gear>& m_BodyGears = s_Catalogues.m_BodyGears;
    static inline std::vector<Gear>& m_FootGears = s_Catalogues.m_FootGears;
    static inline std::vector<Mission>& m_Missions = s_Catalogues.m_Missions;
    static inline std::vector<Boost>& m_Boosts = s_Tuning.m_Boosts;
    static inline std::vector<Rent>& m_Rents = s_Tuning.m_Rents;
    static inline std::vector<PickUp>& m_PickUp = s_Tuning.m_PickUp;
    static inline Loot& m_Loots = s_Tuning.m_Loots;
    static inline std::vector<DailyBonus>& m_DailyBonus = s_Catalogues.m_DailyBonus;

    // Tuning values.
    static inline std::optional<AdsConform>& m_iOSConform = s_Tuning.m_iOSConform;
    static inline std::optional<AdsConform>& m_AndroidConform = s_Tuning.m_AndroidConform;
    static inline int& m_Holiday = s_Tuning.m_Holiday;
    static inline int& m_WeeklyWeaponID = s_Tuning.m_WeeklyWeaponID;
    static inline float& m_WeeklyRoundTime = s_Tuning.m_WeeklyRoundTime;
    static inline std::string& m_WeeklyMapName = s_Tuning.m_WeeklyMapName;
    static inline bool& m_IsWeeklyTournamentOn = s_Tuning.m_IsWeeklyTournamentOn;
    static inline int& m_WeeklyTournamentEndHour = s_Tuning.m_WeeklyTournamentEndHour;
    static inline int& m_WeeklyTournamentEndDay = s_Tuning.m_WeeklyTournamentEndDay;
    static inline bool& m_IsKillsOrPointsForMT = s_Tuning.m_IsKillsOrPointsForMT;
    static inline bool& m_IsMonthlyTouramentOn = s_Tuning.m_IsMonthlyTouramentOn;
    static inline int& m_MonthlyTournamentEndHour = s_Tuning.m_MonthlyTournamentEndHour;
    static inline float& m_DamageMulForMobile = s_Tuning.m_DamageMulForMobile;
    static inline float& m_XPDelta = s_Tuning.m_XPDelta;
    static inline float& m_CoinDelta = s_Tuning.m_CoinDelta;
    static inline float& m_GemDelta = s_Tuning.m_GemDelta;
    static inline std::vector<int>& m_MissionRewardEXP = s_Tuning.m_MissionRewardEXP;
    static inline bool& m_IsSale = s_Tuning.m_IsSale;
    static inline int& _DefCoins = s_Tuning._DefCoins;
    static inline int& _DefGems = s_Tuning._DefGems;
    static inline int& _DefXP = s_Tuning._DefXP;
    static inline std::vector<int>& m_DefaultWeapons = s_Tuning.m_DefaultWeapons;
    static inline int& m_IsDebugDB = s_Tuning.m_IsDebugDB;
    static inline int& m_DBUpdateTime = s_Tuning.m_DBUpdateTime;
    static inline bool& m_IsPlayerLevelEnabled = s_Tuning.m_IsPlayerLevelEnabled;
    static inline std::vector<int>& m_LevelValues = s_Tuning.m_LevelValues;
    static inline float& m_MaxWeaponDamage = s_Tuning.m_MaxWeaponDamage;
    static inline float& m_MaxWeaponBulltes = s_Tuning.m_MaxWeaponBulltes;
    static inline float& m_MaxWeaponFireRate = s_Tuning.m_MaxWeaponFireRate;
    static inline float& m_MaxWeaponAccuracy = s_Tuning.m_MaxWeaponAccuracy;
    static inline float& m_MaxWeight = s_Tuning.m_MaxWeight;
    static inline std::vector<int>& m_IncomeBoosterPower = s_Tuning.m_IncomeBoosterPower;
    static inline int& m_IncomeBoosterDuration = s_Tuning.m_IncomeBoosterDuration;
    static inline int& m_CopyCatDelta = s_Tuning.m_CopyCatDelta;
    static inline float& m_MobileMovementSpeedMul = s_Tuning.m_MobileMovementSpeedMul;
    static inline std::vector<int>& m_DailyRewards = s_Tuning.m_DailyRewards;
    static inline int& m_CoinPrize = s_Tuning.m_CoinPrize;
    static inline int& m_GemPrize = s_Tuning.m_GemPrize;
    static inline int& m_AdShowCount = s_Tuning.m_AdShowCount;
    static inline bool& m_IsAndroidHouseAdsOn = s_Tuning.m_IsAndroidHouseAdsOn;
    static inline bool& m_IsAmazonHouseAdsOn = s_Tuning.m_IsAmazonHouseAdsOn;
    static inline bool& m_IsIosHouseAdsOn = s_Tuning.m_IsIosHouseAdsOn;
    static inline bool& m_IsWSAHouseAdsOn = s_Tuning.m_IsWSAHouseAdsOn;
    static inline std::string& m_PromoGameLink = s_Tuning.m_PromoGameLink;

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
    // Import: copies the record over the live profile and saves. A record that the game
    // could not use (lists that are not integers, ids outside the catalogues, fewer than
    // six loadout slots or box counters, ...) is refused whole: nothing is copied, the
    // reason is logged and false returned.
    static bool SetDBUser(const Users& _User);
    // Export: the full record of the live profile, without tournament data. Never saves.
    static Users GetCurrentUserWithStats();
    // Builders of the small posts. None when no social id is stored or no profile is
    // loaded; the clearing ones then leave the profile untouched.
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
