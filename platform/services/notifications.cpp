/*
 * Keeps the pending notifications in one process-wide list, each with an absolute due time.
 * Schedule and ScheduleRepeating both go through Add, which refuses until Initialize has run.
 * PollNotifications later collects what has come due, and Receive records that batch and passes it
 * to the handler. Callers see a copy of the list, so code that changes entries must call Mirror
 * afterwards.
 */
#include "platform/services/notifications.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/services/services.h"

namespace services {

namespace {

struct Entry {
    Notification n;
    // Absolute unscaled time in seconds; moved forward after a delivery when the notification
    // repeats.
    double due;
};

struct State {
    bool initialized = false;
    LocalNotifications::ReceivedHandler handler;
    std::vector<Entry> entries;
    std::vector<Notification> scheduled;  // mirror of entries, for callers
    std::vector<Notification> cancelled;
    std::vector<Notification> delivered;
};

State& S() {
    static State s;
    return s;
}

void Mirror() {
    auto& s = S();
    s.scheduled.clear();
    for (const auto& e : s.entries) s.scheduled.push_back(e.n);
}

std::string Describe(const Notification& n) {
    return "Notification " + std::to_string(n.id) + " \"" + n.title + "\" \"" + n.text + "\"";
}

bool Add(const Notification& n) {
    auto& s = S();
    if (!s.initialized) {
        engine::Log::Warning(Describe(n) + " not scheduled: notifications are not initialised");
        return false;
    }
    // Keeps an id unique in the list. The replaced entry is not recorded as cancelled, and the new
    // one goes to the end of the order.
    std::erase_if(s.entries, [&](const Entry& e) { return e.n.id == n.id; });
    s.entries.push_back({n, detail::Now() + n.delaySeconds});
    Mirror();
    std::string line = Describe(n) + " scheduled in " + std::to_string(n.delaySeconds) + " s";
    if (n.repeatSeconds > 0) line += ", every " + std::to_string(n.repeatSeconds) + " s";
    engine::Log::Info(line);
    return true;
}

}  // namespace

bool LocalNotifications::Exists() {
    return S().initialized;
}
bool LocalNotifications::IsInitialized() {
    return S().initialized;
}

void LocalNotifications::Initialize() {
    detail::Hook();
    S().initialized = true;
}

void LocalNotifications::SubscribeReceived(ReceivedHandler handler) {
    detail::Hook();
    S().handler = std::move(handler);
}

bool LocalNotifications::Schedule(const Notification& n) {
    // The copy lets a repeat interval set by the caller be dropped, so this path schedules a
    // single showing.
    Notification once = n;
    once.repeatSeconds = 0;
    return Add(once);
}

bool LocalNotifications::ScheduleRepeating(Notification n, double firstDelay, double interval) {
    // Written as a negation so that NaN is refused as well as zero and negative intervals.
    if (!(interval > 0)) {
        engine::Log::Warning(Describe(n) + " not scheduled: the repeat interval must be positive");
        return false;
    }
    // With a delay of -25 and an interval of 10, floor(2.5) * 10 + 10 adds 30 and gives 5. A delay
    // of 0 becomes 10, one full interval.
    if (firstDelay <= 0) firstDelay += std::floor(-firstDelay / interval) * interval + interval;
    n.delaySeconds = firstDelay;
    n.repeatSeconds = interval;
    return Add(n);
}

void LocalNotifications::CancelAll() {
    auto& s = S();
    for (auto& e : s.entries) s.cancelled.push_back(e.n);
    s.entries.clear();
    Mirror();
    engine::Log::Info("All notifications cancelled");
}

void LocalNotifications::Cancel(int id) {
    auto& s = S();
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        if (it->n.id == id) {
            s.cancelled.push_back(it->n);
            engine::Log::Info(Describe(it->n) + " cancelled");
            it = s.entries.erase(it);
        } else {
            ++it;
        }
    }
    Mirror();
}

const std::vector<Notification>& LocalNotifications::Scheduled() {
    return S().scheduled;
}
const std::vector<Notification>& LocalNotifications::Cancelled() {
    return S().cancelled;
}
const std::vector<Notification>& LocalNotifications::Delivered() {
    return S().delivered;
}

void LocalNotifications::Receive(const std::vector<Notification>& batch) {
    if (batch.empty()) return;
    auto& s = S();
    // Recorded even when no handler is subscribed; such a batch is not handed over later.
    s.delivered.insert(s.delivered.end(), batch.begin(), batch.end());
    if (s.handler) {
        auto handler = s.handler;  // the handler may subscribe another
        handler(batch);
    }
}

void PollNotifications() {
    auto& s = S();
    if (s.entries.empty()) return;
    const double now = detail::Now();
    // Collected first and handed over after the loop, because a handler may schedule or cancel and
    // so invalidate the iterator.
    std::vector<Notification> due;
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        if (it->due <= now) {
            due.push_back(it->n);
            // Missed showings merge into one: due at 10 with an interval of 10 and polled at 35,
            // it is delivered once and next due at 40.
            if (it->n.repeatSeconds > 0) {
                while (it->due <= now) it->due += it->n.repeatSeconds;
                ++it;
            } else {
                it = s.entries.erase(it);
            }
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // Done before the handler runs, so Scheduled() no longer lists the one-time notifications
    // being delivered.
    Mirror();
    LocalNotifications::Receive(due);
}

void ResetNotifications() {
    S() = State{};
}

}  // namespace services
