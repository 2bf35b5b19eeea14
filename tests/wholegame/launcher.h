#pragma once
// Whole-game runs with real processes: `gamehost` and `roomserver` on free loopback ports
// with fresh data, then N `game --headless` clients, each with its own data folder, input
// script and event log. The launcher waits for the clients with a time limit, kills what
// is left, and hands the test each client's exit code and events. Every process it starts
// is stopped when it goes out of scope, also when the test fails.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace wholegame {

struct ClientSpec {
    std::string script;                   // the script's text
    std::optional<std::string> signedIn;  // a returning player's id (token from gamehost)
    std::optional<int> seed;
    bool windowed = false;          // without --headless (a window when there is a display)
    std::vector<std::string> args;  // further flags, e.g. --screenshot FILE --frames N

    static ClientSpec Guest(std::string script, std::optional<int> seed = std::nullopt) {
        return {std::move(script), std::nullopt, seed, false, {}};
    }
    static ClientSpec SignedIn(std::string id, std::string script) {
        return {std::move(script), std::move(id), std::nullopt, false, {}};
    }
};

struct ClientResult {
    // The exit code; nullopt when the client was killed at the time limit or died of a
    // signal.
    std::optional<int> exitCode;
    std::vector<nlohmann::json> events;
    std::string log;  // standard output and error
    std::string dataDir;
    std::string scriptPath;

    // Events of this kind, in order.
    std::vector<nlohmann::json> Of(const std::string& kind) const;
};

class Launcher {
public:
    Launcher();
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Empty when every binary is there, else what is missing (the test skips).
    std::string Missing() const;

    // Extra gamehost options for StartServers (e.g. {"--online-window", "1"}).
    std::vector<std::string> hostOptions;

    // Both servers up on free ports; false (with a reason) when one does not come up.
    bool StartServers(std::string* error);
    // Stops the data host (nothing listens on its port afterwards).
    void StopDataHost();

    // Adds a client; returns its index. Started by Run.
    int AddClient(ClientSpec spec);
    // Starts every client, waits until all have exited or `limit` has passed, kills the
    // rest. The wall time from the first start to the last exit.
    std::chrono::duration<double> Run(std::chrono::duration<double> limit);
    // The same, calling `poll` at every look at the clients (about every 5 ms) while they
    // run: a test pumps its own raw peer there.
    std::chrono::duration<double> Run(std::chrono::duration<double> limit,
                                      const std::function<void()>& poll);
    // Kills client i at once (SIGKILL), as a crash or a power cut would: Run then reports it
    // without an exit code. For a `poll` hook.
    void KillClient(int i);
    // Runs the clients until `key` is in client i's saved preferences, then kills it there:
    // the data a crash right after that save leaves (the store replaces its file whole).
    // False when the key never came within `limit`.
    bool RunUntilSavedThenKill(int i, const std::string& key, std::chrono::duration<double> limit);
    // Client i's script replaced, and the clients run again on the same data.
    const ClientResult& Rerun(int i, const std::string& script,
                              std::chrono::duration<double> limit);
    const ClientResult& Client(int i) const { return m_Results.at(i); }
    // The events client i has logged so far, while it runs.
    std::vector<nlohmann::json> EventsSoFar(int i) const;
    // The room server's "127.0.0.1:PORT" once StartServers succeeded, else empty.
    std::string RoomServerAddress() const;
    int ClientCount() const { return static_cast<int>(m_Results.size()); }

    // Runs a gamehost operator command on this run's data (`prize monthly ID TEXT`, ...), to
    // its end: exit code and output.
    std::pair<int, std::string> RunHost(const std::vector<std::string>& args);

    // Runs the game binary with these arguments alone, to its end: exit code and output.
    std::pair<int, std::string> RunGame(const std::vector<std::string>& args);

    // What every client logged, for a failure message.
    std::string Report() const;

private:
    struct Proc {
        pid_t pid = -1;
        std::string logPath;
    };
    Proc Spawn(const std::vector<std::string>& args, const std::string& logPath);
    std::pair<int, std::string> RunToEnd(const std::vector<std::string>& args);
    void Kill(Proc& p);
    std::string IssueToken(const std::string& id);

    std::string m_Root;  // a fresh folder for this run
    std::string m_Game, m_GameHost, m_RoomServer, m_Content;
    std::string m_Db;
    int m_HostPort = 0, m_RoomPort = 0;
    Proc m_Host, m_Rooms;
    std::vector<ClientSpec> m_Specs;
    std::vector<Proc> m_Clients;
    std::vector<ClientResult> m_Results;
};

}  // namespace wholegame
