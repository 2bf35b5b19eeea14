/*
 * Text helpers that work on views into the caller's buffer, so results last only as long as that
 * text.
 */
#include "core/TextParse.h"

#include <charconv>

namespace TextParse {

std::string_view Trim(std::string_view s, std::string_view blanks) {
    const std::size_t first = s.find_first_not_of(blanks);
    // All blanks: an empty view at the end of `s`.
    if (first == std::string_view::npos) return s.substr(s.size());
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool ReadInt(std::string_view s, int& out, std::string_view blanks) {
    s = Trim(s, blanks);
    // from_chars takes "-" but not "+".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Rejects leftovers such as the "x" of "12x".
    return ec == std::errc() && ptr == s.data() + s.size();
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t at = s.find(sep, start);
        // Without a further separator the count is huge, and substr cuts it at the end.
        out.push_back(s.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace TextParse
