#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Which device plays an account: posted as the status, answered by the online check.
struct Online {
    std::optional<std::string> DeviceID;  // "DeviceID"
    std::optional<std::string> fbId;      // "FBID"

    nlohmann::ordered_json ToJson() const;
    std::string ToJsonText() const;

    // Empty text or JSON null: no record and no error. Anything else that is not an object
    // of texts: no record, and `error` says why.
    static std::optional<Online> FromJsonText(std::string_view text, std::string& error);

    bool operator==(const Online&) const = default;
};
