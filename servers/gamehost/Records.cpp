/*
 * Turns posted JSON bodies into typed records, checking them against one table of keys. Both
 * parsers first make sure the body is a JSON object with a valid "FBID"; a failure returns nothing
 * and puts the reason in `error`. A full record starts as the table's defaults and takes over the
 * posted values one key at a time, so its key order comes from the table and not from the client.
 */
#include "servers/gamehost/Records.h"

#include <cstdint>
#include <limits>

#include "servers/gamehost/Auth.h"

namespace gamehost {

// The type picks both a key's default and the check on its posted value. The size is repeated in
// the header: raised without a new entry here, it would leave a null key that the loops below pass
// to the JSON library.
const std::array<UsersField, 29> kUsersFields = {{
    {"Username", FieldType::Text},
    {"FBID", FieldType::Text},
    {"Weapons", FieldType::Text},
    {"CurrentWeapons", FieldType::Text},
    {"Upgrades", FieldType::Text},
    {"Skins", FieldType::Text},
    {"Coins", FieldType::Int},
    {"Gems", FieldType::Int},
    {"XP", FieldType::Int},
    {"CurrentSkin", FieldType::Int},
    {"VideoAdMainMenuCount", FieldType::Int},
    {"VideoAdMainMenuTime", FieldType::Text},
    {"VideoAdShopMenuCount", FieldType::Int},
    {"VideoAdShopMenuTime", FieldType::Text},
    {"VideoAdIAPMenuCount", FieldType::Int},
    {"VideoAdIAPMenuTime", FieldType::Text},
    {"MonthlyPoints", FieldType::Int},
    {"MonthlyReward", FieldType::Text},
    {"KVDInfo", FieldType::Text},
    {"WeeklyPoints", FieldType::Int},
    {"WeeklyReward", FieldType::Text},
    {"CurrentCostums", FieldType::Text},
    {"HeadGear", FieldType::Text},
    {"BodyGear", FieldType::Text},
    {"FootGear", FieldType::Text},
    {"Loots", FieldType::Text},
    {"IncomeBoosterTime", FieldType::Text},
    {"BoosterMP", FieldType::Text},
    {"Misc", FieldType::Text},
}};

Json EmptyUsers() {
    Json out = Json::object();
    for (const auto& f : kUsersFields) {
        if (f.type == FieldType::Int) {
            out[f.key] = 0;
        } else {
            out[f.key] = nullptr;
        }
    }
    return out;
}

namespace {

std::optional<nlohmann::json> ParseObject(std::string_view body, std::string& error) {
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    nlohmann::json in = nlohmann::json::parse(body, nullptr, false);
    if (in.is_discarded()) {
        error = "body is not JSON";
        return std::nullopt;
    }
    if (!in.is_object()) {
        error = "body is not a JSON object";
        return std::nullopt;
    }
    return in;
}

std::optional<std::string> ValidId(const nlohmann::json& in, std::string& error) {
    auto it = in.find("FBID");
    // The order matters: get_ref throws on a value that is not a string, so the type is tested
    // first.
    if (it == in.end() || !it->is_string() || !IsValidId(it->get_ref<const std::string&>())) {
        error = "FBID missing or not a valid id";
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

std::optional<Json> ParseUsers(std::string_view body, std::string& error) {
    auto in = ParseObject(body, error);
    if (!in) return std::nullopt;
    // Just the check is needed here: "FBID" is in the table, so the loop copies it.
    if (!ValidId(*in, error)) return std::nullopt;

    Json out = EmptyUsers();
    for (const auto& f : kUsersFields) {
        auto it = in->find(f.key);
        // An explicit null counts as a missing key and keeps the default.
        if (it == in->end() || it->is_null()) continue;
        if (f.type == FieldType::Text) {
            if (!it->is_string()) {
                error = std::string(f.key) + " is not a text";
                return std::nullopt;
            }
            out[f.key] = *it;
        } else {
            // The client's ints are 32-bit.
            if (!it->is_number_integer()) {
                error = std::string(f.key) + " is not an integer";
                return std::nullopt;
            }
            // The parser holds non-negative numbers as unsigned, and those are compared unsigned:
            // 18446744073709551615 read as int64_t would become -1 and pass. So 2147483647 and
            // -2147483648 are taken, 2147483648 is refused.
            bool fits = it->is_number_unsigned()
                            ? it->get<uint64_t>() <=
                                  static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                            : (it->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                               it->get<int64_t>() <= std::numeric_limits<int32_t>::max());
            if (!fits) {
                error = std::string(f.key) + " is out of range";
                return std::nullopt;
            }
            out[f.key] = it->get<int64_t>();
        }
    }
    return out;
}

std::optional<OnlineRecord> ParseOnline(std::string_view body, std::string& error) {
    auto in = ParseObject(body, error);
    if (!in) return std::nullopt;
    auto id = ValidId(*in, error);
    if (!id) return std::nullopt;
    auto it = in->find("DeviceID");
    // An empty device id must not get through: OnlineRegistry::Holder returns an empty text to say
    // that no device holds the account.
    if (it == in->end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > 128) {
        error = "DeviceID missing or not a text of 1 to 128 characters";
        return std::nullopt;
    }
    return OnlineRecord{it->get<std::string>(), *id};
}

}  // namespace gamehost
