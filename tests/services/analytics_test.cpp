/*
 * Checks the readiness check and the event log of the analytics service against real files in the
 * test world's data folder. The readiness callback runs on another thread, so the tests wait for
 * it before they read what it wrote. Events are read back from disk, one JSON object to a line.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/services.h"
#include "tests/support/test_world.h"

namespace {

// Parses each line by itself, so an event broken over two lines throws in the parser. A file that
// cannot be opened gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(Analytics, ReadinessCompletesOnAWorkerThread) {
    TestWorld world;
    std::atomic<bool> ok{false};
    // `caller` and `status` are plain variables written on the worker thread, so they may be read
    // only after WaitForReadiness has returned.
    std::thread::id caller;
    std::string status;
    services::Analytics::CheckReadiness([&](bool ready, const std::string& s) {
        caller = std::this_thread::get_id();
        status = s;
        ok = ready;
    });
    services::Analytics::WaitForReadiness();
    EXPECT_TRUE(ok);
    EXPECT_EQ(status, "Available");
    EXPECT_NE(caller, std::this_thread::get_id());
    EXPECT_TRUE(services::Analytics::IsReady());
}

TEST(Analytics, FailedCheckReportsItsStatus) {
    TestWorld world;
    services::Analytics::FailNextCheck("Unavailable: no consent");
    // Starts as true, so a callback that never runs fails the test as well.
    bool ready = true;
    std::string status;
    services::Analytics::CheckReadiness([&](bool r, const std::string& s) {
        ready = r;
        status = s;
    });
    services::Analytics::WaitForReadiness();
    EXPECT_FALSE(ready);
    EXPECT_EQ(status, "Unavailable: no consent");
    EXPECT_FALSE(services::Analytics::IsReady());
}

TEST(Analytics, EventsAreAppendedAsJsonLines) {
    TestWorld world;
    ASSERT_TRUE(services::Analytics::LogEvent("Clicked", "mainMenu", 1));
    ASSERT_TRUE(services::Analytics::LogEvent("Loot_Opened", "2", 1));
    // The quotes and the line break have to be escaped on disk: a raw line break would split this
    // event in two and break both the parsing and the count of three.
    ASSERT_TRUE(services::Analytics::LogEvent("Upgrade_Weapon", "AK \"47\"\n", 1));
    EXPECT_EQ(services::Analytics::FilePath(), world.DataDir() + "/analytics.jsonl");
    const auto lines = ReadLines(services::Analytics::FilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "Clicked");
    EXPECT_EQ(lines[0]["parameter"], "mainMenu");
    EXPECT_EQ(lines[0]["value"], 1);
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[2]["parameter"], "AK \"47\"\n");  // one line per event, whatever the text
}

TEST(Analytics, UnwritableDataDirFailsCheckAndEvents) {
    TestWorld world;
    const std::string blocker = world.DataDir() + "/file";
    // The temporary stream closes at the end of this statement, so the plain file is in place
    // before the data folder is pointed below it.
    std::ofstream(blocker) << "x";
    services::SetDataDir(blocker + "/sub");  // a folder under a plain file cannot exist
    bool ready = true;
    services::Analytics::CheckReadiness([&](bool r, const std::string&) { ready = r; });
    services::Analytics::WaitForReadiness();
    EXPECT_FALSE(ready);
    EXPECT_FALSE(services::Analytics::LogEvent("Ads", "shop", 1));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Analytics: cannot write"));
}

}  // namespace
