#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Online.h"

// The account record the web API keeps for a signed-in player. Lists travel as comma text.
// Every body carries all 29 keys in this order; an unset text goes out as null.
struct Users {
    std::optional<std::string> username;             // "Username"
    std::optional<std::string> fbId;                 // "FBID"
    std::optional<std::string> weapons;              // "Weapons"
    std::optional<std::string> CurrentWeapons;       // "CurrentWeapons"
    std::optional<std::string> upgrades;             // "Upgrades"
    std::optional<std::string> skins;                // "Skins"
    int coins = 0;                                   // "Coins"
    int gems = 0;                                    // "Gems"
    int xp = 0;                                      // "XP"
    int CurrentSkinID = 0;                           // "CurrentSkin"
    int VideoAdMainMenuCount = 0;                    // "VideoAdMainMenuCount"
    std::optional<std::string> VideoAdMainMenuTime;  // "VideoAdMainMenuTime"
    int VideoAdShopMenuCount = 0;                    // "VideoAdShopMenuCount"
    std::optional<std::string> VideoAdShopMenuTime;  // "VideoAdShopMenuTime"
    int VideoAdIAPMenuCount = 0;                     // "VideoAdIAPMenuCount"
    std::optional<std::string> VideoAdIAPMenuTime;   // "VideoAdIAPMenuTime"
    int MonthlyPoints = 0;                           // "MonthlyPoints"
    std::optional<std::string> MonthlyReward;        // "MonthlyReward"
    std::optional<std::string> KVDInfo;              // "KVDInfo"
    int WeeklyPoints = 0;                            // "WeeklyPoints"
    std::optional<std::string> WeeklyReward;         // "WeeklyReward"
    std::optional<std::string> CurrentCostums;       // "CurrentCostums"
    std::optional<std::string> HeadGear;             // "HeadGear"
    std::optional<std::string> BodyGear;             // "BodyGear"
    std::optional<std::string> FootGear;             // "FootGear"
    std::optional<std::string> Loots;                // "Loots"
    std::optional<std::string> IncomeBoosterTime;    // "IncomeBoosterTime"
    std::optional<std::string> BoosterMP;            // "BoosterMP"
    std::optional<std::string> Misc;                 // "Misc"

    static constexpr int kKeyCount = 29;

    nlohmann::ordered_json ToJson() const;
    std::string ToJsonText() const;

    // Missing keys leave texts absent and ints 0; unknown keys are ignored. Empty text or
    // JSON null: no record and no error. Anything else that is not an object with texts and
    // 32-bit integers under the known keys: no record, and `error` says why.
    static std::optional<Users> FromJson(const nlohmann::ordered_json& json, std::string& error);
    static std::optional<Users> FromJsonText(std::string_view text, std::string& error);
    // A leaderboard reply: an array of records. Empty (with `error`) when unreadable.
    static std::optional<std::vector<Users>> ListFromJsonText(std::string_view text,
                                                              std::string& error);

    // --- the record and the live profile (the copying is InventoryController's) --------

    // Empty when the record can be imported into the live profile, else why not.
    static std::string CheckImportable(const Users& _User);

    // A claimed prize whose clear has not reached the server yet is remembered under these
    // keys, so the same prize text coming back with the account is not paid again.
    static constexpr const char* kMonthlyClearKey = "MonthlyRewardClearing";
    static constexpr const char* kWeeklyClearKey = "WeeklyRewardClearing";
    // The clear post again for a remembered prize (none when nothing is remembered);
    // changes nothing locally.
    static std::optional<Users> GetUserByResendingClear(bool monthly);

    bool operator==(const Users&) const = default;
};
