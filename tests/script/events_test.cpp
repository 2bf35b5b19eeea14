/*
 * Checks the event log through its three ways out: lines in a file, calls to listeners, and
 * silence when it has neither. The log is reached through static calls, so its state is shared by
 * the whole program and has to be ended by Close, RemoveListener or a runtime reset. A test opens
 * a file or adds a listener, logs events, and then reads back what arrived.
 */
#include "platform/script/events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"
#include "tests/support/test_world.h"

namespace {

// A file that cannot be opened gives an empty list, and the newline that ends the last line adds
// no empty entry.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Events, EachEventIsOneFlushedJsonLineWithTimeAndKindFirst) {
    TestWorld world;
    const std::string path = world.DataDir() + "/events.jsonl";
    ASSERT_TRUE(script::Events::Open(path, nullptr));
    // The quotes and the line break must be escaped in the file. A raw line break would split this
    // event in two and make four lines of the three.
    const std::string text = "Please \"check\"\nyour connection";
    script::Events::Log("panel", {{"name", "InfoPanel"}, {"text", text}});
    script::Events::Log("room", {{"actor", 2}, {"master", false}, {"share", 0.5f}});
    script::Events::Log("left");
    // Read before closing: every line is on disk as soon as it is logged.
    const std::vector<std::string> lines = Lines(path);
    script::Events::Close();
    ASSERT_EQ(lines.size(), 3u);
    // The order is checked on the raw text, because the parsed nlohmann::json object sorts its
    // keys and no longer shows which came first.
    EXPECT_EQ(lines[0].rfind("{\"t\":", 0), 0u) << lines[0];
    const auto panel = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(panel["ev"], "panel");
    EXPECT_EQ(panel["text"], text);
    EXPECT_GE(panel["t"].get<double>(), 0.0);
    const auto room = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(room["actor"], 2);
    EXPECT_EQ(room["master"], false);
    // 0.5 has an exact binary form, so the step from float to text and back to double loses
    // nothing.
    EXPECT_DOUBLE_EQ(room["share"].get<double>(), 0.5);
    EXPECT_EQ(nlohmann::json::parse(lines[2]).size(), 2u);  // t and ev only
}

TEST(Events, OffWithoutFileOrListenerAndListenersSeeEveryEvent) {
    TestWorld world;
    EXPECT_FALSE(script::Events::Enabled());
    std::vector<std::string> seen;
    const int id = script::Events::AddListener(
        [&](const nlohmann::ordered_json& ev) { seen.push_back(ev["ev"]); });
    // One listener is enough to turn the log on, without a file. Removing it turns the log off
    // again, so the second event reaches nobody.
    EXPECT_TRUE(script::Events::Enabled());
    script::Events::Log("scene", {{"name", "MainMenu"}});
    script::Events::RemoveListener(id);
    script::Events::Log("scene", {{"name", "Shop"}});
    EXPECT_FALSE(script::Events::Enabled());
    EXPECT_EQ(seen, std::vector<std::string>{"scene"});
}

TEST(Events, AResetEndsTheLogAndDropsListeners) {
    TestWorld world;
    ASSERT_TRUE(script::Events::Open(world.DataDir() + "/events.jsonl", nullptr));
    int calls = 0;
    script::Events::AddListener([&](const nlohmann::ordered_json&) { ++calls; });
    engine::Runtime::Get().Reset();
    EXPECT_FALSE(script::Events::Enabled());
    // Logging while the log is off is allowed and does nothing.
    script::Events::Log("scene");
    EXPECT_EQ(calls, 0);
}

TEST(Events, UnwritableFileIsRefusedWithItsName) {
    TestWorld world;
    std::string error;
    // The folders in this path do not exist, so the file cannot be created. A refused open must
    // leave the log off.
    EXPECT_FALSE(script::Events::Open(world.DataDir() + "/missing/dir/events", &error));
    EXPECT_NE(error.find("missing/dir/events"), std::string::npos) << error;
    EXPECT_FALSE(script::Events::Enabled());
}

}  // namespace
