#pragma once
// Drives a running game from a script, the way a player would: through the input feed
// (keys, buttons, axes, pointer motion, typed text) and through the UI event system (a
// press is a pointer down and up on the element's rect). It reads what a player sees
// (the active scene, the UI, the camera, other players' bodies) and the event log, and
// never calls game code. The commands are listed in docs/scripted-clients.md.
//
// It runs as an input-phase system, one command after another; a command that needs
// frames (a wait, a press, a tap, a look, an aim, a walk) holds the script until it is done. A
// failure (a wait that times out, nothing to press, a line that cannot be read) logs one
// line naming the script, the line and why, and quits with kExitFailed.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace script {

class ScriptRunner {
public:
    static constexpr int kExitFailed = 4;
    static constexpr double kDefaultWaitSeconds = 30;

    ScriptRunner() = default;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    ~ScriptRunner();

    // Reads every line first; false with the one log line's text when one cannot be read.
    bool Load(const std::string& path, std::string* error);
    bool LoadText(std::string name, std::string_view text, std::string* error);

    // Hooks into the frame; the first command runs in the next frame's input phase.
    void Start();
    void Stop();

    // The code to exit with once the script quit the game (by `quit` or a failure).
    std::optional<int> ExitCode() const { return m_ExitCode; }
    // A `screenshot FILE` waiting for its picture: the host takes it once, writes the next
    // drawn frame there and reports back; without a window it reports a failure.
    std::optional<std::string> TakeScreenshotRequest();
    void ScreenshotWritten(bool ok, const std::string& error = {});

    // The last command is done (or the script failed).
    bool Finished() const { return m_Next >= m_Commands.size() || m_ExitCode.has_value(); }

private:
    enum class Op {
        WaitScene,
        WaitEvent,
        WaitSeconds,
        Press,
        PressObject,
        Type,
        Key,
        Tap,
        Axis,
        Button,
        Look,
        Aim,
        Walk,
        Drag,
        Screenshot,
        Quit
    };
    struct Command {
        int line = 0;
        std::string text;  // the line as written, for failure lines
        Op op = Op::Quit;
        std::string name;  // scene, event kind, element, object, key, axis, button, typed text
        std::string tag;   // press-object TAG NAME
        std::vector<std::pair<std::string, std::string>> fields;  // wait event FIELD=VALUE
        int index = 0;                                            // press NAME#K
        bool down = false;                                        // key, button
        double a = 0, b = 0;  // timeout or seconds; axis value; look yaw and pitch; walk x, z
        int actor = 0;        // aim: 0 = nearest
        bool living = false;  // aim living: bodies that are up only, and never a failure
        double seconds = 0;   // drag: how long the finger stays down; walk: time-out
    };
    // Per-command progress.
    struct Progress {
        int frame = 0;
        double started = 0;  // unscaled time, for time-outs
        double gameStarted = 0;
        double yawLeft = 0, pitchLeft = 0;  // look
        engine::Vector2 lastView;           // yaw, pitch seen last frame
        engine::Vector2 degPerPixel;        // estimated response of the view to the mouse
        engine::Vector2 sent;               // pixels sent last frame
        double lastTurn = 0;                // unscaled time the view last moved
        double closest = 0;                 // walk: the nearest it came, and when
        double closer = 0;
        engine::Vector2 pressAt;
        bool shotAsked = false;  // screenshot: handed to the host
    };

    std::optional<std::string> Parse(std::string_view text, Command& out) const;
    void Step();
    // True when the command is done.
    bool Run(Command& c);
    bool RunWaitEvent(const Command& c);
    bool RunPress(const Command& c);
    bool RunDrag(const Command& c);
    bool RunScreenshot(const Command& c);
    // The centre of the K-th active, interactable element of that name, when nothing covers it.
    std::optional<engine::Vector2> PressPoint(const Command& c);
    // The screen point of the active object of that tag and name in the main camera's view,
    // when it is on the screen and no interface element covers it.
    std::optional<engine::Vector2> ObjectPoint(const Command& c);
    bool RunTurn(Command& c);
    bool RunWalk(Command& c);
    void FeedHolds();
    void Fail(const Command& c, const std::string& why);
    bool TimedOut(const Command& c) const;

    std::string m_Name;
    std::vector<Command> m_Commands;
    std::size_t m_Next = 0;
    Progress m_Progress;
    bool m_Begun = false;  // the current command has started
    std::optional<int> m_ExitCode;
    std::optional<std::string> m_ShotRequest;    // asked, not yet taken by the host
    std::optional<std::string> m_ShotError;      // the host's answer: empty when written
    std::vector<nlohmann::ordered_json> m_Seen;  // events since the last wait ended
    std::map<std::string, float> m_Holds;        // pointer and wheel axes held per frame
    int m_System = 0;
    int m_Listener = 0;
};

}  // namespace script
