#pragma once
// Analytics: events appended as JSON lines to <data dir>/analytics.jsonl.
#include <functional>
#include <string>

namespace services {

class Analytics {
public:
    // (ready, status): status is "Available" or the reason it is not.
    using ReadyHandler = std::function<void(bool ready, const std::string& status)>;

    // Checks in the background that events can be stored. `done` runs on the worker
    // thread, so whatever it sets must be safe to read from the main thread.
    static void CheckReadiness(ReadyHandler done);
    // Waits for a check in progress to finish (tests, shutdown).
    static void WaitForReadiness();
    static bool IsReady();

    // Appends one event; false (and a logged error) when the file cannot be written.
    static bool LogEvent(const std::string& name, const std::string& parameter, long long value);
    static std::string FilePath();

    // The next readiness check reports this status instead of checking.
    static void FailNextCheck(std::string status);
};

}  // namespace services
