// Launch to "MainMenu": the game binary run headless with --until MainMenu against one
// gamehost on loopback, timed from the spawn to its exit.
//   cold: a new data folder each run (first launch: default profile, no account)
//   warm: the data folder the previous run left (a stored profile)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts args[0], a path since PATH isn't searched, with its output in the file `out`. Returns -1
// when the start fails; otherwise the caller has to Wait for the process.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    std::vector<char*> argv;
    // The pointers borrow the strings of `args`, which outlive the call; the list must end in a
    // null pointer.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in order: stdout is already the file when stderr is made a copy of it.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Blocks until the process ends. A process killed by a signal gives -1, so 0 means a normal,
// successful exit.
int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One gamehost for the whole run, on a free port.
class Host {
public:
    Host() {
        // The process id keeps benchmark runs at the same time out of each other's folders.
        m_Dir = fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
        fs::create_directories(m_Dir);
        const std::string log = (m_Dir / "host.log").string();
        // Port 0 lets the system choose a free port; the one chosen is then read from the log.
        m_Pid = Spawn({GAMEHOST_BINARY, "--port", "0", "--db", (m_Dir / "host.db").string(),
                       "--content", std::string(GAME_SOURCE_DIR) + "/assets/content"},
                      log);
        // After ten seconds without a port m_Port stays 0, which the benchmarks test before they
        // run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Port == 0 && std::chrono::steady_clock::now() < giveUp) {
            if (FILE* f = std::fopen(log.c_str(), "r")) {
                // Each pass reads the log from its start, as the line may not be there yet. The
                // number after the last colon is taken, so an address ending in ":4100" gives
                // 4100.
                char line[256];
                while (std::fgets(line, sizeof line, f))
                    if (const char* at = std::strstr(line, "serving on"))
                        if (const char* colon = std::strrchr(at, ':'))
                            m_Port = std::atoi(colon + 1);
                std::fclose(f);
            }
            if (m_Port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Host() {
        if (m_Pid > 0) {
            // The host has to be gone before its database and log are removed with the folder.
            kill(m_Pid, SIGTERM);
            Wait(m_Pid);
        }
        // The overload with an error code doesn't throw, which a destructor must not do.
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    int Port() const { return m_Port; }
    const fs::path& Dir() const { return m_Dir; }

private:
    fs::path m_Dir;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

// Started by the first call, which both benchmarks make before their loops, so the host's own
// start isn't timed.
Host& TheHost() {
    static Host host;
    return host;
}

bool RunGame(const fs::path& dataDir) {
    const std::string base = "http://127.0.0.1:" + std::to_string(TheHost().Port());
    const pid_t pid =
        Spawn({GAME_BINARY, "--headless", "--until", "MainMenu", "--max-seconds", "20",
               "--data-dir", dataDir.string(), "--data-host", base + "/", "--api-host", base},
              (TheHost().Dir() / "game.log").string());
    // A failed spawn, a crash and a nonzero exit all count as a failed launch.
    return pid > 0 && Wait(pid) == 0;
}

void BM_StartupToMainMenuCold(benchmark::State& state) {
    if (TheHost().Port() == 0) return state.SkipWithError("gamehost did not start");
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The name is new for each iteration; the game gets a path that this code hasn't created.
        const fs::path data = TheHost().Dir() / ("cold" + std::to_string(run++));
        state.ResumeTiming();
        if (!RunGame(data)) return state.SkipWithError("start-up did not reach MainMenu");
    }
}

void BM_StartupToMainMenuWarm(benchmark::State& state) {
    if (TheHost().Port() == 0) return state.SkipWithError("gamehost did not start");
    const fs::path data = TheHost().Dir() / "warm";
    // An untimed launch fills the folder, so the first timed one already finds a profile.
    if (!RunGame(data)) return state.SkipWithError("start-up did not reach MainMenu");
    for (auto _ : state) {
        if (!RunGame(data)) return state.SkipWithError("start-up did not reach MainMenu");
    }
}

}  // namespace

// Wall-clock time, because the work happens in a child process whose CPU time isn't counted here.
BENCHMARK(BM_StartupToMainMenuCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartupToMainMenuWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
