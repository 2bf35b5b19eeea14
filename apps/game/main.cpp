// The game client: settings, data folder, scenes, then the frame loop from "Connection"
// until the game quits. With --until SCENE it exits 0 once that scene loads and non-zero
// when start-up stops on a panel or the time limit runs out, so scripts can wait on it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ConnectionController.h"
#include "core/ConnectionScene.h"
#include "core/GameSettings.h"
#include "match/MapScenes.h"
#include "match/RoomBrowserPlaceholder.h"
#include "menus/MainMenuPlaceholder.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/services/notifications.h"
#include "platform/services/services.h"
#include "platform/store/prefs.h"
#ifdef GAME_HAS_RENDER
#include "platform/render/backend.h"
#endif

namespace {

constexpr int kExitBadArguments = 1;
constexpr int kExitStartupStopped = 2;
constexpr int kExitTimedOut = 3;
constexpr double kDefaultUntilSeconds = 60;

constexpr const char* kUsage =
    "usage: game [--data-dir DIR] [--data-host URL] [--api-host URL] [--room-server HOST:PORT]\n"
    "            [--settings FILE] [--until SCENE [--max-seconds N]] [--headless]\n"
    "            [--window WxH] [--screenshot FILE --frames N]\n";

struct AppOptions {
    std::optional<std::string> until;
    std::optional<double> maxSeconds;
    bool roomServerGiven = false;
};

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& flag,
               std::string& value, bool& matched) {
    const std::string& a = args[i];
    matched = false;
    if (a == flag) {
        matched = true;
        if (i + 1 >= args.size()) return false;
        value = args[++i];
        return true;
    }
    if (a.rfind(flag + "=", 0) == 0) {
        matched = true;
        value = a.substr(flag.size() + 1);
        return true;
    }
    return true;
}

// Takes out this program's own flags; the rest goes to the settings and the backend.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out,
                     std::vector<std::string>& rest, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool matched = false;
        if (!TakeValue(args, i, "--until", value, matched) || (matched && value.empty())) {
            error = "--until needs a scene name";
            return false;
        }
        if (matched) {
            out.until = value;
            continue;
        }
        if (!TakeValue(args, i, "--max-seconds", value, matched)) {
            error = "--max-seconds needs a number of seconds";
            return false;
        }
        if (matched) {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(seconds > 0)) {
                error = "--max-seconds needs a positive number, got \"" + value + "\"";
                return false;
            }
            out.maxSeconds = seconds;
            continue;
        }
        if (args[i] == "--room-server" || args[i].rfind("--room-server=", 0) == 0) {
            out.roomServerGiven = true;
        }
        rest.push_back(args[i]);
    }
    return true;
}

bool PrepareDataDir(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the data folder " + dir + ": " + ec.message();
        return false;
    }
    engine::Application::SetDataPath(dir);
    store::Prefs::Open(dir);
    services::SetDataDir(dir);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }

    AppOptions app;
    std::vector<std::string> rest;
    std::string error;
    if (!ParseAppOptions(args, app, rest, error)) {
        std::cerr << "game: " << error << "\n" << kUsage;
        return kExitBadArguments;
    }
    GameSettingsResult parsed = GameSettings::Parse(rest, [](const std::string& name) {
        const char* v = std::getenv(name.c_str());
        return v ? std::optional<std::string>(v) : std::nullopt;
    });
    if (!parsed.Ok()) {
        std::cerr << "game: " << parsed.error << "\n" << kUsage;
        return kExitBadArguments;
    }
    const GameSettings settings = *parsed.settings;

#ifdef GAME_HAS_RENDER
    render::RunOptions run;
    if (!render::ParseRunOptions(parsed.unknown, run, &error)) {
        std::cerr << "game: " << error << "\n" << kUsage;
        return kExitBadArguments;
    }
#endif

    if (!PrepareDataDir(settings.m_DataDir, error)) {
        std::cerr << "game: " << error << "\n";
        return kExitBadArguments;
    }
    GameSettings::SetCurrent(settings);
    if (app.roomServerGiven) net::Network::Settings().serverAddress = settings.m_RoomServer;
    // The device's scheduler is ready from the start, as on a phone.
    services::LocalNotifications::Initialize();
    engine::Log::Info("Data host " + settings.m_DataHost + ", data folder " + settings.m_DataDir);

    RegisterConnectionScene();
    RegisterMainMenuPlaceholder();
    MapScenes::Register();
    RegisterRoomBrowserPlaceholder();

    bool reached = false;
    std::optional<std::string> stopped;
    engine::SceneManager::AddSceneLoaded([&](const std::string& scene, engine::LoadSceneMode) {
        engine::Log::Info("Scene " + scene + " loaded");
        if (app.until && scene == *app.until) reached = true;
    });
    ConnectionController::m_OnStopped = [&](ConnectionController::StopReason,
                                            const std::string& message) { stopped = message; };

    const double limit = app.maxSeconds ? *app.maxSeconds : (app.until ? kDefaultUntilSeconds : 0);

#ifdef GAME_HAS_RENDER
    render::Backend backend;
    const bool windowed = backend.Init(run);
    const int frames = run.frames;
#else
    const bool windowed = false;
    const int frames = 0;
    engine::Application::SetHeadless(true);
#endif

    auto& runtime = engine::Runtime::Get();
    engine::SceneManager::LoadScene(ConnectionController::kSceneName);

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    auto last = begin;
    constexpr auto kFrameTime = std::chrono::microseconds(16667);
    for (int frame = 0; !engine::Application::IsQuitRequested(); ++frame) {
        const auto now = Clock::now();
        const float delta =
            frame == 0 ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
        last = now;
#ifdef GAME_HAS_RENDER
        if (windowed) {
            backend.BeginFrame();
            runtime.Frame(delta);
            if (frames > 0 && frame + 1 == frames && !run.screenshot.empty()) {
                backend.Render();
                if (!backend.SaveScreenshot(run.screenshot, &error)) {
                    std::cerr << "game: screenshot not written: " << error << "\n";
                    return kExitBadArguments;
                }
                engine::Log::Info("Screenshot written: " + run.screenshot);
                break;
            }
            backend.EndFrame();
        } else {
            runtime.Frame(delta);
        }
#else
        runtime.Frame(delta);
#endif

        if (app.until) {
            if (reached) {
                engine::Log::Info("Reached scene " + *app.until);
                return 0;
            }
            if (stopped) {
                std::cerr << "game: start-up stopped: " << *stopped << "\n";
                return kExitStartupStopped;
            }
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        if (limit > 0 && elapsed >= limit) {
            std::cerr << "game: gave up after " << limit << " s in scene "
                      << engine::SceneManager::ActiveSceneName() << "\n";
            return kExitTimedOut;
        }
        if (frames > 0 && frame + 1 >= frames) break;
        // Headless there is no vsync to pace the loop.
        if (!windowed) std::this_thread::sleep_until(now + kFrameTime);
    }
#ifdef GAME_HAS_RENDER
    if (windowed && !run.screenshot.empty() &&
        (frames == 0 || engine::Application::IsQuitRequested())) {
        std::cerr << "game: screenshot not written: the game quit first\n";
    }
#endif
    if (app.until) {
        std::cerr << "game: quit before scene " << *app.until << " loaded\n";
        return kExitTimedOut;
    }
    return 0;
}
