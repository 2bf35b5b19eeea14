/*
 * Serves the game over HTTP: settings, data tables, a local login and the account functions under
 * /api/. The constructor registers the routes; Bind must succeed before Run, which blocks until
 * Stop. A request that names an account passes Caller, which turns its token into an id, and
 * OwnsOrRefuse before it reaches the store or the online registry. Handlers run on several
 * threads, so the registry locks its map. Token expiry and online windows use the plain clock, and
 * GameTime adds the operator's offset only to the times told to the game.
 */
#include "servers/gamehost/GameHost.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "servers/gamehost/GuardedServer.h"

namespace gamehost {

using httplib::Request;
using httplib::Response;

namespace {

constexpr const char* kText = "text/plain";
constexpr const char* kJson = "application/json";

// The error handler keeps a body that is already set, so this reason reaches the client.
void Refuse(Response& res, int status, const std::string& reason) {
    res.status = status;
    res.set_content(reason, kText);
}

// Request paths come from outside: keep log lines single and short.
std::string LogSafe(const std::string& path) {
    std::string out = path.substr(0, 200);
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // be replaced like control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

// Compares the numeric text of the peer address. The last form is IPv4 as a dual-stack socket
// reports it, such as ::ffff:127.0.0.1.
bool IsLoopback(const std::string& addr) {
    return addr.rfind("127.", 0) == 0 || addr == "::1" || addr.rfind("::ffff:127.", 0) == 0;
}

enum class Fn {
    UpdateStatus,
    UpdateUser,
    UpdateMonthlyPoints,
    UpdateWeeklyPoints,
    AddNewUser,
    ClearMonthlyPoints,
    ClearWeeklyPoints,
    CleanKVDInfo,
    IsUserOnline,
    GetUser,
    GetMonthlyLeaderboard,
    GetWeeklyLeaderboard,
};

// post names the method the function takes, so Api can answer 405 to the wrong method and 404 to
// an unknown name.
struct FnInfo {
    Fn fn;
    bool post;
};

// Built on the first call and only read afterwards, so handler threads share it without a lock. A
// new function needs an entry here and a branch in Api.
const std::unordered_map<std::string, FnInfo>& Functions() {
    static const std::unordered_map<std::string, FnInfo> table = {
        {"QV_UpdateStatus", {Fn::UpdateStatus, true}},
        {"QV_UpdateUser", {Fn::UpdateUser, true}},
        {"QV_UpdateMonthlyPoints", {Fn::UpdateMonthlyPoints, true}},
        {"QV_UpdateWeeklyPoints", {Fn::UpdateWeeklyPoints, true}},
        {"QV_AddNewUser", {Fn::AddNewUser, true}},
        {"QV_ClearMonthlyPoints", {Fn::ClearMonthlyPoints, true}},
        {"QV_ClearWeeklyPoints", {Fn::ClearWeeklyPoints, true}},
        {"QV_CleanKVDInfo", {Fn::CleanKVDInfo, true}},
        {"QV_IsUserOnline", {Fn::IsUserOnline, false}},
        {"QV_GetUser", {Fn::GetUser, false}},
        {"QV_GetMonthlyLeaderboard", {Fn::GetMonthlyLeaderboard, false}},
        {"QV_GetWeeklyLeaderboard", {Fn::GetWeeklyLeaderboard, false}},
    };
    return table;
}

}  // namespace

// Returns nothing for empty, trailing or out-of-range text, so a caller can tell a bad value from
// a real 0.
std::optional<long> ParseTimeOffset(const std::string& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < -kMaxTimeOffset || v > kMaxTimeOffset)
        return std::nullopt;
    return v;
}

// Claims the account for a device or renews its claim. It fails only while another device's last
// post is younger than the window: with 90 s, a second device is refused at 89 s and takes over at
// 90 s. A refused post does not touch the holder's entry.
bool OnlineRegistry::Post(const std::string& fbId, const std::string& deviceId, TimePoint now) {
    std::lock_guard lock(m_Mutex);
    // A sweep every 4096 posts drops lapsed entries without a full pass over the map at each post.
    if (++m_PostsSincePrune >= 4096) Prune(now);
    auto it = m_Entries.find(fbId);
    if (it != m_Entries.end() && it->second.device != deviceId && now - it->second.at < m_Window)
        return false;
    m_Entries[fbId] = Entry{deviceId, now};
    return true;
}

// Empty when no device holds the account. The limit mirrors the one in Post, so a lapsed entry
// that is not pruned yet already counts as free.
std::string OnlineRegistry::Holder(const std::string& fbId, TimePoint now) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Entries.find(fbId);
    if (it == m_Entries.end() || now - it->second.at >= m_Window) return {};
    return it->second.device;
}

// Changes the map without locking, so the caller must hold m_Mutex, as Post does.
void OnlineRegistry::Prune(TimePoint now) {
    m_PostsSincePrune = 0;
    std::erase_if(m_Entries, [&](const auto& kv) { return now - kv.second.at >= m_Window; });
}

// m_Online and m_Server read m_Config because config has been moved from by then; m_Config must
// therefore be declared before them in the class.
GameHost::GameHost(Store& store, TokenSigner signer, HostConfig config, Clock clock)
    : m_Store(store),
      m_Signer(std::move(signer)),
      m_Config(std::move(config)),
      m_Clock(std::move(clock)),
      m_Online(m_Config.onlineWindow),
      m_Server(std::make_unique<GuardedServer>(m_Config.limits)) {
    size_t threads = m_Config.threads;
    // The library calls this later, when it starts to listen, and takes ownership of the pool; the
    // count is captured by value because the constructor has returned by then.
    m_Server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    m_Server->set_payload_max_length(m_Config.maxBody);
    m_Server->set_keep_alive_max_count(100000);
    m_Server->set_tcp_nodelay(true);
    Routes();
}

GameHost::~GameHost() {
    Stop();
}

int GameHost::Bind(const std::string& address, int port) {
    // Must be set before the bind, which creates the socket and hands it to this callback. The
    // callback replaces the library's own, so the default options are applied by hand.
    m_Server->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        m_ListenSocket = sock;
    });
    // Port 0 asks the system for a free port. The result is the real port, or -1 on failure.
    int bound = port == 0 ? m_Server->bind_to_any_port(address)
                          : (m_Server->bind_to_port(address, port) ? port : -1);
    // The library listens with a backlog of 5, which drops connects when many clients
    // start at once.
    if (bound > 0 && m_ListenSocket >= 0) ::listen(m_ListenSocket, SOMAXCONN);
    return bound;
}

bool GameHost::Run() {
    return m_Server->listen_after_bind();
}

void GameHost::Stop() {
    m_Server->stop();
}

bool GameHost::IsRunning() const {
    return m_Server->is_running();
}

// When this returns nothing, res already holds the 401 and the handler must return without writing
// to it.
std::optional<std::string> GameHost::Caller(const Request& req, Response& res) {
    const std::string auth = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (auth.rfind(kBearer, 0) != 0) {
        Refuse(res, 401, "missing access token");
        return std::nullopt;
    }
    auto id = m_Signer.Verify(std::string_view(auth).substr(kBearer.size()), m_Clock());
    if (!id) Refuse(res, 401, "invalid or expired access token");
    return id;
}

// A stored text that does not parse counts as 0, so a bad setting gives the real time and not an
// error.
TimePoint GameHost::GameTime() {
    // Read per request: the operator's command changes it while the host serves.
    const long offset = ParseTimeOffset(m_Store.GetSetting(kSettingTimeOffset, "0")).value_or(0);
    return m_Clock() + std::chrono::seconds(offset);
}

bool GameHost::OwnsOrRefuse(const std::string& caller, const std::string& fbId, Response& res) {
    if (caller == fbId) return true;
    Refuse(res, 403, "token is not for this account");
    return false;
}

void GameHost::Routes() {
    httplib::Server& s = *m_Server;

    s.Get("/", [](const Request&, Response& res) { res.set_content("OK", kText); });
    s.Get("/Vask/Version/Android", [this](const Request&, Response& res) {
        res.set_content(m_Store.GetSetting(kSettingMinVersion, m_Config.defaultMinVersion), kText);
    });
    s.Get("/Vask/Scripts/Status", [this](const Request&, Response& res) {
        res.set_content(m_Store.GetSetting(kSettingStatus, ""), kText);
    });
    // Only the five table names reach the file system.
    s.Get(R"(/Vask/Data/(Weapons|Skins|Missions|Gears|Other)\.csv)",
          [this](const Request& req, Response& res) {
              // Read from disk at each request, so an edited table is served without a restart.
              std::ifstream in(m_Config.content + "/Vask/Data/" + req.matches[1].str() + ".csv",
                               std::ios::binary);
              if (!in) return Refuse(res, 404, "table not found");
              std::ostringstream ss;
              ss << in.rdbuf();
              res.set_content(ss.str(), "text/csv");
          });
    s.Get("/GetTime.php", [this](const Request&, Response& res) {
        res.set_content(FormatDataHostTime(GameTime()), kText);
    });

    // Stand-in for the social network's login; only local processes may mint tokens.
    s.Post("/auth/login", [this](const Request& req, Response& res) {
        if (!IsLoopback(req.remote_addr)) return Refuse(res, 403, "login is local only");
        // With exceptions off, a body that is not JSON becomes a discarded value, which fails
        // is_object and gets the 400 below.
        nlohmann::json in = nlohmann::json::parse(req.body, nullptr, false);
        if (!in.is_object() || !in.contains("id") || !in["id"].is_string() ||
            !IsValidId(in["id"].get_ref<const std::string&>())) {
            return Refuse(res, 400, "expected {\"id\": a valid id}");
        }
        Json out;
        out["id"] = in["id"];
        out["token"] = m_Signer.Issue(in["id"].get<std::string>(), m_Clock());
        res.set_content(out.dump(), kJson);
    });

    // Both methods are routed for any name, which leaves it to Api to tell a wrong method from an
    // unknown function.
    s.Post(R"(/api/([^/]*))", [this](const Request& req, Response& res) { Api(req, res, true); });
    s.Get(R"(/api/([^/]*))", [this](const Request& req, Response& res) { Api(req, res, false); });

    s.set_error_handler([](const Request&, Response& res) {
        // Answers made by Refuse arrive with their reason set; an unmatched path arrives empty and
        // gets a text by its status.
        if (res.body.empty()) {
            const char* reason = res.status == 404   ? "not found"
                                 : res.status == 413 ? "body too large"
                                                     : "bad request";
            res.set_content(reason, kText);
        }
    });
    s.set_exception_handler([](const Request& req, Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The cause goes to stderr only; the client gets a fixed text.
        std::fprintf(stderr, "gamehost: %s %s failed: %s\n", req.method.c_str(),
                     LogSafe(req.path).c_str(), what.c_str());
        Refuse(res, 500, "server error");
    });
    if (m_Config.verbose) {
        // Method, path and status only: never the token, the query or the body.
        s.set_logger([](const Request& req, const Response& res) {
            std::fprintf(stderr, "gamehost: %s %s %d\n", LogSafe(req.method).c_str(),
                         LogSafe(req.path).c_str(), res.status);
        });
    }
}

// GET functions take their input from the query and finish inside the first block; POST functions
// read the body after it.
void GameHost::Api(const Request& req, Response& res, bool isPost) {
    const auto& table = Functions();
    auto found = table.find(req.matches[1].str());
    if (found == table.end()) return Refuse(res, 404, "unknown function");
    if (found->second.post != isPost) {
        return Refuse(res, 405, found->second.post ? "use POST" : "use GET");
    }
    const Fn fn = found->second.fn;
    std::optional<std::string> caller;

    if (!isPost) {
        const std::string fbId = req.get_param_value("FBID");
        const bool board = fn == Fn::GetMonthlyLeaderboard || fn == Fn::GetWeeklyLeaderboard;
        // Signed-out players still see the board (with its login prompt).
        const bool anonymousBoard = board && fbId.empty() && !req.has_header("Authorization");
        // A token that is sent is checked even without an FBID, so an expired one gives 401 and
        // not the signed-out board.
        if (!anonymousBoard) {
            caller = Caller(req, res);
            if (!caller) return;
        }
        if (!(board && fbId.empty()) && !IsValidId(fbId))
            return Refuse(res, 400, "FBID missing or not a valid id");
        // caller has a value here, because the token check is skipped only when fbId is empty.
        if (!fbId.empty() && !OwnsOrRefuse(*caller, fbId, res)) return;
        switch (fn) {
            case Fn::IsUserOnline: {
                std::string device = m_Online.Holder(fbId, m_Clock());
                // The two answers differ in JSON type: an empty array when no device holds the
                // account, an object when one does.
                if (device.empty()) return res.set_content("[]", kJson);
                Json out;
                out["DeviceID"] = device;
                out["FBID"] = fbId;
                return res.set_content(out.dump(), kJson);
            }
            case Fn::GetUser:
                // An unknown account is answered with the JSON text null and status 200, not with
                // 404.
                return res.set_content(m_Store.GetUser(fbId).value_or("null"), kJson);
            case Fn::GetMonthlyLeaderboard:
                return res.set_content(
                    m_Store.Leaderboard(Board::Monthly, fbId, m_Config.leaderboardSize), kJson);
            case Fn::GetWeeklyLeaderboard:
                return res.set_content(
                    m_Store.Leaderboard(Board::Weekly, fbId, m_Config.leaderboardSize), kJson);
            default:
                return Refuse(res, 404, "unknown function");
        }
    }

    caller = Caller(req, res);
    if (!caller) return;
    std::string error;
    // Handled ahead of ParseUsers because ParseOnline reads this body, which names a device as
    // well as the account.
    if (fn == Fn::UpdateStatus) {
        auto online = ParseOnline(req.body, error);
        if (!online) return Refuse(res, 400, error);
        if (!OwnsOrRefuse(*caller, online->fbId, res)) return;
        // The plain clock keeps a change of the game time from ending or extending a claim; only
        // the time answered below carries the offset.
        const TimePoint now = m_Clock();
        // The status stays 200, so the client knows the refusal by this text alone.
        if (!m_Online.Post(online->fbId, online->deviceId, now))
            return res.set_content("UserIsOnline", kText);
        return res.set_content("\"" + FormatIsoTime(GameTime()) + "\"", kJson);
    }

    auto record = ParseUsers(req.body, error);
    if (!record) return Refuse(res, 400, error);
    const std::string fbId = (*record)["FBID"].get<std::string>();
    if (!OwnsOrRefuse(*caller, fbId, res)) return;
    // Turns the result of a store call into the answer; false stands for an account that was not
    // found.
    auto done = [&](bool ok) {
        if (ok) return res.set_content("\"OK\"", kJson);
        Refuse(res, 404, "no such account");
    };
    switch (fn) {
        case Fn::AddNewUser:
            if (!m_Store.AddUser(*record)) return Refuse(res, 409, "account exists");
            return done(true);
        case Fn::UpdateUser:
            m_Store.PutUser(*record);
            return done(true);
        case Fn::UpdateMonthlyPoints:
        case Fn::UpdateWeeklyPoints: {
            const bool monthly = fn == Fn::UpdateMonthlyPoints;
            const int64_t points = (*record)[monthly ? kMonthlyPoints : kWeeklyPoints];
            if (points < 0) return Refuse(res, 400, "points must not be negative");
            std::optional<std::string> name;
            // A name that is not a string is passed on as nothing, and the points are still added.
            if ((*record)["Username"].is_string()) name = (*record)["Username"];
            return done(
                m_Store.AddPoints(monthly ? Board::Monthly : Board::Weekly, fbId, points, name));
        }
        case Fn::ClearMonthlyPoints:
            return done(m_Store.ClearBoard(Board::Monthly, fbId));
        case Fn::ClearWeeklyPoints:
            return done(m_Store.ClearBoard(Board::Weekly, fbId));
        case Fn::CleanKVDInfo:
            return done(m_Store.ClearNotice(fbId));
        default:
            return Refuse(res, 404, "unknown function");
    }
}

}  // namespace gamehost
