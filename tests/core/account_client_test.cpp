/*
 * Runs the account client against a fake web API and checks which requests it sends, which scene
 * it ends in and what it stores. GetUser first asks whether the account is online elsewhere, then
 * fetches the record, and from there imports it, hands it to the main menu, creates an account or
 * stops on a notice. Later posts send status, stats, points and prize clears, and a refused token
 * is renewed through the login. Routes must be set before the frames are run, since replies arrive
 * while the world is stepped.
 */
#include <gtest/gtest.h>

#include "core/SceneName.h"
#include "tests/core/account_fixture.h"

namespace {

using namespace account_test;
using nlohmann::ordered_json;

// Replaces the screens with callbacks that record what the client would show. They write into this
// fixture, so each test starts from zero counters and empty values.
class ClientTest : public AccountTest {
protected:
    void SetUp() override {
        Client();
        screens.connectionShowUserIsOnline = [this] { ++connectionOnline; };
        screens.connectionShowInfoMenu = [this](const std::string& text) { info = text; };
        screens.mainMenuShowUserIsOnline = [this] { ++mainMenuOnline; };
        screens.mainMenuShowFoundUserInDB = [this](const Users& u) { found = u; };
        screens.mainMenuShowMonthlyUsers = [this](const std::vector<Users>& b) { board = b; };
        UsersController::m_Screens = screens;
    }

    // An empty array is the server's way of saying that no device uses the account.
    void Nobody() { fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, "[]"); }
    // Makes the fetch return the given record, so a test can alter a good one and see how the
    // client takes it.
    void Account(const Users& u) {
        fake.Route("GET", "/api/QV_GetUser").Respond(200, u.ToJsonText());
    }
    // Steps enough frames for a chain of requests and the scene change after it. Tests where a
    // token is renewed in the middle of the chain use more.
    void Run(int frames = 6) { world.Step(frames); }

    UsersController::Screens screens;
    int connectionOnline = 0;
    int mainMenuOnline = 0;
    std::string info;
    // Empty means the callback was not called, which an empty record or list could not tell apart.
    std::optional<Users> found;
    std::optional<std::vector<Users>> board;
};

// --- account step ---------------------------------------------------------------------------

TEST_F(ClientTest, WithoutAnIdTheMainMenuLoadsAtOnceAndNothingIsSent) {
    // Removing the saved profile first shows that the path without an id writes a new one.
    store::Prefs::DeleteKey(IC::kSaveKey);
    Client().GetUser("");
    Run();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_TRUE(store::Prefs::HasKey(IC::kSaveKey));
    EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(ClientTest, AnEmptyIdIsTakenFromThePreference) {
    SignIn("alice");
    // The id in memory is cleared after signing in, so the stored preference is the one place left
    // to find it.
    Client().m_FBID.clear();
    Nobody();
    Account(GoodRecord());
    Client().GetUser("");
    Run();
    EXPECT_EQ(Client().m_FBID, "alice");
    EXPECT_EQ(Count("GET", "QV_GetUser"), 1u);
}

TEST_F(ClientTest, TheIdIsEscapedIntoTheQuery) {
    Nobody();
    fake.Route("GET", "/api/QV_GetUser").Respond(200, "null");
    Client().GetUser("a&b=c #d");
    Run();
    ASSERT_TRUE(Last("QV_IsUserOnline"));
    // Unescaped, the & would start a second parameter and the # would cut the query short. The
    // space becomes %20, not a plus sign.
    EXPECT_EQ(Last("QV_IsUserOnline")->path, "/api/QV_IsUserOnline?FBID=a%26b%3Dc%20%23d");
    EXPECT_EQ(Last("QV_GetUser")->path, "/api/QV_GetUser?FBID=a%26b%3Dc%20%23d");
}

TEST_F(ClientTest, NobodyOnlineOrThisDeviceLeadsToTheFetch) {
    // A reply naming this very device must not lock the player out, for instance when its own last
    // session is still on record.
    const std::string self = Online{engine::Device::UniqueIdentifier(), "alice"}.ToJsonText();
    for (const std::string& reply : {std::string(""), std::string("[]"), self}) {
        fake.ClearRoutes();
        fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, reply);
        Account(GoodRecord());
        // The fake keeps its requests across the loop, so each round compares with the count
        // before it.
        const std::size_t before = Count("GET", "QV_GetUser");
        Client().GetUser("alice");
        Run();
        EXPECT_EQ(Count("GET", "QV_GetUser"), before + 1) << reply;
    }
}

TEST_F(ClientTest, AnotherDeviceShowsTheNoticeOfTheActiveSceneOnly) {
    // The device name differs from this device's identifier, so the account counts as in use
    // elsewhere.
    fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, Online{"tablet", "alice"}.ToJsonText());
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(connectionOnline, 1);
    EXPECT_EQ(mainMenuOnline, 0);

    // The same reply now arrives in the other scene: that scene's notice goes up, the first stays
    // at 1, and in neither case is the record fetched.
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(connectionOnline, 1);
    EXPECT_EQ(mainMenuOnline, 1);
    EXPECT_EQ(Count("GET", "QV_GetUser"), 0u);
}

TEST_F(ClientTest, AnUnreadableOnlineReplyRestartsAtConnection) {
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    // An HTML page with status 200 is not JSON, so the client cannot tell who is online and must
    // not go on to the fetch.
    fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, "<html>");
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(Scene(), "Connection");
    EXPECT_EQ(Count("GET", "QV_GetUser"), 0u);
}

// From "Connection" itself a restart would rerun start-up at once, for ever while the web
// API stays unreachable: the player gets the connection notice and its retry instead.
TEST_F(ClientTest, AnAccountStepThatCannotGoOnInConnectionStopsOnItsNotice) {
    int loads = 0;
    // Counts loads of the start-up scene. Its name alone would not show a reload, as it is the
    // same before and after.
    engine::SceneManager::Register(SceneName::Connection, [&loads] { ++loads; });
    engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
    Client();
    // The first reply does not parse, the second parses but names no device, and the third passes
    // the check, so that the fetch then fails on the network. Each ends in its own notice.
    const std::pair<const char*, const char*> cases[] = {
        {"<html>", "Your account could not be checked: Online record is not JSON"},
        {"null", "Your account could not be checked: the reply names no device"},
        {"[]", "Please check your connection"},
    };
    for (const auto& [online, message] : cases) {
        fake.ClearRoutes();
        fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, online);
        fake.Route("GET", "/api/QV_GetUser").NetworkError("Cannot connect to destination host");
        // Set back for each round, so the load made before the loop is not counted either.
        loads = 0;
        info.clear();
        Client().GetUser("alice");
        Run();
        EXPECT_EQ(loads, 0) << online;
        EXPECT_EQ(Scene(), "Connection") << online;
        EXPECT_EQ(info, message) << online;
    }
    // A failed check or fetch says nothing about whether the account exists, so none may be
    // created.
    EXPECT_EQ(Count("POST", "QV_AddNewUser"), 0u);
    EXPECT_TRUE(engine::Log::Contains("Error occured: Cannot connect to destination host"));
}

TEST_F(ClientTest, AFetchedAccountIsImportedAndStartsTheStatusPostsOnce) {
    SignIn("alice");
    // Status posts repeat every 2 s here, which sets the count expected after the 4 s below.
    IC::m_DBUpdateTime = 2;
    Nobody();
    Account(GoodRecord());
    fake.Route("POST", "/api/QV_UpdateStatus").Respond(200, "\"2026-12-26T10:20:30\"");
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(IC::CoinBalance, 1234);
    EXPECT_TRUE(Client().IsInvoking("TimeBasedUserUpdate"));
    EXPECT_EQ(Count("POST", "QV_UpdateStatus"), 1u);  // the first one at once
    // The reply is kept as it came, with its JSON quotes.
    EXPECT_EQ(IC::m_PlayerData->m_CurrentDate, "\"2026-12-26T10:20:30\"");
    // No prize clear was pending: none is sent and no record is missing.
    EXPECT_EQ(Count("POST", "QV_ClearMonthlyPoints") + Count("POST", "QV_ClearWeeklyPoints"), 0u);
    EXPECT_FALSE(engine::Log::Contains("No User From DB in Memory"));

    // A second import, from "Connection" again, keeps the one repetition.
    engine::Runtime::Get().LoadSceneNow("Connection");
    Client().GetUser("alice");
    Run();
    world.StepSeconds(4.0f);
    // One post from the first import and two in the 4 s after the second. Had the second import
    // started a repetition of its own, there would be more.
    EXPECT_EQ(Count("POST", "QV_UpdateStatus"), 3u);
    const ordered_json status = ordered_json::parse(Last("QV_UpdateStatus")->body);
    EXPECT_EQ(status["DeviceID"], engine::Device::UniqueIdentifier());
    EXPECT_EQ(status["FBID"], "alice");
}

TEST_F(ClientTest, AnAccountFoundWhileInTheMainMenuIsOnlyHandedToIt) {
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    Nobody();
    Account(GoodRecord());
    Client().GetUser("alice");
    Run();
    // In the main menu the record goes to the callback alone. The balance stays as it was and no
    // status posts start, so the menu decides what happens next.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->coins, 1234);
    EXPECT_NE(IC::CoinBalance, 1234);
    EXPECT_FALSE(Client().IsInvoking("TimeBasedUserUpdate"));
}

TEST_F(ClientTest, NoAccountCreatesItFromTheProfileThenRestarts) {
    struct Case {
        const char* reply;
    } cases[] = {{"null"}, {""}};
    for (const Case& c : cases) {
        // The round before stored the id, so it is removed; otherwise the check below would pass
        // without a new creation.
        store::Prefs::DeleteKey(UsersController::kFBIDKey);
        fake.ClearRoutes();
        Nobody();
        fake.Route("GET", "/api/QV_GetUser").Respond(200, c.reply);
        fake.Route("POST", "/api/QV_AddNewUser").Respond(200, "\"OK\"");
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        const std::size_t before = Count("POST", "QV_AddNewUser");
        Client().GetUser("bob");
        Run();
        EXPECT_EQ(Count("POST", "QV_AddNewUser"), before + 1) << c.reply;
        const ordered_json body = ordered_json::parse(Last("QV_AddNewUser")->body);
        EXPECT_EQ(body["FBID"], "bob");
        EXPECT_EQ(body["Weapons"], "0,1,7,3,4,8");
        // The id is stored once the server has confirmed the account. The restart at Connection
        // then finds it there.
        EXPECT_EQ(store::Prefs::GetString(UsersController::kFBIDKey), "bob") << c.reply;
        EXPECT_EQ(Scene(), "Connection") << c.reply;
    }
}

TEST_F(ClientTest, ACreationThatNeverArrivedLeavesTheIdUnstored) {
    Nobody();
    fake.Route("GET", "/api/QV_GetUser").Respond(200, "null");
    // The post fails on the network, so it is unknown whether the account exists. The id stays
    // unstored while start-up runs again.
    fake.Route("POST", "/api/QV_AddNewUser").NetworkError();
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    Client().GetUser("bob");
    Run();
    EXPECT_FALSE(store::Prefs::HasKey(UsersController::kFBIDKey));
    EXPECT_EQ(Scene(), "Connection");
}

TEST_F(ClientTest, ANetworkErrorOfTheFetchRestartsAtConnection) {
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    Nobody();
    fake.Route("GET", "/api/QV_GetUser").NetworkError();
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(Scene(), "Connection");
    // A lost fetch is not an answer, so it must not lead to a new account.
    EXPECT_EQ(Count("POST", "QV_AddNewUser"), 0u);
}

TEST_F(ClientTest, AnErrorStatusIsNeverTakenForAMissingAccount) {
    // Both errors carry the body null, which with status 200 would mean no account. The status has
    // to be judged before the body, or a server fault would create a second account.
    const std::pair<const char*, const char*> cases[] = {
        {"QV_IsUserOnline", "Your account could not be checked: the server answered HTTP 500"},
        {"QV_GetUser", "Your account could not be read: the server answered HTTP 500"},
    };
    for (const auto& [function, message] : cases) {
        fake.ClearRoutes();
        Nobody();
        fake.Route("GET", "/api/QV_GetUser").Respond(200, "null");
        // For the fetch this route replaces the one set just above; for the online check that one
        // stays, and must not be reached.
        fake.Route("GET", std::string("/api/") + function).Respond(500, "null");
        info.clear();
        Client().GetUser("alice");
        Run();
        EXPECT_EQ(Count("POST", "QV_AddNewUser"), 0u) << function;
        // In the start-up scene the player gets a notice of what failed, not a loop.
        EXPECT_EQ(info, message) << function;
        EXPECT_EQ(Scene(), "Connection");
    }
    // From another scene it goes back to start-up, like a network error.
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    // The routes of the last round still stand, so this fetch gets the 500 again, now from the
    // main menu.
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(Scene(), "Connection");
    EXPECT_EQ(Count("POST", "QV_AddNewUser"), 0u);
}

// An unreadable record is not "no account": nothing is created, imported or posted, and
// start-up stops on what could not be read.
TEST_F(ClientTest, AnUnreadableRecordStopsOnWhatCouldNotBeReadAndSendsNothing) {
    // A loadout needs six slots and this one has two. The record is refused whole, not filled up.
    Users shortLoadout = GoodRecord();
    shortLoadout.CurrentWeapons = "0,1";
    ordered_json typed = GoodRecord().ToJson();
    // The field is present but holds text, which tells a wrong type apart from a missing value.
    typed["Coins"] = "abc";
    const std::pair<std::string, const char*> cases[] = {
        {shortLoadout.ToJsonText(), "CurrentWeapons holds fewer than 6 slots"},
        {typed.dump(), "Coins is not a 32-bit integer"},
        {"[1,2]", "account record is not an object"},
        {"{broken", "account record is not JSON"},
    };
    SignIn("alice");
    store::Prefs::SetString(UsersController::kTokenKey, "token");
    // Noted before the loop, to show that no part of a bad record reached the profile.
    const int coins = IC::CoinBalance;
    for (const auto& [reply, why] : cases) {
        fake.ClearRoutes();
        Nobody();
        fake.Route("GET", "/api/QV_GetUser").Respond(200, reply);
        info.clear();
        Client().GetUser("");
        Run();
        EXPECT_EQ(info, std::string("Your account could not be read: ") + why) << reply;
        EXPECT_EQ(Scene(), "Connection");
        // The notice's wait is no time for the unimported profile to reach the server.
        Client().UpdateUserStats();
        // Called by hand while the notice is up: these posts would otherwise overwrite the
        // server's record with a profile that was not built from it.
        Client().TimeBasedUserUpdate();
        Run();
    }
    EXPECT_EQ(IC::CoinBalance, coins);
    EXPECT_FALSE(Client().IsInvoking("TimeBasedUserUpdate"));
    for (const char* post : {"QV_AddNewUser", "QV_UpdateUser", "QV_UpdateStatus"}) {
        EXPECT_EQ(Count("POST", post), 0u) << post;
    }
    // The stored id survives, so a later start asks for the same account.
    EXPECT_EQ(store::Prefs::GetString(UsersController::kFBIDKey), "alice");
}

// A creation the server refused is no success: the id is not stored and start-up does not
// go round to try again.
TEST_F(ClientTest, ARefusedCreationStopsOnItsNotice) {
    int loads = 0;
    // A silent retry would load Connection again while the scene's name stayed the same, so loads
    // are counted.
    engine::SceneManager::Register(SceneName::Connection, [&loads] { ++loads; });
    // A 409 says that the id is taken and gets its own words; other refusals name the status.
    const std::pair<long, const char*> cases[] = {
        {409, "the server already holds an account for this id"},
        {500, "the server answered HTTP 500"},
    };
    for (const auto& [status, why] : cases) {
        fake.ClearRoutes();
        Nobody();
        fake.Route("GET", "/api/QV_GetUser").Respond(200, "null");
        fake.Route("POST", "/api/QV_AddNewUser").Respond(status, "account exists");
        info.clear();
        Client().GetUser("bob");
        Run();
        EXPECT_EQ(info, std::string("Your account could not be created: ") + why) << status;
        EXPECT_EQ(loads, 0) << status;
        EXPECT_FALSE(store::Prefs::HasKey(UsersController::kFBIDKey)) << status;
    }
    // One post for each case, so neither refusal was tried again.
    EXPECT_EQ(Count("POST", "QV_AddNewUser"), 2u);
}

// --- status ---------------------------------------------------------------------------------

TEST_F(ClientTest, StatusRepliesSetTheDateOrSendTheDeviceBack) {
    SignIn("alice");
    // One reply to a status post, with the scene and the date expected after it.
    struct Case {
        long status;
        const char* reply;
        const char* scene;
        const char* date;
    } cases[] = {
        {200, "\"2026-12-26T10:20:30\"", "MainMenu", "\"2026-12-26T10:20:30\""},
        {200, "Account UserIsOnline elsewhere", "Connection", "before"},
        {500, "\"2030-01-01T00:00:00\"", "MainMenu", "before"},
        {404, "not found", "MainMenu", "before"},
    };
    for (const Case& c : cases) {
        // Loaded anew each round, because the reply that names another device leaves the client in
        // Connection.
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        // A marker that no reply contains, so an unchanged date is plain to see. The 500 carries a
        // well-formed date, and it must still not be taken.
        IC::m_PlayerData->m_CurrentDate = "before";
        fake.Route("POST", "/api/QV_UpdateStatus").Respond(c.status, c.reply);
        Client().TimeBasedUserUpdate();
        Run();
        EXPECT_EQ(Scene(), c.scene) << c.reply;
        EXPECT_EQ(IC::m_PlayerData->m_CurrentDate, c.date) << c.reply;
    }
    // With no reply at all the client logs the error and keeps both its scene and its date.
    fake.Route("POST", "/api/QV_UpdateStatus").NetworkError("Cannot resolve destination host");
    Client().TimeBasedUserUpdate();
    Run();
    EXPECT_TRUE(engine::Log::Contains("Error occured: Cannot resolve destination host"));
    EXPECT_EQ(IC::m_PlayerData->m_CurrentDate, "before");
}

// --- posts ----------------------------------------------------------------------------------

TEST_F(ClientTest, PostsAreSkippedWithoutAnAccountAndToldWithoutARecord) {
    // Without an id the posts are skipped quietly: no request and no log line. Playing without an
    // account is an ordinary case.
    Client().m_FBID.clear();
    Client().TimeBasedUserUpdate();
    Client().UpdateUserStats();
    Client().ClearKVDInfo();
    Run();
    EXPECT_TRUE(fake.Requests().empty());
    EXPECT_FALSE(engine::Log::Contains("No User From DB in Memory"));

    // An id in use but none stored: the builders have nothing to build.
    Client().m_FBID = "alice";
    Client().TimeBasedUserUpdate();
    Run();
    EXPECT_TRUE(fake.Requests().empty());
    // An id in memory with none stored is out of step, so this skip is logged.
    EXPECT_TRUE(engine::Log::Contains("No User From DB in Memory"));
}

TEST_F(ClientTest, TheAccountUpdatePostsTheExport) {
    SignIn("alice");
    Client().UpdateUserStats();
    Run();
    ASSERT_EQ(Count("POST", "QV_UpdateUser"), 1u);
    const http::FakeRequest& r = *Last("QV_UpdateUser");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    // The body must equal the export built after the run, so the post sends the full record and
    // changes nothing in it.
    EXPECT_EQ(ordered_json::parse(r.body), InventoryController::GetCurrentUserWithStats().ToJson());
}

TEST_F(ClientTest, TournamentPointsAreZeroedOnlyAfterASuccessfulPost) {
    SignIn("alice");
    IC::m_PlayerData->m_MonthlyPoints = 25;
    IC::m_PlayerData->m_WeeklyPoints = 8;
    // With both tournaments off no post goes out, and the points stay for later.
    Client().UpdateMonthlyPoints();  // the tournament is off
    Client().UpdateWeeklyPoints();
    Run();
    EXPECT_TRUE(fake.Requests().empty());
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyPoints, 25);

    IC::m_IsMonthlyTouramentOn = true;
    IC::m_IsWeeklyTournamentOn = true;
    // One post is refused by the server and the other is lost on the network. Either way the
    // points are still owed, so 25 and 8 must remain.
    fake.Route("POST", "/api/QV_UpdateMonthlyPoints").Respond(503, "busy");
    fake.Route("POST", "/api/QV_UpdateWeeklyPoints").NetworkError();
    Client().UpdateMonthlyPoints();
    Client().UpdateWeeklyPoints();
    Run();
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyPoints, 25);
    EXPECT_EQ(IC::m_PlayerData->m_WeeklyPoints, 8);

    fake.Route("POST", "/api/QV_UpdateMonthlyPoints").Respond(200, "\"OK\"");
    fake.Route("POST", "/api/QV_UpdateWeeklyPoints").Respond(200, "\"OK\"");
    Client().UpdateMonthlyPoints();
    Client().UpdateWeeklyPoints();
    Run();
    // The body carries the points as they were when the post was built, before the reply set them
    // to zero.
    EXPECT_EQ(ordered_json::parse(Last("QV_UpdateWeeklyPoints")->body)["WeeklyPoints"], 8);
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyPoints, 0);
    EXPECT_EQ(IC::m_PlayerData->m_WeeklyPoints, 0);
    // The zero is saved too. Kept in memory alone, the old points would come back with the next
    // start and be sent twice.
    EXPECT_EQ(PlayerData::FromJsonText(store::Prefs::GetString(IC::kSaveKey))->m_MonthlyPoints, 0);
}

TEST_F(ClientTest, PointsOfARoundThatEndsWhileThePostIsUnderWayWaitForTheNext) {
    SignIn("alice");
    IC::m_IsMonthlyTouramentOn = true;
    IC::m_PlayerData->m_MonthlyPoints = 25;
    fake.Route("POST", "/api/QV_UpdateMonthlyPoints").Respond(200, "\"OK\"");
    Client().UpdateMonthlyPoints();
    // Not one frame has run since the call, so the post is under way with 25 points while the
    // profile now holds 35.
    IC::m_PlayerData->m_MonthlyPoints += 10;  // the next round, before the reply
    Run();
    EXPECT_EQ(ordered_json::parse(Last("QV_UpdateMonthlyPoints")->body)["MonthlyPoints"], 25);
    // The reply takes off the amount that was sent: 35 - 25 = 10. Setting the points to zero would
    // lose the new round.
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyPoints, 10);
}

TEST_F(ClientTest, APrizeWhoseClearFailedIsNotPaidTwice) {
    SignIn("alice");
    IC::m_PlayerData->m_MonthlyReward = "500,20,1";
    fake.Route("POST", "/api/QV_ClearMonthlyPoints").NetworkError();
    Client().ClearMonthlyReward();
    Run();
    // The prize leaves the profile at once, although the server has not confirmed the clear. The
    // client remembers it as pending instead.
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyReward, "");
    EXPECT_FALSE(engine::Log::Contains("Point Are Cleared"));

    // Next start: the server still holds the prize.
    Users stale = GoodRecord();
    stale.MonthlyReward = "500,20,1";
    Nobody();
    Account(stale);
    fake.Route("POST", "/api/QV_ClearMonthlyPoints").Respond(200, "\"OK\"");
    // The fetched record brings the same prize back. The pending clear matches it, so the import
    // drops it and the clear is posted again.
    Client().GetUser("alice");
    Run();
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyReward, "");
    EXPECT_EQ(Count("POST", "QV_ClearMonthlyPoints"), 2u);  // sent again
    EXPECT_TRUE(engine::Log::Contains("Point Are Cleared"));
    // The reminder goes once the server has confirmed. If it stayed, a later prize with the same
    // text could be dropped unpaid.
    EXPECT_FALSE(store::Prefs::HasKey(Users::kMonthlyClearKey));
}

TEST_F(ClientTest, AWeeklyClearRefusedByTheServerStaysRemembered) {
    SignIn("alice");
    IC::m_PlayerData->m_WeeklyReward = "100,5";
    fake.Route("POST", "/api/QV_ClearWeeklyPoints").Respond(500, "server error");
    Client().ClearWeeklyReward();
    Run();
    // The stored text is the prize itself, so that a later import can tell this prize from a new
    // one.
    EXPECT_EQ(store::Prefs::GetString(Users::kWeeklyClearKey), "100,5");
    fake.Route("POST", "/api/QV_ClearWeeklyPoints").Respond(200, "\"OK\"");
    // The profile's prize is already gone, so this second call works from the remembered clear.
    Client().ClearWeeklyReward();
    Run();
    EXPECT_FALSE(store::Prefs::HasKey(Users::kWeeklyClearKey));
}

// --- access token ---------------------------------------------------------------------------

TEST_F(ClientTest, EveryRequestCarriesTheStoredTokenWhichIsNeverLogged) {
    SignIn("alice");
    Client().GetMonthlyTopPlayers();
    Run();
    ASSERT_EQ(fake.Requests().size(), 1u);
    // Signing in stored an id but no token, so the request goes out without the header.
    EXPECT_EQ(fake.Requests()[0].Header("Authorization"), "");

    store::Prefs::SetString(UsersController::kTokenKey, "secret-token-123");
    // Just the status post is refused, so exactly one of the requests below should come back with
    // a new token.
    fake.Route("POST", "/api/QV_UpdateStatus").Respond(401, "invalid token");
    fake.Route("POST", "/auth/login").Respond(200, R"({"id":"alice","token":"renewed-456"})");
    Client().TimeBasedUserUpdate();
    Client().UpdateUserStats();
    Client().GetUser("alice");
    Client().GetWeeklyTopPlayers();
    Run();
    // The leaderboard, status, stats, online check, weekly board, login and repeated status make
    // seven at least. This guards the loop below against passing on too few.
    ASSERT_GE(fake.Requests().size(), 7u);
    EXPECT_EQ(Count("POST", "QV_UpdateStatus"), 2u);
    // Starts at 1 because the first request was sent before a token was stored.
    for (std::size_t i = 1; i < fake.Requests().size(); ++i) {
        const http::FakeRequest& r = fake.Requests()[i];
        if (r.path == "/auth/login") continue;
        // The refused status post goes once more, with the renewed token.
        const bool resent = r.path == "/api/QV_UpdateStatus" &&
                            Count("POST", "QV_UpdateStatus") == 2 && &r == Last("QV_UpdateStatus");
        // Requests sent before the renewal carry the old token, and the repeated status post alone
        // has the new one. It is picked out by its address in the request list, since both status
        // posts share a path.
        EXPECT_EQ(r.Header("Authorization"),
                  resent ? "Bearer renewed-456" : "Bearer secret-token-123")
            << r.path;
    }
    // Neither the old nor the renewed token may appear in the log, also not as part of an error
    // about the 401.
    for (const engine::LogLine& line : engine::Log::Captured()) {
        EXPECT_EQ(line.text.find("secret-token-123"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("renewed-456"), std::string::npos) << line.text;
    }
}

// A refused token is renewed through the social login once; when that does not help the
// player goes on without an account, keeping the profile.
TEST_F(ClientTest, ARefusedTokenIsRenewedOnceThenThePlayerIsSignedOut) {
    // How the login answers a renewal: with a new token, with a refusal, or not at all.
    enum class Login { Fresh, Refused, Unreachable };
    // One renewal from start to end. Being signed out differs from being unable to reach the
    // login: the first removes the stored id and token, the second keeps them for another try.
    const struct Case {
        const char* name;
        Login login;
        bool apiTakesFresh;  // the web API accepts the renewed token
        const char* scene;
        const char* info;
        bool signedOut;
        std::size_t logins;  // the online check and the fetch each try once
    } cases[] = {
        {"renewed", Login::Fresh, true, "MainMenu", "", false, 1},
        {"refused again", Login::Fresh, false, "MainMenu", "", true, 1},
        {"renewal refused", Login::Refused, true, "MainMenu", "", true, 1},
        {"login unreachable", Login::Unreachable, true, "Connection",
         "Please check your connection", false, 2},
    };
    for (const Case& c : cases) {
        // Read anew each round, since the renewed case imports 1234 coins that the later ones then
        // start with.
        const int coins = IC::CoinBalance;
        fake.ClearRoutes();
        engine::Runtime::Get().LoadSceneNow("Connection");
        SignIn("alice");
        store::Prefs::SetString(UsersController::kTokenKey, "stale");
        info.clear();
        // Builds a handler that answers with the given body for the new token and with 401 for
        // anything else. Both values are captured by copy, so the handler does not depend on the
        // loop's locals.
        auto api = [accept = c.apiTakesFresh](const std::string& body) {
            return [accept, body](const http::FakeRequest& r) {
                http::FakeResponse out;
                const bool ok = accept && r.Header("Authorization") == "Bearer fresh";
                out.status = ok ? 200 : 401;
                out.body = ok ? body : "invalid or expired access token";
                return out;
            };
        };
        fake.Route("GET", "/api/QV_IsUserOnline").Handle(api("[]"));
        fake.Route("GET", "/api/QV_GetUser").Handle(api(GoodRecord().ToJsonText()));
        // Refused sets no login route, so that case rests on the fake's own answer to a request
        // without one.
        if (c.login == Login::Fresh) {
            fake.Route("POST", "/auth/login").Respond(200, R"({"id":"alice","token":"fresh"})");
        } else if (c.login == Login::Unreachable) {
            fake.Route("POST", "/auth/login").NetworkError();
        }
        const std::size_t logins = fake.CountOf("POST", "/auth/login");
        Client().GetUser("");
        // More frames than usual: the online check is refused, the login runs, the check is sent
        // again, and then comes the fetch.
        Run(10);
        EXPECT_EQ(Scene(), c.scene) << c.name;
        EXPECT_EQ(info, c.info) << c.name;
        EXPECT_EQ(fake.CountOf("POST", "/auth/login"), logins + c.logins) << c.name;
        EXPECT_EQ(store::Prefs::HasKey(UsersController::kFBIDKey), !c.signedOut) << c.name;
        EXPECT_EQ(store::Prefs::HasKey(UsersController::kTokenKey), !c.signedOut) << c.name;
        // With the login unreachable the id leaves memory but stays stored, so the player goes on
        // without the account now and can get it back later.
        EXPECT_EQ(Client().m_FBID.empty(), c.signedOut || c.login == Login::Unreachable) << c.name;
        if (c.signedOut) {
            EXPECT_TRUE(engine::Log::Contains("Signed out")) << c.name;
            // Signing out removes the account, not the progress on this device.
            EXPECT_EQ(IC::CoinBalance, coins) << c.name;  // the local profile stays
        } else if (c.login == Login::Fresh) {
            EXPECT_EQ(IC::CoinBalance, 1234);
            EXPECT_EQ(store::Prefs::GetString(UsersController::kTokenKey), "fresh");
        }
    }
    EXPECT_EQ(Count("POST", "QV_AddNewUser"), 0u);
}

TEST_F(ClientTest, RequestsRefusedTogetherShareOneRenewal) {
    SignIn("alice");
    store::Prefs::SetString(UsersController::kTokenKey, "stale");
    fake.Route("POST", "/auth/login").Respond(200, R"({"id":"alice","token":"fresh"})");
    // Refuses both posts while they carry the old token. The body is a date, because the status
    // post stores what it gets.
    auto onlyFresh = [](const http::FakeRequest& r) {
        http::FakeResponse out;
        out.status = r.Header("Authorization") == "Bearer fresh" ? 200 : 401;
        out.body = "\"2026-12-26T10:20:30\"";
        return out;
    };
    fake.Route("POST", "/api/QV_UpdateStatus").Handle(onlyFresh);
    fake.Route("POST", "/api/QV_UpdateUser").Handle(onlyFresh);
    // Both go out before either reply is in, so two refusals arrive while at most one renewal
    // should be running.
    Client().TimeBasedUserUpdate();
    Client().UpdateUserStats();
    Run(10);
    // One login serves both, and each post is sent twice: once refused, once with the new token. A
    // renewal for each would log in twice.
    EXPECT_EQ(fake.CountOf("POST", "/auth/login"), 1u);
    EXPECT_EQ(Count("POST", "QV_UpdateStatus"), 2u);
    EXPECT_EQ(Count("POST", "QV_UpdateUser"), 2u);
    EXPECT_EQ(Last("QV_UpdateUser")->Header("Authorization"), "Bearer fresh");
    EXPECT_EQ(IC::m_PlayerData->m_CurrentDate, "\"2026-12-26T10:20:30\"");
    EXPECT_EQ(store::Prefs::GetString(UsersController::kFBIDKey), "alice");
}

// --- leaderboards ---------------------------------------------------------------------------

TEST_F(ClientTest, ALeaderboardGoesToTheMainMenuOnly) {
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    Users me;
    me.username = "Me";
    me.MonthlyPoints = 3;
    // The player's own entry comes after the others, and the order must survive parsing, as the
    // check on the last entry shows.
    const std::string reply = "[" + GoodRecord().ToJsonText() + "," + me.ToJsonText() + "]";
    fake.Route("GET", "/api/QV_GetMonthlyLeaderboard").Respond(200, reply);
    Client().GetMonthlyTopPlayers();
    Run();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->size(), 2u);
    EXPECT_EQ(board->back().username, "Me");
    // No id is in use, yet the board is still asked for, with an empty parameter.
    EXPECT_EQ(Last("QV_GetMonthlyLeaderboard")->path, "/api/QV_GetMonthlyLeaderboard?FBID=");

    // A reply that arrives after the player left is dropped.
    board.reset();
    // Held back for 1 s on the fake's own clock, which leaves time to change the scene while the
    // request is open.
    fake.Route("GET", "/api/QV_GetMonthlyLeaderboard").Respond(200, reply).After(1);
    Client().GetMonthlyTopPlayers();
    engine::SceneManager::LoadScene("Shop");
    Run();
    // Moves past the delay with the shop loaded, so the reply does arrive and is dropped because
    // of the scene, not because it was late.
    fake.AdvanceClock(2);
    Run();
    EXPECT_FALSE(board);

    // An unreadable one never reaches the menu.
    engine::Runtime::Get().LoadSceneNow("MainMenu");
    // Back in the main menu, so the scene cannot be what keeps this reply out; the unreadable body
    // is.
    fake.Route("GET", "/api/QV_GetMonthlyLeaderboard").Respond(200, "oops");
    Client().GetMonthlyTopPlayers();
    Run();
    EXPECT_FALSE(board);
}

}  // namespace
