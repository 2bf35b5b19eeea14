#include "core/InventoryController.h"

#include <charconv>

#include "core/GameProps.h"

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/store/prefs.h"

int InventoryController::CoinBalance = 0;
int InventoryController::GemBalance = 0;
int InventoryController::XPBalance = 0;
int InventoryController::m_CommonBox = 0;
int InventoryController::m_EpicBox = 0;
int InventoryController::m_LegendaryBox = 0;
int InventoryController::m_CommonKey = 0;
int InventoryController::m_EpicKey = 0;
int InventoryController::m_LegendaryKey = 0;
int InventoryController::m_BoosterMP = 0;
std::optional<PlayerData> InventoryController::m_PlayerData;
bool InventoryController::m_IsSaving = false;
std::string InventoryController::m_KVDInfo;
int InventoryController::m_LootToOpen = -1;
ShopTabID InventoryController::m_ShopTabToOpen = ShopTabID::Count;
bool InventoryController::m_IsFreeLootBoxOpening = false;

std::vector<Weapon> InventoryController::m_Weapons;
std::vector<Skin> InventoryController::m_Skins;
std::vector<Gear> InventoryController::m_HeadGears;
std::vector<Gear> InventoryController::m_BodyGears;
std::vector<Gear> InventoryController::m_FootGears;
std::vector<Mission> InventoryController::m_Missions;
std::vector<Boost> InventoryController::m_Boosts;
std::vector<Rent> InventoryController::m_Rents;
std::vector<PickUp> InventoryController::m_PickUp;
Loot InventoryController::m_Loots;
std::vector<DailyBonus> InventoryController::m_DailyBonus;

float InventoryController::m_XPDelta = 5.0f;
float InventoryController::m_CoinDelta = 25.0f;
float InventoryController::m_GemDelta = 50.0f;
std::vector<int> InventoryController::m_MissionRewardEXP = {10, 20, 40};
int InventoryController::m_Holiday = -1;
bool InventoryController::m_IsMonthlyTouramentOn = false;
bool InventoryController::m_IsKillsOrPointsForMT = false;
int InventoryController::m_MonthlyTournamentEndHour = 20;
int InventoryController::m_WeeklyWeaponID = 0;
float InventoryController::m_WeeklyRoundTime = 3.0f;
std::string InventoryController::m_WeeklyMapName = "Desert";
bool InventoryController::m_IsWeeklyTournamentOn = false;
int InventoryController::m_WeeklyTournamentEndDay = 1;
int InventoryController::m_WeeklyTournamentEndHour = 20;
bool InventoryController::m_IsSale = false;
bool InventoryController::m_IsPlayerLevelEnabled = true;
int InventoryController::_DefCoins = 0;
int InventoryController::_DefGems = 0;
int InventoryController::_DefXP = 0;
std::vector<int> InventoryController::m_DefaultWeapons;
int InventoryController::m_IsDebugDB = 0;
int InventoryController::m_DBUpdateTime = 30;
std::vector<int> InventoryController::m_LevelValues;
float InventoryController::m_MaxWeaponDamage = 0.0f;
float InventoryController::m_MaxWeaponBulltes = 0.0f;
float InventoryController::m_MaxWeaponFireRate = 0.0f;
float InventoryController::m_MaxWeaponAccuracy = 0.0f;
float InventoryController::m_MaxWeight = 0.0f;
std::vector<int> InventoryController::m_IncomeBoosterPower;
int InventoryController::m_IncomeBoosterDuration = 0;
int InventoryController::m_CopyCatDelta = 10;
float InventoryController::m_DamageMulForMobile = 1.35f;
float InventoryController::m_MobileMovementSpeedMul = 1.0f;
std::vector<int> InventoryController::m_DailyRewards;
int InventoryController::m_CoinPrize = 0;
int InventoryController::m_GemPrize = 0;
int InventoryController::m_AdShowCount = 0;
std::optional<AdsConform> InventoryController::m_iOSConform;
std::optional<AdsConform> InventoryController::m_AndroidConform;
bool InventoryController::m_IsAndroidHouseAdsOn = false;
bool InventoryController::m_IsAmazonHouseAdsOn = false;
bool InventoryController::m_IsIosHouseAdsOn = false;
bool InventoryController::m_IsWSAHouseAdsOn = false;
std::string InventoryController::m_PromoGameLink;

namespace {

const bool kResetRegistered = [] {
    engine::OnReset([] { InventoryController::Reset(); });
    return true;
}();

// Clears m_IsSaving however the save ends, so one failure cannot block every later save.
struct SavingFlag {
    bool& flag;
    explicit SavingFlag(bool& f) : flag(f) { flag = true; }
    ~SavingFlag() { flag = false; }
};

int CounterPiece(const std::vector<std::string>& pieces, std::size_t index) {
    if (index >= pieces.size()) return 0;
    std::string_view piece = pieces[index];
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc() && ptr == piece.data() + piece.size() ? value : 0;
}

template <typename T>
void PadTo(std::optional<std::vector<T>>& list, std::size_t size, const T& fill) {
    if (list && list->size() < size) list->resize(size, fill);
}

}  // namespace

void InventoryController::Save() {
    if (m_IsSaving || !m_PlayerData) return;
    SavingFlag saving(m_IsSaving);
    (void)kResetRegistered;

    PlayerData& p = *m_PlayerData;
    p.m_CoinsCount = CoinBalance;
    p.m_GemsCount = GemBalance;
    p.m_PlayerXP = XPBalance;
    p.m_BoosterMP = m_BoosterMP;
    p.m_Loots = GameProps::ListToString(std::vector<int>{m_CommonBox, m_EpicBox, m_LegendaryBox,
                                                         m_CommonKey, m_EpicKey, m_LegendaryKey});
    if (GameProps::IsStringOnlySpaces(p.m_PlayerName)) p.m_PlayerName = "Player";

    store::Prefs::SetString(kSaveKey, p.ToJsonText());
    store::Prefs::Save();
}

void InventoryController::RepairLists(PlayerData& p) {
    // A list shorter than what indexes it would crash the shop and the loadout later.
    const std::size_t weapons =
        std::max<std::size_t>(kWeaponCount, static_cast<std::size_t>(m_Weapons.size()));
    if (!p.m_WeaponUpgrades) p.m_WeaponUpgrades.emplace();
    if (p.m_WeaponUpgrades->size() != static_cast<std::size_t>(kWeaponCount)) {
        // Older profiles knew ten fewer weapons.
        p.m_WeaponUpgrades->resize(p.m_WeaponUpgrades->size() + 10, 0);
    }
    PadTo(p.m_WeaponUpgrades, weapons, 0);

    if (p.m_WeaponIDs && p.m_WeaponIDs->size() < static_cast<std::size_t>(WeaponType::Count)) {
        for (std::size_t i = p.m_WeaponIDs->size(); i < static_cast<std::size_t>(WeaponType::Count);
             ++i) {
            p.m_WeaponIDs->push_back(i < m_DefaultWeapons.size() ? m_DefaultWeapons[i] : -1);
        }
    }
    PadTo(p.m_CurrentCostums, 3, -1);
    PadTo(p.BoostActivateTime, static_cast<std::size_t>(kBoostCount), std::string());
    PadTo(p.m_AchievmentStats, static_cast<std::size_t>(AchievementType::Count), 0);
}

void InventoryController::Load() {
    (void)kResetRegistered;
    bool loaded = false;
    while (store::Prefs::HasKey(kSaveKey)) {
        std::optional<PlayerData> parsed =
            PlayerData::FromJsonText(store::Prefs::GetString(kSaveKey));
        if (!parsed) {
            engine::Log::Warning("The stored profile cannot be read; starting a new one");
            store::Prefs::DeleteKey(kSaveKey);
            continue;
        }
        m_PlayerData = std::move(parsed);
        loaded = true;
        break;
    }
    if (!loaded) {
        LoadDefaultPlayer();
        return;
    }

    PlayerData& p = *m_PlayerData;
    if (p.m_PlayerName && GameProps::IsStringOnlySpaces(p.m_PlayerName)) p.m_PlayerName = "Player";
    RepairLists(p);

    CoinBalance = p.m_CoinsCount;
    GemBalance = p.m_GemsCount;
    XPBalance = p.m_PlayerXP;

    if (!p.m_Loots || p.m_Loots->empty()) p.m_Loots = "0,0,0,0,0,0";
    const std::vector<std::string> pieces = GameProps::StringToStringList(*p.m_Loots);
    m_CommonBox = CounterPiece(pieces, 0);
    m_EpicBox = CounterPiece(pieces, 1);
    m_LegendaryBox = CounterPiece(pieces, 2);
    m_CommonKey = CounterPiece(pieces, 3);
    m_EpicKey = CounterPiece(pieces, 4);
    m_LegendaryKey = CounterPiece(pieces, 5);

    if (store::Prefs::GetInt(kCleanKey, 0) != kCleanMarker) {
        store::Prefs::SetInt(kCleanKey, kCleanMarker);
        p.m_DailyMission.reset();
        engine::Log::Warning("Cleaning Daily Missions");
    }

    m_BoosterMP = p.m_BoosterMP;
}

void InventoryController::LoadDefaultPlayer() {
    PlayerData p;
    p.m_DailyBonusCount = 0;
    p.m_PlayerSkinID = 0;
    p.m_WeaponIDs = m_DefaultWeapons;
    p.m_BoughtWeapons = m_DefaultWeapons;
    p.m_WeaponUpgrades = std::vector<int>(
        std::max<std::size_t>(kWeaponCount, static_cast<std::size_t>(m_Weapons.size())), 0);
    p.m_BoughtSkins = std::vector<int>{0};
    p.m_PlayerName = "Player";
    p.m_GemsCount = _DefGems;
    p.m_CoinsCount = _DefCoins;
    p.m_PlayerXP = _DefXP;
    p.m_CurrentCostums = std::vector<int>{-1, -1, -1};
    p.m_HeadGear.emplace();
    p.m_BodyGear.emplace();
    p.m_FootGear.emplace();
    p.m_Loots = "0,0,0,0,0,0";
    p.m_IsSFX = true;
    p.m_IsMusic = true;
    p.m_IsRightHand = true;
    p.m_IsTouchInput = engine::Device::TouchSupported();
    p.m_Sensitivity = 2.0f;
    p.m_IncomeBoosterTime = "";
    p.m_BoosterMP = 0;
    m_PlayerData = std::move(p);

    m_CommonBox = m_EpicBox = m_LegendaryBox = 0;
    m_CommonKey = m_EpicKey = m_LegendaryKey = 0;
    CoinBalance = m_PlayerData->m_CoinsCount;
    GemBalance = m_PlayerData->m_GemsCount;
    XPBalance = m_PlayerData->m_PlayerXP;
    m_BoosterMP = m_PlayerData->m_BoosterMP;
    Save();
}

int InventoryController::GetPlayerLevel() {
    int level = 0;
    for (int threshold : m_LevelValues) {
        if (XPBalance >= threshold) ++level;
    }
    return level;
}

void InventoryController::Reset() {
    CoinBalance = GemBalance = XPBalance = 0;
    m_CommonBox = m_EpicBox = m_LegendaryBox = 0;
    m_CommonKey = m_EpicKey = m_LegendaryKey = 0;
    m_BoosterMP = 0;
    m_PlayerData.reset();
    m_IsSaving = false;
    m_KVDInfo.clear();
    m_LootToOpen = -1;
    m_ShopTabToOpen = ShopTabID::Count;
    m_IsFreeLootBoxOpening = false;

    m_Weapons.clear();
    m_Skins.clear();
    m_HeadGears.clear();
    m_BodyGears.clear();
    m_FootGears.clear();
    m_Missions.clear();
    m_Boosts.clear();
    m_Rents.clear();
    m_PickUp.clear();
    m_Loots = Loot{};
    m_DailyBonus.clear();

    m_XPDelta = 5.0f;
    m_CoinDelta = 25.0f;
    m_GemDelta = 50.0f;
    m_MissionRewardEXP = {10, 20, 40};
    m_Holiday = -1;
    m_IsMonthlyTouramentOn = false;
    m_IsKillsOrPointsForMT = false;
    m_MonthlyTournamentEndHour = 20;
    m_WeeklyWeaponID = 0;
    m_WeeklyRoundTime = 3.0f;
    m_WeeklyMapName = "Desert";
    m_IsWeeklyTournamentOn = false;
    m_WeeklyTournamentEndDay = 1;
    m_WeeklyTournamentEndHour = 20;
    m_IsSale = false;
    m_IsPlayerLevelEnabled = true;
    _DefCoins = _DefGems = _DefXP = 0;
    m_DefaultWeapons.clear();
    m_IsDebugDB = 0;
    m_DBUpdateTime = 30;
    m_LevelValues.clear();
    m_MaxWeaponDamage = m_MaxWeaponBulltes = m_MaxWeaponFireRate = 0.0f;
    m_MaxWeaponAccuracy = m_MaxWeight = 0.0f;
    m_IncomeBoosterPower.clear();
    m_IncomeBoosterDuration = 0;
    m_CopyCatDelta = 10;
    m_DamageMulForMobile = 1.35f;
    m_MobileMovementSpeedMul = 1.0f;
    m_DailyRewards.clear();
    m_CoinPrize = m_GemPrize = m_AdShowCount = 0;
    m_iOSConform.reset();
    m_AndroidConform.reset();
    m_IsAndroidHouseAdsOn = m_IsAmazonHouseAdsOn = m_IsIosHouseAdsOn = m_IsWSAHouseAdsOn = false;
    m_PromoGameLink.clear();
}
