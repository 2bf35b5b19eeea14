/*
 * Works out the hosts, data directory and application id the game runs with. Parse collects the
 * command-line flags and hands them to Resolve, which starts from the defaults, lays a JSON
 * settings file over them, then the flags, and checks and normalises the outcome. The first
 * failure ends the work with an error text and no settings. The outcome is not put in force here:
 * a caller passes it to SetCurrent, and Current then reads it from one process-wide object that
 * starts with the defaults.
 */
#include "core/GameSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "core/ProcessReset.h"
#include "platform/engine/runtime.h"

namespace {

bool StartsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::string> CheckHost(const std::string& what, std::string& url, bool slash) {
    if (!StartsWith(url, "http://") && !StartsWith(url, "https://")) {
        return what + " must start with http:// or https://: \"" + url + "\"";
    }
    const std::size_t schemeEnd = url.find("//") + 2;
    if (url.size() <= schemeEnd || url[schemeEnd] == '/') {
        return what + " has no host name: \"" + url + "\"";
    }
    if (slash) {
        if (url.back() != '/') url += '/';
    } else {
        while (url.size() > schemeEnd + 1 && url.back() == '/') url.pop_back();
    }
    return std::nullopt;
}

// The last colon splits host from port, so a bracketed IPv6 host such as [::1]:5055 passes too.
// Both sides must be non-empty.
std::optional<std::string> CheckRoomServer(const std::string& value) {
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        return "room server must be HOST:PORT: \"" + value + "\"";
    }
    int port = 0;
    const char* first = value.data() + colon + 1;
    const char* last = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(first, last, port);
    // The test of ptr refuses trailing text such as 5055x, and a number too large for int comes
    // back as an error in ec.
    if (ec != std::errc() || ptr != last || port < 1 || port > 65535) {
        return "room server port must be 1-65535: \"" + value + "\"";
    }
    return std::nullopt;
}

// Reads one settings file over `s`; keys not given keep their value. `given` gets the keys
// the file sets.
std::optional<std::string> ReadSettingsFile(const std::string& path, GameSettings& s,
                                            std::vector<std::string>& given) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read settings file " + path;
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // turns into an error text.
    nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return "settings file " + path + " is not a JSON object";
    }
    const std::pair<const char*, std::string*> keys[] = {
        {"dataHost", &s.m_DataHost},
        {"apiHost", &s.m_ApiHost},
        {"debugApiHost", &s.m_DebugApiHost},
        {"roomServer", &s.m_RoomServer},
        {"gameId", &s.m_GameID},
        {"dataDir", &s.m_DataDir},
    };
    // A value of the wrong type stops the loop with earlier keys already written to s; Resolve
    // then drops s as a whole.
    for (const auto& [key, field] : keys) {
        auto it = j.find(key);
        // A JSON null counts as not given: the field keeps its value and the key stays out of the
        // list.
        if (it == j.end() || it->is_null()) continue;
        if (!it->is_string()) return "settings file " + path + ": \"" + key + "\" must be text";
        *field = it->get<std::string>();
        given.emplace_back(key);
    }
    return std::nullopt;
}

// An unset variable gives nullopt and a set but empty one gives empty text; DefaultDataDir passes
// over both.
std::optional<std::string> ProcessEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
}

GameSettings DefaultSettings() {
    GameSettings s;
    s.m_DataDir = GameSettings::DefaultDataDir(ProcessEnv);
    return s;
}

// Built on first use. settings is constructed before reset, so at exit it is destroyed after it.
GameSettings& CurrentSettings() {
    static GameSettings settings = DefaultSettings();
    static const ProcessReset reset([] { GameSettings::ResetCurrent(); });
    return settings;
}

}  // namespace

// A relative XDG_DATA_HOME is ignored and HOME is tried next: /data gives /data/vask, while data
// falls through.
std::string GameSettings::DefaultDataDir(const EnvLookup& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        return *xdg + "/vask";
    }
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.local/share/vask";
    return {};
}

GameSettingsResult GameSettings::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, ProcessEnv);
}

// The reader fills these slots through references, so this object must stay alive until Read has
// returned.
void GameSettings::Flags::Add(engine::FlagReader& reader) {
    const std::tuple<const char*, const char*, const char*, std::optional<std::string>*> flags[] = {
        {"--data-dir", "DIR", "preferences, profile and logs (~/.local/share/vask)", &dataDir},
        {"--data-host", "URL", "the data host's root", &dataHost},
        {"--api-host", "URL", "the web API host (without /api/)", &apiHost},
        {"--room-server", "HOST:PORT", "the room server", &roomServer},
        {"--settings", "FILE", "settings file (DIR/settings.json)", &settingsFile},
    };
    for (const auto& [name, placeholder, help, slot] : flags)
        reader.Text(name, placeholder, help, *slot);
}

// Arguments the reader does not know go back in unknown on success and on failure alike.
GameSettingsResult GameSettings::Parse(const std::vector<std::string>& args, const EnvLookup& env) {
    Flags flags;
    engine::FlagReader reader;
    flags.Add(reader);
    std::vector<std::string> unknown;
    std::string error;
    if (!reader.Read(args, error, &unknown)) {
        GameSettingsResult failed;
        failed.error = std::move(error);
        failed.unknown = std::move(unknown);
        return failed;
    }
    GameSettingsResult result = Resolve(flags, env);
    result.unknown = std::move(unknown);
    return result;
}

GameSettingsResult GameSettings::Resolve(const Flags& flags, const EnvLookup& env) {
    GameSettingsResult result;
    // Clears the settings so that Ok() is false on every error, and returns a copy of result.
    auto fail = [&result](std::string error) {
        result.settings.reset();
        result.error = std::move(error);
        return result;
    };
    // Binds by position: all five members have one type, so changing their order in Flags but not
    // here would still compile and swap their values.
    const auto& [dataDir, dataHost, apiHost, roomServer, settingsFile] = flags;

    GameSettings s;
    s.m_DataDir = DefaultDataDir(env);
    std::vector<std::string> given;
    // A file named with --settings must be readable, while the default settings.json may be
    // absent.
    if (settingsFile) {
        if (auto err = ReadSettingsFile(*settingsFile, s, given)) return fail(*err);
    } else {
        // Only the flag or the default directory decides where the file is sought; a dataDir
        // inside the file comes too late for that.
        const std::string dir = dataDir ? *dataDir : s.m_DataDir;
        const std::string path = dir + "/settings.json";
        // The error_code overload keeps a failed lookup from throwing; it then counts as no file.
        std::error_code ec;
        if (!dir.empty() && std::filesystem::exists(path, ec)) {
            if (auto err = ReadSettingsFile(path, s, given)) return fail(*err);
        }
    }
    if (dataDir) s.m_DataDir = *dataDir;
    if (dataHost) s.m_DataHost = *dataHost;
    if (apiHost) s.m_ApiHost = *apiHost;
    // The tables may switch the game to the debug web API; the built-in debug address must
    // not take over from a host the player chose. The command line wins, then a debug host
    // from the settings file, then its API host.
    auto fileSets = [&given](std::string_view key) {
        return std::find(given.begin(), given.end(), key) != given.end();
    };
    // The copy is made before the checks below, so both hosts are trimmed alike and stay equal.
    if (apiHost || (fileSets("apiHost") && !fileSets("debugApiHost"))) {
        s.m_DebugApiHost = s.m_ApiHost;
    }
    if (roomServer) s.m_RoomServer = *roomServer;

    if (s.m_DataDir.empty()) return fail("no data directory: set HOME or pass --data-dir DIR");
    if (auto err = CheckHost("data host", s.m_DataHost, true)) return fail(*err);
    if (auto err = CheckHost("API host", s.m_ApiHost, false)) return fail(*err);
    if (auto err = CheckHost("debug API host", s.m_DebugApiHost, false)) return fail(*err);
    if (auto err = CheckRoomServer(s.m_RoomServer)) return fail(*err);
    if (s.m_GameID.empty()) return fail("the store application id is empty");

    result.settings = std::move(s);
    return result;
}

const GameSettings& GameSettings::Current() {
    return CurrentSettings();
}

// Assigns into the one process-wide object, so references obtained from Current stay valid and
// show the new values.
void GameSettings::SetCurrent(GameSettings settings) {
    CurrentSettings() = std::move(settings);
}

// Reads the environment again, so a change of HOME or XDG_DATA_HOME since the first use counts.
void GameSettings::ResetCurrent() {
    CurrentSettings() = DefaultSettings();
}
