/*
 * Keeps application and device settings in one process-wide state behind static accessors.
 * Quitting is only noted as a flag and opened URLs are listed and logged, for other code to act
 * on. The device id is read from the data folder when first asked for, or created there, then
 * cached until the folder changes or a reset. The data path should therefore be set before
 * anything asks for the id.
 */
#include "platform/engine/application.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace {
struct AppState {
    std::string version = "1.0";
    std::string dataPath = ".";
    std::vector<std::string> urls;
    bool quit = false;
    bool headless = true;
    int sleepTimeout = -2;
    CursorLockMode lock = CursorLockMode::None;
    bool cursorVisible = true;
    int width = 1280, height = 720;
    std::string deviceId;
    bool touch = false;
};
// A function-local static is built on first use, so the state is ready even when another static
// initialiser calls in early.
AppState& S() {
    static AppState s;
    return s;
}
// Tests start clean, but keep where the data lives and what the app is.
[[maybe_unused]] const bool g_Hook = [] {
    // The headless flag, sleep timeout and screen size also survive a reset. Clearing the cached
    // id makes the next request go back to the data folder.
    OnReset([] {
        auto& s = S();
        s.urls.clear();
        s.quit = false;
        s.lock = CursorLockMode::None;
        s.cursorVisible = true;
        s.deviceId.clear();
        s.touch = false;
    });
    return true;
}();
}  // namespace

const std::string& Application::Version() {
    return S().version;
}
void Application::SetVersion(std::string v) {
    S().version = std::move(v);
}
const std::string& Application::DataPath() {
    return S().dataPath;
}
void Application::SetDataPath(std::string path) {
    S().dataPath = std::move(path);
    // The cached id belongs to the old folder; emptying it makes UniqueIdentifier load or create
    // one in the new folder.
    S().deviceId.clear();
}
void Application::OpenURL(const std::string& url) {
    S().urls.push_back(url);
    Log::Info("Open URL: " + url);
}
const std::vector<std::string>& Application::OpenedURLs() {
    return S().urls;
}
void Application::Quit() {
    S().quit = true;
}
bool Application::IsQuitRequested() {
    return S().quit;
}
const std::string& Application::PlatformName() {
    static const std::string name = "Linux";
    return name;
}
bool Application::IsHeadless() {
    return S().headless;
}
void Application::SetHeadless(bool h) {
    S().headless = h;
}
int Application::SleepTimeout() {
    return S().sleepTimeout;
}
void Application::SetSleepTimeout(int v) {
    S().sleepTimeout = v;
}
CursorLockMode Application::CursorLock() {
    return S().lock;
}
void Application::SetCursorLock(CursorLockMode m) {
    S().lock = m;
}
bool Application::CursorVisible() {
    return S().cursorVisible;
}
void Application::SetCursorVisible(bool v) {
    S().cursorVisible = v;
}
int Application::ScreenWidth() {
    return S().width;
}
int Application::ScreenHeight() {
    return S().height;
}
void Application::SetScreenSize(int w, int h) {
    // Zero and negative sizes become 1, so an aspect ratio computed from them does not divide by
    // zero.
    S().width = w > 0 ? w : 1;
    S().height = h > 0 ? h : 1;
}

bool Application::IsWellFormedAbsoluteUri(const std::string& text) {
    auto colon = text.find(':');
    // The first colon ends the scheme and something must follow it: "a:b" passes, while ":b" and
    // "a:" do not.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    // The character functions are undefined for negative values, so bytes above 127 are made
    // unsigned first.
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.') return false;
    }
    for (unsigned char ch : text)
        if (std::isspace(ch) || ch < 0x20) return false;
    return true;
}

namespace {
std::string LoadOrCreateDeviceId(const std::string& dataPath) {
    namespace fs = std::filesystem;
    fs::path file = fs::path(dataPath) / "device_id";
    std::ifstream in(file);
    std::string id;
    // Only the length of the first line is checked. A missing, empty or cut-off file falls through
    // to a new id, which then replaces it.
    if (in && std::getline(in, id) && id.size() == 32) return id;
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    id.clear();
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    std::error_code ec;
    fs::create_directories(dataPath, ec);
    fs::path tmp = file;
    tmp += ".tmp";
    {
        // The inner block closes and flushes the stream before the rename. Writing beside the
        // target and renaming over it keeps a half-written id from appearing under the final name.
        std::ofstream out(tmp, std::ios::trunc);
        out << id << "\n";
    }
    fs::rename(tmp, file, ec);
    // The new id is still returned and cached when it cannot be stored, so it holds for this run
    // but the next one may get another.
    if (ec) Log::Warning("Could not store the device id in " + file.string() + ": " + ec.message());
    return id;
}
}  // namespace

const std::string& Device::UniqueIdentifier() {
    if (S().deviceId.empty()) S().deviceId = LoadOrCreateDeviceId(S().dataPath);
    return S().deviceId;
}
bool Device::TouchSupported() {
    return S().touch;
}
void Device::SetTouchSupported(bool v) {
    S().touch = v;
}

}  // namespace engine
