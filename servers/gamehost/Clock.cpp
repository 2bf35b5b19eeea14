/*
 * Renders time points as UTC text in whole seconds, both public forms sharing Format and differing
 * only in the separator.
 */
#include "servers/gamehost/Clock.h"

#include <cstdio>
#include <ctime>

namespace gamehost {

namespace {

std::string Format(TimePoint t, char separator) {
    std::time_t secs = static_cast<std::time_t>(UnixSeconds(t));
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, separator, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

int64_t UnixSeconds(TimePoint t) {
    // floor rounds down, so half a second before the epoch gives -1, where a truncating cast would
    // give 0.
    return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::string FormatDataHostTime(TimePoint t) {
    return Format(t, ' ');
}

std::string FormatIsoTime(TimePoint t) {
    return Format(t, 'T');
}

}  // namespace gamehost
