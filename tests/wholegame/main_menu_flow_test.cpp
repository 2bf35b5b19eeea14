// The main menu through the screens: a fresh player names itself, signs in and takes over
// an account another client made; a pending monthly prize is paid once across start-ups.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Users.h"
#include "platform/services/social_login.h"
#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

// Plays the main menu through real game clients on their own servers and judges them by exit codes
// and logged events. Accounts and prizes are put on gamehost through RunHost, the clients act on
// them by script, and a second Run on the same data folders shows what was kept. Run starts every
// client again, so one whose part is over first has its script rewritten to quit at once.
constexpr auto kLimit = 90s;
// Goes both into DefaultUserId and into the fresh client's device_id file. The two must agree, or
// the login would come in under another id than the prepared account's.
constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";

// A complete account record, as another client's account updates leave it.
std::string Record(const std::string& id, const std::string& name, int coins, int gems) {
    // AccountRecord takes the name last, while here it comes second.
    return wholegame::AccountRecord(id, coins, gems, name);
}

// Truncates the file, so nothing of the old script is left behind the new one. The stream is a
// temporary that closes at the end of the statement, so the text is written out before the next
// Run starts the client.
void Rewrite(const wholegame::ClientResult& c, const std::string& script) {
    std::ofstream(c.scriptPath, std::ios::trunc) << script;
}

class MainMenuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so no server is started, and googletest then leaves out
        // the test body.
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        // An account counts as played elsewhere for a second after its last status: the
        // second start-up comes later than that.
        launcher.hostOptions = {"--online-window", "1"};
        std::string error;
        // hostOptions has to be filled before this call. A fatal failure in SetUp keeps the test
        // body from running without servers.
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    // googletest builds a new fixture for each test, so no servers or data carry over from one
    // test to the next.
    Launcher launcher;
};

TEST_F(MainMenuFlow, AFreshPlayerNamesItselfSignsInAndTakesOverTheAccountOfItsId) {
    // The social login signs this device in under the id made from its device id; another
    // client has played under that id before.
    const std::string id = services::SocialLogin::DefaultUserId(kDeviceId);
    const int other = launcher.AddClient(ClientSpec::SignedIn(id,
                                                              "wait scene MainMenu 30\n"
                                                              "wait seconds 1\n"
                                                              "quit 0\n"));
    // Quits at once in the first run, so it comes to the second one still unnamed and not signed
    // in.
    const int fresh = launcher.AddClient(ClientSpec::Guest("quit 0\n"));
    // Written after AddClient has set the data folder and before the first start, so the client
    // starts with the device id that the account id was made from.
    std::ofstream(launcher.Client(fresh).dataDir + "/device_id") << kDeviceId << "\n";
    launcher.Run(kLimit);
    ASSERT_EQ(launcher.Client(other).exitCode, 0) << launcher.Report();
    // What the other client's later updates left on the server.
    ASSERT_EQ(launcher.RunHost({"raw-record", id, Record(id, "Alpha", 4321, 77)}).first, 0);

    // The second Run starts this client too. With its old script it would sign in under the same
    // id while the fresh client is taking the account over.
    Rewrite(launcher.Client(other), "quit 0\n");
    // Each wait holds back the next press until the menu is ready for it. After the server's
    // account is chosen the client passes through Connection to a second MainMenu, and the script
    // quits only there.
    Rewrite(launcher.Client(fresh),
            "wait scene MainMenu 30\n"
            "wait seconds 1.5\n"
            "press ShouldPlayTutorial:false\n"
            "press CloseFreeLootOffer\n"
            "press PlayerNameField\n"
            "type Bee\n"
            "wait seconds 0.3\n"
            "press SetPlayerName\n"
            "wait event name name=Bee 5\n"
            "press InitFB\n"
            "wait event login 15\n"
            "wait event panel name=DBUserPanel 15\n"
            "press UpdateOrGetNewUser:true\n"
            "wait event account choice=server 5\n"
            "wait scene Connection 10\n"
            "wait scene MainMenu 30\n"
            "quit 0\n");
    // Marks where the second run's events begin, so the counts below leave out what the first run
    // logged.
    const std::size_t before = launcher.Client(fresh).events.size();
    launcher.Run(kLimit);
    const auto& c = launcher.Client(fresh);
    ASSERT_EQ(c.exitCode, 0) << launcher.Report();
    std::vector<nlohmann::json> logins, accounts;
    for (std::size_t i = before; i < c.events.size(); ++i) {
        if (c.events[i]["ev"] == "login") logins.push_back(c.events[i]);
        if (c.events[i]["ev"] == "account") accounts.push_back(c.events[i]);
    }
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["id"], id);
    ASSERT_EQ(accounts.size(), 1u);
    // These amounts were written to the server between the runs, so they can only come from the
    // account taken over, not from the fresh player's own.
    EXPECT_EQ(accounts[0]["coins"], 4321);
    EXPECT_EQ(accounts[0]["gems"], 77);
}

TEST_F(MainMenuFlow, APendingMonthlyPrizeIsPaidOnceAndNotAgainAtTheNextStartUp) {
    ASSERT_EQ(launcher.RunHost({"raw-record", "carol", Record("carol", "Carol", 100, 1)}).first, 0);
    // Of "700,5,2" the first number comes back as the event's coins and the second as its gems;
    // the third is not checked here.
    ASSERT_EQ(launcher.RunHost({"prize", "monthly", "carol", "700,5,2"}).first, 0);
    const int carol =
        launcher.AddClient(ClientSpec::SignedIn("carol",
                                                "wait scene MainMenu 30\n"
                                                "wait event panel name=MonthlyPrize 10\n"
                                                "wait seconds 1\n"
                                                "press GetPrize\n"
                                                "wait event prize kind=monthly 5\n"
                                                "wait seconds 2\n"
                                                "quit 0\n"));
    launcher.Run(kLimit);
    // A reference into the launcher's results: after the second Run it shows that run's exit code.
    // Adding a client while it is held could move the results and leave it dangling.
    const auto& c = launcher.Client(carol);
    ASSERT_EQ(c.exitCode, 0) << launcher.Report();
    const auto prizes = c.Of("prize");
    ASSERT_EQ(prizes.size(), 1u);
    EXPECT_EQ(prizes[0]["coins"], 700);
    EXPECT_EQ(prizes[0]["gems"], 5);

    // The three seconds in the menu give a prize panel time to appear; quitting sooner would prove
    // nothing about its absence.
    Rewrite(c, "wait scene MainMenu 30\nwait seconds 3\nquit 0\n");
    const std::size_t before = c.events.size();
    launcher.Run(kLimit);
    ASSERT_EQ(c.exitCode, 0) << launcher.Report();
    for (std::size_t i = before; i < c.events.size(); ++i) {
        EXPECT_NE(c.events[i]["ev"], "prize") << c.events[i].dump();
        // Not every event has a name, so value() supplies an empty one; operator[] on a const json
        // must not be given a key that is absent.
        EXPECT_NE(c.events[i].value("name", ""), "MonthlyPrize") << c.events[i].dump();
    }
}

}  // namespace

namespace {

// The menu and both boards as the windowed client draws them, with ten named accounts on
// gamehost. The shots go to MENU_SHOTS when set (else the run's folder, kept with
// WHOLEGAME_KEEP=1).
TEST_F(MainMenuFlow, ScreenshotsOfTheMenuAndBothBoardsWithTenAccounts) {
    // Only tells whether a display is named. A client may still fail to get a window, which the
    // log check at the end deals with.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    for (int i = 0; i < 10; ++i) {
        const std::string name = "Pilot " + std::to_string(i + 1);
        // Ids count from 0 and names from 1: i = 0 gives "pilot0" called "Pilot 1", i = 9 gives
        // "pilot9" called "Pilot 10".
        launcher.AddClient(ClientSpec::SignedIn("pilot" + std::to_string(i),
                                                "wait scene MainMenu 30\n"
                                                "wait seconds 1.5\n"
                                                "press ShouldPlayTutorial:false\n"
                                                "press CloseFreeLootOffer\n"
                                                "press PlayerNameField\n"
                                                "type " +
                                                    name +
                                                    "\n"
                                                    "wait seconds 0.3\n"
                                                    "press SetPlayerName\n"
                                                    "wait seconds 1\n"
                                                    "quit 0\n"));
    }
    launcher.Run(kLimit);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(launcher.Client(i).exitCode, 0) << launcher.Report();
        // The ten accounts now exist on gamehost, and these clients have nothing to do while the
        // viewers run.
        Rewrite(launcher.Client(i), "quit 0\n");
    }

    const char* env = std::getenv("MENU_SHOTS");
    const std::string dir =
        env ? std::string(env)
            : std::filesystem::path(launcher.Client(0).dataDir).parent_path().string();
    // One viewer's picture: the file name without ".png", the window size, and the script lines
    // that open the board. An empty open leaves the menu itself in view.
    struct Shot {
        const char* name;
        const char* window;
        const char* open;
    };
    const Shot shots[] = {
        {"main_menu_1280x720", "1280x720", ""},
        {"main_menu_1920x1080", "1920x1080", ""},
        {"monthly_board_1280x720", "1280x720", "press OpenMonthlyLeaderboard\n"},
        {"weekly_board_1920x1080", "1920x1080", "press OpenWeeklyLeaderboard\n"},
    };
    // Client indexes in the order of shots, so viewers[v] took shots[v]. The pilots hold 0 to 9,
    // which makes these 10 to 13.
    std::vector<int> viewers;
    for (const Shot& s : shots) {
        // There is no quit line: the 60 second wait outlasts the 420 frames, so the frame limit
        // ends the client and not the script.
        ClientSpec spec = ClientSpec::SignedIn("viewer" + std::to_string(viewers.size()),
                                               std::string("wait scene MainMenu 30\n"
                                                           "wait seconds 1.5\n"
                                                           "press ShouldPlayTutorial:false\n"
                                                           "press CloseFreeLootOffer\n") +
                                                   s.open + "wait seconds 60\n");
        spec.windowed = true;
        // About seven seconds at 60 frames a second: the menu is up and the board filled.
        spec.args = {"--window", s.window,       "--frames",
                     "420",      "--screenshot", dir + "/" + s.name + ".png"};
        viewers.push_back(launcher.AddClient(spec));
    }
    launcher.Run(kLimit);
    for (std::size_t v = 0; v < viewers.size(); ++v) {
        const auto& c = launcher.Client(viewers[v]);
        EXPECT_EQ(c.exitCode, 0) << launcher.Report();
        // A client that found no window (the display busy with another test) ran headless:
        // it had nothing to shoot.
        if (c.log.find("running headless") != std::string::npos) {
            // Leaves a note in the test's report instead of a failure, and goes on to the next
            // viewer.
            RecordProperty(shots[v].name, "headless");
            continue;
        }
        // The log is checked as well as the file, since a folder given by MENU_SHOTS may still
        // hold a picture from an earlier run.
        EXPECT_NE(c.log.find("Screenshot written"), std::string::npos) << c.log;
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + shots[v].name + ".png"));
    }
}

}  // namespace
