/*
 * Turns logged events into JSON lines for a log file and hands the same JSON objects to registered
 * listeners. One lazily made State holds the file and the listeners. Opening, closing and changing
 * listeners all end by recomputing the flag that the inline Log tests, so Log reaches Write only
 * while there is a file or a listener. Nothing here locks, so calls must come from one thread.
 */
#include "platform/script/events.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/runtime.h"

namespace script {
namespace {

struct State {
    std::FILE* file = nullptr;
    // False for standard output, which Close must leave open.
    bool ownsFile = false;
    std::map<int, Events::Listener> listeners;
    int nextId = 1;
};

State& S() {
    static State s;
    // A test's reset ends its log and drops its listeners, so none outlives its test.
    static const bool hooked = [] {
        engine::OnReset([] {
            S().listeners.clear();
            Events::Close();
        });
        return true;
    }();
    (void)hooked;
    return s;
}

// "Since start" is since the process began logging anything at all: the first use.
double SecondsSinceStart() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts the clock during static initialisation instead of at the first event.
const bool kStartNoted = (SecondsSinceStart(), true);

}  // namespace

bool Events::Open(const std::string& path, std::string* error) {
    Close();
    State& s = S();
    if (path == "-") {
        s.file = stdout;
    } else {
        s.file = std::fopen(path.c_str(), "w");
        if (!s.file) {
            if (error) *error = "cannot write the event log " + path;
            return false;
        }
        s.ownsFile = true;
    }
    Refresh();
    return true;
}

void Events::Close() {
    State& s = S();
    if (s.file && s.ownsFile) std::fclose(s.file);
    s.file = nullptr;
    s.ownsFile = false;
    Refresh();
}

int Events::AddListener(Listener listener) {
    State& s = S();
    const int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    Refresh();
    return id;
}

void Events::RemoveListener(int id) {
    S().listeners.erase(id);
    Refresh();
}

// Must follow a change of the file or the listeners, or Log goes by a stale flag.
void Events::Refresh() {
    s_On = S().file || !S().listeners.empty();
}

void Events::Write(std::string_view kind, std::initializer_list<Field> fields) {
    (void)kStartNoted;
    nlohmann::ordered_json event;
    // Whole milliseconds: 1.23456 becomes 1.235.
    event["t"] = std::round(SecondsSinceStart() * 1000) / 1000;
    event["ev"] = kind;
    for (const Field& f : fields) {
        std::visit([&](const auto& v) { event[std::string(f.key)] = v; }, f.value);
    }
    State& s = S();
    if (s.file) {
        // Bytes that are not valid UTF-8 are replaced; the default handler would throw.
        const std::string line =
            event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fflush(s.file);
    }
    // A listener may add or remove listeners.
    const auto listeners = s.listeners;
    // Looping over the copy, a listener removed meanwhile still gets this event.
    for (const auto& [id, fn] : listeners) fn(event);
}

}  // namespace script
