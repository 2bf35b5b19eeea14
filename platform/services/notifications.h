#pragma once
// Local notifications: scheduled and cancelled ones are kept in lists and written to the
// log (a desktop has no tray to show them in). A notification that comes due while the
// game runs is handed to the received handler.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace services {

struct Notification {
    int id = 0;
    std::string title;
    std::string text;
    std::map<std::string, std::string> userData;  // e.g. {"event_type": "day7"}
    std::string profile;                          // the channel, e.g. "vask"
    int badge = 0;
    double delaySeconds = 0;   // from scheduling to the first showing
    double repeatSeconds = 0;  // 0: shown once
};

class LocalNotifications {
public:
    using ReceivedHandler = std::function<void(const std::vector<Notification>&)>;

    // The scheduler's manager exists once it has been initialised.
    static bool Exists();
    static bool IsInitialized();
    static void Initialize();
    static void SubscribeReceived(ReceivedHandler handler);

    // Refused (false, with a warning) before Initialize. A notification with the id of one
    // already scheduled replaces it.
    static bool Schedule(const Notification& n);
    // A first delay that is not positive is moved on by whole intervals, so the series
    // starts at its next future showing. Refused when the interval is not positive.
    static bool ScheduleRepeating(Notification n, double firstDelay, double interval);
    static void CancelAll();
    static void Cancel(int id);

    // Waiting to be shown, in scheduling order.
    static const std::vector<Notification>& Scheduled();
    // Removed by a cancel, in the order they were cancelled.
    static const std::vector<Notification>& Cancelled();
    // Handed to the received handler so far.
    static const std::vector<Notification>& Delivered();

    // Hands notifications to the received handler as if the device had shown them.
    static void Receive(const std::vector<Notification>& batch);
};

}  // namespace services
