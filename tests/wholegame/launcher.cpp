/*
 * Runs whole games as child processes and gathers what they leave behind: exit codes, console logs
 * and event lines. The constructor makes one temporary folder that holds the database, the server
 * logs and a folder per client. StartServers has to succeed before Run, because Run builds the
 * clients' addresses from the two ports read out of the server logs. AddClient only prepares a
 * client; Run starts all those added, polls them until they exit or time runs out, then fills
 * their results. One index names a client in the specs, the results and the processes.
 */
#include "tests/wholegame/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/UsersController.h"
#include "platform/store/prefs.h"

namespace wholegame {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

// How often the launcher looks at its processes and their logs.
constexpr auto kPoll = std::chrono::milliseconds(5);
// Guards against a server that never comes up; nothing is measured with it.
constexpr auto kServerStart = std::chrono::seconds(20);

// Binary paths from the build, overridable from the environment.
std::string Binary(const char* env, const char* built) {
    // A variable that is set but empty counts as unset, so the built path still applies.
    if (const char* v = std::getenv(env); v && *v) return v;
    return built;
}

#ifndef GAME_BINARY
// With no path from the build the string stays empty, and Missing() reports it unless the
// environment supplies one.
#define GAME_BINARY ""
#endif
#ifndef GAMEHOST_BINARY
#define GAMEHOST_BINARY ""
#endif
#ifndef ROOMSERVER_BINARY
#define ROOMSERVER_BINARY ""
#endif

// A file that cannot be opened reads as an empty string, so pollers can call this before the file
// exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The port from a server's "... 127.0.0.1:PORT" start line, or 0.
int PortIn(const std::string& log, const std::string& marker) {
    const std::size_t line = log.find(marker);
    // The line must be complete: a log caught halfway through writing 43127 could otherwise yield
    // port 431.
    if (line == std::string::npos || log.find('\n', line) == std::string::npos) return 0;
    const std::size_t at = log.find("127.0.0.1:", line);
    if (at == std::string::npos) return 0;
    return std::atoi(log.c_str() + at + 10);
}

// The servers are started with port 0, so the number they print is the only way to learn where
// they listen. Returns 0 when the process exits first or the time is up.
int WaitForPort(pid_t pid, const std::string& logPath, const std::string& marker) {
    const auto end = Clock::now() + kServerStart;
    while (Clock::now() < end) {
        if (int port = PortIn(ReadFile(logPath), marker)) return port;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return 0;
        std::this_thread::sleep_for(kPoll);
    }
    return 0;
}

}  // namespace

// Copies the matching events in file order. An event without an "ev" key counts as having an empty
// kind.
std::vector<nlohmann::json> ClientResult::Of(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e.value("ev", "") == kind) out.push_back(e);
    return out;
}

Launcher::Launcher()
    : m_Game(Binary("GAME_BINARY", GAME_BINARY)),
      m_GameHost(Binary("GAMEHOST_BINARY", GAMEHOST_BINARY)),
      m_RoomServer(Binary("ROOMSERVER_BINARY", ROOMSERVER_BINARY)),
      m_Content(std::string(GAME_SOURCE_DIR) + "/assets/content") {
    // mkdtemp fills in the XXXXXX in place, hence the writable string. If it fails, m_Root stays
    // empty, which Missing() reports.
    std::string tmpl = (fs::temp_directory_path() / "wholegame.XXXXXX").string();
    if (mkdtemp(tmpl.data())) m_Root = tmpl;
    m_Db = m_Root + "/gamehost.db";
}

Launcher::~Launcher() {
    for (Proc& c : m_Clients) Kill(c);
    Kill(m_Rooms);
    Kill(m_Host);
    // A failed run keeps its folder for a look when asked to.
    if (!m_Root.empty() && !std::getenv("WHOLEGAME_KEEP")) {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test process.
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }
}

std::string Launcher::Missing() const {
    std::string missing;
    for (const std::string* b : {&m_Game, &m_GameHost, &m_RoomServer})
        if (b->empty() || !fs::exists(*b)) missing += (b->empty() ? "<not built>" : *b) + " ";
    if (m_Root.empty()) missing += "<no temporary folder>";
    return missing;
}

// A pid above 0 means only that the fork worked: a binary that cannot be executed shows up later
// as exit code 127.
Launcher::Proc Launcher::Spawn(const std::vector<std::string>& args, const std::string& logPath) {
    Proc p;
    p.logPath = logPath;
    // Truncating matters on a second run, whose log must not begin with the first one's text. The
    // close-on-exec flag drops this descriptor in the new program, while the dup2 copies on stdout
    // and stderr stay open.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return p;
    // Built before the fork, since allocating in the child of a threaded process can deadlock. The
    // pointers borrow from args.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Dies with the test process, even when that is killed before it can clean up.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, no death signal would ever come, so the child
        // checks for that itself.
        if (getppid() != parent) _exit(127);
        // A group of its own lets Kill reach whatever processes the child starts in turn.
        setpgid(0, 0);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers inherited from the test process.
        _exit(127);
    }
    close(out);
    p.pid = pid;
    return p;
}

void Launcher::Kill(Proc& p) {
    // Makes a repeated call harmless, and is essential: with pid -1 the second kill below would
    // signal every process the user may signal.
    if (p.pid <= 0) return;
    kill(-p.pid, SIGKILL);
    // Covers a child that has not reached setpgid yet, when its group does not exist.
    kill(p.pid, SIGKILL);
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = -1;
}

void Launcher::KillClient(int i) {
    if (i >= 0 && static_cast<std::size_t>(i) < m_Clients.size()) Kill(m_Clients[i]);
}

// The hook looks for the key as plain text in the preferences file, so a key left there by an
// earlier run triggers the kill at the first poll.
bool Launcher::RunUntilSavedThenKill(int i, const std::string& key,
                                     std::chrono::duration<double> limit) {
    const std::string prefs = Client(i).dataDir + "/" + store::Prefs::kFileName;
    bool killed = false;
    Run(limit, [&] {
        if (killed || ReadFile(prefs).find(key) == std::string::npos) return;
        KillClient(i);
        killed = true;
    });
    return killed;
}

// Only the script is replaced; the data folder stays, so the client meets its earlier preferences.
// Run starts every added client again, not just this one.
const ClientResult& Launcher::Rerun(int i, const std::string& script,
                                    std::chrono::duration<double> limit) {
    std::ofstream(Client(i).scriptPath, std::ios::trunc) << script;
    Run(limit);
    return Client(i);
}

// Waits without a time limit. Output and errors share one file, overwritten by each command; a
// command ended by a signal gives -1.
std::pair<int, std::string> Launcher::RunToEnd(const std::vector<std::string>& args) {
    const std::string log = m_Root + "/command.out";
    Proc p = Spawn(args, log);
    int status = 0;
    if (p.pid > 0) waitpid(p.pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
}

std::pair<int, std::string> Launcher::RunHost(const std::vector<std::string>& args) {
    std::vector<std::string> all = {m_GameHost, "--db", m_Db};
    all.insert(all.end(), args.begin(), args.end());
    return RunToEnd(all);
}

std::pair<int, std::string> Launcher::RunGame(const std::vector<std::string>& args) {
    std::vector<std::string> all = {m_Game};
    all.insert(all.end(), args.begin(), args.end());
    return RunToEnd(all);
}

bool Launcher::StartServers(std::string* error) {
    // Every client comes from the one loopback address: ten starting at once open more
    // connections than one real player would. A test's own options come after and win.
    std::vector<std::string> host = {m_GameHost, "--port",    "0",       "--db",
                                     m_Db,       "--content", m_Content, "--max-per-address",
                                     "256"};
    host.insert(host.end(), hostOptions.begin(), hostOptions.end());
    m_Host = Spawn(host, m_Root + "/gamehost.log");
    m_HostPort = m_Host.pid > 0 ? WaitForPort(m_Host.pid, m_Host.logPath, "serving on") : 0;
    m_Rooms = Spawn({m_RoomServer, "--host", "127.0.0.1", "--port", "0"}, m_Root + "/rooms.log");
    m_RoomPort =
        m_Rooms.pid > 0 ? WaitForPort(m_Rooms.pid, m_Rooms.logPath, "roomserver listening") : 0;
    if (m_HostPort && m_RoomPort) return true;
    if (error) {
        *error = "servers did not start:\n--- gamehost\n" + ReadFile(m_Root + "/gamehost.log") +
                 "\n--- roomserver\n" + ReadFile(m_Root + "/rooms.log");
    }
    return false;
}

// SIGTERM lets the host shut down by itself, and the wait returns once it has. m_HostPort is kept,
// so clients run afterwards are still given the old address.
void Launcher::StopDataHost() {
    if (m_Host.pid <= 0) return;
    kill(m_Host.pid, SIGTERM);
    int status = 0;
    waitpid(m_Host.pid, &status, 0);
    m_Host.pid = -1;
}

std::string Launcher::IssueToken(const std::string& id) {
    const std::string out = RunToEnd({m_GameHost, "--db", m_Db, "token", id}).second;
    // Keeps the first line only; without a newline, find gives npos and the whole output is
    // returned.
    return out.substr(0, out.find('\n'));
}

int Launcher::AddClient(ClientSpec spec) {
    const int i = static_cast<int>(m_Specs.size());
    ClientResult r;
    r.dataDir = m_Root + "/client" + std::to_string(i);
    r.scriptPath = r.dataDir + "/script.txt";
    fs::create_directories(r.dataDir);
    std::ofstream(r.scriptPath) << spec.script;
    if (spec.signedIn) {
        // A returning player: the id and token the social login left in the preferences.
        store::Prefs::Open(r.dataDir);
        store::Prefs::SetString(UsersController::kFBIDKey, *spec.signedIn);
        store::Prefs::SetString(UsersController::kTokenKey, IssueToken(*spec.signedIn));
        store::Prefs::Save();
        // Prefs is one store shared by the whole test process, so it is turned away from this
        // client's folder once saved.
        store::Prefs::OpenInMemory();
    }
    m_Specs.push_back(std::move(spec));
    m_Results.push_back(std::move(r));
    return i;
}

std::chrono::duration<double> Launcher::Run(std::chrono::duration<double> limit) {
    return Run(limit, {});
}

std::chrono::duration<double> Launcher::Run(std::chrono::duration<double> limit,
                                            const std::function<void()>& poll) {
    const std::string port = std::to_string(m_HostPort);
    const auto begin = Clock::now();
    m_Clients.clear();
    for (std::size_t i = 0; i < m_Specs.size(); ++i) {
        ClientResult& r = m_Results[i];
        std::vector<std::string> args = {m_Game,
                                         "--data-dir",
                                         r.dataDir,
                                         "--data-host",
                                         "http://127.0.0.1:" + port + "/",
                                         "--api-host",
                                         "http://127.0.0.1:" + port,
                                         "--room-server",
                                         "127.0.0.1:" + std::to_string(m_RoomPort),
                                         "--script",
                                         r.scriptPath,
                                         "--events",
                                         r.dataDir + "/events.jsonl"};
        if (!m_Specs[i].windowed) args.push_back("--headless");
        args.insert(args.end(), m_Specs[i].args.begin(), m_Specs[i].args.end());
        if (m_Specs[i].seed) {
            args.push_back("--seed");
            args.push_back(std::to_string(*m_Specs[i].seed));
        }
        // A client whose fork failed is still counted in running at first; the recount in the loop
        // drops it.
        m_Clients.push_back(Spawn(args, r.dataDir + "/game.log"));
    }
    auto last = begin;
    std::size_t running = m_Clients.size();
    while (running > 0 && Clock::now() - begin < limit) {
        for (std::size_t i = 0; i < m_Clients.size(); ++i) {
            Proc& p = m_Clients[i];
            int status = 0;
            if (p.pid <= 0 || waitpid(p.pid, &status, WNOHANG) != p.pid) continue;
            p.pid = -1;
            --running;
            last = Clock::now();
            // An exit by signal assigns no code here.
            if (WIFEXITED(status)) m_Results[i].exitCode = WEXITSTATUS(status);
        }
        if (running == 0) break;
        // Called after the exits are collected and before the recount, so a client killed by the
        // hook is noticed in the same pass.
        if (poll) poll();
        // A client the hook killed is no longer waited for.
        running = static_cast<std::size_t>(std::count_if(m_Clients.begin(), m_Clients.end(),
                                                         [](const Proc& p) { return p.pid > 0; }));
        if (running == 0) {
            last = Clock::now();
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    // Clients still running at the limit end here, before the logs are read, so those are final.
    for (Proc& p : m_Clients) Kill(p);
    for (std::size_t i = 0; i < m_Results.size(); ++i) {
        m_Results[i].log = ReadFile(m_Results[i].dataDir + "/game.log");
        m_Results[i].events = EventsSoFar(static_cast<int>(i));
    }
    // If the last client ends after 12.3 seconds, that is the result; if one outlasts a 30 second
    // limit, it is slightly over 30.
    return (running == 0 ? last : Clock::now()) - begin;
}

// Rereads the file from the start, so each call returns all events up to now, not just new ones.
// It can be used from the poll hook; an unknown index throws.
std::vector<nlohmann::json> Launcher::EventsSoFar(int i) const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(ReadFile(m_Results.at(i).dataDir + "/events.jsonl"));
    // A line still being written has no end yet and does not parse: it comes next time.
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

std::string Launcher::RoomServerAddress() const {
    return m_RoomPort ? "127.0.0.1:" + std::to_string(m_RoomPort) : std::string();
}

// Shows the logs as the last Run read them, so it is of use only after one.
std::string Launcher::Report() const {
    std::string out;
    for (std::size_t i = 0; i < m_Results.size(); ++i) {
        const ClientResult& r = m_Results[i];
        out += "--- client " + std::to_string(i) + " exit " +
               (r.exitCode ? std::to_string(*r.exitCode) : std::string("none (killed)")) + "\n" +
               r.log;
    }
    return out;
}

}  // namespace wholegame
