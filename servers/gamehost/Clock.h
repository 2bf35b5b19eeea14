#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace gamehost {

using TimePoint = std::chrono::system_clock::time_point;

// Injected so tests can move time without sleeping.
using Clock = std::function<TimePoint()>;

inline Clock SystemClock() {
    return [] { return std::chrono::system_clock::now(); };
}

// "yyyy-MM-dd HH:mm:ss" in UTC: the form the game parses and writes back.
std::string FormatDataHostTime(TimePoint t);

// "yyyy-MM-ddTHH:mm:ss" in UTC, as the status post answers it (inside JSON quotes).
std::string FormatIsoTime(TimePoint t);

int64_t UnixSeconds(TimePoint t);

}  // namespace gamehost
