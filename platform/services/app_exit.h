#pragma once
// The platform's app-exit service: quits the application (recorded for tests).
namespace services {

class AppExit {
public:
    static void QuitNative();
    static int ExitCount();
};

}  // namespace services
