/*
 * Checks how room properties are stored and read back. Every key writes a single value type under
 * a two-letter text; reading gives an empty optional when the key is missing and throws when the
 * stored value has another type.
 */
#include <gtest/gtest.h>

#include <string>

#include "match/RoomProperty.h"

namespace {

// Each key writes the one type the room table gives it, under its own text.
TEST(RoomPropertyTest, EveryKeyWritesItsOwnTypeUnderItsText) {
    net::Hashtable t;
    RoomProperty::Map.Write(t, "Rust");
    RoomProperty::Mode.Write(t, 1);
    RoomProperty::RedScore.Write(t, 2);
    RoomProperty::BlueScore.Write(t, 3);
    RoomProperty::StartTime.Write(t, -1.0);
    RoomProperty::RoundTime.Write(t, 300.0f);
    RoomProperty::RoomLevel.Write(t, -1.0f);
    RoomProperty::IsWeekly.Write(t, true);
    RoomProperty::IsPUBG.Write(t, false);
    const std::pair<const char*, net::ValueType> expected[] = {
        {"MN", net::ValueType::Text},   {"MD", net::ValueType::Int},
        {"RS", net::ValueType::Int},    {"BS", net::ValueType::Int},
        {"ST", net::ValueType::Double}, {"WT", net::ValueType::Float},
        {"RL", net::ValueType::Float},  {"IW", net::ValueType::Bool},
        {"PU", net::ValueType::Bool},
    };
    // Two keys sharing a text would overwrite each other and leave fewer than nine entries, so the
    // size is checked before the types.
    ASSERT_EQ(t.Size(), std::size(expected));
    for (const auto& [key, type] : expected) {
        const net::Value* v = t.Find(key);
        ASSERT_NE(v, nullptr) << key;
        EXPECT_EQ(v->Type(), type) << key;
    }
    EXPECT_EQ(RoomProperty::Map.Read(t), "Rust");
    EXPECT_EQ(RoomProperty::BlueScore.Read(t), 3);
    EXPECT_EQ(RoomProperty::IsWeekly.Read(t), true);
}

TEST(RoomPropertyTest, MissingIsEmptyAndAnotherTypeThrowsNamingBoth) {
    net::Hashtable t;
    EXPECT_EQ(RoomProperty::IsWeekly.Read(t), std::nullopt);
    // The key converts to its text, which lets the test store an int past Write and its fixed
    // type.
    t.Set(std::string(RoomProperty::IsWeekly), net::Value(int32_t(1)));
    // Caught by hand instead of with EXPECT_THROW, because the message is examined too.
    try {
        (void)RoomProperty::IsWeekly.Read(t);
        FAIL() << "accepted an int for a bool key";
    } catch (const RoomPropertyTypeError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("\"IW\""), std::string::npos) << what;
        EXPECT_NE(what.find(net::TypeName(net::ValueType::Bool)), std::string::npos) << what;
    }
}

}  // namespace
