#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A UTC date-time to the second, in the server-clock text form "yyyy-MM-dd HH:mm:ss".
// Every time text the game stores or compares goes through this type, so one parse reads
// back what Format wrote, whatever the locale.
class DateTime {
public:
    DateTime() = default;

    // Fields are not range-checked here; use Parse for outside text.
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    static DateTime FromUnixSeconds(std::int64_t seconds) { return DateTime(seconds); }

    // "yyyy-MM-dd HH:mm:ss"; blanks and line ends around it are ignored. Nothing else reads.
    static std::optional<DateTime> Parse(std::string_view text);
    std::string Format() const;

    DateTime AddSeconds(std::int64_t seconds) const { return DateTime(m_Seconds + seconds); }
    // Rounded to the nearest second.
    DateTime AddHours(double hours) const;
    DateTime AddMinutes(double minutes) const;

    // this - other, in seconds.
    std::int64_t SecondsSince(const DateTime& other) const { return m_Seconds - other.m_Seconds; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 0 Sunday ... 6 Saturday.
    int DayOfWeek() const;
    std::int64_t UnixSeconds() const { return m_Seconds; }

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    // The same time of day on the last day of this date's month.
    DateTime LastDayOfMonth() const;

    // The standard span text: "[-][d.]hh:mm:ss", followed by ".fffffff" when the span has a
    // fraction of a second. Callers that show whole seconds cut it before the first ".".
    static std::string SpanText(double seconds);

    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(std::int64_t seconds) : m_Seconds(seconds) {}
    struct Civil {
        int year, month, day, hour, minute, second;
    };
    Civil ToCivil() const;

    std::int64_t m_Seconds = 0;  // since 1970-01-01 00:00:00 UTC
};
