// The game client: settings, data folder, scenes, then the frame loop from "Connection"
// until the game quits. With --until SCENE it exits 0 once that scene loads and non-zero
// when start-up stops on a panel or the time limit runs out, so scripts can wait on it.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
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
#include "core/SceneName.h"
#include "match/GM_PUBG.h"
#include "match/MapScenes.h"
#include "match/RoomBrowserScene.h"
#include "match/RoomController.h"
#include "menus/MainMenuScene.h"
#include "menus/ShopScene.h"
#include "platform/engine/engine.h"
#include "platform/engine/flag_reader.h"
#include "platform/http/web_request.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "platform/script/script_runner.h"
#include "platform/services/ad_network.h"
#include "platform/services/notifications.h"
#include "platform/services/services.h"
#include "platform/store/prefs.h"
#include "player/ItemIconFiles.h"
#include "player/PlayerRig.h"
#include "player/TutorialScene.h"
#include "rewards/AdsManager.h"
#include "rewards/LootScene.h"
#ifdef GAME_HAS_RENDER
#include "platform/render/backend.h"
#endif

namespace {

// Also returned when the data folder or the event file cannot be opened, and when the picture for
// the last frame cannot be saved, so it does not always mean a wrong flag.
constexpr int kExitBadArguments = 1;
constexpr int kExitStartupStopped = 2;
// Shared by the time limit and by a game that quits before the --until scene has loaded.
constexpr int kExitTimedOut = 3;
constexpr double kDefaultUntilSeconds = 60;

// An optional left empty means the flag was not given, and main then leaves the matching default
// alone. Only help has a plain value.
struct AppOptions {
    std::optional<std::string> until;
    std::optional<double> maxSeconds;
    std::optional<std::string> script;
    std::optional<std::string> events;
    std::optional<int> seed;
    std::optional<std::string> ads;
    std::optional<double> brLobby, brZonePace;
    bool help = false;

    // The callbacks keep this object's address and references to its fields and write to them when
    // the flags are read. The object must therefore stay in place until flags.Read has returned.
    void Add(engine::FlagReader& flags) {
        using Error = std::optional<std::string>;
        flags.Switch("--help", "list the flags and exit", [this] { help = true; }).Alias("-h");
        flags.Text("--until", "SCENE", "exit 0 once SCENE loads, non-zero when start-up stops",
                   until, "a scene name");
        flags.Value(
            "--max-seconds", "N", "give up (exit 3) after N seconds (60 with --until)",
            [this](const std::string& v) -> Error {
                char* end = nullptr;
                const double seconds = std::strtod(v.c_str(), &end);
                // The end check refuses trailing text: for "5s" strtod stops at the s. The
                // comparison is negated so that NaN, which compares false with everything, is
                // refused along with zero and negative numbers.
                if (v.empty() || *end != '\0' || !(seconds > 0))
                    return "--max-seconds needs a positive number, got \"" + v + "\"";
                maxSeconds = seconds;
                return std::nullopt;
            },
            "a number of seconds");
        flags.Text("--script", "FILE", "drive the game by the input script FILE", script,
                   "a file name");
        flags.Text("--events", "FILE",
                   "log game events as JSON lines to FILE (- for standard output)", events,
                   "a file name or -");
        flags.Text("--ads", "SPEC",
                   "how the ad-network stand-in behaves (also $GAME_ADS): video=rewarded|"
                   "closed|none, watch=SECONDS, credits=N, comma-separated",
                   ads, "settings such as video=closed,watch=1");
        // Builds the parser for one flag. The parser outlives this call, which is fine because out
        // refers to a field of AppOptions and flag points to a string literal.
        auto positive = [](const char* flag, std::optional<double>& out) {
            return [flag, &out](const std::string& v) -> Error {
                char* end = nullptr;
                const double x = std::strtod(v.c_str(), &end);
                // Unlike --max-seconds this also refuses infinity, because the number is later
                // narrowed to float and used as a game setting.
                if (v.empty() || *end != '\0' || !(x > 0) || !std::isfinite(x))
                    return std::string(flag) + " needs a positive number, got \"" + v + "\"";
                out = x;
                return std::nullopt;
            };
        };
        flags.Value("--br-lobby", "SECONDS",
                    "(tests) the lobby time of the battle-royale rooms this client creates "
                    "(45 by default)",
                    positive("--br-lobby", brLobby), "a number of seconds");
        flags.Value("--br-zone-pace", "F",
                    "(tests) multiply the battle-royale zone's stage delays by F (1 by default)",
                    positive("--br-zone-pace", brZonePace), "a positive number");
        flags.Value(
            "--seed", "N", "seed the random generator with N",
            [this](const std::string& v) -> Error {
                char* end = nullptr;
                // strtol sets errno on overflow but never clears it, so a leftover ERANGE would
                // make a good number look out of range.
                errno = 0;
                const long n = std::strtol(v.c_str(), &end, 10);
                // Where long is wider than int, 3000000000 parses without ERANGE. The INT_MAX test
                // refuses it before the cast below could change its value.
                if (v.empty() || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
                    return "--seed needs a whole number, got \"" + v + "\"";
                seed = static_cast<int>(n);
                return std::nullopt;
            },
            "a whole number");
    }
};

std::string Usage(const engine::FlagReader& flags) {
    return "usage: game [FLAG ...]\n" + flags.Help();
}

// Creates the folder with any missing parents and hands the same path to the engine, the
// preferences and the services. A folder that already exists is no error, which is why ec is
// tested and not the returned bool. On failure none of the three is told about the path.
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
    // Skips the program name. With argc 0 both ends are argv itself and the list is empty.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    AppOptions app;
    GameSettings::Flags settingsFlags;
    // All flag groups register with this one reader before Read runs, so the usage text covers
    // them together.
    engine::FlagReader flags;
    app.Add(flags);
    settingsFlags.Add(flags);
#ifdef GAME_HAS_RENDER
    render::RunOptions run;
    render::AddRunFlags(flags, run);
#else
    // Accepted with no effect, so a command line that passes --headless is not refused by this
    // build.
    flags.Switch("--headless", "no window (this build has none)", [] {});
#endif
    std::string error;
    if (!flags.Read(args, error)) {
        std::cerr << "game: " << error << "\n" << Usage(flags);
        return kExitBadArguments;
    }
    // Answered before the settings are resolved, so a bad environment variable cannot hide the
    // help.
    if (app.help) {
        std::cout << Usage(flags);
        return 0;
    }
#ifdef GAME_HAS_RENDER
    if (!render::CheckRunOptions(run, &error)) {
        std::cerr << "game: " << error << "\n" << Usage(flags);
        return kExitBadArguments;
    }
#endif
    // Tells an unset variable from an empty one: unset gives nullopt, while a variable set to
    // nothing gives an empty string.
    GameSettingsResult parsed = GameSettings::Resolve(settingsFlags, [](const std::string& name) {
        const char* v = std::getenv(name.c_str());
        return v ? std::optional<std::string>(v) : std::nullopt;
    });
    if (!parsed.Ok()) {
        std::cerr << "game: " << parsed.error << "\n" << Usage(flags);
        return kExitBadArguments;
    }
    const GameSettings settings = *parsed.settings;

    if (!PrepareDataDir(settings.m_DataDir, error)) {
        std::cerr << "game: " << error << "\n";
        return kExitBadArguments;
    }
    // Opened before the script is loaded, so that a script that fails to load can still leave its
    // exit event in the log.
    if (app.events && !script::Events::Open(*app.events, &error)) {
        std::cerr << "game: " << error << "\n";
        return kExitBadArguments;
    }
    script::ScriptRunner runner;
    if (app.script && !runner.Load(*app.script, &error)) {
        engine::Log::Error(error);
        script::Events::Log("exit", {{"code", script::ScriptRunner::kExitFailed}});
        return script::ScriptRunner::kExitFailed;
    }
    // Seeded before the first scene is loaded, so random draws made by scenes start from the given
    // seed.
    if (app.seed) engine::Random::InitState(*app.seed);
    if (app.brLobby) RoomController::s_BattleRoyaleLobbyTime = static_cast<float>(*app.brLobby);
    if (app.brZonePace) GM_PUBG::s_ZonePace = static_cast<float>(*app.brZonePace);
    // The flag wins over the variable. Both go through the same Configure call, so a bad GAME_ADS
    // value ends the run just as a bad --ads does.
    if (!app.ads)
        if (const char* v = std::getenv("GAME_ADS")) app.ads = v;
    if (app.ads && !services::AdNetwork::Configure(*app.ads, &error)) {
        std::cerr << "game: " << error << "\n" << Usage(flags);
        return kExitBadArguments;
    }
    GameSettings::SetCurrent(settings);
    // Only the flag replaces the address here. Without it the network settings keep the one they
    // already have.
    if (settingsFlags.roomServer) net::Network::Settings().serverAddress = settings.m_RoomServer;
    // The device's scheduler is ready from the start, as on a phone.
    services::LocalNotifications::Initialize();
    engine::Log::Info("Data host " + settings.m_DataHost + ", data folder " + settings.m_DataDir);

    // Templates and scenes are registered ahead of the first LoadScene, because they are later
    // looked up by name.
    AdsManager::RegisterTemplate();
    RegisterConnectionScene();
    menus::RegisterMainMenuScene();
    menus::RegisterShopScene();
    rewards::RegisterLootScene();
    MapScenes::Register();
    PlayerRig::RegisterTemplates();
    RegisterItemIconFiles();
    TutorialScene::Register();
    RegisterRoomBrowserScene();

    bool reached = false;
    std::optional<std::string> stopped;
    // Added before Connection is loaded, so that --until can name that scene too. The handler only
    // sets a flag, and the loop acts on it once the frame is over. It holds references to main's
    // locals, as does the m_OnStopped handler below.
    engine::SceneManager::AddSceneLoaded([&](const std::string& scene, engine::LoadSceneMode) {
        engine::Log::Info("Scene " + scene + " loaded");
        script::Events::Log("scene", {{"name", scene}});
        if (app.until && scene == *app.until) reached = true;
    });
    // Only the message is kept. Without --until the loop does not look at it and the game goes on
    // running.
    ConnectionController::m_OnStopped = [&](ConnectionController::StopReason,
                                            const std::string& message) { stopped = message; };

    // With --max-seconds 5 the limit is 5, with --until alone it is 60, and with neither it is 0,
    // which the loop takes as no limit.
    const double limit = app.maxSeconds ? *app.maxSeconds : (app.until ? kDefaultUntilSeconds : 0);

#ifdef GAME_HAS_RENDER
    render::Backend backend;
    // Init decides whether there is a window. When it returns false the loop runs the game without
    // drawing, as the build without rendering does.
    const bool windowed = backend.Init(run);
    const int frames = run.frames;
#else
    // Fixed values for the names that the shared loop below tests, so the loop needs fewer build
    // switches.
    const bool windowed = false;
    const int frames = 0;
    engine::Application::SetHeadless(true);
#endif

    auto& runtime = engine::Runtime::Get();
    engine::SceneManager::LoadScene(SceneName::Connection);
    if (app.script) runner.Start();

    // The loop returns the exit code; every way out logs it.
    const int code = [&]() -> int {
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        auto last = begin;
        constexpr auto kFrameTime = std::chrono::microseconds(16667);
        for (int frame = 0; !engine::Application::IsQuitRequested(); ++frame) {
            const auto now = Clock::now();
            // The first frame has no earlier one to measure from and would get a step of almost
            // zero, so it is given a sixtieth of a second.
            const float delta =
                frame == 0 ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
            last = now;
            // Noted before the frame runs, so that the wait at the end of the loop can tell
            // whether this frame changed the scene.
            const std::string sceneBefore = engine::SceneManager::ActiveSceneName();
#ifdef GAME_HAS_RENDER
            if (windowed) {
                backend.BeginFrame();
                runtime.Frame(delta);
                // True on the last frame asked for: with frames 3 that is frame 2, as the count
                // starts at 0. The picture is drawn and saved here because the loop ends without
                // another pass.
                if (frames > 0 && frame + 1 == frames && !run.screenshot.empty()) {
                    backend.Render();
                    if (!backend.SaveScreenshot(run.screenshot, &error)) {
                        std::cerr << "game: screenshot not written: " << error << "\n";
                        return kExitBadArguments;
                    }
                    engine::Log::Info("Screenshot written: " + run.screenshot);
                    break;
                }
                // The runner is told the result either way. A failure here does not end the loop,
                // unlike a failure of the last-frame picture above.
                if (auto shot = runner.TakeScreenshotRequest()) {
                    // The script's picture is this frame as drawn.
                    backend.Render();
                    std::string why;
                    const bool ok = backend.SaveScreenshot(*shot, &why);
                    if (ok) engine::Log::Info("Screenshot written: " + *shot);
                    runner.ScreenshotWritten(ok, why);
                }
                backend.EndFrame();
            } else {
                runtime.Frame(delta);
            }
#else
            runtime.Frame(delta);
#endif
            // A windowed frame has taken its request above by now. What is left was asked for
            // without a window and is answered with a failure.
            if (runner.TakeScreenshotRequest())
                runner.ScreenshotWritten(false, "no window to take a screenshot of");

            if (app.until) {
                // Checked before stopped and before the time limit, so a frame that loads the
                // scene counts as success even if one of those also holds.
                if (reached) {
                    engine::Log::Info("Reached scene " + *app.until);
                    return 0;
                }
                if (stopped) {
                    std::cerr << "game: start-up stopped: " << *stopped << "\n";
                    return kExitStartupStopped;
                }
            }
            // Measured on the steady clock, so a change of the system time does not matter. The
            // limit is tested once a frame, after the frame's work, and one slow frame can overrun
            // it.
            const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
            if (limit > 0 && elapsed >= limit) {
                std::cerr << "game: gave up after " << limit << " s in scene "
                          << engine::SceneManager::ActiveSceneName() << "\n";
                return kExitTimedOut;
            }
            // Comes after the checks above, so on the last frame a reached scene or the time limit
            // still decides the exit code.
            if (frames > 0 && frame + 1 >= frames) break;
            // Headless there is no vsync to pace the loop. A reply ends the wait early and a
            // scene that just loaded starts at once: start-up waits on the network, not on
            // frames.
            if (!windowed && engine::SceneManager::ActiveSceneName() == sceneBefore)
                http::WaitForReplies(
                    std::chrono::duration<double>(now + kFrameTime - Clock::now()).count());
        }
#ifdef GAME_HAS_RENDER
        // With a frame count of 0 the last-frame test in the loop can never hold, so no picture
        // was taken for this flag. This only prints a message; the exit code is chosen below.
        if (windowed && !run.screenshot.empty() &&
            (frames == 0 || engine::Application::IsQuitRequested())) {
            std::cerr << "game: screenshot not written: the game quit first\n";
        }
#endif
        // Reached only when the loop ended by a quit or by the frame count, since the returns
        // inside it skip this. The script's own code then comes before the --until check.
        if (runner.ExitCode()) return *runner.ExitCode();
        if (app.until) {
            std::cerr << "game: quit before scene " << *app.until << " loaded\n";
            // Quitting early is a failure for whoever waits on the scene, so the result must not
            // be 0.
            return kExitTimedOut;
        }
        return 0;
    }();
    runner.Stop();
    // The exit event is written before the log closes, and after the runner has stopped.
    script::Events::Log("exit", {{"code", code}});
    script::Events::Close();
    return code;
}
