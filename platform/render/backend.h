#pragma once
// The windowed client: one SDL window with an OpenGL 3.3 core context, the scene and UI
// drawn every frame, SDL events fed to the input system, sources played through SDL audio.
// Without a display (or with --headless) it stays headless and only steps the engine.
//
// An app's main() registers its scenes, loads the first one and calls RunMain(argc, argv).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/flag_reader.h"
#include "platform/render/png.h"

namespace render {

struct RunOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    // Written from the back buffer after the last frame (needs `frames`).
    std::string screenshot;
    // Frames to run, then stop; 0 runs until the game quits (headless: 120 frames).
    int frames = 0;
    bool mouseAsTouch = false;
    bool vsync = true;
};

// Declares --headless, --window WxH, --screenshot FILE, --frames N, --mouse-as-touch and
// --no-vsync on the program's flag reader; CheckRunOptions judges them together after
// the read.
void AddRunFlags(engine::FlagReader& flags, RunOptions& out);
bool CheckRunOptions(const RunOptions& options, std::string* error);
// Both over `args` alone; other arguments are left for the app. False with a reason on a
// bad value.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& out, std::string* error);

class Backend {
public:
    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Opens the window when a display is available (else headless; the reason is logged).
    // Returns whether a window is open. Sets the application's screen size and headless flag.
    bool Init(const RunOptions& options);
    bool IsWindowed() const;

    // Events to the input feed, cursor state, screen size.
    void BeginFrame();
    // Audio, then the scene and the UI into the back buffer, then the swap.
    void EndFrame();
    // BeginFrame, one engine frame of `delta` seconds, EndFrame.
    void Frame(float delta);

    // The back buffer as it is now (before the swap), rows top to bottom.
    Image ReadBackBuffer() const;
    bool SaveScreenshot(const std::string& path, std::string* error) const;
    // Draws the current state without stepping the engine (for screenshots and tests).
    void Render();

    struct FrameStats {
        int sceneDrawCalls = 0;
        int uiDrawCalls = 0;
        int uiItems = 0;
        double cpuMs = 0;  // the client's side of the last EndFrame, before the swap
    };
    const FrameStats& Stats() const { return m_Stats; }

    // The left mouse button as finger 0 (also set by RunOptions::mouseAsTouch).
    void SetMouseAsTouch(bool on);

    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    FrameStats m_Stats;
};

// The app's loop: parses the options, opens the window (or not), runs frames until the
// game quits or the frame count is reached, writes the screenshot. Returns the exit code.
int RunMain(int argc, char** argv);
int Run(const RunOptions& options);

}  // namespace render
