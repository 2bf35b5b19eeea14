#pragma once

#include <optional>
#include <string>
#include <vector>

// Defined with its values in GameProps.h; only named here, so that header can include this.
enum class AchievementType : int;

// One achievement of the online-games service and the statistic value that unlocks it.
struct KVDAchievement {
    KVDAchievement(AchievementType type, std::string id, int completionValue)
        : m_Type(type), m_ID(std::move(id)), m_CompletionValue(completionValue) {}

    AchievementType m_Type;
    std::string m_ID;
    int m_CompletionValue;
};

// The achievement table as GameProps holds it (GameProps derives from this, so the members
// read GameProps::m_KVDAchievement and GameProps::SetAchievements). Built once per process.
class KVDAchievementTable {
public:
    static std::optional<std::vector<KVDAchievement>> m_KVDAchievement;
    // Creates the table when it does not exist yet; otherwise leaves it as it is.
    static void SetAchievements();
};
