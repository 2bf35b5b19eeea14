#pragma once
// What the game asks of the application and the device.
#include <string>
#include <vector>

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

class Application {
public:
    static const std::string& Version();
    static void SetVersion(std::string version);
    // The folder for saved state (preferences, device id, logs of local services).
    static const std::string& DataPath();
    static void SetDataPath(std::string path);

    // Recorded, so tests can see it; the windowed client may also hand it to the desktop.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedURLs();

    static void Quit();
    static bool IsQuitRequested();

    static const std::string& PlatformName();  // the host platform, e.g. "Linux"
    static bool IsHeadless();
    static void SetHeadless(bool headless);

    static int SleepTimeout();
    static void SetSleepTimeout(int value);  // -1: never sleep

    static CursorLockMode CursorLock();
    static void SetCursorLock(CursorLockMode mode);
    static bool CursorVisible();
    static void SetCursorVisible(bool visible);

    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);

    // A well-formed absolute URI: a scheme, "://" or ":" and a rest.
    static bool IsWellFormedAbsoluteUri(const std::string& text);
};

class Device {
public:
    // A stable id for this installation, kept in the data folder.
    static const std::string& UniqueIdentifier();
    static bool TouchSupported();
    static void SetTouchSupported(bool supported);
};

}  // namespace engine
