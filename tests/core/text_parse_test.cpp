/*
 * Pins down the small text helpers that number and table parsing rests on: trimming, reading one
 * integer and splitting. The set of characters to trim is an argument, and ReadInt trims with the
 * same sets, so one input can be valid for one format and refused for another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/TextParse.h"

namespace {

TEST(TextParseTest, EachFormatTrimsOnlyItsOwnBlanks) {
    EXPECT_EQ(TextParse::Trim("  5 "), "5");
    EXPECT_EQ(TextParse::Trim("\t5 "), "\t5");
    EXPECT_EQ(TextParse::Trim("\t5 ", TextParse::kBlanks), "5");
    // The outer characters are line ends, which kBlanks does not contain, so trimming stops at
    // once and the inner tab stays as well.
    EXPECT_EQ(TextParse::Trim("\r\n5\t\n", TextParse::kBlanks), "\r\n5\t\n");
    EXPECT_EQ(TextParse::Trim("\r\n 5\t\n", TextParse::kWhitespace), "5");
    EXPECT_EQ(TextParse::Trim("   "), "");
}

// The whole text must be one number after trimming: trailing letters, a fraction, a lone sign and
// a value too large for int are refused.
TEST(TextParseTest, ReadIntTakesOneWholeDecimal) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"+7", 7},
        {"-3", -3},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"4x", std::nullopt},
        {"1.5", std::nullopt},
        {"\t4", std::nullopt},
        {"99999999999", std::nullopt},
        {"+", std::nullopt},
    };
    for (const auto& [given, expected] : cases) {
        int value = 0;
        const bool ok = TextParse::ReadInt(given, value);
        EXPECT_EQ(ok, expected.has_value()) << '"' << given << '"';
        if (expected && ok) {
            EXPECT_EQ(value, *expected) << given;
        }
    }
    int value = 0;
    // The same text was refused in the table above, where the default set strips spaces but not
    // tabs.
    EXPECT_TRUE(TextParse::ReadInt("\t4", value, TextParse::kBlanks));
    EXPECT_EQ(value, 4);
}

// Each separator adds a piece, so three commas give four. An empty input still gives one empty
// piece, never an empty list.
TEST(TextParseTest, SplitKeepsEmptyPieces) {
    EXPECT_EQ(TextParse::Split("a,,b,", ','), (std::vector<std::string_view>{"a", "", "b", ""}));
    EXPECT_EQ(TextParse::Split("", ','), (std::vector<std::string_view>{""}));
}

}  // namespace
