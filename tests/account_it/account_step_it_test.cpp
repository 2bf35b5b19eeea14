// The whole account step over curl against the gamehost binary, started on a free loopback
// port with a database of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameProps.h"
#include "core/GameSettings.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/Users.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/http/url.h"
#include "platform/http/web_request.h"
#include "platform/services/social_login.h"
#include "platform/store/prefs.h"
#include "tests/support/test_world.h"

// POSIX leaves this declaration to the program. Spawn passes it on so that the child inherits the
// test's environment.
extern char** environ;

namespace {

using IC = InventoryController;
using nlohmann::ordered_json;

#ifdef GAMEHOST_BINARY
const char* const kGameHost = GAMEHOST_BINARY;
#else
const char* const kGameHost = "";
#endif

// Runs the binary with `args`; its standard output comes back through `out` (read end).
pid_t Spawn(const std::vector<std::string>& args, int& out) {
    int fds[2];
    // `out` is still untouched here, so a caller that set it to -1 keeps that value.
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Runs in the child: the pipe's write end becomes its standard output. Standard error is not
    // redirected, so the child's error messages appear among the test's own output.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    // posix_spawn wants char* but does not change the strings. The pointers borrow from `args`,
    // which outlives the call, and the list must end with a null pointer.
    argv.push_back(const_cast<char*>(kGameHost));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, kGameHost, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end. While it stayed open, ReadAll would never
    // see the end of the child's output and would block for good.
    close(fds[1]);
    out = fds[0];
    return pid;
}

// Reads a byte at a time so that nothing after the newline is taken from the pipe. It blocks until
// a line arrives, which is how SetUp waits for the host to be ready; if the output ends first, it
// returns what came so far.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[256];
    // A read of 0 marks the end of the output and -1 an error; both stop the loop. The end comes
    // when the write end is closed, normally as the command exits.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
}

// Counts what goes out, and hands it to curl.
class CountingTransport final : public http::Transport {
public:
    explicit CountingTransport(std::shared_ptr<http::Transport> inner)
        : m_Inner(std::move(inner)) {}
    void Start(std::uint64_t id, const http::OutgoingRequest& r) override {
        // The key is the method and the path without its query: a GET of /api/QV_GetUser?FBID=bob
        // counts under "GET /api/QV_GetUser". Counting happens at the start, so a request that
        // later fails or is cancelled is included.
        ++m_Counts[r.method + " " + http::WithoutQuery(http::PathAndQuery(r.url))];
        m_Inner->Start(id, r);
    }
    void Cancel(std::uint64_t id) override { m_Inner->Cancel(id); }
    void Poll(const std::function<void(std::uint64_t, http::TransportReply)>& done) override {
        m_Inner->Poll(done);
    }
    double Now() const override { return m_Inner->Now(); }
    int Count(const std::string& key) const {
        // Looks up without inserting, so asking about a request that was never sent gives 0 and
        // leaves the map as it was.
        auto it = m_Counts.find(key);
        return it == m_Counts.end() ? 0 : it->second;
    }

private:
    std::shared_ptr<http::Transport> m_Inner;
    std::map<std::string, int> m_Counts;
};

// Start-up's last step, as the start-up scene runs it.
class StartUpStandIn : public engine::Component {
public:
    // Static because a load of the Connection scene creates a new component. The count therefore
    // tells how often start-up ran, and it has to be set back to 0 by hand.
    static int loads;
    void Start() override {
        ++loads;
        UsersController::_Instance->GetUser("");
    }
};
int StartUpStandIn::loads = 0;

// Drives the real client code against a real host process. The client's state is largely static,
// so SetUp assigns what the tests depend on. Requests go through one counting transport, including
// those the tests send themselves, and the counts therefore cover both.
class AccountStepIT : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kGameHost)) {
            GTEST_SKIP() << "gamehost binary not found (" << kGameHost
                         << "); build the gamehost target to run these tests";
        }
        m_Dir = world.DataDir() + "/host";
        std::filesystem::create_directories(m_Dir);
        // The temporary stream closes at the end of this statement, so the secret is on disk
        // before the host is started.
        std::ofstream(m_Dir + "/secret") << "integration-secret-0123456789abcdef\n";
        int out = -1;
        m_Host = Spawn(Args({"--port", "0"}), out);
        ASSERT_GT(m_Host, 0) << "cannot start " << kGameHost;
        // Kept open while the host runs: with the read end closed, a later write by the host to
        // its standard output would fail or kill it with SIGPIPE.
        m_Out = out;
        const std::string line = ReadLine(m_Out);  // "gamehost: serving on ADDR:PORT"
        // The last colon is the one before the port: "gamehost: serving on ADDR:4123" yields
        // "4123". An empty or cut line has no such colon and fails the assertion with the text
        // that was read.
        const std::size_t colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos) << "gamehost said: " << line;
        const std::string base = "http://127.0.0.1:" + line.substr(colon + 1);

        GameSettings settings;
        settings.m_ApiHost = base;
        settings.m_DebugApiHost = base;
        settings.m_DataHost = base + "/";
        GameSettings::SetCurrent(settings);
        // The fixture shares ownership with the http layer so that the tests can read the counts
        // while requests run.
        transport = std::make_shared<CountingTransport>(http::MakeCurlTransport());
        http::SetTransport(transport);

        // The lists must be long enough for the indexes used below and in the tests: weapon 8 is
        // among the defaults, and bob's skins "0,2" need three entries.
        IC::m_Weapons.assign(47, Weapon{});
        IC::m_Skins.assign(3, Skin{});
        IC::m_HeadGears.assign(2, Gear{});
        IC::m_BodyGears.assign(2, Gear{});
        IC::m_FootGears.assign(2, Gear{});
        IC::m_DefaultWeapons = {0, 1, 7, 3, 4, 8};
        IC::_DefCoins = 500;
        IC::m_DBUpdateTime = 100000;  // only the first status post within a test
        IC::LoadDefaultPlayer();

        StartUpStandIn::loads = 0;
        UsersController::RegisterTemplate();
        engine::SceneManager::Register(SceneName::Connection, [] {
            // The scene is loaded again after a restart, when a controller may already exist, so
            // one is made only if there is none. It has to come before the component below, whose
            // Start dereferences _Instance.
            if (!UsersController::_Instance)
                engine::Object::Instantiate(UsersController::kTemplateName);
            engine::GameObject::Create("ConnectionController")->AddComponent<StartUpStandIn>();
        });
        engine::SceneManager::Register(SceneName::MainMenu, [] {});
        // These hooks record what the Connection screens would show, so the tests can wait for a
        // notice without building any UI.
        UsersController::m_Screens.connectionShowUserIsOnline = [this] { ++onlineElsewhere; };
        UsersController::m_Screens.connectionShowInfoMenu = [this](const std::string& t) {
            info = t;
        };
    }

    void TearDown() override {
        // Our curl connections go first, so the host is not kept waiting on them.
        http::Reset();
        // Leaves the fake server in place for whatever runs next in this process, in place of the
        // curl transport.
        http::UseFakeServer();
        transport.reset();
        GameSettings::ResetCurrent();
        // gtest calls TearDown even when SetUp skipped or failed early, so the host may not exist.
        // The check matters: kill with a pid of -1 would signal every process this user may
        // signal.
        if (m_Host > 0) {
            kill(m_Host, SIGTERM);
            // Waits for the host to be gone, which also reaps it, so no child process outlives its
            // test.
            waitpid(m_Host, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
    }

    std::vector<std::string> Args(std::vector<std::string> extra) const {
        // The serving host and the one-off commands get the same database and secret file. That is
        // why a token made by a command suits the running host, and why a planted record is
        // visible to it.
        std::vector<std::string> args = {"--db", m_Dir + "/test.db", "--secret-file",
                                         m_Dir + "/secret"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Runs a gamehost command and returns what it printed.
    std::string Command(std::vector<std::string> command) const {
        int out = -1;
        const pid_t pid = Spawn(Args(std::move(command)), out);
        if (pid <= 0) return {};
        // Read to the end before waiting. A child that prints more than the pipe holds blocks
        // until somebody reads, and waiting for its exit first would then never finish.
        std::string text = ReadAll(out);
        close(out);
        waitpid(pid, nullptr, 0);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    // Puts the id and a freshly made token where the client keeps them, so a test starts signed in
    // without going through the social login.
    void SignIn(const std::string& id) {
        store::Prefs::SetString(UsersController::kFBIDKey, id);
        store::Prefs::SetString(UsersController::kTokenKey, Command({"token", id}));
    }

    // Steps frames until `done` holds; the guard only ends a test whose server went away.
    template <class Pred>
    bool StepUntil(Pred done) {
        // Real time on the steady clock, which changes to the system time do not move. The
        // condition is tested before a frame is stepped, so one that already holds costs no frame.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > guard) return false;
            world.Step();
        }
        return true;
    }
    // Until nothing has been in flight for a few frames: replies may start more requests.
    bool Settle() {
        int quiet = 0;
        return StepUntil([&] {
            // One busy frame starts the count again: after three idle frames and a new request,
            // five more idle ones are needed. StepUntil calls this once per frame, so `quiet`
            // counts frames.
            quiet = http::InFlightCount() == 0 ? quiet + 1 : 0;
            return quiet >= 5;
        });
    }

    // A request of our own, as another device or the test would send it.
    http::RequestHandle Send(http::WebRequest request, const std::string& id) {
        // Makes its own token for `id` instead of using the one in Prefs, so the host can be asked
        // even while the device holds a forged token or none.
        request.SetHeader("Authorization", "Bearer " + Command({"token", id}));
        http::RequestHandle reply = request.Send();
        // The result of the wait is dropped, so after the guard time the reply comes back
        // unfinished; callers check its error, code or text.
        StepUntil([&] { return reply.IsDone(); });
        return reply;
    }
    // Returns the reply's text whatever the status code. It adds one to the "GET /api/QV_GetUser"
    // count, so check that count before calling it.
    std::string Stored(const std::string& id) {
        return Send(http::WebRequest::Get(GameProps::GetApiBaseLink() + "QV_GetUser?FBID=" + id),
                    id)
            .Text();
    }

    const std::string& Scene() const { return engine::SceneManager::ActiveSceneName(); }

    // A complete record of the local profile for `id`, with one key set to `value`.
    template <class Value>
    static std::string Planted(const std::string& id, const char* key, Value value) {
        // Starts from a full record so that the one changed key is the sole reason for a refusal.
        // Value keeps its JSON type: "abc" is stored as a string and 4242 as a number.
        ordered_json record = InventoryController::GetCurrentUserWithStats().ToJson();
        record["FBID"] = id;
        record[key] = value;
        return record.dump();
    }

    TestWorld world;
    std::shared_ptr<CountingTransport> transport;
    int onlineElsewhere = 0;
    std::string info;

private:
    std::string m_Dir;
    // -1 means the host was not started, and for m_Out that there is no pipe to close; TearDown
    // relies on both.
    pid_t m_Host = -1;
    int m_Out = -1;
};

// Nothing signs in here, so a few frames are enough: no reply has to be waited for, and the count
// shows that the host was not asked about an account.
TEST_F(AccountStepIT, WithoutAnAccountStartUpGoesStraightToTheMainMenu) {
    engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
    world.Step(3);
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(transport->Count("GET /api/QV_IsUserOnline"), 0);
}

TEST_F(AccountStepIT, AMissingAccountIsCreatedThenImportedAfterTheRestart) {
    SignIn("alice");
    // Differs from the default of 500, so finding 321 on the host proves that the new account was
    // made from the local profile.
    IC::CoinBalance = 321;
    engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
    ASSERT_TRUE(StepUntil([this] { return Scene() == "MainMenu"; }));
    ASSERT_TRUE(Settle());

    EXPECT_EQ(StartUpStandIn::loads, 2);  // the restart after the creation
    EXPECT_EQ(transport->Count("POST /api/QV_AddNewUser"), 1);
    // The first fetch finds no account, which leads to the creation and the restart; the second,
    // after the restart, imports the new record.
    EXPECT_EQ(transport->Count("GET /api/QV_GetUser"), 2);
    // Comes after the counts on purpose, since Stored sends a QV_GetUser of its own and would
    // raise the 2 to 3.
    const ordered_json stored = ordered_json::parse(Stored("alice"));
    EXPECT_EQ(stored["Coins"], 321);
    EXPECT_EQ(stored["CurrentWeapons"], "0,1,7,3,4,8");
    EXPECT_EQ(IC::CoinBalance, 321);
    // The status repetition runs, and its first reply is the server's date.
    EXPECT_TRUE(UsersController::_Instance->IsInvoking("TimeBasedUserUpdate"));
    EXPECT_EQ(transport->Count("POST /api/QV_UpdateStatus"), 1);
    EXPECT_TRUE(GameProps::GetServerDate().has_value()) << IC::m_PlayerData->m_CurrentDate;
}

TEST_F(AccountStepIT, AStoredAccountIsImportedAndTheStatusRepetitionStartsOnce) {
    SignIn("bob");
    Users record = InventoryController::GetCurrentUserWithStats();
    record.fbId = "bob";
    record.coins = 4242;
    record.skins = "0,2";
    ASSERT_FALSE(Send(http::WebRequest::Post(GameProps::GetApiBaseLink() + "QV_AddNewUser",
                                             record.ToJsonText()),
                      "bob")
                     .Error()
                     .size());
    // The prize is set on the host by a command, not sent in the client's record, so the import
    // has to bring it from the server's side.
    ASSERT_EQ(Command({"prize", "monthly", "bob", "500,20,1"}), "");

    // The second visit goes through start-up again with the account already known. The single
    // QV_UpdateStatus counted below shows that it did not start the repetition a second time.
    for (int visit = 1; visit <= 2; ++visit) {
        engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
        ASSERT_TRUE(StepUntil([this] { return Scene() == "MainMenu"; }));
        ASSERT_TRUE(Settle());
    }
    EXPECT_EQ(IC::CoinBalance, 4242);
    EXPECT_EQ(IC::m_PlayerData->m_BoughtSkins, (std::vector<int>{0, 2}));
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyReward, "500,20,1");
    EXPECT_EQ(transport->Count("POST /api/QV_AddNewUser"), 1);  // only the test's own
    EXPECT_EQ(transport->Count("POST /api/QV_UpdateStatus"), 1);
}

TEST_F(AccountStepIT, AnAccountPlayedElsewhereShowsTheNoticeAndIsNotFetched) {
    SignIn("carol");
    // Posts a status as another device would, before this one starts, so the host already has
    // carol playing on the tablet.
    const Online tablet{"tablet-2", "carol"};
    ASSERT_EQ(Send(http::WebRequest::Post(GameProps::GetApiBaseLink() + "QV_UpdateStatus",
                                          tablet.ToJsonText()),
                   "carol")
                  .ResponseCode(),
              200);
    engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
    ASSERT_TRUE(StepUntil([this] { return onlineElsewhere == 1; }));
    // Lets late requests finish before the count is read; a fetch sent after the notice would
    // otherwise go unnoticed.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Scene(), "Connection");
    EXPECT_EQ(transport->Count("GET /api/QV_GetUser"), 0);
}

TEST_F(AccountStepIT, AStatusReplyOfUserIsOnlineReturnsToConnection) {
    SignIn("dave");
    engine::Runtime::Get().LoadSceneNow(SceneName::MainMenu);
    // Loading the menu directly skips the Connection builder, which normally creates the
    // controller, so the test makes one. The builder later finds it and adds no second.
    UsersController& client = *engine::Object::Instantiate(UsersController::kTemplateName)
                                   ->GetComponent<UsersController>();
    // The tablet took the account over while this device was in the menu.
    const Online tablet{"tablet-2", "dave"};
    ASSERT_EQ(Send(http::WebRequest::Post(GameProps::GetApiBaseLink() + "QV_UpdateStatus",
                                          tablet.ToJsonText()),
                   "dave")
                  .ResponseCode(),
              200);
    // Called directly because the repetition's interval is far longer than the test.
    client.TimeBasedUserUpdate();
    ASSERT_TRUE(StepUntil([this] { return Scene() == "Connection"; }));
    // The restarted account step then finds the tablet and shows the notice.
    ASSERT_TRUE(StepUntil([this] { return onlineElsewhere == 1; }));
    ASSERT_TRUE(Settle());
    // The test never loads Connection itself, so this one load is the return caused by the status
    // reply.
    EXPECT_EQ(StartUpStandIn::loads, 1);
    EXPECT_EQ(transport->Count("GET /api/QV_GetUser"), 0);
}

// Broken records on the server and refused tokens: each ends on its own notice or goes on
// as described, never goes round start-up again, and never writes over the stored record.
TEST_F(AccountStepIT, BrokenRecordsAndRefusedTokensEndCleanlyAndWriteNothing) {
    // Valid is made by the gamehost command, Forged is a made-up text that no command issued, and
    // Missing removes the key from Prefs.
    enum class Token { Valid, Forged, Missing };
    const struct Case {
        const char* id;
        std::string record;  // planted as it stands; empty: no account
        Token token;
        // Makes the next social login fail, so the client cannot get a new token and has to sign
        // out.
        bool refuseRenewal;
        const char* info;  // empty: on to the main menu
        bool signedOut;
    } cases[] = {
        {"coins", Planted("coins", "Coins", "abc"), Token::Valid, false,
         "Your account could not be read: Coins is not a 32-bit integer", false},
        {"upgrades", Planted("upgrades", "Upgrades", "1,x,3"), Token::Valid, false,
         "Your account could not be read: Upgrades is not a list of integers", false},
        {"loots", Planted("loots", "Loots", "1,2"), Token::Valid, false,
         "Your account could not be read: Loots holds fewer than six counters", false},
        {"garbled", "{\"Coins\":", Token::Valid, false,
         "Your account could not be read: the server answered HTTP 500", false},
        {"nologin", "", Token::Missing, true, "", true},
        {"expired", Planted("expired", "Coins", 4242), Token::Forged, false, "", false},
    };
    // The cases share one host, one transport and one client profile, so most checks compare with
    // values taken at the start of the case. "expired" imports 4242 coins and thereby changes the
    // profile.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (!c.record.empty()) {
            // This command stores the text unread, which lets in records that are malformed or not
            // even JSON.
            ASSERT_EQ(Command({"raw-record", c.id, c.record}), "");
        }
        store::Prefs::SetString(UsersController::kFBIDKey, c.id);
        if (c.token == Token::Missing) {
            store::Prefs::DeleteKey(UsersController::kTokenKey);
        } else {
            store::Prefs::SetString(
                UsersController::kTokenKey,
                c.token == Token::Valid ? Command({"token", c.id}) : std::string(c.id) + ".1.00ff");
        }
        if (c.refuseRenewal) services::SocialLogin::ForceNextResult(services::LoginStatus::Error);
        // Taken before start-up as the reference for the last check. For "nologin" there is no
        // account, so the host's answer to that is what gets compared.
        const std::string before = Stored(c.id);
        const int posts = transport->Count("POST /api/QV_AddNewUser") +
                          transport->Count("POST /api/QV_UpdateUser");
        const int coins = IC::CoinBalance;
        StartUpStandIn::loads = 0;
        // The wait below ends as soon as `info` is filled, so a notice left from the case before
        // would end it at once.
        info.clear();

        // The scene has to change before the wait: "nologin" ends in the main menu, and "expired"
        // would otherwise pass the wait without having started.
        engine::Runtime::Get().LoadSceneNow(SceneName::Connection);
        ASSERT_TRUE(StepUntil([&] { return !info.empty() || Scene() == "MainMenu"; }));
        ASSERT_TRUE(Settle());
        world.Step(30);  // time enough for a restart, were there one

        EXPECT_EQ(info, c.info);
        // Tests the first character: a case that expects a notice stays on Connection, the others
        // move on to the menu.
        EXPECT_EQ(Scene(), *c.info ? "Connection" : "MainMenu");
        EXPECT_EQ(StartUpStandIn::loads, 1);
        // Adds up creations and updates, so an unchanged sum means the client sent neither,
        // whichever way it might have tried to write.
        EXPECT_EQ(transport->Count("POST /api/QV_AddNewUser") +
                      transport->Count("POST /api/QV_UpdateUser"),
                  posts);
        EXPECT_EQ(store::Prefs::HasKey(UsersController::kFBIDKey), !c.signedOut);
        EXPECT_EQ(store::Prefs::HasKey(UsersController::kTokenKey), !c.signedOut);
        if (c.token == Token::Forged) {
            // Renewed through the social login, then imported.
            EXPECT_EQ(IC::CoinBalance, 4242);
            const std::string token = store::Prefs::GetString(UsersController::kTokenKey);
            EXPECT_TRUE(!token.empty() && token != std::string(c.id) + ".1.00ff");
            // An absolute count works although the transport is shared: the forced failure in
            // "nologin" posts no login, and the cases with valid tokens need none.
            EXPECT_EQ(transport->Count("POST /auth/login"), 1);
        } else {
            // An unchanged balance shows that a record refused for one bad key was not partly
            // applied to the local profile.
            EXPECT_EQ(IC::CoinBalance, coins);
            EXPECT_EQ(Stored(c.id), before);
        }
    }
    // Checked once after the loop: "nologin" is the one case that expects a sign-out, and its
    // message is still in the log.
    EXPECT_TRUE(engine::Log::Contains("Signed out"));
}

}  // namespace
