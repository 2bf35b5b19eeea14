/*
 * Takes URLs apart by plain text search, for escaping query values, comparing servers and logging.
 * Origin() and PathAndQuery() share Split(), which accepts only http and https, and return an
 * empty string for anything it rejects. WithoutQuery() skips that check, so it also works on
 * malformed URLs.
 */
#include "platform/http/url.h"

#include <cctype>

namespace http {

namespace {

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// `authority` and `rest` point into the caller's URL, so a Parts must not outlive it.
struct Parts {
    std::string scheme;
    std::string_view authority;
    std::string_view rest;  // path, query and fragment
};

bool Split(std::string_view url, Parts& out) {
    const auto sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return false;
    out.scheme = Lower(url.substr(0, sep));
    if (out.scheme != "http" && out.scheme != "https") return false;
    const std::string_view after = url.substr(sep + 3);
    const auto end = after.find_first_of("/?#");
    out.authority = after.substr(0, end);
    out.rest = end == std::string_view::npos ? std::string_view{} : after.substr(end);
    return !out.authority.empty();
}

}  // namespace

std::string EscapeQueryValue(std::string_view value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High half first, then low: a space (0x20) becomes "%20". The unsigned cast above
            // keeps bytes over 0x7F from giving a negative index.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string Origin(std::string_view url) {
    Parts p;
    if (!Split(url, p)) return "";
    std::string_view hostPort = p.authority;
    if (const auto at = hostPort.rfind('@'); at != std::string_view::npos) {
        hostPort = hostPort.substr(at + 1);
    }
    std::string_view host = hostPort;
    std::string_view port;
    // A bracketed IPv6 host holds colons of its own, so the port is sought only after the ']':
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos) return "";
        host = hostPort.substr(0, close + 1);
        const std::string_view tail = hostPort.substr(close + 1);
        if (!tail.empty()) {
            if (tail.front() != ':') return "";
            port = tail.substr(1);
        }
    } else if (const auto colon = hostPort.rfind(':'); colon != std::string_view::npos) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    if (host.empty()) return "";
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    }
    std::string out = p.scheme + "://" + Lower(host);
    const bool defaultPort = port.empty() || (p.scheme == "http" && port == "80") ||
                             (p.scheme == "https" && port == "443");
    if (!defaultPort) {
        out += ':';
        out += port;
    }
    return out;
}

std::string WithoutQuery(std::string_view url) {
    return std::string(url.substr(0, url.find_first_of("?#")));
}

std::string PathAndQuery(std::string_view url) {
    Parts p;
    if (!Split(url, p)) return "";
    std::string_view rest = p.rest.substr(0, p.rest.find('#'));
    std::string out;
    if (rest.empty() || rest.front() != '/') out = "/";
    out += rest;
    return out;
}

}  // namespace http
