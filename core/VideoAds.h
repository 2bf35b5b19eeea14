#pragma once

#include <string>

// Rewarded-video counter of one free-coin zone.
struct VideoAds {
    int m_Count = 0;     // videos watched in the current window
    std::string m_Time;  // start of the current window

    bool operator==(const VideoAds&) const = default;
};
