#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace gamehost {

using Json = nlohmann::ordered_json;

enum class FieldType { Text, Int };

struct UsersField {
    const char* key;
    FieldType type;
};

// The account record's keys, in the order every reply writes them.
extern const std::array<UsersField, 29> kUsersFields;

// The keys the server owns: the client's full record never sets them.
inline constexpr const char* kMonthlyPoints = "MonthlyPoints";
inline constexpr const char* kWeeklyPoints = "WeeklyPoints";
inline constexpr const char* kMonthlyReward = "MonthlyReward";
inline constexpr const char* kWeeklyReward = "WeeklyReward";
inline constexpr const char* kNotice = "KVDInfo";

// A record with every key: texts null, ints 0.
Json EmptyUsers();

// Reads a posted body as a `Users` record: all keys in order, unknown keys dropped, missing
// ones defaulted. Nothing when the body is not such a record (reason in `error`); the
// "FBID" must be a valid id.
std::optional<Json> ParseUsers(std::string_view body, std::string& error);

struct OnlineRecord {
    std::string deviceId;
    std::string fbId;
};

std::optional<OnlineRecord> ParseOnline(std::string_view body, std::string& error);

}  // namespace gamehost
