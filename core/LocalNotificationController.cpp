/*
 * Turns the game's notification requests into the platform scheduler's records and passes them on.
 * Both send methods build the record through Make, which uses the zone's integer value as the
 * notification id. CancelNotification makes the same cast, and that shared number is the only link
 * between a scheduled notification and its later cancel. No state is kept here, and the
 * scheduler's own result goes straight back to the caller.
 */
#include "core/LocalNotificationController.h"

#include "platform/services/notifications.h"

namespace {

// Shared by both send paths so that one-shot and repeating notifications carry the same id,
// profile and badge fields.
services::Notification Make(ELocalNotification zone, double delay, const std::string& title,
                            const std::string& message,
                            const LocalNotificationController::UserData& userData, int badge) {
    services::Notification n;
    n.id = static_cast<int>(zone);
    n.title = title;
    n.text = message;
    n.userData = userData;
    n.profile = LocalNotificationController::kProfile;
    n.badge = badge;
    // The delay is in seconds, so callers convert hours or minutes first: two hours is 7200.
    n.delaySeconds = delay;
    return n;
}

}  // namespace

bool LocalNotificationController::SendNotification(ELocalNotification Zone, double delay,
                                                   const std::string& title,
                                                   const std::string& message,
                                                   const UserData& userData, int badge) {
    return services::LocalNotifications::Schedule(
        Make(Zone, delay, title, message, userData, badge));
}

bool LocalNotificationController::SendRepeatingNotification(ELocalNotification Zone, double delay,
                                                            double timeOut,
                                                            const std::string& title,
                                                            const std::string& message,
                                                            const UserData& userData, int badge) {
    // The delay goes in twice, inside the record and as an argument of its own, followed by
    // timeOut.
    return services::LocalNotifications::ScheduleRepeating(
        Make(Zone, delay, title, message, userData, badge), delay, timeOut);
}

void LocalNotificationController::CancelAll() {
    services::LocalNotifications::CancelAll();
}

void LocalNotificationController::CancelNotification(ELocalNotification Zone) {
    services::LocalNotifications::Cancel(static_cast<int>(Zone));
}
