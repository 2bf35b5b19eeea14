/*
 * Signs the player in to the games service and passes achievements and scores on to it. Start sets
 * the service up and keeps the object across scene loads; CheckForAchievments looks a counter up
 * in the shared achievement table and reports a match. Results arrive in callbacks that only log,
 * so a failed report is not retried here.
 */
#include "core/GameServicesController.h"

#include <cstdint>

#include "core/ConnectionController.h"
#include "core/GameServicesProps.h"
#include "core/KVDAchievement.h"
#include "platform/services/games_service.h"

void GameServicesController::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* go = engine::GameObject::Create(kTemplateName);
        go->AddComponent<GameServicesController>();
        return go;
    });
    // Only hands over the function; the table is not built until the hook is called.
    ConnectionController::m_SetAchievements = &KVDAchievementTable::SetAchievements;
}

void GameServicesController::Start() {
    // Paired with Release in OnDestroy.
    ClaimIfFree(this);
    engine::Object::DontDestroyOnLoad(&gameObject());
    services::GamesService::Configure();
    services::GamesService::Initialize();
    services::GamesService::Activate();
    services::GamesService::Authenticate([](bool ok) {
        if (!ok) engine::Log::Warning("Faild To Authenticate !!!");
    });
}

void GameServicesController::OnDestroy() {
    Release(this);
}

void GameServicesController::CheckForAchievments(AchievementType aType, int _CurrentValue) {
    const auto& table = KVDAchievementTable::m_KVDAchievement;
    if (!table) return;
    for (const KVDAchievement& row : *table) {
        // The value must match exactly, so callers have to pass each step of a counter: killCount
        // 50 finds a row, 51 finds none.
        if (row.m_Type == aType && row.m_CompletionValue == _CurrentValue) {
            ReportAchievment(row.m_ID, 100);
            return;
        }
    }
}

void GameServicesController::ReportAchievment(std::string id, float progress) {
    services::GamesService::ReportProgress(id, progress, [](bool ok) {
        engine::Log::Info(ok ? "OnAchievmentSuccess !!!" : "OnAchievmentFailure !!!");
    });
}

void GameServicesController::SubmitScoreToLeaderBoard(int Score, int _ID) {
    // 0 selects the kills board, and any other id the experience board.
    const char* board =
        _ID != 0 ? GameServicesProps::leaderboard_experience : GameServicesProps::leaderboard_kills;
    services::GamesService::ReportScore(static_cast<std::int64_t>(Score), board, [](bool ok) {
        engine::Log::Info(std::string("ReportScore - ") + (ok ? "True" : "False"));
    });
}

void GameServicesController::ShowAchievementsUI() {
    services::GamesService::ShowAchievementsUI();
}

void GameServicesController::ShowLeaderBoard() {
    services::GamesService::ShowLeaderboardUI();
}
