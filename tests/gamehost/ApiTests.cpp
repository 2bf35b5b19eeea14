/*
 * Exercises the game host over HTTP: plain data paths, accounts, points, notices, device presence,
 * leaderboards and login tokens. The fixture supplies a client, direct access to the store behind
 * the host, and a clock that tests advance by hand, so replies holding times can be compared
 * exactly. Tests set up state through the store or by adding an account, send a request with a
 * token, and then read the account back. Where a request is refused, the read afterwards matters
 * as much as the status, since it shows that the stored data did not change.
 */
#include <fstream>

#include "tests/gamehost/TestHost.h"

namespace gamehost::test {
namespace {

TEST_F(HostTest, DataHostPathsAnswerTheirTexts) {
    std::filesystem::create_directories(m_Dir.path() / "content/Vask/Data");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // host is asked for it.
    std::ofstream(m_Dir / "content/Vask/Data/Weapons.csv") << "Pistol,1,2\n";

    auto root = m_Client->Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);

    auto version = m_Client->Get("/Vask/Version/Android");
    ASSERT_TRUE(version);
    // The answer while no minimum version is set. The new value below is served on the next
    // request, without a restart.
    EXPECT_EQ(version->body, "0");
    m_Store->SetSetting(kSettingMinVersion, "1.3");
    EXPECT_EQ(m_Client->Get("/Vask/Version/Android")->body, "1.3");

    auto status = m_Client->Get("/Vask/Scripts/Status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    EXPECT_EQ(status->body, "");
    // A lone space has to come back as it is, neither trimmed nor treated as unset.
    m_Store->SetSetting(kSettingStatus, " ");
    EXPECT_EQ(m_Client->Get("/Vask/Scripts/Status")->body, " ");

    auto table = m_Client->Get("/Vask/Data/Weapons.csv");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_EQ(table->body, "Pistol,1,2\n");

    auto time = m_Client->Get("/GetTime.php");
    ASSERT_TRUE(time);
    // This path puts a space between date and time, while QV_UpdateStatus answers with a T and in
    // quotes.
    EXPECT_EQ(time->body, "2026-12-26 10:20:30");
    m_Clock.Advance(1);
    EXPECT_EQ(m_Client->Get("/GetTime.php")->body, "2026-12-26 10:20:31");
}

TEST_F(HostTest, DataHostServesOnlyTheFiveTables) {
    std::filesystem::create_directories(m_Dir.path() / "content/Vask/Data");
    std::ofstream(m_Dir / "content/Vask/Data/Secret.csv") << "hidden";
    // One file that exists but is not a served table, two paths that climb out of the folder,
    // plain and with %2e for the dots, and a table name with no file written for it.
    for (const char* path : {"/Vask/Data/Secret.csv", "/Vask/Data/../../test.db",
                             "/Vask/Data/%2e%2e/%2e%2e/test.db", "/Vask/Data/Skins.csv"}) {
        auto r = m_Client->Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        // The body is checked as well as the status, so a 404 cannot carry the file's text along.
        EXPECT_EQ(r->body.find("hidden"), std::string::npos);
    }
}

TEST_F(HostTest, AccountIsStoredAndAnsweredInKeyOrder) {
    // An account that does not exist reads as JSON null, not as an error or an empty object.
    EXPECT_TRUE(Stored("alice").is_null());

    Json posted = FullUser("alice", "Alice", 250);
    // A key outside kUsersFields is ignored and does not cause a refusal; the size check below
    // shows that it was not kept.
    posted["Extra"] = "dropped";
    auto r = PostAs("alice", "QV_AddNewUser", posted);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    Json got = Stored("alice");
    ASSERT_TRUE(got.is_object());
    // Has to stop the test on a mismatch, because the loop below indexes kUsersFields by position
    // in the answer.
    ASSERT_EQ(got.size(), kUsersFields.size());
    // Keys are compared pair by pair, so a right set of keys in the wrong order fails too.
    size_t i = 0;
    for (auto it = got.begin(); it != got.end(); ++it, ++i)
        EXPECT_EQ(it.key(), kUsersFields[i].key);
    EXPECT_EQ(got["Username"], "Alice");
    EXPECT_EQ(got["Coins"], 250);
    EXPECT_EQ(got["Loots"], "1,0,0,2,0,0");
    EXPECT_TRUE(got["IncomeBoosterTime"].is_null());
    EXPECT_EQ(got["MonthlyPoints"], 0);
}

TEST_F(HostTest, AddingAnExistingAccountKeepsTheStoredOne) {
    AddAccount("alice", "Alice", 250);
    // Points are given through the store so that there is something besides the posted fields for
    // the second add to disturb.
    ASSERT_TRUE(m_Store->AddPoints(Board::Monthly, "alice", 30, std::nullopt));
    auto r = PostAs("alice", "QV_AddNewUser", FullUser("alice", "Fresh", 0));
    ASSERT_TRUE(r);
    // Adding never overwrites: name, coins and points all stay as they were. Replacing a record is
    // the job of QV_UpdateUser.
    EXPECT_EQ(r->status, 409);
    Json got = Stored("alice");
    EXPECT_EQ(got["Username"], "Alice");
    EXPECT_EQ(got["Coins"], 250);
    EXPECT_EQ(got["MonthlyPoints"], 30);
}

TEST_F(HostTest, UpdateReplacesTheRecordButNotPointsPrizesOrNotice) {
    AddAccount("alice", "Alice");
    // The points, prize and notice set here belong to the host. The update below may change name,
    // coins and skins but has to leave these alone.
    ASSERT_TRUE(m_Store->AddPoints(Board::Monthly, "alice", 10, std::nullopt));
    ASSERT_TRUE(m_Store->AddPoints(Board::Weekly, "alice", 4, std::nullopt));
    ASSERT_TRUE(m_Store->SetPrize(Board::Weekly, "alice", "500,20,3"));
    ASSERT_TRUE(m_Store->SetNotice("alice", "Welcome back"));

    Json update = FullUser("alice", "Alicia", 999);
    update["Skins"] = "0,3";
    auto r = PostAs("alice", "QV_UpdateUser", update);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    Json got = Stored("alice");
    EXPECT_EQ(got["Username"], "Alicia");
    EXPECT_EQ(got["Coins"], 999);
    EXPECT_EQ(got["Skins"], "0,3");
    EXPECT_EQ(got["MonthlyPoints"], 10);
    EXPECT_EQ(got["WeeklyPoints"], 4);
    EXPECT_EQ(got["WeeklyReward"], "500,20,3");
    EXPECT_EQ(got["KVDInfo"], "Welcome back");
}

TEST_F(HostTest, UpdateOfAMissingAccountStoresIt) {
    // An update creates the account if there is none, whereas posting points for an unknown
    // account gets a 404.
    auto r = PostAs("bob", "QV_UpdateUser", FullUser("bob", "Bob", 7));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(Stored("bob")["Coins"], 7);
}

// One row per board: the function that adds points, the one that clears the prize, the two JSON
// keys they touch, and the board's value in the store.
struct BoardCase {
    const char* add;
    const char* clear;
    const char* points;
    const char* reward;
    Board board;
};

// GoogleTest finds this overload by the argument's type and uses it to show the case by its
// function name instead of as raw bytes.
void PrintTo(const BoardCase& c, std::ostream* os) {
    *os << c.add;
}

class PointsTest : public HostTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(PointsTest, PointsAddUpAndTheClearTakesOnlyThePrize) {
    const BoardCase& c = GetParam();
    AddAccount("alice", "Alice");
    ASSERT_TRUE(m_Store->SetPrize(c.board, "alice", "1000,20,4"));
    // Each post carries an increment, not a total, so 5 and then 7 must read back as 12.
    for (int points : {5, 7}) {
        Json body = EmptyUsers();
        // Differs from the stored "Alice" on purpose: a points post also refreshes the name, as
        // the check after the loop shows.
        body["Username"] = "Ali";
        body["FBID"] = "alice";
        body[c.points] = points;
        auto r = PostAs("alice", c.add, body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
    }
    Json got = Stored("alice");
    EXPECT_EQ(got[c.points], 12);
    EXPECT_EQ(got["Username"], "Ali");

    Json clear = EmptyUsers();
    clear["FBID"] = "alice";
    clear[c.reward] = "";
    auto r = PostAs("alice", c.clear, clear);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    got = Stored("alice");
    // The prize is last season's; the points are this season's and stay.
    EXPECT_EQ(got[c.points], 12);
    EXPECT_EQ(got[c.reward], "");
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PointsTest,
    ::testing::Values(BoardCase{"QV_UpdateMonthlyPoints", "QV_ClearMonthlyPoints", "MonthlyPoints",
                                "MonthlyReward", Board::Monthly},
                      BoardCase{"QV_UpdateWeeklyPoints", "QV_ClearWeeklyPoints", "WeeklyPoints",
                                "WeeklyReward", Board::Weekly}),
    [](const auto& info) {
        // Becomes the last part of the test's name, so it must be unique within the suite and hold
        // only letters, digits and underscores.
        return std::string(info.param.board == Board::Monthly ? "Monthly" : "Weekly");
    });

TEST_F(HostTest, PointsForAMissingAccountAreRefused) {
    Json body = EmptyUsers();
    // The request is made as ghost itself, so the refusal comes from the absent account and not
    // from the token.
    body["FBID"] = "ghost";
    body["MonthlyPoints"] = 3;
    auto r = PostAs("ghost", "QV_UpdateMonthlyPoints", body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

TEST_F(HostTest, NoticeClears) {
    AddAccount("alice", "Alice");
    ASSERT_TRUE(m_Store->SetNotice("alice", "Server moves tonight"));
    EXPECT_EQ(Stored("alice")["KVDInfo"], "Server moves tonight");
    Json body = EmptyUsers();
    body["FBID"] = "alice";
    // An empty string is what clears the notice, and it reads back as an empty string, not as
    // null.
    body["KVDInfo"] = "";
    auto r = PostAs("alice", "QV_CleanKVDInfo", body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(Stored("alice")["KVDInfo"], "");
}

TEST_F(HostTest, StatusPostRegistersTheDeviceAndAnswersTheDate) {
    auto none = Get("QV_IsUserOnline?FBID=alice", Token("alice"));
    ASSERT_TRUE(none);
    // With no device registered the answer is an empty array; with one it is a single object, not
    // an array of one.
    EXPECT_EQ(none->body, "[]");

    Json online = {{"DeviceID", "phone-1"}, {"FBID", "alice"}};
    auto r = PostAs("alice", "QV_UpdateStatus", online);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // The reply is a JSON string, so the quotes are part of the body.
    EXPECT_EQ(r->body, "\"2026-12-26T10:20:30\"");

    auto who = Get("QV_IsUserOnline?FBID=alice", Token("alice"));
    ASSERT_TRUE(who);
    EXPECT_EQ(who->body, R"({"DeviceID":"phone-1","FBID":"alice"})");
}

TEST_F(HostTest, TimeOffsetMovesTheGamesClockButNotTokensOrPresence) {
    m_Store->SetSetting(kSettingTimeOffset, "54000");  // 15 hours on
    // 10:20:30 plus 15 hours passes midnight, so the date moves on as well as the time.
    EXPECT_EQ(m_Client->Get("/GetTime.php")->body, "2026-12-27 01:20:30");
    Json online = {{"DeviceID", "phone-1"}, {"FBID", "alice"}};
    auto r = PostAs("alice", "QV_UpdateStatus", online);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "\"2026-12-27T01:20:30\"");
    // The registration still holds on the host's own clock: another device is turned away.
    Json other = {{"DeviceID", "phone-2"}, {"FBID", "alice"}};
    EXPECT_EQ(PostAs("alice", "QV_UpdateStatus", other)->body, "UserIsOnline");

    // Negative offsets work too: one hour back.
    m_Store->SetSetting(kSettingTimeOffset, "-3600");
    EXPECT_EQ(m_Client->Get("/GetTime.php")->body, "2026-12-26 09:20:30");
    // A value the operator command could not have written counts as no offset.
    m_Store->SetSetting(kSettingTimeOffset, "soon");
    EXPECT_EQ(m_Client->Get("/GetTime.php")->body, "2026-12-26 10:20:30");
}

TEST_F(HostTest, AnotherDeviceIsTurnedAwayUntilTheRegistrationExpires) {
    Json first = {{"DeviceID", "phone-1"}, {"FBID", "alice"}};
    Json second = {{"DeviceID", "tablet-2"}, {"FBID", "alice"}};
    ASSERT_EQ(PostAs("alice", "QV_UpdateStatus", first)->status, 200);

    // One second short of the 90 s for which a registration holds.
    m_Clock.Advance(89);
    auto r = PostAs("alice", "QV_UpdateStatus", second);
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find("UserIsOnline"), std::string::npos);
    EXPECT_NE(Get("QV_IsUserOnline?FBID=alice", Token("alice"))->body.find("phone-1"),
              std::string::npos);
    // The holder's own posts keep it registered.
    EXPECT_EQ(PostAs("alice", "QV_UpdateStatus", first)->body, "\"2026-12-26T10:21:59\"");

    // Counted from the holder's last post at 10:21:59, not from its first. A registration exactly
    // 90 s old has expired, so 89 holds and 90 does not.
    m_Clock.Advance(90);
    EXPECT_EQ(Get("QV_IsUserOnline?FBID=alice", Token("alice"))->body, "[]");
    r = PostAs("alice", "QV_UpdateStatus", second);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "\"2026-12-26T10:23:29\"");
    EXPECT_NE(Get("QV_IsUserOnline?FBID=alice", Token("alice"))->body.find("tablet-2"),
              std::string::npos);
}

TEST_F(HostTest, LeaderboardsRankThenEndWithTheCaller) {
    AddAccount("amy", "Amy", 11);
    AddAccount("ben", "Ben", 22);
    AddAccount("cat", "Cat", 33);
    // Monthly and weekly points are given in different orders, so a board that read the other
    // one's column would rank wrongly.
    ASSERT_TRUE(m_Store->AddPoints(Board::Monthly, "amy", 5, std::nullopt));
    ASSERT_TRUE(m_Store->AddPoints(Board::Monthly, "ben", 20, std::nullopt));
    ASSERT_TRUE(m_Store->AddPoints(Board::Monthly, "cat", 10, std::nullopt));
    ASSERT_TRUE(m_Store->AddPoints(Board::Weekly, "amy", 9, std::nullopt));

    auto r = Get("QV_GetMonthlyLeaderboard?FBID=amy", Token("amy"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json board = Json::parse(r->body);
    // Three ranked accounts and then the caller's own record, which appears a second time even
    // though amy is already ranked third.
    ASSERT_EQ(board.size(), 4u);
    EXPECT_EQ(board[0]["FBID"], "ben");
    EXPECT_EQ(board[0]["MonthlyPoints"], 20);
    EXPECT_EQ(board[1]["FBID"], "cat");
    EXPECT_EQ(board[2]["FBID"], "amy");
    EXPECT_EQ(board[3]["FBID"], "amy");
    // The closing row is the caller's full record, so it shows private fields such as coins.
    EXPECT_EQ(board[3]["Coins"], 11);
    // Other players' rows carry the board's fields only.
    EXPECT_EQ(board[0]["Username"], "Ben");
    // Ben was added with 22 coins, so 0 means that the field was blanked. The row still has the
    // full set of keys.
    EXPECT_EQ(board[0]["Coins"], 0);
    EXPECT_TRUE(board[0]["Weapons"].is_null());
    EXPECT_EQ(board[0].size(), kUsersFields.size());

    Json weekly = Json::parse(Get("QV_GetWeeklyLeaderboard?FBID=ben", Token("ben"))->body);
    ASSERT_EQ(weekly.size(), 4u);
    // amy is last by month but leads here, and the closing row follows the caller, now ben.
    EXPECT_EQ(weekly[0]["FBID"], "amy");
    EXPECT_EQ(weekly[0]["WeeklyPoints"], 9);
    EXPECT_EQ(weekly[3]["FBID"], "ben");
}

TEST_F(HostTest, SignedOutBoardEndsWithAnEmptyRecord) {
    AddAccount("amy", "Amy");
    // Sent without a token: an empty FBID is accepted for a board, whereas naming an account
    // requires that account's token.
    auto r = m_Client->Get("/api/QV_GetWeeklyLeaderboard?FBID=");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json board = Json::parse(r->body);
    // amy is ranked even with no points, and an empty record stands where the caller's own would
    // be.
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[1]["FBID"], "");
    EXPECT_EQ(board[1]["WeeklyPoints"], 0);
}

struct TokenCase {
    const char* name;
    std::string token;
    int status;
};

TEST_F(HostTest, RequestsWithoutTheAccountsTokenAreRefusedAndChangeNothing) {
    AddAccount("alice", "Alice", 50);
    const std::string forged =
        "alice.9999999999.0000000000000000000000000000000000000000000000000000000000000000";
    // Issues a token for the right account at the right time, so the secret is the only thing
    // wrong with it.
    TokenSigner otherSecret("another-secret-0123456789", std::chrono::hours(1));
    // Taken from the host's test clock, so the expired case is two hours old by the time the host
    // itself goes by.
    const TimePoint now(std::chrono::seconds(m_Clock.seconds.load()));
    // A token that does not verify gives 401. One that verifies but belongs to another account
    // gives 403.
    const TokenCase cases[] = {
        {"none", "", 401},
        {"garbage", "not-a-token", 401},
        {"forged", forged, 401},
        {"other secret", otherSecret.Issue("alice", now), 401},
        {"expired", Signer().Issue("alice", now - std::chrono::hours(2)), 401},
        {"another player's", Token("mallory"), 403},
    };
    for (const auto& c : cases) {
        // Names the case in failure messages, since all of them share the same checks.
        SCOPED_TRACE(c.name);
        auto get = Get("QV_GetUser?FBID=alice", c.token);
        ASSERT_TRUE(get);
        EXPECT_EQ(get->status, c.status);
        // A refusal must not give away any of the account's data.
        EXPECT_EQ(get->body.find("Alice"), std::string::npos);

        auto put = Post("QV_UpdateUser", FullUser("alice", "Hacked", 1).dump(), c.token);
        ASSERT_TRUE(put);
        EXPECT_EQ(put->status, c.status);

        Json online = {{"DeviceID", "evil"}, {"FBID", "alice"}};
        EXPECT_EQ(Post("QV_UpdateStatus", online.dump(), c.token)->status, c.status);
        EXPECT_EQ(Get("QV_GetMonthlyLeaderboard?FBID=alice", c.token)->status, c.status);
    }
    // Read once after all the cases: had a single update got through, the name would be "Hacked"
    // and the coins 1.
    Json got = Stored("alice");
    EXPECT_EQ(got["Username"], "Alice");
    EXPECT_EQ(got["Coins"], 50);
    // No device was registered by the refused status posts either.
    EXPECT_EQ(Get("QV_IsUserOnline?FBID=alice", Token("alice"))->body, "[]");
}

struct BadCase {
    const char* name;
    const char* fn;
    std::string body;
    int status;
};

TEST_F(HostTest, BadInputIsRefusedAndNothingStored) {
    Json wrongType = FullUser("alice", "A");
    wrongType["Coins"] = "lots";
    Json fraction = FullUser("alice", "A");
    fraction["Gems"] = 1.5;
    Json huge = FullUser("alice", "A");
    // 2 to the power 40 is 1,099,511,627,776: still a whole number, but too big for 32 bits, so
    // this tests the range and not the type.
    huge["XP"] = int64_t{1} << 40;
    Json textAsNumber = FullUser("alice", "A");
    textAsNumber["Skins"] = 3;
    // This id also differs from the token's account, yet 400 is expected and not 403, so the form
    // of the id is judged before its ownership.
    Json badId = FullUser("al/ice", "A");
    Json noId = FullUser("alice", "A");
    noId.erase("FBID");
    // Points can only be added; a negative amount is refused, not subtracted.
    Json negative = EmptyUsers();
    negative["FBID"] = "alice";
    negative["MonthlyPoints"] = -5;
    // The name alone is 71,680 characters, which takes the body over the host's size limit. That
    // gets a 413, apart from the 400 for malformed content.
    Json bigName = FullUser("alice", std::string(70 * 1024, 'x'));

    // All rows are sent with alice's valid token, so the input alone decides the answer: 413 for
    // size, 400 for content, 404 for an unknown function and 405 for one that exists but is not
    // posted to.
    const BadCase cases[] = {
        {"too large", "QV_AddNewUser", bigName.dump(), 413},
        {"not json", "QV_AddNewUser", "{\"FBID\":", 400},
        {"array", "QV_AddNewUser", "[1,2]", 400},
        {"wrong type", "QV_AddNewUser", wrongType.dump(), 400},
        {"fraction", "QV_AddNewUser", fraction.dump(), 400},
        {"out of range", "QV_AddNewUser", huge.dump(), 400},
        {"list as number", "QV_UpdateUser", textAsNumber.dump(), 400},
        {"bad id", "QV_UpdateUser", badId.dump(), 400},
        {"no id", "QV_UpdateUser", noId.dump(), 400},
        {"negative points", "QV_UpdateMonthlyPoints", negative.dump(), 400},
        {"status without device", "QV_UpdateStatus", R"({"FBID":"alice"})", 400},
        {"unknown function", "QV_DropTables", FullUser("alice", "A").dump(), 404},
        {"get function posted", "QV_GetUser", FullUser("alice", "A").dump(), 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Post(c.fn, c.body, Token("alice"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        // A refusal has to say something and not just carry a status.
        EXPECT_FALSE(r->body.empty());
    }
    // alice was never added, so null here shows that none of the posts created her, not even the
    // updates, which can store a new account.
    EXPECT_TRUE(Stored("alice").is_null());
    EXPECT_EQ(Get("QV_IsUserOnline?FBID=alice", Token("alice"))->body, "[]");

    // An empty id, an id with an encoded slash, and no id at all.
    for (const char* query : {"QV_GetUser?FBID=", "QV_GetUser?FBID=a%2Fb", "QV_GetUser"}) {
        auto r = Get(query, Token("alice"));
        ASSERT_TRUE(r) << query;
        EXPECT_EQ(r->status, 400) << query;
    }
    // The same split holds for GET: an unknown name is 404, a function meant for POST is 405.
    EXPECT_EQ(Get("QV_Nothing?FBID=alice", Token("alice"))->status, 404);
    EXPECT_EQ(Get("QV_UpdateUser?FBID=alice", Token("alice"))->status, 405);
}

TEST_F(HostTest, LoginIssuesATokenForTheApi) {
    // Dots and hyphens are allowed in an id.
    auto r = m_Client->Post("/auth/login", R"({"id":"new.player-1"})", "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json reply = Json::parse(r->body);
    EXPECT_EQ(reply["id"], "new.player-1");
    const std::string token = reply["token"];

    // Uses the token from the login reply, not one made by the fixture, so it shows that login and
    // the API agree on tokens.
    auto add = Post("QV_AddNewUser", FullUser("new.player-1", "N").dump(), token);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->status, 200);

    // An id with a space, an empty id, an object without an id, and a body that is not an object.
    for (const char* body : {R"({"id":"bad id"})", R"({"id":""})", R"({"name":"x"})", "[]"}) {
        auto bad = m_Client->Post("/auth/login", body, "application/json");
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, 400) << body;
    }
}

}  // namespace
}  // namespace gamehost::test
