/*
 * Drives the games-service controller against a local service whose results land in a JSON file,
 * and checks which achievements, scores and screens reach it. Game values go to
 * CheckForAchievments, which looks them up in a static table and reports a row only when the value
 * equals the row's own. The table is separate from the controller, so tests that expect
 * achievement reports from it call SetAchievements first. Results are read back from the service
 * and the log after a few frames.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "core/ConnectionController.h"
#include "core/GameProps.h"
#include "core/GameServicesController.h"
#include "core/GameServicesProps.h"
#include "core/KVDAchievement.h"
#include "platform/engine/engine.h"
#include "platform/services/games_service.h"
#include "tests/support/test_world.h"

namespace {

using services::GamesService;
using P = GameServicesProps;

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both scenes get empty builders, so they can be loaded by name without any content.
        engine::SceneManager::Register("Connection", [] {});
        engine::SceneManager::Register("MainMenu", [] {});
        engine::Runtime::Get().LoadSceneNow("Connection");
        // Has to come before Create, which instantiates the controller by this template name.
        GameServicesController::RegisterTemplate();
    }

    // Created as the start-up scene does it, signed in once its start has run.
    GameServicesController& Create() {
        engine::Object::Instantiate(GameServicesController::kTemplateName);
        world.Step(3);
        // Relies on the controller having set its static pointer within the three frames, as it is
        // dereferenced directly.
        return *GameServicesController::instance;
    }

    // Counts how often an id was reported by reading the service's file, because
    // AchievementProgress gives only the progress value. An id without progress returns 0 before
    // the file is opened.
    static long long Reports(const std::string& id) {
        const auto progress = GamesService::AchievementProgress(id);
        if (!progress) return 0;
        std::ifstream in(GamesService::FilePath());
        const auto json = nlohmann::json::parse(in);
        return json["achievements"][id]["reports"].get<long long>();
    }

    // Built with the fixture, so the runtime exists before SetUp loads a scene, and each test
    // starts with its own world.
    TestWorld world;
};

TEST_F(GameServicesTest, TheTableIsBuiltOnceWithItsFifteenRows) {
    EXPECT_FALSE(KVDAchievementTable::m_KVDAchievement.has_value());
    KVDAchievementTable::SetAchievements();
    // The second call must leave the table alone: 15 rows are expected below, not 30.
    KVDAchievementTable::SetAchievements();
    ASSERT_TRUE(KVDAchievementTable::m_KVDAchievement.has_value());
    const auto& table = *KVDAchievementTable::m_KVDAchievement;
    // An ASSERT, because the checks below index up to row 14 and would read past the end of a
    // shorter table.
    ASSERT_EQ(table.size(), 15u);
    EXPECT_EQ(table[0].m_Type, AchievementType::customizer);
    EXPECT_EQ(table[0].m_ID, P::achievement_customizer);
    EXPECT_EQ(table[0].m_CompletionValue, 1);
    EXPECT_EQ(table[13].m_Type, AchievementType::headshot);
    EXPECT_EQ(table[13].m_ID, P::achievement_headhunter);
    EXPECT_EQ(table[13].m_CompletionValue, 50);
    EXPECT_EQ(table[14].m_ID, P::achievement_pharmacist);
}

TEST_F(GameServicesTest, TheStartUpSceneIsHandedTheTableBuilder) {
    ASSERT_TRUE(ConnectionController::m_SetAchievements);
    // Calls the builder through ConnectionController's hook, with no direct SetAchievements call,
    // and expects it to fill the same static table.
    ConnectionController::m_SetAchievements();
    EXPECT_EQ(KVDAchievementTable::m_KVDAchievement->size(), 15u);
}

TEST_F(GameServicesTest, StartSignsInAndSurvivesSceneLoads) {
    GameServicesController& gs = Create();
    EXPECT_TRUE(GamesService::IsAuthenticated());
    EXPECT_FALSE(engine::Log::Contains("Faild To Authenticate !!!"));
    engine::SceneManager::LoadScene("MainMenu");
    world.Step(2);
    EXPECT_EQ(GameServicesController::instance, &gs);
    EXPECT_FALSE(gs.IsDestroyed());
}

TEST_F(GameServicesTest, FailedSignInIsLogged) {
    // Must be set before Create, since the controller signs in during the frames that Create
    // steps.
    GamesService::FailAuthentication(true);
    Create();
    EXPECT_FALSE(GamesService::IsAuthenticated());
    EXPECT_TRUE(engine::Log::Contains("Faild To Authenticate !!!"));
}

TEST_F(GameServicesTest, KillsUnlockOnlyAtTheirExactValues) {
    KVDAchievementTable::SetAchievements();
    GameServicesController& gs = Create();
    // Counted one by one, as the kills statistic is.
    for (int kills = 1; kills <= 320; ++kills)
        gs.CheckForAchievments(AchievementType::killCount, kills);
    world.Step(2);
    // A count of exactly 1 is what shows the match is by equality. If reaching a value were
    // enough, a low row would be reported again on every later kill up to 320.
    const std::map<std::string, long long> expected = {
        {P::achievement_first_blood, 1}, {P::achievement_predator, 1},
        {P::achievement_destroyer, 1},   {P::achievement_beast, 1},
        {P::achievement_terminator, 1},  {P::achievement_annihilator, 1},
    };
    for (const auto& [id, n] : expected) EXPECT_EQ(Reports(id), n) << id;
    EXPECT_DOUBLE_EQ(*GamesService::AchievementProgress(P::achievement_first_blood), 100.0);
    EXPECT_TRUE(engine::Log::Contains("OnAchievmentSuccess !!!"));
}

TEST_F(GameServicesTest, ReportsFollowTheTableExactly) {
    KVDAchievementTable::SetAchievements();
    GameServicesController& gs = Create();
    struct Case {
        AchievementType type;
        int value;
        const char* id;  // nullptr: nothing reported
    };
    const Case cases[] = {
        {AchievementType::killCount, 2, nullptr},
        {AchievementType::ammo, 1, nullptr},
        {AchievementType::ammo, 3, nullptr},
        {AchievementType::skinner, 1, nullptr},
        {AchievementType::armor, 4, nullptr},  // passed 3 without a report at 3
        {AchievementType::collector, 5, P::achievement_collector},
        {AchievementType::customizer, 1, P::achievement_customizer},
        {AchievementType::medkit, 3, P::achievement_pharmacist},
        {AchievementType::captureTheFlag, 1, P::achievement_flag_bearer},
    };
    // All cases share one controller and one file, so reports add up. Each expected id appears in
    // a single case, which keeps its count at 1.
    for (const Case& c : cases) {
        gs.CheckForAchievments(c.type, c.value);
        world.Step(2);
        // Rows with a null id are not checked here; a stray report for another id would show in
        // the file's total after the loop.
        if (c.id) {
            EXPECT_EQ(Reports(c.id), 1) << c.id;
        }
    }
    EXPECT_FALSE(GamesService::AchievementProgress(P::achievement_full_metal_jacket).has_value());
    std::ifstream in(GamesService::FilePath());
    // Four is the number of cases above that name an id: collector, customizer, pharmacist and
    // flag bearer.
    EXPECT_EQ(nlohmann::json::parse(in)["achievements"].size(), 4u);
}

TEST_F(GameServicesTest, AReportIsSentEachTimeTheValueIsPassed) {
    KVDAchievementTable::SetAchievements();
    GameServicesController& gs = Create();
    gs.CheckForAchievments(AchievementType::headshot, 50);
    // The controller keeps no memory of what it has reported, so 50 headshots passed twice match
    // the row for 50 twice and send two reports.
    gs.CheckForAchievments(AchievementType::headshot, 50);
    world.Step(2);
    EXPECT_EQ(Reports(P::achievement_headhunter), 2);
}

TEST_F(GameServicesTest, WithoutTheTableNothingIsReported) {
    GameServicesController& gs = Create();
    // SetAchievements was not called in this test, so the lookup has to cope with a table that
    // holds no value.
    gs.CheckForAchievments(AchievementType::killCount, 1);
    world.Step(2);
    EXPECT_FALSE(GamesService::AchievementProgress(P::achievement_first_blood).has_value());
}

TEST_F(GameServicesTest, ScoresGoToTheBoardOfTheirId) {
    GameServicesController& gs = Create();
    // The second argument picks the board: 1 is experience and 0 is kills. Sending 1 first means a
    // board chosen by call order would fail the checks.
    gs.SubmitScoreToLeaderBoard(4200, 1);
    gs.SubmitScoreToLeaderBoard(37, 0);
    world.Step(2);
    EXPECT_EQ(GamesService::BestScore(P::leaderboard_experience), 4200);
    EXPECT_EQ(GamesService::BestScore(P::leaderboard_kills), 37);
    EXPECT_TRUE(engine::Log::Contains("ReportScore - True"));
}

TEST_F(GameServicesTest, FailedReportsAreOnlyLogged) {
    GamesService::FailAuthentication(true);
    GameServicesController& gs = Create();
    // With sign-in refused, both the score and the achievement report fail. The controller logs
    // each failure, and no best score is kept.
    gs.SubmitScoreToLeaderBoard(10, 0);
    gs.ReportAchievment(P::achievement_beast, 100);
    world.Step(2);
    EXPECT_TRUE(engine::Log::Contains("ReportScore - False"));
    EXPECT_TRUE(engine::Log::Contains("OnAchievmentFailure !!!"));
    EXPECT_FALSE(GamesService::BestScore(P::leaderboard_kills).has_value());
}

TEST_F(GameServicesTest, OpensTheServiceScreens) {
    GameServicesController& gs = Create();
    gs.ShowAchievementsUI();
    gs.ShowLeaderBoard();
    // The service counts calls, not whether a screen is open, so the second call brings the
    // leaderboard count to 2.
    gs.ShowLeaderBoard();
    EXPECT_EQ(GamesService::AchievementsUIShown(), 1);
    EXPECT_EQ(GamesService::LeaderboardUIShown(), 2);
}

}  // namespace
