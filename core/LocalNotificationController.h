#pragma once

#include <map>
#include <string>

#include "core/GameProps.h"

// Thin wrapper over the device's local-notification scheduler. Notifications go out on
// the "vask" channel; the id is the ELocalNotification value.
class LocalNotificationController {
public:
    LocalNotificationController() = delete;

    using UserData = std::map<std::string, std::string>;
    static constexpr const char* kProfile = "vask";

    // False when the scheduler refused it (not initialised).
    static bool SendNotification(ELocalNotification Zone, double delay, const std::string& title,
                                 const std::string& message, const UserData& userData,
                                 int badge = 1);
    static bool SendRepeatingNotification(ELocalNotification Zone, double delay, double timeOut,
                                          const std::string& title, const std::string& message,
                                          const UserData& userData, int badge = 1);
    static void CancelAll();
    static void CancelNotification(ELocalNotification Zone);
};
