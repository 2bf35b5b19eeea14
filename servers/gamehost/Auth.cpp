/*
 * Signs and checks access tokens with HMAC-SHA256, and finds the secret they are signed with.
 * LoadSecret runs first, and its result is the key a TokenSigner keeps. Issue and Verify both run
 * Mac over the same text, so a token holds only under the secret that signed it and no list of
 * issued tokens is kept. Changing the secret therefore voids the tokens issued before.
 */
#include "servers/gamehost/Auth.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gamehost {

namespace {

constexpr size_t kMinSecretLength = 16;

// Lower case, two digits a byte, high half first: 0xAF gives 'a' (10), then 'f' (15). Verify
// compares this text, so a MAC in upper case does not match.
std::string ToHex(const unsigned char* data, size_t len) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (size_t i = 0; i < len; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0xf]);
    }
    return out;
}

// Cuts the line end that editors, and LoadSecret itself, put after a secret; leading spaces stay
// part of it.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

bool IsValidId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

TokenSigner::TokenSigner(std::string secret, std::chrono::seconds ttl)
    : m_Secret(std::move(secret)), m_Ttl(ttl) {}

std::string TokenSigner::Mac(std::string_view payload) const {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), m_Secret.data(), static_cast<int>(m_Secret.size()),
         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), md, &len);
    return ToHex(md, len);
}

// Takes the id as given, so callers check it with IsValidId first. With a lifetime of 60 s, the id
// a.b at second 1000 gives "a.b.1060." and 64 hex digits.
std::string TokenSigner::Issue(std::string_view id, TimePoint now) const {
    std::string payload(id);
    payload += '.';
    payload += std::to_string(UnixSeconds(now + m_Ttl));
    return payload + "." + Mac(payload);
}

std::optional<std::string> TokenSigner::Verify(std::string_view token, TimePoint now) const {
    // Ids may hold dots, so split from the right.
    size_t macDot = token.rfind('.');
    // With the dot at index 0, macDot - 1 would wrap round to npos and the next search would cover
    // the whole token again.
    if (macDot == std::string_view::npos || macDot == 0) return std::nullopt;
    size_t expDot = token.rfind('.', macDot - 1);
    if (expDot == std::string_view::npos) return std::nullopt;
    std::string_view id = token.substr(0, expDot);
    std::string_view expiry = token.substr(expDot + 1, macDot - expDot - 1);
    std::string_view mac = token.substr(macDot + 1);
    if (!IsValidId(id)) return std::nullopt;

    std::string expected = Mac(token.substr(0, macDot));
    // The sizes must agree first, since CRYPTO_memcmp reads expected.size() bytes of both. Its
    // time does not depend on where the texts differ.
    if (mac.size() != expected.size() ||
        CRYPTO_memcmp(mac.data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    int64_t expiresAt = 0;
    auto [ptr, ec] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expiresAt);
    if (ec != std::errc() || ptr != expiry.data() + expiry.size()) return std::nullopt;
    // The expiry second itself is too late: with an expiry of 1060, 1059 passes and 1060 does not.
    if (UnixSeconds(now) >= expiresAt) return std::nullopt;
    return std::string(id);
}

std::string LoadSecret(const std::string& secretFile, const char* envValue,
                       const std::string& generatedPath, std::string& error) {
    std::string secret;
    // A named file that cannot be read is an error; the other sources are not tried in its place.
    if (!secretFile.empty()) {
        std::ifstream in(secretFile, std::ios::binary);
        if (!in) {
            error = "cannot read secret file " + secretFile;
            return {};
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        secret = Trim(ss.str());
    } else if (envValue && *envValue) {
        secret = Trim(envValue);
    } else {
        std::ifstream in(generatedPath, std::ios::binary);
        if (in) {
            std::ostringstream ss;
            ss << in.rdbuf();
            secret = Trim(ss.str());
        } else {
            unsigned char raw[32];
            if (RAND_bytes(raw, sizeof raw) != 1) {
                error = "cannot generate a secret";
                return {};
            }
            secret = ToHex(raw, sizeof raw);
            // O_EXCL fails if the file exists after all, perhaps unreadable or just made by
            // another process, so a secret in use is not overwritten.
            int fd = ::open(generatedPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) {
                error = "cannot create secret file " + generatedPath + ": " + std::strerror(errno);
                return {};
            }
            std::string line = secret + "\n";
            bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            ok = (::fsync(fd) == 0) && ok;
            ::close(fd);
            // A partial file would be read as the secret at the next start, so it is removed.
            if (!ok) {
                ::unlink(generatedPath.c_str());
                error = "cannot write secret file " + generatedPath;
                return {};
            }
        }
    }
    if (secret.size() < kMinSecretLength) {
        error = "secret is shorter than 16 characters";
        return {};
    }
    return secret;
}

}  // namespace gamehost
