/*
 * Converts between calendar fields, text and a single count of seconds since 1970-01-01 00:00:00,
 * on which the arithmetic is done. Parse checks a text and goes through FromCivil to the count;
 * Format and the field getters go back through ToCivil. The two day-count helpers are inverses of
 * each other, and FloorDiv makes dates before 1970 work. No time zone is applied anywhere.
 * SpanText stands apart and formats a duration.
 */
#include "core/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end and lets one formula give
    // the day of the year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
    // 4 * 146097 + 135080 is 719468, so the result is 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reverses DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which is
// January; January and February belong to the next calendar year, hence the 1 added to reach 1970.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Rounds down where C++ division rounds towards zero. For -1 / 86400 it gives -1, not 0, so one
// second before 1970 falls on the day before.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > text.size()) return false;
    for (std::size_t i = pos; i < pos + count; ++i) {
        // Checked by hand because from_chars would accept a minus sign, as in "-5".
        if (text[i] < '0' || text[i] > '9') return false;
    }
    auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + pos + count, out);
    return ec == std::errc() && ptr == text.data() + pos + count;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Does no range checks: the time parts are simply added up, so minute 90 runs into the next hour.
// Parse validates before calling.
DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    return DateTime(DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 +
                    second);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // The size is tested first, which makes the fixed indexes after it valid. The only layout
    // accepted is like "2024-02-29 08:30:00".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    int y, mo, d, h, mi, s;
    if (!ReadDigits(text, 0, 4, y) || !ReadDigits(text, 5, 2, mo) || !ReadDigits(text, 8, 2, d) ||
        !ReadDigits(text, 11, 2, h) || !ReadDigits(text, 14, 2, mi) ||
        !ReadDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    // The month is tested before DaysInMonth uses it. No lower bound is needed for the time parts,
    // since ReadDigits yields no negative numbers.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    return FromCivil(y, mo, d, h, mi, s);
}

std::string DateTime::Format() const {
    const Civil c = ToCivil();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

// Rounds to the nearest whole second, as the count holds no fractions: 1.5 hours add 5400 seconds,
// 0.0001 hours add none.
DateTime DateTime::AddHours(double hours) const {
    return AddSeconds(static_cast<std::int64_t>(std::llround(hours * 3600.0)));
}

DateTime DateTime::AddMinutes(double minutes) const {
    return AddSeconds(static_cast<std::int64_t>(std::llround(minutes * 60.0)));
}

DateTime::Civil DateTime::ToCivil() const {
    const std::int64_t days = FloorDiv(m_Seconds, kSecondsPerDay);
    // Flooring keeps the rest between 0 and 86399, also for negative counts: -1 gives day -1 and
    // rest 86399, which is 1969-12-31 23:59:59.
    const std::int64_t rest = m_Seconds - days * kSecondsPerDay;
    Civil c{};
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

int DateTime::Year() const {
    return ToCivil().year;
}
int DateTime::Month() const {
    return ToCivil().month;
}
int DateTime::Day() const {
    return ToCivil().day;
}
int DateTime::Hour() const {
    return ToCivil().hour;
}
int DateTime::Minute() const {
    return ToCivil().minute;
}
int DateTime::Second() const {
    return ToCivil().second;
}

int DateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday.
    const std::int64_t days = FloorDiv(m_Seconds, kSecondsPerDay);
    // Sunday is 0, so day 0 gives 4. The second modulo lifts negative remainders: day -5 gives -1,
    // then 6, a Saturday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month gives 0 instead of reading outside the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Changes only the day and keeps the time: 2024-02-10 08:00:00 becomes 2024-02-29 08:00:00.
DateTime DateTime::LastDayOfMonth() const {
    const Civil c = ToCivil();
    return FromCivil(c.year, c.month, DaysInMonth(c.year, c.month), c.hour, c.minute, c.second);
}

std::string DateTime::SpanText(double seconds) {
    // Work in ticks of 100 ns, as the standard span text shows seven fraction digits.
    std::int64_t ticks = static_cast<std::int64_t>(std::llround(seconds * 1e7));
    std::string out;
    // The sign is written once in front, so the divisions below work on a positive number.
    if (ticks < 0) {
        out += '-';
        ticks = -ticks;
    }
    const std::int64_t whole = ticks / 10000000;
    const std::int64_t fraction = ticks % 10000000;
    const std::int64_t days = whole / 86400;
    char buf[64];
    // Days and fraction appear only when they are not zero: 90061.5 seconds give
    // "1.01:01:01.5000000", and 61 seconds give "00:01:01".
    if (days > 0) {
        std::snprintf(buf, sizeof buf, "%lld.", static_cast<long long>(days));
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(whole / 3600 % 24),
                  static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
    out += buf;
    if (fraction != 0) {
        std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(fraction));
        out += buf;
    }
    return out;
}
