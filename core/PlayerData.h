#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/DailyMission.h"
#include "core/VideoAds.h"

// The player profile. Field order is the stored JSON's key order; optional members are the
// values a fresh record leaves absent (written as null).
struct PlayerData {
    std::optional<std::string> m_Loots;
    bool m_HasPlayedTutorial = false;
    int m_FlagID = 218;
    std::string m_MonthlyReward;
    int m_MonthlyPoints = 0;
    std::string m_CurrentDate;
    std::string m_WeeklyReward;
    int m_WeeklyPoints = 0;
    std::optional<std::vector<int>> m_WeaponIDs;
    std::optional<std::vector<int>> m_BoughtWeapons;
    std::optional<std::vector<int>> m_WeaponUpgrades;
    int m_PlayerSkinID = 0;
    std::optional<std::vector<int>> m_BoughtSkins;
    std::optional<std::vector<int>> m_HeadGear;
    std::optional<std::vector<int>> m_BodyGear;
    std::optional<std::vector<int>> m_FootGear;
    std::optional<std::vector<int>> m_CurrentCostums;
    int m_GemsCount = 0;
    int m_CoinsCount = 0;
    std::optional<std::string> m_PlayerName;
    bool m_IsSFX = false;
    bool m_IsMusic = false;
    bool m_IsRightHand = true;
    bool m_IsTouchInput = false;
    float m_Sensitivity = 0.0f;
    int m_PlayerXP = 0;
    std::optional<VideoAds> m_VideoAdMainMenu;
    std::optional<VideoAds> m_VideoAdShopMenu;
    std::optional<VideoAds> m_VideoAdIAPMenu;
    std::optional<std::string> m_LastFortunePlayedDate;
    std::optional<std::string> m_LastPlayedDate;
    int m_DailyBonusCount = 0;
    std::optional<std::vector<std::string>> BoostActivateTime;
    std::string m_IncomeBoosterTime;
    int m_BoosterMP = 0;
    std::optional<std::vector<int>> m_AchievmentStats;
    std::optional<std::vector<DailyMission>> m_DailyMission;
    int m_NewItemsFromLoot = 0;
    int m_FreeLootOffer = 1;

    // Create a missing list on first use.
    std::vector<int>& GetHeadGear();
    std::vector<int>& GetBodyGear();
    std::vector<int>& GetFootGear();
    std::vector<int>& GetPlayerStats();  // one counter per AchievementType
    std::vector<std::string>& GetBoostActivateTime();
    std::vector<int>& GetCurrentCostums();

    nlohmann::ordered_json ToJson() const;
    std::string ToJsonText() const;
    // Lenient: unknown keys are ignored, missing or mistyped keys keep the record's values.
    // Empty when the text is not a JSON object.
    static std::optional<PlayerData> FromJsonText(std::string_view text);
    static PlayerData FromJson(const nlohmann::ordered_json& json);

    bool operator==(const PlayerData&) const = default;
};

nlohmann::ordered_json ToJson(const Mission& mission);
nlohmann::ordered_json ToJson(const DailyMission& slot);
nlohmann::ordered_json ToJson(const VideoAds& ads);
void FromJson(const nlohmann::ordered_json& json, Mission& mission);
void FromJson(const nlohmann::ordered_json& json, DailyMission& slot);
void FromJson(const nlohmann::ordered_json& json, VideoAds& ads);
