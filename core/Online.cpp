/*
 * Converts the device record to and from JSON text. Writing emits both keys, with null for an
 * absent value; reading treats null and a missing key alike, so an absent value survives the round
 * trip.
 */
#include "core/Online.h"

using nlohmann::ordered_json;

namespace {

ordered_json Text(const std::optional<std::string>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

bool ReadText(const ordered_json& json, const char* key, std::optional<std::string>& out,
              std::string& error) {
    // A missing or null key succeeds and leaves the output untouched; only a present value of
    // another type fails.
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = std::string(key) + " is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

ordered_json Online::ToJson() const {
    ordered_json json = ordered_json::object();
    json["DeviceID"] = Text(DeviceID);
    json["FBID"] = Text(fbId);
    return json;
}

std::string Online::ToJsonText() const {
    // Bytes that are not UTF-8 are replaced rather than thrown on.
    return ToJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::optional<Online> Online::FromJsonText(std::string_view text, std::string& error) {
    // Cleared first, so an empty result with an empty error means "no record" rather than a
    // failure.
    error.clear();
    if (text.empty()) return std::nullopt;
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    ordered_json json = ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "Online record is not JSON";
        return std::nullopt;
    }
    if (json.is_null()) return std::nullopt;
    if (!json.is_object()) {
        error = "Online record is not an object";
        return std::nullopt;
    }
    Online online;
    // The first bad key stops the reading, so the error names that key.
    if (!ReadText(json, "DeviceID", online.DeviceID, error) ||
        !ReadText(json, "FBID", online.fbId, error)) {
        return std::nullopt;
    }
    return online;
}
