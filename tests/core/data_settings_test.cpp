/*
 * Checks how command-line flags, a JSON settings file and environment variables combine into one
 * GameSettings value. The fixture gives GameSettings::Parse an argument list and a lookup into its
 * own map in place of the real environment. Settings files are written below the TestWorld data
 * directory, and the result is read back as settings, an error text or a list of unclaimed
 * arguments. Two tests also install settings process-wide, which is where GameProps finds the host
 * for its API link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/GameProps.h"
#include "core/GameSettings.h"
#include "core/InventoryController.h"
#include "tests/support/test_world.h"

namespace fs = std::filesystem;

namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    TestWorld world;
    // HOME alone is enough to derive a data directory. Tests edit this map between calls, and the
    // next Parse sees the change because the lookup reads the map through the captured this.
    std::map<std::string, std::string> env{{"HOME", "/home/player"}};

    GameSettingsResult Parse(std::vector<std::string> args) {
        return GameSettings::Parse(args, [this](const std::string& name) {
            auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }

    std::string WriteSettings(const std::string& dir, const std::string& json) {
        fs::create_directories(dir);
        const std::string path = dir + "/settings.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a parser opens the path.
        std::ofstream(path) << json;
        return path;
    }
};

TEST_F(GameSettingsTest, DefaultsAreLoopback) {
    const GameSettingsResult r = Parse({});
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.settings->m_DataHost, "http://127.0.0.1:8080/");
    EXPECT_EQ(r.settings->m_ApiHost, "http://127.0.0.1:8080");
    EXPECT_EQ(r.settings->m_RoomServer, "127.0.0.1:5055");
    EXPECT_EQ(r.settings->m_DataDir, "/home/player/.local/share/vask");
    EXPECT_TRUE(r.unknown.empty());
}

TEST_F(GameSettingsTest, DataDirFollowsXdgDataHome) {
    env["XDG_DATA_HOME"] = "/data/xdg";
    EXPECT_EQ(Parse({}).settings->m_DataDir, "/data/xdg/vask");
    env["XDG_DATA_HOME"] = "relative/is/ignored";
    EXPECT_EQ(Parse({}).settings->m_DataDir, "/home/player/.local/share/vask");
    // With neither variable left there is nothing to derive the directory from, so Parse fails;
    // the explicit flag on the last line makes it succeed in the same empty environment.
    env.clear();
    EXPECT_FALSE(Parse({}).Ok());
    EXPECT_TRUE(Parse({"--data-dir", "/srv/vask"}).Ok());
}

TEST_F(GameSettingsTest, FileInTheDataDirThenFlagsOverride) {
    const std::string dir = world.DataDir() + "/profile";
    WriteSettings(dir,
                  R"({"dataHost": "https://data.example.org", "apiHost": "https://api.example.org/",
                          "roomServer": "rooms.example.org:6000", "gameId": "org.example.vask",
                          "futureKey": 1})");
    // The file sets both hosts, but the flag wins for the API host while the data host keeps the
    // file's value. The unfamiliar futureKey causes no error and does not show up in unknown,
    // which lists arguments alone.
    const GameSettingsResult r =
        Parse({"--data-dir", dir, "--api-host=http://10.0.0.2:9000", "--fullscreen"});
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.settings->m_DataDir, dir);
    EXPECT_EQ(r.settings->m_DataHost, "https://data.example.org/");  // the root ends in "/"
    EXPECT_EQ(r.settings->m_ApiHost, "http://10.0.0.2:9000");
    EXPECT_EQ(r.settings->m_RoomServer, "rooms.example.org:6000");
    EXPECT_EQ(r.settings->m_GameID, "org.example.vask");
    EXPECT_EQ(r.unknown, std::vector<std::string>{"--fullscreen"});
}

// The tables can switch to the debug web API; a host the player chose must still be the
// one the game talks to.
TEST_F(GameSettingsTest, AChosenApiHostAlsoServesAsTheDebugHost) {
    const std::string file = R"("apiHost": "https://api.example.org")";
    const std::string debug = R"("debugApiHost": "https://debug.example.org")";
    const struct Case {
        std::string settings;  // body of the settings file
        std::vector<std::string> flags;
        const char* debugHost;
    } cases[] = {
        {"", {}, "http://127.0.0.1:8080"},
        {"", {"--api-host", "http://10.0.0.2:9000/"}, "http://10.0.0.2:9000"},
        {file, {}, "https://api.example.org"},
        {file + "," + debug, {}, "https://debug.example.org"},
        {debug, {}, "https://debug.example.org"},
        {file + "," + debug, {"--api-host=http://10.0.0.2:9000"}, "http://10.0.0.2:9000"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path =
            WriteSettings(world.DataDir() + "/debug" + std::to_string(n++), "{" + c.settings + "}");
        std::vector<std::string> args = {"--settings", path};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const GameSettingsResult r = Parse(args);
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(r.settings->m_DebugApiHost, c.debugHost) << c.settings;
        GameSettings::SetCurrent(*r.settings);
        // A value of 1 makes GetApiBaseLink use the debug host. The link is that host plus /api/,
        // so the slash that ends the second case's flag must be gone by now, or the link would
        // hold a double slash.
        InventoryController::m_IsDebugDB = 1;
        EXPECT_EQ(GameProps::GetApiBaseLink(), std::string(c.debugHost) + "/api/") << c.settings;
    }
}

TEST_F(GameSettingsTest, ExplicitSettingsFileAndUnknownArgumentsKeepTheirOrder) {
    const std::string path =
        WriteSettings(world.DataDir() + "/elsewhere", R"({"roomServer": "10.1.1.1:7000"})");
    // The values after --settings and --room-server are consumed with their flags, so only -v, map
    // and Oasis remain. The flag's port 5056 also replaces the address from the file.
    const GameSettingsResult r =
        Parse({"-v", "--settings", path, "--room-server", "127.0.0.1:5056", "map", "Oasis"});
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.settings->m_RoomServer, "127.0.0.1:5056");
    EXPECT_EQ(r.unknown, (std::vector<std::string>{"-v", "map", "Oasis"}));
}

TEST_F(GameSettingsTest, ErrorsNameWhatIsWrong) {
    const std::string bad = WriteSettings(world.DataDir() + "/bad", "{ not json");
    const std::string mistyped = WriteSettings(world.DataDir() + "/typed", R"({"apiHost": 5})");
    // Each message is a fragment to look for in the error. The ports probe both ends of the range
    // (0 and 70000) and text after the digits (50x). The last case points --data-dir at the
    // directory of the broken file: a settings.json found there must parse, or the whole call
    // fails.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--data-host"}, "--data-host needs a value"},
        {{"--api-host="}, "--api-host needs a value"},
        {{"--data-host", "ftp://host/"}, "data host must start with http"},
        {{"--api-host", "http://"}, "API host has no host name"},
        {{"--room-server", "127.0.0.1"}, "HOST:PORT"},
        {{"--room-server", "127.0.0.1:0"}, "port must be 1-65535"},
        {{"--room-server", "127.0.0.1:70000"}, "port must be 1-65535"},
        {{"--room-server", "127.0.0.1:50x"}, "port must be 1-65535"},
        {{"--settings", world.DataDir() + "/missing.json"}, "cannot read settings file"},
        {{"--settings", bad}, "is not a JSON object"},
        {{"--settings", mistyped}, "\"apiHost\" must be text"},
        {{"--data-dir", world.DataDir() + "/bad"}, "is not a JSON object"},
    };
    for (const auto& [args, message] : cases) {
        const GameSettingsResult r = Parse(args);
        EXPECT_FALSE(r.Ok()) << args[0];
        EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
    }
}

TEST_F(GameSettingsTest, CurrentSettingsAreProcessWide) {
    GameSettings s;
    s.m_DataHost = "http://10.0.0.9/";
    GameSettings::SetCurrent(s);
    EXPECT_EQ(GameSettings::Current().m_DataHost, "http://10.0.0.9/");
    GameSettings::ResetCurrent();
    EXPECT_EQ(GameSettings::Current().m_DataHost, "http://127.0.0.1:8080/");
}

}  // namespace
