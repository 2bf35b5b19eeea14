/*
 * Turns a command line into a running server or one operation on the database, and then into an
 * exit code. RunCli parses the options, opens the store and picks the command; serve and token
 * also load the signing secret. Serve writes its overrides to the store, starts the host and
 * blocks until the host stops. The code is 0 for success, 1 when the work itself fails and 2 for a
 * wrong command line.
 */
#include "servers/gamehost/Cli.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "servers/gamehost/GameHost.h"

namespace gamehost {

namespace {

// 2,592,000 seconds, which is 30 days from the issue of the token.
constexpr std::chrono::seconds kTokenTtl{30 * 24 * 3600};

constexpr const char* kUsage =
    "usage: gamehost [options] [command]\n"
    "options: --port P (8080)  --bind ADDR (127.0.0.1)  --db FILE (gamehost.db)\n"
    "         --content DIR (assets/content)  --min-version V  --secret-file FILE\n"
    "         --online-window SECONDS (90)  --threads N (128)  --verbose\n"
    "         --max-per-address N (32 connections from one client address)\n"
    "         --time-offset SECONDS (moves the time told to the game; tests only)\n"
    "commands (default: serve):\n"
    "  token ID                       print an access token for ID\n"
    "  record ID                      print a player's stored record (JSON)\n"
    "  prize monthly|weekly ID TEXT   set a player's prize text (coins,gems[,place])\n"
    "  notice ID TEXT                 set a player's notice\n"
    "  raw-record ID TEXT             store TEXT as a player's record, unchecked (repairs,\n"
    "                                 fault tests); points, prizes and notice stay\n"
    "  status TEXT                    set the service status text (\"\" while running)\n"
    "  version V                      set the published minimum version\n"
    "  time-offset SECONDS            move the time told to the game by SECONDS (signed;\n"
    "                                 0 for the real time); a serving host follows it\n"
    "  end-season monthly|weekly      turn standings into prizes and reset the points\n"
    "prizes by place: 1st 5000,100  2nd 3000,60  3rd 2000,40  4th-10th 1000,20\n"
    "                 11th-50th 500,10 (coins,gems); only players with points\n";

// The defaults are repeated in the text of kUsage, so the two must change together. In positional,
// the command is at index 0 and its arguments follow.
struct Options {
    int port = 8080;
    std::string bind = "127.0.0.1";
    std::string db = "gamehost.db";
    std::string content = "assets/content";
    std::string minVersion;
    // Tells an empty --min-version from an absent one: the first overwrites the stored setting,
    // the second leaves it alone.
    bool hasMinVersion = false;
    std::optional<long> timeOffset;
    std::string secretFile;
    size_t threads = 128;
    size_t maxPerAddress = ServerLimits{}.maxConnectionsPerAddress;
    long onlineWindow = 90;
    bool verbose = false;
    std::vector<std::string> positional;
};

// Accepts the text only if strtol reads it to the end. An empty string needs its own test, because
// strtol gives 0 for it. A number too large for long is clamped to the limit and then fails the
// range the callers pass. On failure out keeps its value.
bool ParseInt(const std::string& s, long min, long max, long& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Stops at the first bad argument with error set. Options and positionals may be mixed, and a
// repeated option keeps its last value. A call for help also returns false, with the error "help",
// which RunCli turns into exit code 0.
bool Parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so "--time-offset
        // -3600" works. It sets error itself when nothing follows, which is why the callers write
        // their range message only while error is empty.
        auto value = [&](std::string& dst) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            dst = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--port") {
            if (!value(v) || !ParseInt(v, 0, 65535, n)) {
                if (error.empty()) error = "--port needs 0 to 65535";
                return false;
            }
            o.port = static_cast<int>(n);
        } else if (a == "--threads") {
            if (!value(v) || !ParseInt(v, 1, 4096, n)) {
                if (error.empty()) error = "--threads needs 1 to 4096";
                return false;
            }
            o.threads = static_cast<size_t>(n);
        } else if (a == "--max-per-address") {
            if (!value(v) || !ParseInt(v, 1, 4096, n)) {
                if (error.empty()) error = "--max-per-address needs 1 to 4096";
                return false;
            }
            o.maxPerAddress = static_cast<size_t>(n);
        } else if (a == "--online-window") {
            if (!value(v) || !ParseInt(v, 1, 86400, n)) {
                if (error.empty()) error = "--online-window needs 1 to 86400 seconds";
                return false;
            }
            o.onlineWindow = n;
        } else if (a == "--time-offset") {
            // The same parser serves the time-offset command and the host's reading of the stored
            // setting, so one range holds for all of them.
            if (!value(v) || !(o.timeOffset = ParseTimeOffset(v))) {
                if (error.empty()) error = "--time-offset needs whole seconds within ten years";
                return false;
            }
        } else if (a == "--bind") {
            if (!value(o.bind)) return false;
        } else if (a == "--db") {
            if (!value(o.db)) return false;
        } else if (a == "--content") {
            if (!value(o.content)) return false;
        } else if (a == "--secret-file") {
            if (!value(o.secretFile)) return false;
        } else if (a == "--min-version") {
            if (!value(o.minVersion)) return false;
            o.hasMinVersion = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            error = "help";
            return false;
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            // Only two dashes mark an option, so a negative number such as -3600 lands here, as
            // the time-offset command needs.
            o.positional.push_back(a);
        }
    }
    return true;
}

bool ParseBoard(const std::string& s, Board& b) {
    if (s == "monthly")
        b = Board::Monthly;
    else if (s == "weekly")
        b = Board::Weekly;
    else
        return false;
    return true;
}

// A separate thread takes the stop signals with sigwait, so Stop runs as ordinary code and not
// inside a signal handler, where few calls are allowed.
int Serve(Store& store, TokenSigner signer, const Options& o, std::ostream& out,
          std::ostream& err) {
    // Both values are stored, so they stay in force at later starts that leave the options out.
    if (o.hasMinVersion) store.SetSetting(kSettingMinVersion, o.minVersion);
    if (o.timeOffset) store.SetSetting(kSettingTimeOffset, std::to_string(*o.timeOffset));
    HostConfig config;
    config.content = o.content;
    config.threads = o.threads;
    config.limits.maxConnectionsPerAddress = o.maxPerAddress;
    config.onlineWindow = std::chrono::seconds(o.onlineWindow);
    config.verbose = o.verbose;

    // Block the stop signals before any worker starts, so only the waiter below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask. A thread without it could receive the signal and let its
    // default action end the process before Stop runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    GameHost host(store, std::move(signer), config);
    int port = host.Bind(o.bind, o.port);
    // Returning here needs no clean-up of the waiter, which is not started yet.
    if (port < 0) {
        err << "gamehost: cannot listen on " << o.bind << ":" << o.port << "\n";
        return 1;
    }
    // Lets the waiter leave its loop when Run has already returned, or failed at once: IsRunning
    // would then stay false and the join below would hang.
    std::atomic<bool> finished{false};
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        // A signal right at start-up must not be lost before the server runs.
        while (!finished && !host.IsRunning()) std::this_thread::yield();
        host.Stop();
    });
    // Shows the bound port, which differs from o.port when that is 0. The flush gets the line out
    // before Run blocks.
    out << "gamehost: serving on " << o.bind << ":" << port << "\n" << std::flush;
    bool ok = host.Run();
    // Must be set before the wake-up signal, since the waiter tests it right after sigwait
    // returns.
    finished = true;
    pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if no signal came
    waiter.join();
    out << "gamehost: stopped\n";
    return ok ? 0 : 1;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    std::string error;
    if (!Parse(args, o, error)) {
        if (error != "help") err << "gamehost: " << error << "\n";
        err << kUsage;
        return error == "help" ? 0 : 2;
    }
    const std::vector<std::string>& p = o.positional;
    const std::string command = p.empty() ? "serve" : p[0];
    // n counts the arguments after the command: prize has n = 3 and so needs p.size() to be 4. An
    // empty command line passes for n = 0, which is how a bare call serves.
    auto arity = [&](size_t n) {
        if (p.size() == n + 1 || (p.empty() && n == 0)) return true;
        err << "gamehost: wrong arguments for " << command << "\n" << kUsage;
        return false;
    };

    // Opened before the command is looked at, so even an unknown command ends with 1 when the
    // database does not open.
    auto store = Store::Open(o.db, error);
    if (!store) {
        err << "gamehost: " << error << "\n";
        return 1;
    }
    // The generated secret lies beside the database, gamehost.db.secret for gamehost.db. With the
    // same sources and --db, token and serve thus share one secret, and the host accepts what
    // token prints.
    auto needSecret = [&]() -> std::optional<TokenSigner> {
        std::string secret =
            LoadSecret(o.secretFile, std::getenv("GAMEHOST_SECRET"), o.db + ".secret", error);
        if (secret.empty()) {
            err << "gamehost: " << error << "\n";
            return std::nullopt;
        }
        return TokenSigner(std::move(secret), kTokenTtl);
    };

    Board board{};
    if (command == "serve") {
        if (!arity(0)) return 2;
        auto signer = needSecret();
        if (!signer) return 1;
        return Serve(*store, std::move(*signer), o, out, err);
    }
    if (command == "token") {
        if (!arity(1)) return 2;
        if (!IsValidId(p[1])) {
            err << "gamehost: not a valid id\n";
            return 2;
        }
        auto signer = needSecret();
        if (!signer) return 1;
        out << signer->Issue(p[1], std::chrono::system_clock::now()) << "\n";
        return 0;
    }
    if (command == "record") {
        if (!arity(1)) return 2;
        // An invalid id does not reach the store and gets the same answer as an unknown one.
        const auto record = IsValidId(p[1]) ? store->GetUser(p[1]) : std::nullopt;
        if (!record) {
            err << "gamehost: no such account\n";
            return 1;
        }
        out << *record << "\n";
        return 0;
    }
    if (command == "prize") {
        if (!arity(3)) return 2;
        if (!ParseBoard(p[1], board)) {
            err << "gamehost: prize needs monthly or weekly\n";
            return 2;
        }
        if (!store->SetPrize(board, p[2], p[3])) {
            err << "gamehost: no such account\n";
            return 1;
        }
        return 0;
    }
    if (command == "notice") {
        if (!arity(2)) return 2;
        if (!store->SetNotice(p[1], p[2])) {
            err << "gamehost: no such account\n";
            return 1;
        }
        return 0;
    }
    if (command == "raw-record") {
        if (!arity(2)) return 2;
        if (!IsValidId(p[1])) {
            err << "gamehost: not a valid id\n";
            return 2;
        }
        store->PutRawRecord(p[1], p[2]);
        return 0;
    }
    if (command == "status") {
        if (!arity(1)) return 2;
        // An empty text still counts as an argument for arity, so it can be passed to clear the
        // status.
        store->SetSetting(kSettingStatus, p[1]);
        return 0;
    }
    if (command == "version") {
        if (!arity(1)) return 2;
        store->SetSetting(kSettingMinVersion, p[1]);
        return 0;
    }
    if (command == "time-offset") {
        if (!arity(1)) return 2;
        auto offset = ParseTimeOffset(p[1]);
        if (!offset) {
            err << "gamehost: time-offset needs whole seconds within ten years\n";
            return 2;
        }
        // Stores the parsed number, not the typed text: +60 is kept as 60.
        store->SetSetting(kSettingTimeOffset, std::to_string(*offset));
        return 0;
    }
    if (command == "end-season") {
        if (!arity(1)) return 2;
        if (!ParseBoard(p[1], board)) {
            err << "gamehost: end-season needs monthly or weekly\n";
            return 2;
        }
        // One line per prize: place, id, reward. With no prizes nothing is printed and the exit
        // code is still 0.
        for (const auto& prize : store->EndSeason(board))
            out << prize.place << " " << prize.fbId << " " << prize.reward << "\n";
        return 0;
    }
    err << "gamehost: unknown command " << command << "\n" << kUsage;
    return 2;
}

}  // namespace gamehost
