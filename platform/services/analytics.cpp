/*
 * Appends events to a JSON-lines file and checks on a worker thread whether that file can be
 * written. A check stores its result in an atomic flag and then calls the handler, while starting
 * another check, resetting or exiting first joins the worker. LogEvent does not consult the flag:
 * it opens the file itself for each event.
 */
#include "platform/services/analytics.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/engine/log.h"
#include "platform/services/services.h"

namespace services {

namespace {

struct State {
    std::mutex mutex;  // guards worker
    std::thread worker;
    std::atomic<bool> ready{false};
    std::string forcedFailure;  // main thread only
    // A check still running at exit must not outlive its state.
    ~State() {
        // Destroying a thread that is still joinable would end the program.
        if (worker.joinable()) worker.join();
    }
};

State& S() {
    static State s;
    return s;
}

std::string UtcNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Whether events can be appended to the file; "" when they can.
std::string Probe(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Append mode creates a missing file and leaves existing events alone; a failed directory
    // creation shows up here as a failed open.
    std::ofstream out(p, std::ios::app);
    return out ? "" : "Unavailable: cannot write " + path;
}

}  // namespace

// Joins the previous worker first, because assigning over a joinable thread terminates the
// program. The handler must not call this or WaitForReadiness, as the worker would then join
// itself. Until the new check ends, IsReady keeps the previous answer.
void Analytics::CheckReadiness(ReadyHandler done) {
    WaitForReadiness();
    auto& s = S();
    std::string forced = std::move(s.forcedFailure);
    s.forcedFailure.clear();
    const std::string path = FilePath();
    std::lock_guard lock(s.mutex);
    s.worker = std::thread([forced = std::move(forced), path, done = std::move(done)] {
        const std::string problem = forced.empty() ? Probe(path) : forced;
        const bool ok = problem.empty();
        S().ready.store(ok);
        if (done) done(ok, ok ? "Available" : problem);
    });
}

void Analytics::WaitForReadiness() {
    auto& s = S();
    std::thread worker;
    {
        std::lock_guard lock(s.mutex);
        // Moved out under the lock and joined outside it, so the mutex is not held during the
        // wait.
        worker = std::move(s.worker);
    }
    if (worker.joinable()) worker.join();
}

bool Analytics::IsReady() {
    return S().ready.load();
}

bool Analytics::LogEvent(const std::string& name, const std::string& parameter, long long value) {
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["event"] = name;
    line["parameter"] = parameter;
    line["value"] = value;
    const std::string path = FilePath();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // Texts from the game may hold anything; replace bad UTF-8 rather than throw.
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        engine::Log::Error("Analytics: cannot write " + path);
        return false;
    }
    return true;
}

std::string Analytics::FilePath() {
    return (std::filesystem::path(DataDir()) / "analytics.jsonl").string();
}

void Analytics::FailNextCheck(std::string status) {
    // An empty status would mean that no failure is forced, hence the default text.
    S().forcedFailure = status.empty() ? "Unavailable" : std::move(status);
}

void ResetAnalytics() {
    // Joined first, or a late worker could set the flag again after the reset.
    Analytics::WaitForReadiness();
    S().ready.store(false);
    S().forcedFailure.clear();
}

}  // namespace services
