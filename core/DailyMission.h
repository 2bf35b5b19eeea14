#pragma once

#include <optional>
#include <string>

#include "core/Mission.h"

// One mission slot of the profile.
struct DailyMission {
    std::optional<Mission> CurrentMission;
    float m_CompleteAmount = 0.0f;  // progress
    std::string m_CompleteTime;     // server time of completion

    bool operator==(const DailyMission&) const = default;
};
