#pragma once

#include <string>

#include "core/GameProps.h"
#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"

// The game's side of the online-games service: sign-in at start, achievements unlocked by
// exact statistic values, the two leaderboard scores and the service's own screens. One per
// process, on an object kept across scene loads.
class GameServicesController : public engine::Component,
                               private SceneSingleton<GameServicesController> {
public:
    static inline GameServicesController*& instance = s_Instance;

    static constexpr const char* kTemplateName = "GameServicesController";
    // The object template the start-up scene creates the wrapper from; also hands the
    // start-up scene the builder of the achievement table.
    static void RegisterTemplate();

    void Start() override;
    void OnDestroy() override;

    // Reports the first achievement whose kind is aType and whose value is exactly
    // _CurrentValue; any other value reports nothing.
    void CheckForAchievments(AchievementType aType, int _CurrentValue);
    void ReportAchievment(std::string id, float progress);
    // _ID 0: the kills board; any other: the experience board.
    void SubmitScoreToLeaderBoard(int Score, int _ID);
    void ShowAchievementsUI();
    void ShowLeaderBoard();
};
