/*
 * Checks the date type through fixed texts in the form year-month-day, a space, then
 * hour:minute:second. Parse returns an optional: the tests on reading look at has_value, while
 * those on arithmetic, weekdays and month ends dereference at once because their literals are
 * valid. Results are compared as formatted text or as single fields. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include "core/DateTime.h"

namespace {

TEST(DateTimeTest, ParseAndFormatRoundTrip) {
    const auto t = DateTime::Parse("2021-03-04 17:08:59");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->Year(), 2021);
    EXPECT_EQ(t->Month(), 3);
    EXPECT_EQ(t->Day(), 4);
    EXPECT_EQ(t->Hour(), 17);
    EXPECT_EQ(t->Minute(), 8);
    EXPECT_EQ(t->Second(), 59);
    EXPECT_EQ(t->Format(), "2021-03-04 17:08:59");
    // The server's reply may end with a line break.
    EXPECT_EQ(DateTime::Parse("  2021-03-04 17:08:59\r\n"), t);
}

TEST(DateTimeTest, RefusesWhatIsNotTheServerForm) {
    // The fields have fixed widths, so 2021-3-4 is refused, and so are a T separator, surrounding
    // quotes and trailing characters. Hour 24 and minute 60 are refused, not carried over.
    for (const char* text :
         {"", "2021-03-04", "2021-03-04T17:08:59", "2021-3-4 17:08:59", "2021-13-01 00:00:00",
          "2021-02-29 00:00:00", "2021-04-31 00:00:00", "2021-03-04 24:00:00",
          "2021-03-04 17:60:00", "2021-03-04 17:08:59x", "\"2021-03-04 17:08:59\"",
          "2021-03-04 17:08:5a", "+021-03-04 17:08:59"}) {
        EXPECT_FALSE(DateTime::Parse(text).has_value()) << text;
    }
    // 2024 is a leap year, so the day refused above for 2021 is accepted here.
    EXPECT_TRUE(DateTime::Parse("2024-02-29 23:59:59").has_value());
}

TEST(DateTimeTest, ArithmeticCrossesDaysMonthsAndYears) {
    const DateTime t = *DateTime::Parse("2020-12-31 23:59:59");
    EXPECT_EQ(t.AddSeconds(1).Format(), "2021-01-01 00:00:00");
    EXPECT_EQ(t.AddHours(1.0).Format(), "2021-01-01 00:59:59");
    EXPECT_EQ(t.AddHours(-24.0).Format(), "2020-12-30 23:59:59");
    EXPECT_EQ(t.AddMinutes(90).Format(), "2021-01-01 01:29:59");
    EXPECT_EQ(t.AddSeconds(3600).SecondsSince(t), 3600);
    // The result is signed, receiver minus argument: the earlier time minus the later one gives
    // -5.
    EXPECT_EQ(t.SecondsSince(t.AddSeconds(5)), -5);
    EXPECT_LT(t, t.AddSeconds(1));
    // Starts one second before 1970, so counting must also work from a negative offset to the Unix
    // epoch.
    EXPECT_EQ(DateTime::Parse("1969-12-31 23:59:59")->AddSeconds(1).Format(),
              "1970-01-01 00:00:00");
}

TEST(DateTimeTest, DayOfWeekCountsFromSunday) {
    EXPECT_EQ(DateTime::Parse("2021-03-04 17:08:59")->DayOfWeek(), 4);  // Thursday
    EXPECT_EQ(DateTime::Parse("2000-01-02 00:00:00")->DayOfWeek(), 0);  // Sunday
    EXPECT_EQ(DateTime::Parse("2026-12-26 12:00:00")->DayOfWeek(), 6);  // Saturday
    // 1970-01-01 was a Thursday, 4, so the day before must give 3. A plain remainder of a negative
    // day count would come out negative.
    EXPECT_EQ(DateTime::Parse("1969-12-31 00:00:00")->DayOfWeek(), 3);  // Wednesday
}

TEST(DateTimeTest, LastDayOfMonthKnowsLeapYears) {
    // Only the day changes; the time of day is kept.
    EXPECT_EQ(DateTime::Parse("2024-02-10 20:59:59")->LastDayOfMonth().Format(),
              "2024-02-29 20:59:59");
    EXPECT_EQ(DateTime::Parse("2023-02-10 01:00:00")->LastDayOfMonth().Day(), 28);
    // 2100 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
    EXPECT_EQ(DateTime::Parse("2100-02-01 00:00:00")->LastDayOfMonth().Day(), 28);
    EXPECT_EQ(DateTime::Parse("2000-02-01 00:00:00")->LastDayOfMonth().Day(), 29);
    EXPECT_EQ(DateTime::Parse("2021-12-31 00:00:00")->LastDayOfMonth().Day(), 31);
}

TEST(DateTimeTest, SpanText) {
    // The day part and its dot appear from 86400 seconds on, and the seven-digit fraction only
    // when there is one. 90061 is 86400 + 3600 + 60 + 1, hence 1.01:01:01.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"},     {59, "00:00:59"},          {3661, "01:01:01"},
        {86399, "23:59:59"}, {86400, "1.00:00:00"},     {90061, "1.01:01:01"},
        {-5, "-00:00:05"},   {1.5, "00:00:01.5000000"}, {864000 + 7200, "10.02:00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(DateTime::SpanText(seconds), text) << seconds;
    }
}

}  // namespace
