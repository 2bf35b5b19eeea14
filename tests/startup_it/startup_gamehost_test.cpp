// The start-up chain end to end: the game's HTTP client against a real gamehost started on
// a free loopback port with a temporary database and the shipped content.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ConnectionController.h"
#include "core/ConnectionScene.h"
#include "core/FBController.h"
#include "core/GameProps.h"
#include "core/GameSettings.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/web_request.h"
#include "platform/services/social_login.h"
#include "platform/store/prefs.h"
#include "platform/ui/graphic.h"
#include "tests/support/test_world.h"

namespace {

#ifdef GAMEHOST_BINARY
constexpr const char* kBuiltHost = GAMEHOST_BINARY;
#else
constexpr const char* kBuiltHost = "";
#endif

// Guards against a hang only; nothing here measures how long anything takes.
constexpr auto kGiveUp = std::chrono::seconds(30);

// A non-empty GAMEHOST_BINARY in the environment wins over the path compiled in, and a variable
// set to nothing counts as unset. With neither, the result is empty and SetUp skips the test.
std::string HostBinary() {
    if (const char* env = std::getenv("GAMEHOST_BINARY"); env && *env) return env;
    return kBuiltHost;
}

// A child process and the read end of its output pipe. The -1 defaults mean "no child"; StopHost
// checks for them before signalling, because kill with pid -1 addresses every process the user may
// signal.
struct Process {
    pid_t pid = -1;
    int out = -1;  // stdout and stderr
};

// Forks and runs args[0] with the whole list as its argv. execv does not search PATH, so args[0]
// has to be a usable path. The caller owns the result: it closes `out` and reaps `pid`.
Process Spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers the child copied from the test process;
        // a plain exit could print buffered test output twice.
        _exit(127);
    }
    // The parent must drop its write end: while any copy is open, read never reports the end of
    // the stream, and RunCommand would sit out the whole guard.
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads output until `done` says so, the stream ends or the guard runs out.
std::string ReadUntil(int fd, const std::function<bool(const std::string&)>& done) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + kGiveUp;
    // The predicate sees all the text gathered so far, so a phrase split over two reads is still
    // found.
    while (!done(text) && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms limit brings the loop back to the deadline check while the child is silent. A
        // timeout and an interrupted poll both just go round again.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Runs a gamehost operator command to its end; its output.
std::string RunCommand(const std::vector<std::string>& args) {
    Process p = Spawn(args);
    // The predicate never holds, so reading goes on until the command ends and closes its output.
    std::string out = ReadUntil(p.out, [](const std::string&) { return false; });
    close(p.out);
    int status = 0;
    waitpid(p.pid, &status, 0);
    return out;
}

class GameHostStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        binary = HostBinary();
        // GTEST_SKIP returns from SetUp and the test body is not run. TearDown still is, and finds
        // a `host` without a pid.
        if (binary.empty() || !std::filesystem::exists(binary)) {
            GTEST_SKIP() << "gamehost binary not found (" << binary
                         << "); build the gamehost target or set GAMEHOST_BINARY";
        }
        // Operator commands and the host both get this path, which is how a notice or token made
        // before StartHost is known to the host afterwards.
        db = world.DataDir() + "/gamehost.db";
        http::UseCurl();
        store::Prefs::OpenInMemory();
        RegisterConnectionScene();
        // An empty scene is enough: RunStartup only watches for its name. It creates no menu
        // objects, so a test can check that start-up itself made none.
        engine::SceneManager::Register("MainMenu", [] {});
    }

    void TearDown() override {
        // A fresh transport closes the kept-alive connections, so the host stops at once.
        http::UseCurl();
        StopHost();
    }

    // Starts the host; false when it does not come up.
    bool StartHost(std::vector<std::string> extra = {}) {
        // Port 0 lets the system pick a free port; the number is read back from the host's output
        // below.
        std::vector<std::string> args = {binary,
                                         "--port",
                                         "0",
                                         "--db",
                                         db,
                                         "--content",
                                         std::string(GAME_SOURCE_DIR) + "/assets/content"};
        // Extra options follow the defaults. The debug-table test passes a second --content and
        // depends on the later one taking effect.
        args.insert(args.end(), extra.begin(), extra.end());
        host = Spawn(args);
        // Waits for the whole "serving on" line, not just the phrase, so the port cannot be cut in
        // half. Without the phrase the inner find gives npos, a search from npos finds nothing,
        // and reading continues.
        const std::string out = ReadUntil(host.out, [](const std::string& t) {
            return t.find('\n', t.find("serving on")) != std::string::npos;
        });
        const std::size_t at = out.find("127.0.0.1:");
        if (at == std::string::npos) {
            ADD_FAILURE() << "gamehost did not start: " << out;
            return false;
        }
        port = std::stoi(out.substr(at + 10));
        UseHostAt(port);
        return true;
    }

    // Returns only once the host process has ended, so its port is closed by then. Resetting
    // `host` lets TearDown call this again after a test has stopped the host itself.
    void StopHost() {
        if (host.pid > 0) {
            kill(host.pid, SIGTERM);
            int status = 0;
            waitpid(host.pid, &status, 0);
            close(host.out);
        }
        host = {};
    }

    // Changes only the three host fields of the current settings. The data host ends in a slash
    // and the API hosts do not. Normal and debug API point at the same place, so either choice
    // reaches the test's host.
    static void UseHostAt(int p) {
        GameSettings s = GameSettings::Current();
        s.m_DataHost = "http://127.0.0.1:" + std::to_string(p) + "/";
        s.m_ApiHost = "http://127.0.0.1:" + std::to_string(p);
        s.m_DebugApiHost = s.m_ApiHost;
        GameSettings::SetCurrent(s);
    }

    // Arguments for an operator command on this test's database: Command({"token", "alice"})
    // becomes the binary, --db, the path, token, alice.
    std::vector<std::string> Command(std::vector<std::string> words) const {
        std::vector<std::string> args = {binary, "--db", db};
        args.insert(args.end(), words.begin(), words.end());
        return args;
    }

    // Steps frames until start-up reaches "MainMenu" or stops on a panel.
    void RunStartup() {
        // An empty `stop` means no panel was reached. Being an optional, it also tells a stop with
        // an empty message from no stop at all.
        stop.reset();
        ConnectionController::m_OnStopped = [this](ConnectionController::StopReason,
                                                   const std::string& m) { stop = m; };
        engine::SceneManager::LoadScene(SceneName::Connection);
        const auto end = std::chrono::steady_clock::now() + kGiveUp;
        // Bounded by real time, not by a number of frames: the replies come from another process,
        // and frames can run far faster than it answers.
        while (std::chrono::steady_clock::now() < end) {
            world.Step();
            if (stop || engine::SceneManager::ActiveSceneName() == "MainMenu") return;
            std::this_thread::yield();
        }
        ADD_FAILURE() << "start-up neither finished nor stopped";
    }

    // Reads the message from the fourth child of the info panel, so it depends on the order in
    // which the panel's children are built. A missing controller or text gives a marker string
    // that shows up in the failed comparison.
    std::string InfoText() const {
        auto* c = engine::Object::FindObjectOfType<ConnectionController>();
        if (!c) return "<no controller>";
        auto* t = c->m_InfoPanel->transform().GetChild(3)->gameObject().GetComponent<ui::Text>();
        return t ? t->text : "<no text>";
    }

    // Its directory holds the database and is deleted with the fixture, which is after TearDown
    // has stopped the host.
    TestWorld world;
    std::string binary;
    std::string db;
    Process host;
    int port = 0;
    std::optional<std::string> stop;
};

TEST_F(GameHostStartupTest, ReachesMainMenuWithShippedContent) {
    ASSERT_TRUE(StartHost());
    RunStartup();
    EXPECT_FALSE(stop.has_value()) << stop.value_or("");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
    // Tied to the shipped content: adding or removing a weapon there changes this number.
    EXPECT_EQ(InventoryController::m_Weapons.size(), 47u);
    EXPECT_TRUE(InventoryController::m_PlayerData.has_value());
    EXPECT_TRUE(store::Prefs::HasKey(InventoryController::kSaveKey));
}

TEST_F(GameHostStartupTest, PublishedNewerVersionShowsUpdateScreen) {
    ASSERT_TRUE(StartHost({"--min-version", "99.5"}));
    RunStartup();
    ASSERT_TRUE(stop.has_value());
    auto* c = engine::Object::FindObjectOfType<ConnectionController>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->m_UpdateMenu->ActiveSelf());
    // Start-up has to stop at the version check, before any weapon is loaded.
    EXPECT_TRUE(InventoryController::m_Weapons.empty());
}

TEST_F(GameHostStartupTest, ServiceNoticeIsShown) {
    // Run before the host starts, so the notice has to reach it through the database.
    RunCommand(Command({"status", "Back at noon"}));
    ASSERT_TRUE(StartHost());
    RunStartup();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(InfoText(), "Back at noon");
}

TEST_F(GameHostStartupTest, HostDownShowsConnectionMessage) {
    // Starting and stopping a real host yields a port that was free a moment ago, so the
    // connection is refused instead of reaching some other service.
    ASSERT_TRUE(StartHost());
    StopHost();  // nothing listens on that port any more
    RunStartup();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(InfoText(), "Please check your connection");
}

TEST_F(GameHostStartupTest, StoredLoginCreatesAccountThenImportsIt) {
    const std::string token = RunCommand(Command({"token", "alice"}));
    ASSERT_FALSE(token.empty());
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");
    // Keeps the first line of the command's output, without its newline. If there is no newline,
    // find gives npos and substr keeps everything.
    store::Prefs::SetString(UsersController::kTokenKey, token.substr(0, token.find('\n')));
    ASSERT_TRUE(StartHost());

    // No account yet: it is made from the local profile and start-up runs again, this time
    // importing it.
    RunStartup();
    EXPECT_FALSE(stop.has_value()) << stop.value_or("");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
    ASSERT_NE(UsersController::_Instance, nullptr);
    EXPECT_EQ(UsersController::_Instance->m_FBID, "alice");
    EXPECT_TRUE(UsersController::_Instance->IsInvoking("TimeBasedUserUpdate"));
}

// The social login and the sound manager belong to the main menu: start-up gets along
// without them, also when the stored token has to be renewed.
TEST_F(GameHostStartupTest, ARefusedTokenIsRenewedBeforeAnySocialScreenExists) {
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");
    // This token was not issued by the host's own token command, so the host has to refuse it. The
    // check after start-up shows that another one has taken its place.
    store::Prefs::SetString(UsersController::kTokenKey, "alice.1.00ff");
    ASSERT_TRUE(StartHost());
    RunStartup();
    EXPECT_FALSE(stop.has_value()) << stop.value_or("");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_NE(store::Prefs::GetString(UsersController::kTokenKey), "alice.1.00ff");
    ASSERT_NE(UsersController::_Instance, nullptr);
    EXPECT_EQ(UsersController::_Instance->m_FBID, "alice");
    EXPECT_FALSE(services::SocialLogin::IsInitialized());
    // A main menu that logs in later does so at this same web API.
    EXPECT_EQ(services::SocialLogin::LoginUrl(),
              "http://127.0.0.1:" + std::to_string(port) + "/auth/login");
    EXPECT_EQ(SoundManager::Instance, nullptr);
    EXPECT_EQ(engine::Object::FindObjectOfType<FBController>(), nullptr);
}

// Tables that select the debug web API must not send the account to the built-in debug
// address when the player named the API host.
TEST_F(GameHostStartupTest, TheNamedApiHostServesWhenTheTablesSelectDebug) {
    // The edit below is made on a copy in the temporary directory, so the shipped tables stay as
    // they are for other tests.
    const std::string content = world.DataDir() + "/content";
    std::filesystem::copy(std::string(GAME_SOURCE_DIR) + "/assets/content", content,
                          std::filesystem::copy_options::recursive);
    const std::string other = content + "/Vask/Data/Other.csv";
    std::stringstream text;
    text << std::ifstream(other).rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::vector<std::string> tuning;
    // Index 17 is the eighteenth line and index 11 below its twelfth cell. `at` throws if the
    // table has become shorter, which fails the test instead of editing the wrong place. Cells are
    // split at every comma, so none in this row may contain one.
    std::stringstream row(lines.at(17));
    for (std::string cell; std::getline(row, cell, ',');) tuning.push_back(cell);
    tuning.at(11) = "1";  // the debug web API
    lines[17].clear();
    // The comma is left out only while the line is still empty, so the cells a, nothing, c come
    // back as a,,c.
    for (const std::string& cell : tuning) lines[17] += (lines[17].empty() ? "" : ",") + cell;
    std::ofstream out(other, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    // Closing flushes the table to disk before the host is started on it.
    out.close();

    const std::string token = RunCommand(Command({"token", "alice"}));
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");
    store::Prefs::SetString(UsersController::kTokenKey, token.substr(0, token.find('\n')));
    ASSERT_TRUE(StartHost({"--content", content}));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // Replaces what StartHost set through UseHostAt, which fills in the debug host by hand. Here
    // the settings come from the command-line options, so Parse has to make the named API host
    // count for debug too. The lookup passed second finds nothing.
    const GameSettingsResult parsed = GameSettings::Parse(
        {"--data-dir", world.DataDir(), "--data-host", base + "/", "--api-host", base},
        [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    GameSettings::SetCurrent(*parsed.settings);

    RunStartup();
    EXPECT_FALSE(stop.has_value()) << stop.value_or("");
    // Shows that the edited cell reached the client; without this the address check below could
    // pass on the normal API.
    EXPECT_EQ(InventoryController::m_IsDebugDB, 1);
    EXPECT_EQ(GameProps::GetApiBaseLink(), base + "/api/");
    // The account was made on this host and imported from it.
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
    ASSERT_NE(UsersController::_Instance, nullptr);
    EXPECT_TRUE(UsersController::_Instance->IsInvoking("TimeBasedUserUpdate"));
}

}  // namespace
