/*
 * Parses the run flags, then drives the game either in an SDL window or as a bare stepping loop.
 * RunMain turns the arguments into RunOptions, and Run hands them to Init, whose result picks the
 * loop. In the windowed loop a frame is BeginFrame, the engine's own frame, then EndFrame, all
 * sharing one Impl that holds the window, the GL context, the renderers and the drawable size. The
 * GL context doubles as the mark of being windowed: the per-frame methods return at once without
 * it. Shutdown undoes a complete or half-finished Init, so a failed step falls back to headless.
 */
#include "platform/render/backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/rendering.h"
#include "platform/engine/runtime.h"
#include "platform/render/audio_backend.h"
#include "platform/render/batch2d.h"
#include "platform/render/gl_api.h"
#include "platform/render/gpu.h"
#include "platform/render/input_backend.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/render/ui_renderer.h"

namespace render {

namespace {
// Takes plain decimal digits, so signs, spaces and empty text fail, and `out` keeps its old value
// on failure. Nine digits at most keep the sum within int: the largest, 999999999, still fits.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}
}  // namespace

// The handlers keep a reference to `out` and write to it while the flags are read, so `out` must
// live at least as long as `flags` is in use.
void AddRunFlags(engine::FlagReader& flags, RunOptions& out) {
    using Error = std::optional<std::string>;
    flags.Switch("--headless", "no window: only step the game", [&out] { out.headless = true; });
    flags.Value(
        "--window", "WxH", "window size in pixels (1280x720)",
        [&out](const std::string& v) -> Error {
            auto x = v.find_first_of("xX");
            int w = 0, h = 0;
            // For "1280x720" the x is at index 4, giving "1280" and "720". A second x, as in
            // "1280x720x2", ends up in the height text and fails there. Both numbers must pass
            // before either is stored, so a bad value never leaves half a size behind.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
                return "--window needs WxH (16 to 16384 each), got " + v;
            out.width = w;
            out.height = h;
            return std::nullopt;
        },
        "WxH");
    flags.Value(
        "--screenshot", "FILE", "write the back buffer as a PNG after the last frame",
        [&out](const std::string& v) -> Error {
            if (v.empty()) return "--screenshot needs a file name";
            out.screenshot = v;
            return std::nullopt;
        },
        "a file name");
    flags.Value(
        "--frames", "N", "run N frames, then stop",
        [&out](const std::string& v) -> Error {
            int n = 0;
            // Zero is refused here because a stored 0 means no frame limit.
            if (!ParseInt(v, n) || n < 1) return "--frames needs a count >= 1";
            out.frames = n;
            return std::nullopt;
        },
        "a count >= 1");
    flags.Switch("--mouse-as-touch", "the left mouse button acts as finger 0",
                 [&out] { out.mouseAsTouch = true; });
    flags.Switch("--no-vsync", "do not wait for the display between frames",
                 [&out] { out.vsync = false; });
}

bool CheckRunOptions(const RunOptions& o, std::string* error) {
    // With 0 frames there is no last frame to capture. This joins two flags, so it has to wait
    // until both have been read, in whatever order they came.
    if (!o.screenshot.empty() && o.frames == 0) {
        if (error) *error = "--screenshot needs --frames N (the frame to capture)";
        return false;
    }
    return true;
}

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& out, std::string* error) {
    engine::FlagReader flags;
    AddRunFlags(flags, out);
    std::vector<std::string> rest;
    std::string why;
    if (!flags.Read(args, why, &rest)) {
        if (error) *error = why;
        return false;
    }
    return CheckRunOptions(out, error);
}

// Everything a window needs. The ui renderer is built on the text renderer, the batch and the
// texture cache, and the scene renderer on the cache, which sets the order of teardown in
// Shutdown.
struct Backend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlVideo = false;
    TextureCache textures;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<Batch2D> batch;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<UiRenderer> ui;
    InputBackend input;
    AudioBackend audio;
    int width = 1, height = 1;
    // Set by the first BeginFrame, so that the pointer is primed once.
    bool primed = false;
    bool paused = false;  // sent to the background (minimised)
};

Backend::Backend() : m_Impl(std::make_unique<Impl>()) {}
Backend::~Backend() {
    Shutdown();
}

bool Backend::IsWindowed() const {
    return m_Impl && m_Impl->context;
}

bool Backend::Init(const RunOptions& o) {
    Impl& s = *m_Impl;
    // The requested size and the headless flag go in first, so every early return below leaves the
    // engine with valid headless settings. The end of Init replaces both once the window is really
    // usable.
    engine::Application::SetScreenSize(o.width, o.height);
    engine::Application::SetHeadless(true);
    s.input.mouseAsTouch = o.mouseAsTouch;
    if (o.mouseAsTouch) engine::Device::SetTouchSupported(true);
    if (o.headless) return false;

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::Log::Info(std::string("No display, running headless: ") + SDL_GetError());
        return false;
    }
    // From here on Shutdown has to give the video subsystem back.
    s.sdlVideo = true;
    // SDL falls back to drivers that draw nowhere; without a real display stay headless,
    // unless such a driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // With SDL_VIDEODRIVER=offscreen the driver in use equals the wanted one and Init goes on to
    // open a window on it. If SDL picked offscreen by itself, Init stops here.
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        !(wanted && driver == wanted)) {
        engine::Log::Info("No display, running headless (video driver " + driver + ")");
        Shutdown();
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    s.window = SDL_CreateWindow("Vask", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        engine::Log::Warning(std::string("No window, running headless: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        engine::Log::Warning(std::string("No OpenGL 3.3 context, running headless: ") +
                             SDL_GetError());
        Shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    std::string err;
    // Loading the GL functions needs a current context, and everything below that creates GL
    // objects needs the loaded functions.
    if (!gl::Init(&err)) {
        engine::Log::Warning(err + ", running headless");
        Shutdown();
        return false;
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);

    s.scene = std::make_unique<SceneRenderer>(s.textures);
    s.batch = std::make_unique<Batch2D>();
    s.text = std::make_unique<TextRenderer>();
    // The scene and the batch are required, and a failure of either gives up the window. Text,
    // game controllers and sound below are optional: their failure is logged and the window stays.
    if (!s.scene->Init(&err) || !s.batch->Init(&err)) {
        engine::Log::Error("Renderer not ready, running headless: " + err);
        Shutdown();
        return false;
    }
    if (!s.text->Init(&err)) engine::Log::Error("Text will not show: " + err);
    s.ui = std::make_unique<UiRenderer>(s.textures, *s.text, *s.batch);

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::Log::Info(std::string("No game controllers: ") + SDL_GetError());
    if (!s.audio.Open(&err)) engine::Log::Info("No sound: " + err);

    // The drawable can have more pixels than the window has units, as on high-density displays, so
    // the real size replaces the requested one. The floor of 1 keeps the aspect ratio in Render
    // from dividing by zero.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    s.width = std::max(1, w);
    s.height = std::max(1, h);
    engine::Application::SetScreenSize(s.width, s.height);
    engine::Application::SetHeadless(false);
    engine::Log::Info(std::string("Window open: ") +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Reads the sizes before the events, because pointer scaling and the input handler both use them,
// and before the engine's frame, so game code sees the current screen size.
void Backend::BeginFrame() {
    Impl& s = *m_Impl;
    if (!IsWindowed()) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);
    s.width = std::max(1, dw);
    s.height = std::max(1, dh);
    engine::Application::SetScreenSize(s.width, s.height);
    if (!s.primed) {
        s.primed = true;
        s.input.PrimePointer(ww, wh);
    }
    // Mouse positions come in window units; the game works in drawable pixels.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            engine::Application::Quit();
            continue;
        }
        // A minimised window is the desktop's "sent to the background".
        const bool toBackground =
            e.type == SDL_APP_WILLENTERBACKGROUND ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED);
        const bool toForeground =
            e.type == SDL_APP_DIDENTERFOREGROUND ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED);
        // The first test drops events that are neither kind, the second drops repeats. Two
        // minimise events in a row thus pause the runtime once, and a restore without an earlier
        // minimise sends nothing.
        if (toBackground != toForeground && toBackground != s.paused) {
            s.paused = toBackground;
            engine::Runtime::Get().SetApplicationPaused(s.paused);
        }
        // In a 1280x720 window with a 2560x1440 drawable both factors are 2, so a click at (100,
        // 50) becomes (200, 100). The event is changed in place, so this must come before the
        // input handler gets it. Equal sizes skip the conversion.
        if (ww > 0 && wh > 0 && (ww != s.width || wh != s.height)) {
            const float sx = static_cast<float>(s.width) / static_cast<float>(ww);
            const float sy = static_cast<float>(s.height) / static_cast<float>(wh);
            if (e.type == SDL_MOUSEMOTION) {
                e.motion.x = static_cast<Sint32>(static_cast<float>(e.motion.x) * sx);
                e.motion.y = static_cast<Sint32>(static_cast<float>(e.motion.y) * sy);
            } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                e.button.x = static_cast<Sint32>(static_cast<float>(e.button.x) * sx);
                e.button.y = static_cast<Sint32>(static_cast<float>(e.button.y) * sy);
            }
        }
        s.input.Handle(e, s.width, s.height);
    }
    s.input.ApplyCursor(s.window);
}

// Draws the scene first and the UI over it, and leaves the result unswapped so that it can still
// be read back.
void Backend::Render() {
    Impl& s = *m_Impl;
    if (!IsWindowed()) return;
    // GL calls go to whichever context is current, so this one is made current again if another
    // took its place.
    if (SDL_GL_GetCurrentContext() != s.context) SDL_GL_MakeCurrent(s.window, s.context);
    auto t0 = std::chrono::steady_clock::now();
    s.scene->Draw(s.width, s.height);
    Mat4 viewProj;
    // Stays null when there is no main camera. Otherwise it points at the local above, which lives
    // until the UI is drawn.
    const Mat4* vp = nullptr;
    if (engine::Camera* cam = engine::Camera::main()) {
        const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
        Mat4 proj =
            cam->orthographic
                ? Mat4::Orthographic(cam->orthographicSize, aspect, cam->nearClip, cam->farClip)
                : Mat4::Perspective(cam->fieldOfView, aspect, cam->nearClip, cam->farClip);
        // The view is applied first and the projection second, which takes world points to clip
        // space.
        viewProj = proj * ViewMatrix(cam->transform().Position(), cam->transform().Rotation());
        vp = &viewProj;
    }
    s.ui->Draw(s.width, s.height, vp, engine::Time::UnscaledTime());
    m_Stats.sceneDrawCalls = s.scene->LastStats().drawCalls;
    m_Stats.uiDrawCalls = s.batch->DrawCalls();
    m_Stats.uiItems = s.ui->LastItemCount();
    // Time spent issuing the drawing on the CPU; the GPU may still be working when it is taken.
    m_Stats.cpuMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Backend::EndFrame() {
    Impl& s = *m_Impl;
    if (!IsWindowed()) return;
    // Comes after the engine's frame, so voices follow the sources as they stand at the end of
    // this step.
    s.audio.Sync();
    Render();
    SDL_GL_SwapWindow(s.window);
}

void Backend::Frame(float delta) {
    BeginFrame();
    engine::Runtime::Get().Frame(delta);
    EndFrame();
}

// Must run between Render and the swap, since the back buffer's content is undefined after
// swapping. Without a window the image comes back empty.
Image Backend::ReadBackBuffer() const {
    Image img;
    if (!IsWindowed()) return img;
    const Impl& s = *m_Impl;
    img.width = s.width;
    img.height = s.height;
    img.rgba.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    // Rows without padding are exactly width * 4 bytes, which the row copy below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> raw(img.rgba.size());
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL rows run bottom to top.
    const size_t row = static_cast<size_t>(s.width) * 4;
    // At a height of 720, image row 0 is taken from raw row 719 and image row 719 from raw row 0.
    for (int y = 0; y < s.height; ++y)
        std::copy_n(raw.data() + row * static_cast<size_t>(s.height - 1 - y), row,
                    img.rgba.data() + row * static_cast<size_t>(y));
    // Blending also changes the stored alpha: a half-transparent quad over an opaque pixel leaves
    // 0.5 * 0.5 + 1 * 0.5 = 0.75. Forcing 255 keeps such spots from being see-through in the PNG.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool Backend::SaveScreenshot(const std::string& path, std::string* error) const {
    if (!IsWindowed()) {
        if (error) *error = "no window to take a screenshot of";
        return false;
    }
    return WritePng(path, ReadBackBuffer(), error);
}

void Backend::SetMouseAsTouch(bool on) {
    m_Impl->input.mouseAsTouch = on;
    if (on) engine::Device::SetTouchSupported(true);
}

// The order matters: the ui goes before the text and batch it was built on, and the GL objects go
// while the context still exists. Handles are cleared as they are released, so the destructor can
// call this again after a failed Init has done so.
void Backend::Shutdown() {
    if (!m_Impl) return;
    Impl& s = *m_Impl;
    s.ui.reset();
    s.text.reset();
    s.batch.reset();
    s.scene.reset();
    // Deleting textures needs a live context, so this stands before the context is deleted.
    if (s.context) s.textures.Clear();
    if (s.context) SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    if (s.sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.sdlVideo = false;
}

// Returns 0 after a normal run or a quit, and 1 when a requested screenshot could not be written.
int Run(const RunOptions& o) {
    Backend backend;
    const bool windowed = backend.Init(o);
    auto& runtime = engine::Runtime::Get();
    if (!windowed) {
        // The default of 120 steps of 1/60 s is two seconds of game time, run as fast as the
        // machine allows. A quit request ends it sooner.
        const int frames = o.frames > 0 ? o.frames : 120;
        for (int f = 0; f < frames && !engine::Application::IsQuitRequested(); ++f)
            runtime.Frame(1.0f / 60.0f);
        if (!o.screenshot.empty()) {
            engine::Log::Error("Screenshot " + o.screenshot + " not written: no window");
            return 1;
        }
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int f = 0; o.frames == 0 || f < o.frames; ++f) {
        if (engine::Application::IsQuitRequested()) break;
        float dt = 1.0f / 60.0f;
        // A counted run keeps the fixed 1/60 s step, so its timing does not depend on the
        // machine's speed. An open-ended run uses measured time, clamped: after a two-second stall
        // the game advances by 0.1 s instead of jumping.
        if (o.frames == 0) {
            auto now = Clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0005f, 0.1f);
            last = now;
        }
        backend.BeginFrame();
        runtime.Frame(dt);
        const bool last_frame = o.frames > 0 && f + 1 == o.frames;
        if (last_frame && !o.screenshot.empty()) {
            // The captured frame is rendered without EndFrame, because its swap would come before
            // the read. With 60 frames this happens at f = 59, and the loop ends there.
            backend.Render();
            std::string err;
            if (!backend.SaveScreenshot(o.screenshot, &err)) {
                engine::Log::Error("Screenshot not written: " + err);
                return 1;
            }
            engine::Log::Info("Screenshot written: " + o.screenshot);
            break;
        }
        backend.EndFrame();
    }
    return 0;
}

int RunMain(int argc, char** argv) {
    // Skips the program name, but with argc 0 there is none and the range stays empty.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    RunOptions o;
    std::string err;
    if (!ParseRunOptions(args, o, &err)) {
        engine::Log::Error(err);
        // Bad options give 2, which keeps them apart from the 1 of a failed screenshot.
        return 2;
    }
    return Run(o);
}

}  // namespace render
