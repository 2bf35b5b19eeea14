#pragma once

#include <string_view>
#include <vector>

// Small readers of the game's comma texts, tables and reply bodies. Each caller names the
// blanks it tolerates, so the rules of one format do not drift into another.
namespace TextParse {

inline constexpr std::string_view kSpaces = " ";            // profile and account lists
inline constexpr std::string_view kBlanks = " \t";          // table cells
inline constexpr std::string_view kWhitespace = " \t\r\n";  // reply bodies

std::string_view Trim(std::string_view s, std::string_view blanks = kSpaces);

// A decimal integer with blanks around it and an optional leading "+"; false (and `out`
// unchanged or partly read) for anything else, an empty text or a value beyond int.
bool ReadInt(std::string_view s, int& out, std::string_view blanks = kSpaces);

// The pieces between each `sep`; an empty text is one empty piece. The views point into `s`.
std::vector<std::string_view> Split(std::string_view s, char sep);

}  // namespace TextParse
