/*
 * Sends each log line to a capture list, to stderr, or to both, the two choices being independent
 * of each other. One state object holds the switches and the kept lines, and its mutex keeps a
 * line from being written while a setting changes. Captured lines outlive the end of a capture and
 * stay searchable until they are cleared or a new capture begins.
 */
#include "platform/engine/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;  // analytics may log from its worker thread
    LogLevel printLevel = LogLevel::Info;
    bool printing = true;
    bool capturing = false;
    std::vector<LogLine> lines;
};
LogState& State() {
    // Built on first use, so static initialisers elsewhere can log before main runs.
    static LogState s;
    return s;
}
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "[debug] ";
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    // Reached only by a value cast from outside the enum.
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.capturing) s.lines.push_back({level, std::string(text)});
    if (s.printing && level >= s.printLevel) {
        // A string_view need not end in a null character, so its length is passed as the print
        // precision.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
}
void Log::SetPrintLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().printLevel = level;
}
void Log::SetPrinting(bool on) {
    std::lock_guard lock(State().mutex);
    State().printing = on;
}
void Log::StartCapture() {
    std::lock_guard lock(State().mutex);
    State().capturing = true;
    State().lines.clear();
}
void Log::StopCapture() {
    std::lock_guard lock(State().mutex);
    State().capturing = false;
}
const std::vector<LogLine>& Log::Captured() {
    return State().lines;
}
void Log::ClearCaptured() {
    std::lock_guard lock(State().mutex);
    State().lines.clear();
}
bool Log::Contains(std::string_view fragment) {
    std::lock_guard lock(State().mutex);
    for (auto& l : State().lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
bool Log::Contains(LogLevel level, std::string_view fragment) {
    std::lock_guard lock(State().mutex);
    // Level and text must match on the same line.
    for (auto& l : State().lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
