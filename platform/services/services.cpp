/*
 * Runs delayed work for the services and resets them together. Later queues a callback with its
 * due time; Poll, registered for the engine's input phase, takes out what is due, calls it and
 * then delivers notifications. Reset drops the queue and the data directory and has the services
 * clear their own state.
 */
#include "platform/services/services.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace services {

// Each is defined beside the state it clears. A new service with state needs a function here and a
// call in Reset, or its state outlives a reset.
void ResetAnalytics();
void ResetNotifications();
void ResetSocialLogin();
void ResetGamesService();
void ResetAdNetwork();
void ResetAppExit();
void PollNotifications();

namespace {

struct Delayed {
    double due;
    std::uint64_t poll;  // not in the Poll that is running when it is queued
    std::function<void()> fn;
};

struct Loop {
    std::vector<Delayed> queue;
    std::string dataDir;
    std::uint64_t polls = 0;
    bool polling = false;
};

Loop& State() {
    static Loop loop;
    return loop;
}

}  // namespace

namespace detail {

void Hook() {
    // The initialiser of a local static runs once, so repeated calls do not register the hooks
    // again.
    static const bool hooked = [] {
        engine::Runtime::Get().AddSystem(engine::Phase::Input, [] { Poll(); });
        engine::OnReset([] { Reset(); });
        return true;
    }();
    (void)hooked;
}

double Now() {
    return engine::Runtime::Get().Time().unscaledTime;
}

void Later(double delaySeconds, std::function<void()> fn) {
    Hook();
    State().queue.push_back({Now() + delaySeconds, State().polls, std::move(fn)});
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // An error here is not checked, since a missing folder makes opening the temporary file fail
    // below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    fs::rename(temp, target, ec);
    return !ec;
}

}  // namespace detail

namespace {
// Hooked at start-up too, so a reset clears a service whichever call touched it first.
[[maybe_unused]] const bool g_Hooked = (detail::Hook(), true);
}  // namespace

void SetDataDir(std::string dir) {
    detail::Hook();
    State().dataDir = std::move(dir);
}

std::string DataDir() {
    detail::Hook();
    if (!State().dataDir.empty()) return State().dataDir;
    return engine::Application::DataPath();
}

void Poll() {
    auto& loop = State();
    if (loop.polling) return;
    loop.polling = true;
    const double now = detail::Now();
    // The first Poll takes 0 and leaves the counter at 1, so work queued by its callbacks is
    // stamped 1 and has to wait for the next Poll.
    const std::uint64_t thisPoll = loop.polls++;
    // Moved out before any of them runs, because a callback may call Later or Reset and change the
    // queue. A Reset does not stop the rest of this batch.
    std::vector<std::function<void()>> due;
    for (auto it = loop.queue.begin(); it != loop.queue.end();) {
        if (it->poll <= thisPoll && it->due <= now) {
            due.push_back(std::move(it->fn));
            it = loop.queue.erase(it);
        } else {
            ++it;
        }
    }
    loop.polling = false;
    // In the order they were queued; new work they queue waits for a later Poll.
    for (auto& fn : due) fn();
    // Comes last, so a notification that a callback schedules without delay is delivered in this
    // same Poll.
    PollNotifications();
}

void Reset() {
    auto& loop = State();
    loop.queue.clear();
    loop.dataDir.clear();
    ResetAnalytics();
    ResetNotifications();
    ResetSocialLogin();
    ResetGamesService();
    ResetAdNetwork();
    ResetAppExit();
}

}  // namespace services
