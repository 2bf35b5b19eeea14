#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "servers/gamehost/Auth.h"
#include "servers/gamehost/Clock.h"
#include "servers/gamehost/ServerLimits.h"
#include "servers/gamehost/Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace gamehost {

class GuardedServer;

struct HostConfig {
    std::string content = "assets/content";
    std::chrono::seconds onlineWindow{90};  // longer than the client's status period
    std::string defaultMinVersion = "0";
    int leaderboardSize = 50;
    size_t threads = 128;  // a keep-alive connection holds a worker for its life
    size_t maxBody = 64 * 1024;
    ServerLimits limits;
    bool verbose = false;
};

// Settings keys shared with the operator commands.
inline constexpr const char* kSettingStatus = "status";
inline constexpr const char* kSettingMinVersion = "min_version";
// Seconds added to the time the host tells the game, so tests can move its clock on.
inline constexpr const char* kSettingTimeOffset = "time_offset";
inline constexpr long kMaxTimeOffset = 10L * 366 * 24 * 3600;

// A signed whole number of seconds within kMaxTimeOffset, or nothing.
std::optional<long> ParseTimeOffset(const std::string& text);

// Which device last posted its status for each account. Kept in memory: it expires
// within the window anyway.
class OnlineRegistry {
public:
    OnlineRegistry(std::chrono::seconds window) : m_Window(window) {}

    // Registers the device unless another one holds the account; false then.
    bool Post(const std::string& fbId, const std::string& deviceId, TimePoint now);

    // The device holding the account, or empty.
    std::string Holder(const std::string& fbId, TimePoint now);

private:
    struct Entry {
        std::string device;
        TimePoint at;
    };
    void Prune(TimePoint now);

    std::chrono::seconds m_Window;
    std::mutex m_Mutex;
    std::unordered_map<std::string, Entry> m_Entries;
    size_t m_PostsSincePrune = 0;
};

// The data host and the web API on one HTTP server.
class GameHost {
public:
    GameHost(Store& store, TokenSigner signer, HostConfig config, Clock clock = SystemClock());
    ~GameHost();

    // Binds; port 0 picks a free one. Returns the port, or -1.
    int Bind(const std::string& address, int port);
    // Serves until Stop(); false when it could not run.
    bool Run();
    void Stop();
    bool IsRunning() const;

private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    void Routes();
    void Api(const Request& req, Response& res, bool isPost);
    // The signed-in id, or nothing after answering 401.
    std::optional<std::string> Caller(const Request& req, Response& res);
    bool OwnsOrRefuse(const std::string& caller, const std::string& fbId, Response& res);
    // The clock as the game sees it: the host's own plus the operator's offset. Tokens and
    // presence keep the host's own clock.
    TimePoint GameTime();

    Store& m_Store;
    TokenSigner m_Signer;
    HostConfig m_Config;
    Clock m_Clock;
    OnlineRegistry m_Online;
    std::unique_ptr<GuardedServer> m_Server;
    int m_ListenSocket = -1;
};

}  // namespace gamehost
