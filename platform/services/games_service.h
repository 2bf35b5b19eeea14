#pragma once
// Online-games service stand-in: sign-in, achievement progress and leaderboard scores,
// recorded in <data dir>/games_service.json. Results arrive on a later frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace services {

class GamesService {
public:
    using ResultHandler = std::function<void(bool ok)>;

    static void Configure();
    static void Initialize();
    static void Activate();
    static bool IsActive();

    // Fails unless configured, initialised and activated (or when made to fail).
    static void Authenticate(ResultHandler done);
    static bool IsAuthenticated();

    // Fail before sign-in, for an empty id, and when the record cannot be written.
    static void ReportProgress(const std::string& achievementId, double progress,
                               ResultHandler done);
    static void ReportScore(std::int64_t score, const std::string& boardId, ResultHandler done);

    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
    static int AchievementsUIShown();
    static int LeaderboardUIShown();

    // From the record file.
    static std::optional<double> AchievementProgress(const std::string& achievementId);
    static std::optional<std::int64_t> BestScore(const std::string& boardId);
    static std::string FilePath();

    static void FailAuthentication(bool fail);
};

}  // namespace services
