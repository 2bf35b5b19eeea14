#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/flag_reader.h"

struct GameSettingsResult;

// Where the game talks to and where it keeps its files. Defaults are loopback; a settings
// file overrides them, and command-line flags override both.
struct GameSettings {
    std::string m_DataHost = "http://127.0.0.1:8080/";  // content tables, version, status, time
    std::string m_ApiHost = "http://127.0.0.1:8080";    // web API (without "/api/")
    // Used while the tables select the debug web API; an API host from the command line,
    // or one from the settings file without a debug host of its own, replaces it.
    std::string m_DebugApiHost = "http://127.0.0.1:8080";
    std::string m_RoomServer = "127.0.0.1:5055";  // HOST:PORT of the multiplayer service
    std::string m_GameID = "com.vask.game";       // our store application id
    std::string m_DataDir;                        // preferences, profile, logs

    using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

    // What the command line said; the data dir decides where the default settings file is,
    // so the flags are collected first and resolved after the read.
    struct Flags {
        std::optional<std::string> dataDir, dataHost, apiHost, roomServer, settingsFile;
        // Declares --data-dir DIR, --data-host URL, --api-host URL, --room-server HOST:PORT
        // and --settings FILE.
        void Add(engine::FlagReader& reader);
    };
    // Defaults, then the settings file, then the flags; checked.
    static GameSettingsResult Resolve(const Flags& flags, const EnvLookup& env);

    // Reads the flags above out of the arguments (each also as --flag=value) and resolves
    // them; argv[0] is the program and is skipped.
    static GameSettingsResult Parse(int argc, const char* const* argv);
    static GameSettingsResult Parse(const std::vector<std::string>& args, const EnvLookup& env);

    // $XDG_DATA_HOME/vask or ~/.local/share/vask; empty when neither is known.
    static std::string DefaultDataDir(const EnvLookup& env);

    // The settings in force for this process (defaults until set).
    static const GameSettings& Current();
    static void SetCurrent(GameSettings settings);
    static void ResetCurrent();
};

struct GameSettingsResult {
    std::optional<GameSettings> settings;
    std::string error;                 // set when settings is empty
    std::vector<std::string> unknown;  // arguments left for others to read, in order
    bool Ok() const { return settings.has_value(); }
};
