// Load tool: N keep-alive clients on loopback post status and fetch accounts against a
// host holding many accounts; prints requests per second, latency percentiles and memory.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "servers/gamehost/GameHost.h"

using namespace gamehost;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The name is only the printed label. post picks both the HTTP method and the path.
struct Phase {
    const char* name;
    bool post;
};

// Reads one number from the process's status file. For "VmRSS:  1234 kB" atol skips the blanks,
// stops at the unit and gives 1234. Returns -1 when the file or the field is not there.
long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

// Builds the i-th account. Its FBID must keep the form "load" plus the number, because the client
// threads build the same id for their tokens and requests.
Json Account(int i) {
    Json u = EmptyUsers();
    u["Username"] = "Player" + std::to_string(i);
    u["FBID"] = "load" + std::to_string(i);
    u["Weapons"] = "0,1,2,3,7,8";
    u["CurrentWeapons"] = "0,1,7,3,4,8";
    // Makes a list of 47 zeros: the first one here and 46 from the loop.
    std::string upgrades = "0";
    for (int k = 1; k < 47; ++k) upgrades += ",0";
    u["Upgrades"] = upgrades;
    u["Skins"] = "0,2";
    u["Coins"] = 1000 + i;
    u["Gems"] = 10;
    u["XP"] = 5 * i;
    u["CurrentCostums"] = "-1,-1,-1";
    u["Loots"] = "1,0,0,2,0,0";
    u["BoosterMP"] = "0";
    u["Misc"] = "1,0,0";
    u["MonthlyReward"] = "";
    u["WeeklyReward"] = "";
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 100, seconds = 5, accounts = 10000;
    // Takes the arguments in pairs. An unknown flag is skipped with its value, and a last flag
    // without a value is ignored. Text that is no number becomes 0, which the check below refuses.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int v = std::atoi(argv[i + 1]);
        if (a == "--clients")
            clients = v;
        else if (a == "--seconds")
            seconds = v;
        else if (a == "--accounts")
            accounts = v;
    }
    // There must be at least one account for each client, or the step accounts / clients used
    // below would be 0 and all the clients would share account 0.
    if (clients < 1 || seconds < 1 || accounts < clients) {
        std::fprintf(stderr, "usage: gamehost_load [--clients N] [--seconds S] [--accounts A]\n");
        return 2;
    }

    // The host runs in a child process so its memory is measured on its own.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("gamehost-load-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // Created before the fork, so both processes hold the same signer and the host accepts the
    // tokens that the parent issues.
    TokenSigner signer("load-secret-0123456789abcdef", std::chrono::hours(1));
    int portPipe[2];
    if (pipe(portPipe) != 0) return 1;
    // Forked while the program still has a single thread, as a child keeps only the thread that
    // called fork.
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        close(portPipe[0]);
        std::string error;
        auto store = Store::Open((dir / "load.db").string(), error);
        if (!store) {
            std::fprintf(stderr, "%s\n", error.c_str());
            _exit(1);
        }
        // The accounts are stored before the port is sent, so the parent stays blocked in read
        // until the host's data is complete.
        for (int i = 0; i < accounts; ++i) store->AddUser(Account(i));
        HostConfig config;
        // One thread for each client and 16 more: 100 clients give 116.
        config.threads = static_cast<size_t>(clients) + 16;
        config.limits.maxConnectionsPerAddress = config.threads;  // every client is local
        GameHost host(*store, signer, config);
        // Port 0 lets the system pick a free one, and the number chosen goes to the parent through
        // the pipe.
        int port = host.Bind("127.0.0.1", 0);
        if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
        close(portPipe[1]);
        // Does not return until the host stops; _exit then skips the exit handlers and output
        // buffers copied from the parent.
        host.Run();
        _exit(0);
    }
    // The parent must close its own copy of the write end. Otherwise a child that dies early would
    // leave the read below waiting forever instead of returning 0 bytes.
    close(portPipe[1]);
    int port = -1;
    if (read(portPipe[0], &port, sizeof port) != sizeof port || port <= 0) {
        std::fprintf(stderr, "host did not start\n");
        return 1;
    }
    close(portPipe[0]);
    {
        // Wait until it answers.
        httplib::Client probe("127.0.0.1", port);
        while (!probe.Get("/")) std::this_thread::yield();
    }

    std::printf("gamehost load: %d keep-alive clients, %d s per phase, %d accounts\n", clients,
                seconds, accounts);
    const Phase phases[] = {{"QV_UpdateStatus", true}, {"QV_GetUser", false}};
    for (const Phase& phase : phases) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::atomic<long> errors{0};
        // Each thread writes only to its own list, so no lock is needed. The outer vector is sized
        // here and never grows, which keeps the threads' references valid.
        std::vector<std::vector<double>> latencies(clients);
        std::vector<std::thread> threads;
        // Not atomic: it is written before go is set and read only after a thread has seen go, and
        // that order makes the plain variable enough.
        SteadyClock::time_point deadline;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                // Spreads the clients over the accounts. With 10000 accounts and 100 clients the
                // step is 100, and client 3 uses load300.
                const std::string id = "load" + std::to_string(c * (accounts / clients));
                httplib::Client cli("127.0.0.1", port);
                cli.set_keep_alive(true);
                cli.set_tcp_nodelay(true);  // as the game's HTTP client does
                httplib::Headers auth = {
                    {"Authorization",
                     "Bearer " + signer.Issue(id, std::chrono::system_clock::now())}};
                const std::string body = Json{{"DeviceID", "device-" + id}, {"FBID", id}}.dump();
                const std::string path =
                    phase.post ? std::string("/api/QV_UpdateStatus") : "/api/QV_GetUser?FBID=" + id;
                auto& mine = latencies[c];
                // Reserves 65536 samples ahead, so the list seldom or never has to grow while
                // requests are being timed.
                mine.reserve(1 << 16);
                ++ready;
                while (!go) std::this_thread::yield();
                while (SteadyClock::now() < deadline) {
                    auto t0 = SteadyClock::now();
                    auto r = phase.post ? cli.Post(path.c_str(), auth, body, "application/json")
                                        : cli.Get(path.c_str(), auth);
                    auto t1 = SteadyClock::now();
                    if (!r || r->status != 200) {
                        // The atomic increment gives the value 1 to exactly one thread in a phase,
                        // so only one failure is printed.
                        if (++errors == 1) {
                            std::fprintf(stderr, "first failure: %s\n",
                                         r ? std::to_string(r->status).c_str()
                                           : httplib::to_string(r.error()).c_str());
                        }
                    }
                    // Failed requests are recorded as well, so they count in the rate and the
                    // percentiles.
                    mine.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                }
            });
        }
        while (ready < clients) std::this_thread::yield();
        auto start = SteadyClock::now();
        deadline = start + std::chrono::seconds(seconds);
        go = true;
        for (auto& t : threads) t.join();
        // Taken after the joins, so it includes requests still running at the deadline, and the
        // rate is divided by the time really spent.
        double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();

        std::vector<double> all;
        for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
        std::sort(all.begin(), all.end());
        // Picks from the sorted list by position: with 1000 samples p99 is the one at index 990.
        // The min keeps the index inside the list, and an empty list gives 0.
        auto pct = [&](double p) {
            return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * all.size()))];
        };
        std::printf("%-16s %9.0f req/s  p50 %7.0f us  p99 %7.0f us  max %7.0f us  errors %ld\n",
                    phase.name, all.size() / elapsed, pct(0.50), pct(0.99),
                    all.empty() ? 0.0 : all.back(), errors.load());
    }
    // Read while the host still runs, because its memory figures go away when it exits.
    std::printf("host resident memory: now %ld KiB, peak %ld KiB\n", StatusKb(child, "VmRSS:"),
                StatusKb(child, "VmHWM:"));

    kill(child, SIGTERM);
    // Waits for the host to end before its database folder is removed.
    waitpid(child, nullptr, 0);
    std::filesystem::remove_all(dir);
    return 0;
}
