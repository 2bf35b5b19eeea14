// Whole-game runs: clients started as a player starts them, driven by their scripts,
// checked by their exit codes and event logs.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

// Guards against a hang only: a run that ends by its time limit fails on its exit codes.
constexpr auto kLimit = 60s;

// Quits with 0 only once the main menu is up; a wait that runs out ends the client with 4 instead,
// so the exit code tells the two apart.
constexpr const char* kToMainMenuAndOut =
    "# start-up to the main menu, then out\n"
    "wait scene MainMenu 30\n"
    "quit 0\n";

// GoogleTest builds a new fixture for each test, so clients added or a data host stopped in one
// test do not carry over to the next.
class WholeGame : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so no client is
        // started without its servers.
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }

    // True if the scene was entered at any point in the run, not just if it was the last one.
    static bool Reached(const wholegame::ClientResult& c, const std::string& scene) {
        for (const auto& e : c.Of("scene"))
            if (e["name"] == scene) return true;
        return false;
    }

    Launcher launcher;
};

TEST_F(WholeGame, GuestAndReturningPlayerReachTheMainMenuAndQuit) {
    launcher.AddClient(ClientSpec::Guest(kToMainMenuAndOut, 1));
    launcher.AddClient(ClientSpec::SignedIn("alice", kToMainMenuAndOut));
    launcher.Run(kLimit);
    for (int i = 0; i < launcher.ClientCount(); ++i) {
        const auto& c = launcher.Client(i);
        EXPECT_EQ(c.exitCode, 0) << launcher.Report();
        EXPECT_TRUE(Reached(c, "MainMenu")) << i;
        // back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(c.events.empty());
        EXPECT_EQ(c.events.back()["ev"], "exit");
        EXPECT_EQ(c.events.back()["code"], 0);
        EXPECT_TRUE(c.Of("panel").empty()) << c.log;
    }
}

TEST_F(WholeGame, StoppedDataHostShowsTheNoticeAndTheScriptRetriesThenQuits) {
    // SetUp has already started the servers, so the host is taken down here, before the client
    // runs and looks for it.
    launcher.StopDataHost();
    launcher.AddClient(ClientSpec::Guest(
        "wait event panel name=InfoPanel 30\n"
        "press ReconectToGame\n"
        "wait event panel name=InfoPanel text=\"Please check your connection\" 30\n"
        "quit 0\n"));
    launcher.Run(kLimit);
    const auto& c = launcher.Client(0);
    EXPECT_EQ(c.exitCode, 0) << launcher.Report();
    const auto panels = c.Of("panel");
    // Exactly two: the first notice and the one after the retry. It also guards the index below.
    ASSERT_EQ(panels.size(), 2u) << launcher.Report();
    EXPECT_EQ(panels[0]["text"], "Please check your connection");
    EXPECT_EQ(c.Of("scene").size(), 2u);  // the retry loaded "Connection" again
    EXPECT_FALSE(Reached(c, "MainMenu"));
}

TEST_F(WholeGame, AWindowedClientIsDrivenTheSameWay) {
    launcher.StopDataHost();
    // Quitting with 6 rather than 0 shows that the code comes from the script's last line, as a
    // script that fails ends with 4.
    ClientSpec spec = ClientSpec::Guest(
        "wait event panel name=InfoPanel 30\n"
        "press ReconectToGame\n"
        "wait event panel name=InfoPanel 30\n"
        "quit 6\n");
    spec.windowed = true;
    launcher.AddClient(spec);
    launcher.Run(kLimit);
    const auto& c = launcher.Client(0);
    EXPECT_EQ(c.exitCode, 6) << launcher.Report();
    EXPECT_EQ(c.Of("panel").size(), 2u);
    // Without a display the client runs headless; the script is the same either way.
    RecordProperty("windowed", c.log.find("Window open") != std::string::npos ? "yes" : "no");
}

TEST_F(WholeGame, HelpListsEveryFlagAndUnknownOnesAreRefused) {
    const auto [code, help] = launcher.RunGame({"--help"});
    EXPECT_EQ(code, 0);
    // The two leading spaces tie the match to a flag set in by at least that much, so a mention
    // after a single space in running text does not count.
    for (const char* flag :
         {"--help", "--until", "--max-seconds", "--script", "--events", "--seed", "--data-dir",
          "--data-host", "--api-host", "--room-server", "--settings", "--headless"})
        EXPECT_NE(help.find(std::string("  ") + flag), std::string::npos) << flag << "\n" << help;
    // One case for each way to go wrong: a misspelt flag, a value of the wrong kind, a value
    // missing at the end of the line, and an empty value after "=".
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--headles"}, "unknown argument \"--headles\""},
        {{"--seed", "x"}, "--seed needs a whole number"},
        {{"--script"}, "--script needs a file name"},
        {{"--events="}, "--events needs a file name or -"},
    };
    for (const auto& [args, why] : refused) {
        const auto [refusedCode, out] = launcher.RunGame(args);
        // Refused arguments exit with 1, distinct from the 4 of a script that cannot go on.
        EXPECT_EQ(refusedCode, 1) << args[0];
        EXPECT_NE(out.find(why), std::string::npos) << out;
    }
}

TEST_F(WholeGame, AScriptThatCannotGoOnExitsFourNamingItsLine) {
    // With the host down the first client gets its notice panel, and the second cannot reach the
    // main menu within its half second.
    launcher.StopDataHost();
    launcher.AddClient(ClientSpec::Guest("wait event panel 30\npress Play\n"));
    launcher.AddClient(ClientSpec::Guest("wait scene MainMenu 0.5\n"));
    launcher.AddClient(ClientSpec::Guest("wait scene\n"));
    launcher.Run(kLimit);
    // The numbers are client indexes in the order added above. Script lines count from 1, so the
    // first client, whose panel wait succeeds, fails on ":2". A line that cannot be read is
    // reported without its text in brackets.
    const std::pair<int, std::string> cases[] = {
        {0, ":2 (press Play): no active, interactable element named Play"},
        {1, ":1 (wait scene MainMenu 0.5): scene MainMenu not active after 0.5 s"},
        {2, ":1: cannot read \"wait scene\""},
    };
    for (const auto& [i, why] : cases) {
        const auto& c = launcher.Client(i);
        EXPECT_EQ(c.exitCode, 4) << launcher.Report();
        EXPECT_NE(c.log.find("script " + c.scriptPath + why), std::string::npos) << c.log;
        ASSERT_FALSE(c.events.empty());
        // The exit event must carry the same code as the process.
        EXPECT_EQ(c.events.back()["code"], 4);
    }
}

TEST_F(WholeGame, TenClientsReachTheMainMenuAndQuit) {
    constexpr int kClients = 10;
    // The loop index is also the seed, so the ten guests run with seeds 0 to 9.
    for (int i = 0; i < kClients; ++i) launcher.AddClient(ClientSpec::Guest(kToMainMenuAndOut, i));
    const auto wall = launcher.Run(kLimit);
    int done = 0;
    for (int i = 0; i < kClients; ++i) {
        const auto& c = launcher.Client(i);
        // Both are required: a client that quits with 0 but never logged the scene is not counted.
        if (c.exitCode == 0 && Reached(c, "MainMenu")) ++done;
    }
    EXPECT_EQ(done, kClients) << launcher.Report();
    // Reported, not asserted: the machine's load decides it (the goal is under 10 s).
    RecordProperty("wall_seconds", std::to_string(wall.count()));
    std::cout << kClients << " clients to MainMenu and out in " << wall.count() << " s\n";
}

}  // namespace
