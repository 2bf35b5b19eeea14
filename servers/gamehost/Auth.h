#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "servers/gamehost/Clock.h"

namespace gamehost {

// Account ids as the social login hands them out; also keeps ids safe in paths and logs.
bool IsValidId(std::string_view id);

// Tokens are "<id>.<expiry unix>.<hex hmac-sha256 of the first two parts>".
class TokenSigner {
public:
    TokenSigner(std::string secret, std::chrono::seconds ttl);

    std::string Issue(std::string_view id, TimePoint now) const;

    // The id the token was issued for, or nothing when it is malformed, forged or expired.
    std::optional<std::string> Verify(std::string_view token, TimePoint now) const;

private:
    std::string Mac(std::string_view payload) const;

    std::string m_Secret;
    std::chrono::seconds m_Ttl;
};

// The signing secret: the file when given, else the environment value, else a random one
// kept (mode 0600) at `generatedPath`, created on first use. Empty with `error` set on failure.
std::string LoadSecret(const std::string& secretFile, const char* envValue,
                       const std::string& generatedPath, std::string& error);

}  // namespace gamehost
