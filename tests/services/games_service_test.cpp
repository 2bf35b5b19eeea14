/*
 * Takes the games service through sign-in, achievement and score reports, and its native screens.
 * Configure, Initialize and Activate have to succeed in that order before Authenticate can, and
 * reports are accepted only after a successful sign-in. Each of these results arrives one frame
 * after its call, which the `Result` helper checks while it turns the callback into a plain bool.
 * Accepted reports go to a JSON file in the data folder, which some tests read or damage directly.
 */
#include "platform/services/games_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/services/services.h"
#include "tests/support/test_world.h"

namespace {

using services::GamesService;

// Runs a call whose result arrives on a later frame.
template <class Call>
bool Result(TestWorld& world, Call call) {
    // Minus one means no answer yet, which exposes both a callback that comes too early and one
    // that never comes. The callback writes to this local, so it has to run within the single step
    // below and not after the return.
    int result = -1;
    call([&](bool ok) { result = ok ? 1 : 0; });
    EXPECT_EQ(result, -1);  // never in the same frame
    world.Step();
    EXPECT_NE(result, -1);
    return result == 1;
}

// A failed assertion here leaves only this helper, not the test that called it, so the caller
// would carry on without being signed in.
void SignIn(TestWorld& world) {
    GamesService::Configure();
    GamesService::Initialize();
    GamesService::Activate();
    ASSERT_TRUE(Result(world, [](auto cb) { GamesService::Authenticate(cb); }));
}

TEST(GamesService, SignInNeedsTheFullSetUp) {
    TestWorld world;
    EXPECT_FALSE(Result(world, [](auto cb) { GamesService::Authenticate(cb); }));
    GamesService::Initialize();  // before Configure: refused
    GamesService::Configure();
    GamesService::Activate();  // before Initialize: refused
    EXPECT_FALSE(GamesService::IsActive());
    // Configure is not repeated, since its call above was accepted. The refused Initialize and
    // Activate left nothing behind and have to be made again.
    GamesService::Initialize();
    GamesService::Activate();
    EXPECT_TRUE(Result(world, [](auto cb) { GamesService::Authenticate(cb); }));
    EXPECT_TRUE(GamesService::IsAuthenticated());
}

TEST(GamesService, FailedSignInRefusesReports) {
    TestWorld world;
    GamesService::FailAuthentication(true);
    GamesService::Configure();
    GamesService::Initialize();
    GamesService::Activate();
    EXPECT_FALSE(Result(world, [](auto cb) { GamesService::Authenticate(cb); }));
    EXPECT_FALSE(Result(
        world, [](auto cb) { GamesService::ReportProgress("achievement_first_blood", 100, cb); }));
    EXPECT_FALSE(
        Result(world, [](auto cb) { GamesService::ReportScore(5, "leaderboard_kills", cb); }));
    // An empty optional, not a progress of 0, shows that the refused report was not recorded.
    EXPECT_FALSE(GamesService::AchievementProgress("achievement_first_blood").has_value());
}

TEST(GamesService, ReportsAreRecordedInTheDataFile) {
    TestWorld world;
    SignIn(world);
    EXPECT_TRUE(Result(
        world, [](auto cb) { GamesService::ReportProgress("achievement_headhunter", 100, cb); }));
    EXPECT_TRUE(Result(
        world, [](auto cb) { GamesService::ReportProgress("achievement_headhunter", 100, cb); }));
    EXPECT_TRUE(Result(
        world, [](auto cb) { GamesService::ReportScore(1200, "leaderboard_experience", cb); }));
    EXPECT_TRUE(Result(
        world, [](auto cb) { GamesService::ReportScore(800, "leaderboard_experience", cb); }));
    // An empty achievement id is refused even for a signed-in player.
    EXPECT_FALSE(Result(world, [](auto cb) { GamesService::ReportProgress("", 100, cb); }));

    // The best score and the last one are kept apart: after 1200 and then 800 the best stays 1200
    // while the file holds 800 as `last`. Repeating an achievement at 100 leaves its progress at
    // 100 and raises `reports` to 2.
    EXPECT_EQ(GamesService::AchievementProgress("achievement_headhunter"), 100.0);
    EXPECT_EQ(GamesService::BestScore("leaderboard_experience"), 1200);
    EXPECT_EQ(GamesService::FilePath(), world.DataDir() + "/games_service.json");
    std::ifstream in(GamesService::FilePath());
    const auto json = nlohmann::json::parse(in);
    EXPECT_EQ(json["achievements"]["achievement_headhunter"]["reports"], 2);
    EXPECT_EQ(json["scores"]["leaderboard_experience"]["last"], 800);
}

TEST(GamesService, CorruptRecordIsReplacedAndUnwritableOneFails) {
    TestWorld world;
    SignIn(world);
    // The closing brace is left out, so this text does not parse. The next report starts a fresh
    // record, with a warning, and still succeeds.
    std::ofstream(GamesService::FilePath()) << R"({"achievements": [1, 2], "scores": 7)";
    EXPECT_TRUE(
        Result(world, [](auto cb) { GamesService::ReportScore(3, "leaderboard_kills", cb); }));
    EXPECT_EQ(GamesService::BestScore("leaderboard_kills"), 3);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "unreadable"));

    // This text does parse, but holds an array and a number where the record has objects, so the
    // shape has to be checked as well as the syntax.
    std::ofstream(GamesService::FilePath()) << R"({"achievements": [1, 2], "scores": 7})";
    EXPECT_TRUE(
        Result(world, [](auto cb) { GamesService::ReportScore(4, "leaderboard_kills", cb); }));
    EXPECT_EQ(GamesService::BestScore("leaderboard_kills"), 4);

    const std::string blocker = world.DataDir() + "/file";
    std::ofstream(blocker) << "x";
    services::SetDataDir(blocker);  // the record would go under a plain file
    EXPECT_FALSE(
        Result(world, [](auto cb) { GamesService::ReportScore(5, "leaderboard_kills", cb); }));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Games service: cannot write"));
}

TEST(GamesService, NativeScreensAreLogged) {
    TestWorld world;
    GamesService::ShowAchievementsUI();
    GamesService::ShowLeaderboardUI();
    GamesService::ShowLeaderboardUI();
    EXPECT_EQ(GamesService::AchievementsUIShown(), 1);
    EXPECT_EQ(GamesService::LeaderboardUIShown(), 2);
    EXPECT_TRUE(engine::Log::Contains("leaderboards screen"));
}

}  // namespace
