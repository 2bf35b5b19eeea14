/*
 * Runs the operator commands in-process through RunCli, with string streams in place of the
 * console, and checks exit codes, output and stored data. Each run is pointed at the same database
 * and secret file in the fixture's directory. Set-up and checks open that database through a Store
 * of their own, and a store used for set-up is closed before the command runs.
 */
#include <sstream>

#include "servers/gamehost/Cli.h"
#include "tests/gamehost/TestHost.h"

namespace gamehost::test {
namespace {

class CliTest : public ::testing::Test {
protected:
    // Clears both streams first, so they hold the output of the last run only. The common options
    // go in front, which lets a case start with a command or with further options such as
    // "--port".
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        args.insert(args.begin(), {"--db", m_Dir / "g.db", "--secret-file", m_Dir / "secret"});
        return RunCli(args, out, err);
    }
    // The file must exist before the first Run, because a named secret file that is missing is an
    // error.
    void SetUp() override { std::ofstream(m_Dir / "secret") << "cli-secret-0123456789\n"; }
    // An unknown id gives a JSON null, as the fallback text "null" is parsed like a record.
    Json Account(const std::string& id) {
        std::string error;
        auto s = Store::Open(m_Dir / "g.db", error);
        return Json::parse(s->GetUser(id).value_or("null"));
    }

    TempDir m_Dir;
    std::ostringstream out, err;
};

TEST_F(CliTest, OperatorCommandsChangeTheDatabase) {
    {
        std::string error;
        auto s = Store::Open(m_Dir / "g.db", error);
        ASSERT_TRUE(s->AddUser(FullUser("amy", "Amy")));
        ASSERT_TRUE(s->AddUser(FullUser("ben", "Ben")));
        // Only ben gets weekly points, so the season that ends below has a single place to award.
        s->AddPoints(Board::Weekly, "ben", 9, std::nullopt);
    }
    EXPECT_EQ(Run({"prize", "monthly", "amy", "500,20,3"}), 0);
    EXPECT_EQ(Run({"notice", "amy", "Hello"}), 0);
    EXPECT_EQ(Run({"status", "Back at six"}), 0);
    EXPECT_EQ(Run({"version", "1.3"}), 0);
    EXPECT_EQ(Run({"end-season", "weekly"}), 0);
    // With 9 points ben takes place 1 and its prize "5000,100,1". Amy has no weekly points and
    // gets no line.
    EXPECT_EQ(out.str(), "1 ben 5000,100,1\n");

    Json amy = Account("amy");
    EXPECT_EQ(amy["MonthlyReward"], "500,20,3");
    EXPECT_EQ(amy["KVDInfo"], "Hello");
    Json ben = Account("ben");
    EXPECT_EQ(ben["WeeklyReward"], "5000,100,1");
    EXPECT_EQ(ben["WeeklyPoints"], 0);

    // A record planted as it stands keeps the server's own columns.
    EXPECT_EQ(Run({"raw-record", "amy", R"({"FBID":"amy","Coins":"abc"})"}), 0);
    amy = Account("amy");
    EXPECT_EQ(amy["Coins"], "abc");
    // The planted JSON had no Username, so the earlier one stays: keys left out are kept, not
    // cleared.
    EXPECT_EQ(amy["Username"], "Amy");
    EXPECT_EQ(amy["MonthlyReward"], "500,20,3");

    std::string error;
    auto s = Store::Open(m_Dir / "g.db", error);
    EXPECT_EQ(s->GetSetting(kSettingStatus, ""), "Back at six");
    EXPECT_EQ(s->GetSetting(kSettingMinVersion, ""), "1.3");
}

TEST_F(CliTest, TimeOffsetIsStoredOnlyWhenItIsWholeSecondsInRange) {
    struct Case {
        std::string value;
        int code;
        std::string stored;
    };
    // Refused values expect "0", which is what the loop stores before each run. 316224000 is still
    // in range, while -316224001 is out of it.
    const std::vector<Case> cases = {
        {"54000", 0, "54000"},    {"-86400", 0, "-86400"}, {"0", 0, "0"},
        {"1.5", 2, "0"},          {"15h", 2, "0"},         {"", 2, "0"},
        {"999999999999", 2, "0"}, {"-316224001", 2, "0"},  {"316224000", 0, "316224000"},
    };
    for (const auto& c : cases) {
        {
            std::string error;
            // Each case starts from a known "0", otherwise a refused value would be compared with
            // whatever the case before had stored. The temporary store closes at the end of this
            // statement.
            Store::Open(m_Dir / "g.db", error)->SetSetting(kSettingTimeOffset, "0");
        }
        EXPECT_EQ(Run({"time-offset", c.value}), c.code) << c.value;
        std::string error;
        EXPECT_EQ(Store::Open(m_Dir / "g.db", error)->GetSetting(kSettingTimeOffset, ""), c.stored)
            << c.value;
    }
    // The serve option goes through the same check before anything is opened.
    EXPECT_EQ(Run({"--time-offset", "later"}), 2);
    EXPECT_NE(err.str().find("--time-offset"), std::string::npos);
}

TEST_F(CliTest, RecordCommandPrintsTheStoredRecordOnly) {
    {
        std::string error;
        auto s = Store::Open(m_Dir / "g.db", error);
        ASSERT_TRUE(s->AddUser(FullUser("amy", "Amy")));
    }
    ASSERT_EQ(Run({"raw-record", "amy", R"({"FBID":"amy","Coins":"1234"})"}), 0);
    ASSERT_EQ(Run({"record", "amy"}), 0);
    // Parsing the whole output also proves that nothing but the record was printed, since extra
    // text would make the parse fail.
    const Json printed = Json::parse(out.str());
    // The planted string stays a string and is not turned into a number.
    EXPECT_EQ(printed["Coins"], "1234");
    EXPECT_EQ(printed["Username"], "Amy");
    EXPECT_EQ(printed, Account("amy"));
}

TEST_F(CliTest, TokenCommandPrintsAVerifiableToken) {
    ASSERT_EQ(Run({"token", "amy"}), 0);
    std::string token = out.str();
    ASSERT_FALSE(token.empty());
    // Drops the newline that ends the output, as it is not part of the token.
    token.pop_back();
    // This is the secret from SetUp without its newline. The check uses the real time because
    // RunCli is given no clock.
    TokenSigner signer("cli-secret-0123456789", std::chrono::hours(1));
    EXPECT_EQ(signer.Verify(token, std::chrono::system_clock::now()), "amy");
}

TEST_F(CliTest, BadCommandsFailWithoutChanges) {
    // Covers an unknown board, unknown accounts, malformed ids, missing arguments, an unknown
    // command and bad options. Each must give a non-zero code and a message on err.
    const std::vector<std::vector<std::string>> cases = {
        {"prize", "yearly", "amy", "1,1"},
        {"prize", "monthly", "nobody", "1,1"},
        {"notice", "nobody", "x"},
        {"token", "bad id"},
        {"raw-record", "bad id", "{}"},
        {"raw-record", "nobody"},
        {"record", "nobody"},
        {"record", "bad id"},
        {"record"},
        {"end-season"},
        {"launch"},
        {"--port", "99999"},
        {"--frobnicate"},
    };
    for (const auto& args : cases) {
        EXPECT_NE(Run(args), 0) << args[0];
        EXPECT_FALSE(err.str().empty()) << args[0];
    }
    // The failed prize, notice and raw-record commands must not have created the account they
    // named.
    EXPECT_TRUE(Account("nobody").is_null());
}

}  // namespace
}  // namespace gamehost::test
