/*
 * Plays a text script against the running program by feeding input from the engine's input phase.
 * LoadText parses and checks the whole script first; Start then registers a listener that collects
 * logged events and a system that calls Step once a frame. Step runs commands in order until one
 * returns false, which means it wants to be called again next frame. What a command must remember
 * between frames sits in m_Progress, made anew as the command begins. A failure sets the exit code
 * and asks the application to quit, and a set exit code keeps Step from running further commands.
 */
#include "platform/script/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/physics/physics.h"
#include "platform/script/events.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace script {
namespace {

using engine::Vector2;
using engine::Vector3;

// The finger a press uses: none of a desktop player's (the mouse as touch is finger 0).
constexpr int kPressFinger = 11;
// A drag moves its finger to the end point over this many frames, then holds it there.
constexpr int kDragFrames = 10;
// An id of its own, apart from the press's finger and the mouse's 0.
constexpr int kDragFinger = 12;
// Frames a screenshot request may wait for the host before the command fails.
constexpr int kShotFrames = 10;
// Turning: the first guess of the view's response, the most pixels a frame moves the
// mouse, how close counts as there, and how long a view may stay put.
constexpr float kGuessDegreesPerPixel = 0.02f;
constexpr float kMaxPixelsPerFrame = 400;
constexpr double kLookTolerance = 0.5;
constexpr double kAimTolerance = 1.0;
constexpr double kLookStallSeconds = 1.0;
constexpr double kAimSeconds = 5.0;
// Walking: how near counts as there, how far off the heading may be while it walks, the
// distance below which it slows (so one frame does not step past), the slowest stick
// (above the stick's dead zone), and how long it may come no nearer.
constexpr double kWalkTolerance = 0.25;
constexpr double kWalkFacingDegrees = 15;
constexpr double kWalkSlowdown = 1.5;
constexpr double kWalkSlowest = 0.2;
constexpr double kWalkStallSeconds = 3.0;
// Bodies of the players, as the networked player object is tagged.
constexpr const char* kPlayerTag = "NetPlayer";

// Words split at blanks; a double-quoted part (FIELD="two words") keeps its blanks.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    // `any` records that a word has begun even if it has no characters yet, so a pair of quotes
    // gives an empty word while a run of blanks gives none. The quotes themselves are dropped:
    // FIELD="two words" becomes the one word FIELD=two words. An unclosed quote runs to the end of
    // the text.
    bool quoted = false, any = false;
    for (char ch : text) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (any) out.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // word.
            word.clear();
            any = false;
        } else {
            word += ch;
            any = true;
        }
    }
    if (any) out.push_back(std::move(word));
    return out;
}

// The whole string must be one finite number: "5s", "inf" and an empty string are refused. Apart
// from the empty string, `out` is overwritten even when the answer is false.
bool ReadNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

// Takes a whole number in any notation, so "3.0" reads as 3. The bound of 1e9 keeps the cast
// within an int, and `out` stays as it was on failure.
bool ReadInt(const std::string& s, int& out) {
    double v = 0;
    if (!ReadNumber(s, v) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
    out = static_cast<int>(v);
    return true;
}

// Brings a difference of two angles into -180..180, so crossing the seam counts as the small turn
// it is: from 179 to -179 the raw difference is -358, which becomes 2.
double WrapDegrees(double d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

// Yaw (to the right) and pitch (up) of a direction, in degrees.
Vector2 Angles(Vector3 dir) {
    const float len = dir.Magnitude();
    if (len <= 0) return {};
    // Rounding can carry the quotient just past 1, where asin would give NaN.
    const float y = std::clamp(dir.y / len, -1.0f, 1.0f);
    // Yaw is 0 along +z and grows towards +x, so the direction (1, 0, 0) gives yaw 90 and pitch 0.
    return {std::atan2(dir.x, dir.z) / engine::Mathf::Deg2Rad,
            std::asin(y) / engine::Mathf::Deg2Rad};
}

// Timeouts and stalls are measured on unscaled time, so they run out even while the game's own
// time is slowed. "wait seconds" and drags go by game time instead.
double Now() {
    return engine::Runtime::Get().Time().unscaledTime;
}

// The kind and every wanted field must match; further fields of the event are ignored. Texts
// compare exactly and numbers by value, so 5 matches 5.0. Anything else compares by its compact
// JSON text: true, or [1.0,2.0,3.0] for a point.
bool Matches(const nlohmann::ordered_json& ev, const std::string& kind,
             const std::vector<std::pair<std::string, std::string>>& fields) {
    if (!ev.contains("ev") || ev["ev"] != kind) return false;
    for (const auto& [key, want] : fields) {
        auto it = ev.find(key);
        if (it == ev.end()) return false;
        if (it->is_string()) {
            if (it->get<std::string>() != want) return false;
        } else if (it->is_number()) {
            double n = 0;
            if (!ReadNumber(want, n) || it->get<double>() != n) return false;
        } else if (it->dump() != want) {
            return false;
        }
    }
    return true;
}

// An object can be pressed if it has an interactable selectable, or an active component that
// handles clicks or pointer-downs.
bool Pressable(engine::GameObject& go) {
    for (auto& c : go.Components()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (auto* s = dynamic_cast<ui::Selectable*>(c.get())) {
            if (s->IsInteractable()) return true;
            // A selectable that is not interactable does not count, even if it handles clicks
            // itself, but another component of the object still may.
            continue;
        }
        if (dynamic_cast<ui::IPointerClickHandler*>(c.get()) ||
            dynamic_cast<ui::IPointerDownHandler*>(c.get()))
            return true;
    }
    return false;
}

// The root counts as within itself.
bool IsWithin(const engine::Transform* t, const engine::Transform* root) {
    for (; t; t = t->Parent())
        if (t == root) return true;
    return false;
}

// The nearest network view going up the parents decides; with none, the object is nobody's own.
bool IsOwnBody(const engine::Transform* t) {
    for (; t; t = t->Parent())
        if (auto* v = t->gameObject().GetComponent<net::NetworkView>()) return v->IsMine();
    return false;
}

// A player in sight: the object is borrowed, not owned, `actor` is the number of its owner, and
// `distance` runs from the eye to the aim point.
struct Body {
    engine::GameObject* object = nullptr;
    int actor = 0;
    float distance = 0;
};

// The middle of a body's capsule, else its object's position.
Vector3 AimPoint(engine::GameObject& body) {
    // The capsule's centre is in the body's local space, hence the transform.
    if (auto* capsule = body.GetComponent<engine::CharacterController>())
        return body.transform().TransformPoint(capsule->Center());
    return body.transform().Position();
}

// A body whose capsule is switched off is down: a dead player's, which nobody walks into.
bool IsDown(engine::GameObject& body) {
    // A body without a capsule counts as up.
    const auto* capsule = body.GetComponent<engine::CharacterController>();
    return capsule && !capsule->Enabled();
}

// Other players' bodies the camera has a clear line to; `actor` 0 takes any, `upOnly` skips
// bodies that are down.
std::vector<Body> BodiesInSight(Vector3 eye, int actor, bool upOnly) {
    std::vector<Body> out;
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(kPlayerTag)) {
        auto* view = go->GetComponentInParent<net::NetworkView>();
        if (!view || view->IsMine()) continue;
        if (actor != 0 && view->OwnerActorNr() != actor) continue;
        if (upOnly && IsDown(*go)) continue;
        const Vector3 to = AimPoint(*go) - eye;
        const float distance = to.Magnitude();
        // An eye exactly on the aim point has no direction, and the division below would be by
        // zero.
        if (distance <= 0) continue;
        bool clear = true;
        // Triggers (a pickup's, a weapon box's, a zone) hide nobody.
        for (const auto& hit : engine::Physics::RaycastAll(
                 eye, to * (1 / distance), distance, engine::LayerMask::DefaultRaycastLayers,
                 engine::QueryTriggerInteraction::Ignore)) {
            const engine::Transform* t = hit.transform();
            // The player's own colliders are passed over. The first other hit settles it: the line
            // is clear only if that hit belongs to the body looked for. With no such hit, `clear`
            // stays true.
            if (!t || IsOwnBody(t)) continue;
            clear = IsWithin(t, &go->transform());
            break;
        }
        if (clear) out.push_back({go, view->OwnerActorNr(), distance});
    }
    // Nearest first, so front() is the body to aim at; equal distances keep the order in which
    // they were found.
    std::stable_sort(out.begin(), out.end(),
                     [](const Body& a, const Body& b) { return a.distance < b.distance; });
    return out;
}

// The own player's body: the object tagged "NetPlayer" whose network view is this client's.
engine::GameObject* OwnBody() {
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(kPlayerTag)) {
        auto* view = go->GetComponentInParent<net::NetworkView>();
        if (view && view->IsMine()) return go;
    }
    return nullptr;
}

// Needs a binding named "Vertical" with a pad axis. RunWalk feeds it a new value every frame it
// walks and 0 when it arrives or gives up.
void HoldForward(float value) {
    input::InputFeed::GamepadAxisMoved(input::Input::Binding("Vertical")->padAxis, value);
}

}  // namespace

// The system and the listener both capture this object, so they must be removed before it goes.
ScriptRunner::~ScriptRunner() {
    Stop();
}

bool ScriptRunner::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "script " + path + ": cannot read the file";
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return LoadText(path, buf.str(), error);
}

// Replaces the script loaded before and goes back to its first command. It stops at the first bad
// line; the commands ahead of that line stay in m_Commands, so a script that failed to load must
// not be started.
bool ScriptRunner::LoadText(std::string name, std::string_view text, std::string* error) {
    m_Name = std::move(name);
    m_Commands.clear();
    m_Next = 0;
    int line = 0;
    std::istringstream in{std::string(text)};
    for (std::string row; std::getline(in, row);) {
        ++line;
        // Files with CRLF line ends leave the '\r' on the row.
        if (!row.empty() && row.back() == '\r') row.pop_back();
        const std::size_t first = row.find_first_not_of(" \t");
        // Blank lines and # comments make no command but have been counted, so the numbers in
        // messages fit the file.
        if (first == std::string::npos || row[first] == '#') continue;
        Command c;
        c.line = line;
        // Set before Parse, whose messages quote it. It begins with a non-blank character, so
        // Parse finds at least one word.
        c.text = row.substr(first);
        if (auto why = Parse(c.text, c)) {
            if (error) *error = "script " + m_Name + ":" + std::to_string(line) + ": " + *why;
            return false;
        }
        m_Commands.push_back(std::move(c));
    }
    return true;
}

// Returns nothing on success, else the reason. Names of keys, axes and buttons are looked up here,
// so a wrong one stops the load, and Run and FeedHolds can use the bindings without checking them
// again.
std::optional<std::string> ScriptRunner::Parse(std::string_view text, Command& c) const {
    const std::vector<std::string> w = Words(text);
    const std::string& verb = w[0];
    const std::size_t n = w.size();
    auto usage = [&](const char* form) { return "cannot read \"" + c.text + "\": " + form; };

    if (verb == "wait") {
        if (n >= 3 && w[1] == "scene" && n <= 4) {
            c.op = Op::WaitScene;
            c.name = w[2];
            c.a = kDefaultWaitSeconds;
            if (n == 4 && (!ReadNumber(w[3], c.a) || c.a <= 0))
                return usage("wait scene NAME [TIMEOUT_S]");
            return std::nullopt;
        }
        if (n >= 3 && w[1] == "event") {
            c.op = Op::WaitEvent;
            c.name = w[2];
            c.a = kDefaultWaitSeconds;
            // A word splits at its first '=', so a value may contain more of them. A word without
            // a name and '=' is accepted only as the last one and only as a positive timeout:
            // "wait event panel name=InfoPanel 5" gives one field and 5 seconds.
            for (std::size_t i = 3; i < n; ++i) {
                const std::size_t eq = w[i].find('=');
                if (eq != std::string::npos && eq > 0) {
                    c.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
                } else if (i + 1 != n || !ReadNumber(w[i], c.a) || c.a <= 0) {
                    return usage("wait event KIND [FIELD=VALUE ...] [TIMEOUT_S]");
                }
            }
            return std::nullopt;
        }
        if (n >= 2 && w[1] == "seconds") {
            c.op = Op::WaitSeconds;
            if (n != 3 || !ReadNumber(w[2], c.a) || c.a < 0) return usage("wait seconds S");
            return std::nullopt;
        }
        return usage("wait scene|event|seconds ...");
    }
    if (verb == "press") {
        if (n != 2) return usage("press NAME or press NAME#K");
        c.op = Op::Press;
        c.name = w[1];
        // The last '#' counts, so a name may hold others: "Slot#A#2" is the third "Slot#A". A '#'
        // at the very start belongs to the name.
        const std::size_t hash = c.name.rfind('#');
        if (hash != std::string::npos && hash > 0) {
            if (!ReadInt(c.name.substr(hash + 1), c.index) || c.index < 0)
                return usage("press NAME#K with K a count from 0");
            c.name.resize(hash);
        }
        return std::nullopt;
    }
    if (verb == "press-object") {
        if (n != 3) return usage("press-object TAG NAME");
        c.op = Op::PressObject;
        c.tag = w[1];
        c.name = w[2];
        return std::nullopt;
    }
    if (verb == "drag") {
        if (n != 5 || !ReadNumber(w[2], c.a) || !ReadNumber(w[3], c.b) ||
            !ReadNumber(w[4], c.seconds) || c.seconds < 0)
            return usage("drag NAME DX DY SECONDS");
        c.op = Op::Drag;
        c.name = w[1];
        return std::nullopt;
    }
    if (verb == "type") {
        // Cut from the raw text rather than from the words, so quotes and inner or trailing blanks
        // are typed as they stand. Only the one blank after the verb is dropped.
        const std::size_t at = text.find_first_of(" \t");
        if (at == std::string_view::npos || at + 1 >= text.size()) return usage("type TEXT");
        c.op = Op::Type;
        c.name = std::string(text.substr(at + 1));
        return std::nullopt;
    }
    if (verb == "key" || verb == "tap") {
        const bool tap = verb == "tap";
        if (n != (tap ? 2u : 3u) || (!tap && w[2] != "down" && w[2] != "up"))
            return usage(tap ? "tap KEY" : "key KEY down|up");
        if (input::KeyCodeFromName(w[1]) == input::KeyCode::None)
            return "\"" + w[1] + "\" is not a key name";
        c.op = tap ? Op::Tap : Op::Key;
        c.name = w[1];
        c.down = tap || w[2] == "down";
        return std::nullopt;
    }
    if (verb == "axis") {
        if (n != 3 && n != 4) return usage("axis NAME VALUE");
        // Axis names may hold a space ("Mouse X").
        c.name = n == 4 ? w[1] + " " + w[2] : w[1];
        const input::AxisBinding* b = input::Input::Binding(c.name);
        if (!b || b->analog == input::AxisBinding::Analog::None)
            return "\"" + c.name + "\" is not an analog axis";
        if (!ReadNumber(w[n - 1], c.a)) return usage("axis NAME VALUE");
        c.op = Op::Axis;
        return std::nullopt;
    }
    if (verb == "button") {
        if (n != 3 || (w[2] != "down" && w[2] != "up")) return usage("button NAME down|up");
        const input::AxisBinding* b = input::Input::Binding(w[1]);
        // Run presses the first of the positive keys, so there must be one.
        if (!b || b->positive.empty()) return "\"" + w[1] + "\" is not a button";
        c.op = Op::Button;
        c.name = w[1];
        c.down = w[2] == "down";
        return std::nullopt;
    }
    if (verb == "look") {
        if (n != 3 || !ReadNumber(w[1], c.a) || !ReadNumber(w[2], c.b))
            return usage("look YAW PITCH");
        c.op = Op::Look;
        return std::nullopt;
    }
    if (verb == "aim") {
        if (n != 2) return usage("aim ACTOR, aim nearest or aim living");
        c.op = Op::Aim;
        c.living = w[1] == "living";
        // Actor numbers start at 1 here because BodiesInSight takes 0 to mean any player.
        if (w[1] != "nearest" && !c.living && (!ReadInt(w[1], c.actor) || c.actor < 1))
            return usage("aim ACTOR (an actor number), aim nearest or aim living");
        return std::nullopt;
    }
    if (verb == "walk") {
        c.seconds = kDefaultWaitSeconds;
        if ((n != 3 && n != 4) || !ReadNumber(w[1], c.a) || !ReadNumber(w[2], c.b) ||
            (n == 4 && (!ReadNumber(w[3], c.seconds) || c.seconds <= 0)))
            return usage("walk X Z [TIMEOUT_S]");
        c.op = Op::Walk;
        return std::nullopt;
    }
    if (verb == "screenshot") {
        if (n != 2) return usage("screenshot FILE");
        c.op = Op::Screenshot;
        c.name = w[1];
        return std::nullopt;
    }
    if (verb == "quit") {
        int code = 0;
        if (n > 2 || (n == 2 && (!ReadInt(w[1], code) || code < 0 || code > 255)))
            return usage("quit [CODE] with CODE 0-255");
        c.op = Op::Quit;
        c.a = code;
        return std::nullopt;
    }
    return "unknown command \"" + verb + "\"";
}

// Stopping first keeps a second Start from leaving two systems and two listeners behind. m_Next is
// left alone here, so going back to the first command takes a new LoadText.
void ScriptRunner::Start() {
    Stop();
    m_Begun = false;
    m_ExitCode.reset();
    m_Seen.clear();
    // Events are copied, since RunWaitEvent looks through them in a later step.
    m_Listener =
        Events::AddListener([this](const nlohmann::ordered_json& ev) { m_Seen.push_back(ev); });
    m_System = engine::Runtime::Get().AddSystem(engine::Phase::Input, [this] { Step(); });
}

// An id of 0 means not registered, so stopping twice does no harm.
void ScriptRunner::Stop() {
    if (m_System) engine::Runtime::Get().RemoveSystem(m_System);
    if (m_Listener) Events::RemoveListener(m_Listener);
    m_System = 0;
    m_Listener = 0;
}

// Only records the failure: the caller still has to return, and Step's loop then ends on the exit
// code.
void ScriptRunner::Fail(const Command& c, const std::string& why) {
    engine::Log::Error("script " + m_Name + ":" + std::to_string(c.line) + " (" + c.text +
                       "): " + why);
    m_ExitCode = kExitFailed;
    engine::Application::Quit();
}

std::optional<std::string> ScriptRunner::TakeScreenshotRequest() {
    std::optional<std::string> out = std::move(m_ShotRequest);
    // A moved-from optional still counts as holding a value, so without the reset the next call
    // would hand out a request again.
    m_ShotRequest.reset();
    return out;
}

void ScriptRunner::ScreenshotWritten(bool ok, const std::string& error) {
    // Three states: no value while the host has not answered, an empty text for success, else the
    // reason. A failure without a reason therefore needs a text of its own, or it would read as
    // success.
    m_ShotError = ok ? std::string() : (error.empty() ? std::string("not written") : error);
}

bool ScriptRunner::RunScreenshot(const Command& c) {
    Progress& p = m_Progress;
    // The first call only posts the request and drops any answer left from before. Later calls
    // wait for the host to report through ScreenshotWritten.
    if (!p.shotAsked) {
        p.shotAsked = true;
        m_ShotError.reset();
        m_ShotRequest = c.name;
        return false;
    }
    if (!m_ShotError) {
        // A host that never takes the request has nothing to draw with.
        if (p.frame++ > kShotFrames) Fail(c, "no one took the screenshot");
        return false;
    }
    const std::string error = *m_ShotError;
    m_ShotError.reset();
    if (!error.empty()) {
        Fail(c, "screenshot " + c.name + " not written: " + error);
        return false;
    }
    return true;
}

// Only for the scene and event waits, whose `a` is the timeout in seconds; other commands keep
// other values there.
bool ScriptRunner::TimedOut(const Command& c) const {
    return Now() - m_Progress.started >= c.a;
}

void ScriptRunner::Step() {
    // Commands that finish at once run together in one frame. One that returns false stays current
    // with its progress and is called again next frame.
    while (!m_ExitCode && m_Next < m_Commands.size()) {
        Command& c = m_Commands[m_Next];
        if (!m_Begun) {
            m_Progress = Progress{};
            m_Progress.started = Now();
            m_Progress.gameStarted = engine::Time::TimeAsDouble();
            m_Begun = true;
        }
        if (!Run(c)) break;
        ++m_Next;
        m_Begun = false;
        // A command that needs the next frame (press, tap) ends this frame's run.
        if (c.op == Op::Press || c.op == Op::PressObject || c.op == Op::Tap) break;
    }
    // Done every frame, also while a command waits and after the last one, because a held mouse
    // axis is movement that has to be sent again each frame. Apply comes after everything this
    // frame has fed.
    FeedHolds();
    input::InputFeed::Apply();
}

void ScriptRunner::FeedHolds() {
    // A look or an aim in progress moves the mouse by what it sent this frame.
    Vector2 pixels;
    // m_Begun is false once a command has finished, so the last movement of a completed turn is
    // not sent again.
    if (m_Begun && m_Next < m_Commands.size()) {
        const Op op = m_Commands[m_Next].op;
        if (op == Op::Look || op == Op::Aim || op == Op::Walk) pixels = m_Progress.sent;
    }
    float wheel = 0;
    // Held values are in axis units; dividing by the axis scale gives the raw pixels or wheel
    // steps that read back as that value. They add to the movement of a turn in progress.
    for (const auto& [name, value] : m_Holds) {
        const input::AxisBinding* b = input::Input::Binding(name);
        if (b->analog == input::AxisBinding::Analog::MouseX)
            pixels.x += value / input::kMouseAxisScale;
        if (b->analog == input::AxisBinding::Analog::MouseY)
            pixels.y += value / input::kMouseAxisScale;
        if (b->analog == input::AxisBinding::Analog::Wheel) wheel += value / input::kWheelAxisScale;
    }
    if (pixels.x != 0 || pixels.y != 0) {
        // The pointer's position is passed back unchanged and only the movement is set, so turning
        // the view does not carry the pointer across the screen.
        const Vector3 at = input::Input::MousePosition();
        input::InputFeed::MouseMoved({at.x, at.y}, pixels);
    }
    if (wheel != 0) input::InputFeed::MouseWheel({0, wheel});
}

bool ScriptRunner::Run(Command& c) {
    using input::InputFeed;
    Progress& p = m_Progress;
    switch (c.op) {
        case Op::WaitScene:
            if (engine::SceneManager::ActiveSceneName() == c.name) {
                // A finished wait forgets the events so far, so a later "wait event" is answered
                // only by what is logged from here on. Events logged while the scene was loading
                // are dropped too.
                m_Seen.clear();
                return true;
            }
            if (TimedOut(c)) {
                std::ostringstream why;
                why << "scene " << c.name << " not active after " << c.a << " s (the scene is "
                    << engine::SceneManager::ActiveSceneName() << ")";
                Fail(c, why.str());
            }
            return false;
        case Op::WaitEvent:
            return RunWaitEvent(c);
        case Op::WaitSeconds:
            if (engine::Time::TimeAsDouble() - p.gameStarted >= c.a) {
                m_Seen.clear();
                return true;
            }
            return false;
        case Op::Press:
        case Op::PressObject:
            return RunPress(c);
        case Op::Drag:
            return RunDrag(c);
        case Op::Type: {
            engine::GameObject* focus = ui::EventSystem::Get().currentSelectedGameObject();
            auto* field = focus ? focus->GetComponent<ui::InputField>() : nullptr;
            // Having the selection is not enough: the field itself must be focused, else the
            // command fails instead of typing into nothing.
            if (!field || !field->isFocused()) {
                Fail(c, "no input field has the focus");
                return false;
            }
            InputFeed::Text(c.name);
            return true;
        }
        case Op::Key:
        case Op::Button: {
            const input::KeyCode key = c.op == Op::Key
                                           ? input::KeyCodeFromName(c.name)
                                           : input::Input::Binding(c.name)->positive.front();
            // Nothing here lets go of a key when the command ends; it stays down until the script
            // sends its "up".
            c.down ? InputFeed::KeyDown(key) : InputFeed::KeyUp(key);
            return true;
        }
        case Op::Tap: {
            const input::KeyCode key = input::KeyCodeFromName(c.name);
            // Down in one frame and up in the next, so the game has a frame in which the key is
            // held.
            if (p.frame == 0) {
                InputFeed::KeyDown(key);
                p.frame = 1;
                return false;
            }
            InputFeed::KeyUp(key);
            return true;
        }
        case Op::Axis: {
            const input::AxisBinding* b = input::Input::Binding(c.name);
            using A = input::AxisBinding::Analog;
            // A pad axis is fed once, as a position. Other analog axes are movement, so they go
            // into m_Holds for FeedHolds to repeat each frame until "axis NAME 0" erases them.
            if (b->analog == A::Pad || b->analog == A::PadDigital) {
                InputFeed::GamepadAxisMoved(b->padAxis, static_cast<float>(c.a));
            } else if (c.a == 0) {
                m_Holds.erase(c.name);
            } else {
                m_Holds[c.name] = static_cast<float>(c.a);
            }
            return true;
        }
        case Op::Look:
        case Op::Aim:
            return RunTurn(c);
        case Op::Walk:
            return RunWalk(c);
        case Op::Screenshot:
            return RunScreenshot(c);
        case Op::Quit:
            // Step's loop ends on the exit code, so commands after a quit do not run.
            m_ExitCode = static_cast<int>(c.a);
            engine::Application::Quit();
            return true;
    }
    return true;
}

bool ScriptRunner::RunWaitEvent(const Command& c) {
    // Searches what was logged since the last finished wait, not just since this one began. An
    // event set off by a press just before is therefore still found.
    for (const auto& ev : m_Seen) {
        if (Matches(ev, c.name, c.fields)) {
            // Drops events logged after the matching one as well, so two waits in a row cannot
            // both be met by events that were already collected when the first one matched.
            m_Seen.clear();
            return true;
        }
    }
    // Checked after the search, so an event that arrives in the last frame still counts.
    if (TimedOut(c)) {
        std::ostringstream why;
        why << "no event " << c.name;
        for (const auto& [k, v] : c.fields) why << " " << k << "=" << v;
        why << " within " << c.a << " s";
        Fail(c, why.str());
    }
    return false;
}

// Takes two frames: the first call finds the point and puts the finger down, the second lifts it.
bool ScriptRunner::RunPress(const Command& c) {
    Progress& p = m_Progress;
    if (p.frame == 1) {
        // Lifts at the stored point without looking for the target again, since the press may
        // already have moved or hidden it.
        input::InputFeed::TouchEnded(kPressFinger, p.pressAt);
        return true;
    }
    const std::optional<Vector2> at = c.op == Op::PressObject ? ObjectPoint(c) : PressPoint(c);
    // PressPoint and ObjectPoint have already reported the failure.
    if (!at) return false;
    p.pressAt = *at;
    input::InputFeed::TouchBegan(kPressFinger, *at);
    p.frame = 1;
    return false;
}

// Puts the finger down on the element's centre, moves it by DX and DY in even steps, then holds it
// until SECONDS of game time have passed since the command began.
bool ScriptRunner::RunDrag(const Command& c) {
    Progress& p = m_Progress;
    if (p.frame == 0) {
        const std::optional<Vector2> at = PressPoint(c);
        if (!at) return false;
        p.pressAt = *at;
        input::InputFeed::TouchBegan(kDragFinger, *at);
        p.frame = 1;
        return false;
    }
    // The share of the way done: for a DX of 200, frame 1 is at 20 pixels, frame 2 at 40, and from
    // frame 10 on it stays at 200.
    const float k = static_cast<float>(std::min(p.frame, kDragFrames)) / kDragFrames;
    const Vector2 to{p.pressAt.x + static_cast<float>(c.a) * k,
                     p.pressAt.y + static_cast<float>(c.b) * k};
    // Both conditions must hold, so even a drag of 0 seconds takes its ten steps before the finger
    // lifts, at the end point.
    if (p.frame >= kDragFrames && engine::Time::TimeAsDouble() - p.gameStarted >= c.seconds) {
        input::InputFeed::TouchEnded(kDragFinger, to);
        return true;
    }
    // Once the end point has been sent the finger rests, with no further moves.
    if (p.frame <= kDragFrames) input::InputFeed::TouchMoved(kDragFinger, to);
    ++p.frame;
    return false;
}

// Finds the K-th pressable element of the name and gives its centre, provided a touch there would
// really reach it. Otherwise it fails the script and returns nothing.
std::optional<Vector2> ScriptRunner::PressPoint(const Command& c) {
    std::vector<engine::GameObject*> found;
    for (const auto& o : engine::Runtime::Get().Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy() || o->Name() != c.name) continue;
        // Only pressable objects are counted for #K, in the order the runtime lists them; inactive
        // ones of the same name do not shift the number.
        if (Pressable(*o)) found.push_back(o.get());
    }
    if (static_cast<int>(found.size()) <= c.index) {
        std::string why = "no active, interactable element named " + c.name;
        if (!found.empty())
            why += " #" + std::to_string(c.index) + " (there are " + std::to_string(found.size()) +
                   ")";
        Fail(c, why);
        return std::nullopt;
    }
    engine::GameObject* target = found[c.index];
    auto* rect = target->GetComponent<ui::RectTransform>();
    if (!rect) {
        Fail(c, c.name + " has no rect on the screen");
        return std::nullopt;
    }
    const Vector2 at = rect->ScreenCenter();
    // The hit may be the element itself or something inside it, such as a button's label. Any
    // other hit means that a player could not press the element at this point.
    engine::GameObject* hit = ui::EventSystem::Get().Raycast(at);
    if (!hit || !IsWithin(&hit->transform(), &target->transform())) {
        Fail(c, c.name + " is covered at its centre by " + (hit ? hit->Name() : "nothing"));
        return std::nullopt;
    }
    return at;
}

// The counterpart of PressPoint for objects in the world: the first active object with both the
// name and the tag, projected through the main camera.
std::optional<Vector2> ScriptRunner::ObjectPoint(const Command& c) {
    const std::string what = c.name + " tagged " + c.tag;
    engine::GameObject* target = nullptr;
    for (const auto& o : engine::Runtime::Get().Objects()) {
        if (!o->IsDestroyed() && o->ActiveInHierarchy() && o->Name() == c.name &&
            o->CompareTag(c.tag)) {
            target = o.get();
            break;
        }
    }
    engine::Camera* cam = engine::Camera::main();
    if (!target || !cam) {
        Fail(c, target ? std::string("there is no camera") : "no active object " + what);
        return std::nullopt;
    }
    const Vector3 s = cam->WorldToScreenPoint(target->transform().Position());
    const Vector2 at{s.x, s.y};
    // A point behind the camera can still project to coordinates within the screen, so the depth
    // is tested too. The right and top limits are exclusive: at a width of 1280, x may go up to
    // just below 1280.
    if (s.z <= 0 || at.x < 0 || at.y < 0 ||
        at.x >= static_cast<float>(engine::Application::ScreenWidth()) ||
        at.y >= static_cast<float>(engine::Application::ScreenHeight())) {
        Fail(c, what + " is not on the screen");
        return std::nullopt;
    }
    // Unlike in PressPoint, any hit at all is an obstacle here.
    if (engine::GameObject* hit = ui::EventSystem::Get().Raycast(at)) {
        Fail(c, what + " is covered by " + hit->Name());
        return std::nullopt;
    }
    return at;
}

// Turns the view by feedback, without knowing the game's mouse sensitivity. Each frame it measures
// how far the view turned for the pixels sent last time, corrects its degrees per pixel and sends
// what the remaining angle needs. With 30 degrees to go, the guess of 0.02 asks for 1500 pixels,
// capped at 400; if those turn the view by 20 degrees, the response is 0.05 and the remaining 10
// degrees take 200 pixels. Look and aim differ only in where the remaining angle comes from.
bool ScriptRunner::RunTurn(Command& c) {
    Progress& p = m_Progress;
    // A player who is down has no view of its own to turn.
    if (c.living) {
        engine::GameObject* own = OwnBody();
        if (own && IsDown(*own)) {
            p.sent = {};
            return true;
        }
    }
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        Fail(c, "there is no camera to turn");
        return false;
    }
    const Vector2 view = Angles(cam->transform().Forward());
    const double now = Now();
    if (p.frame == 0) {
        // A look is relative to the view it starts from. The remainder is not wrapped, so a yaw of
        // 360 is a full turn and not none.
        p.yawLeft = c.a;
        p.pitchLeft = c.b;
        p.degPerPixel = {kGuessDegreesPerPixel, kGuessDegreesPerPixel};
        p.lastTurn = now;
    } else {
        const double dYaw = WrapDegrees(view.x - p.lastView.x);
        const double dPitch = view.y - p.lastView.y;
        if (std::fabs(dYaw) > 1e-3 || std::fabs(dPitch) > 1e-3) p.lastTurn = now;
        // Learned only from a movement of at least a pixel that visibly turned the view, so the
        // response cannot become 0 and divide by zero below. Its sign is learned as well: if a
        // game inverts an axis, the response turns negative and the next movement goes the other
        // way.
        if (std::fabs(p.sent.x) >= 1 && std::fabs(dYaw) > 1e-4)
            p.degPerPixel.x = static_cast<float>(dYaw / p.sent.x);
        if (std::fabs(p.sent.y) >= 1 && std::fabs(dPitch) > 1e-4)
            p.degPerPixel.y = static_cast<float>(dPitch / p.sent.y);
        // Subtracts the turn actually seen, not the one asked for, so an overshoot leaves a
        // remainder of the opposite sign.
        p.yawLeft -= dYaw;
        p.pitchLeft -= dPitch;
    }
    p.lastView = view;
    ++p.frame;

    double errYaw = p.yawLeft, errPitch = p.pitchLeft;
    double tolerance = kLookTolerance;
    // An aim ignores the remainder and works out the angle to the nearest matching body afresh
    // each frame, so it follows a player who moves.
    if (c.op == Op::Aim) {
        tolerance = kAimTolerance;
        const Vector3 eye = cam->transform().Position();
        const std::vector<Body> bodies = BodiesInSight(eye, c.actor, c.living);
        // Nobody up in sight is nothing to turn to: `aim living` just goes on.
        if (c.living && bodies.empty()) {
            p.sent = {};
            return true;
        }
        if (bodies.empty()) {
            Fail(c, c.actor ? "actor " + std::to_string(c.actor) + " is not in sight"
                            : std::string("no other player is in sight"));
            return false;
        }
        const Vector2 want = Angles(AimPoint(*bodies.front().object) - eye);
        errYaw = WrapDegrees(want.x - view.x);
        errPitch = want.y - view.y;
        // A view that is on the target in this very frame still succeeds, however late.
        if (now - p.started > kAimSeconds &&
            !(std::fabs(errYaw) < tolerance && std::fabs(errPitch) < tolerance)) {
            Fail(c, "the view did not come onto actor " + std::to_string(bodies.front().actor) +
                        " within " + std::to_string(static_cast<int>(kAimSeconds)) + " s");
            return false;
        }
    }
    if (std::fabs(errYaw) < tolerance && std::fabs(errPitch) < tolerance) {
        p.sent = {};
        return true;
    }
    // The view may be unable to go further, for instance at a limit on its pitch. A look then ends
    // with a warning and the script goes on, whereas an aim keeps trying until its time is up and
    // fails.
    if (c.op == Op::Look && now - p.lastTurn > kLookStallSeconds) {
        engine::Log::Warning("script " + m_Name + ":" + std::to_string(c.line) +
                             ": the view stopped turning short of the look");
        p.sent = {};
        return true;
    }
    auto pixels = [](double err, float degPerPixel) {
        const double px = err / degPerPixel;
        return static_cast<float>(std::clamp<double>(px, -kMaxPixelsPerFrame, kMaxPixelsPerFrame));
    };
    // An axis already within tolerance gets no movement, so it stays put while the other one
    // catches up.
    p.sent = {std::fabs(errYaw) < tolerance ? 0 : pixels(errYaw, p.degPerPixel.x),
              std::fabs(errPitch) < tolerance ? 0 : pixels(errPitch, p.degPerPixel.y)};
    return false;
}

// Steers the own player to a point on the ground: the yaw is corrected through the mouse by the
// same feedback as in RunTurn, while the pad's forward axis does the walking. It heads straight
// for the point and does not go round obstacles.
bool ScriptRunner::RunWalk(Command& c) {
    Progress& p = m_Progress;
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* body = OwnBody();
    if (!cam || !body) {
        Fail(c, "there is no own player to walk");
        return false;
    }
    const Vector3 at = body->transform().Position();
    // The command's second number is the world's z; height plays no part in the distance.
    const float dx = static_cast<float>(c.a) - at.x, dz = static_cast<float>(c.b) - at.z;
    const double distance = std::sqrt(dx * dx + dz * dz);
    const Vector2 view = Angles(cam->transform().Forward());
    const double now = Now();
    if (p.frame == 0) {
        p.degPerPixel = {kGuessDegreesPerPixel, kGuessDegreesPerPixel};
        p.closest = distance;
        p.closer = now;
    } else {
        const double dYaw = WrapDegrees(view.x - p.lastView.x);
        if (std::fabs(p.sent.x) >= 1 && std::fabs(dYaw) > 1e-4)
            p.degPerPixel.x = static_cast<float>(dYaw / p.sent.x);
    }
    p.lastView = view;
    ++p.frame;
    // Tested before the limits below, so arriving in the last frame counts as success.
    if (distance < kWalkTolerance) {
        HoldForward(0);
        p.sent = {};
        return true;
    }
    // Only a gain of more than 5 cm on the best distance so far restarts the stall clock, so
    // jitter against a wall does not keep the walk alive. After a best of 4.00, 3.96 is no
    // progress and 3.94 is.
    if (distance < p.closest - 0.05) {
        p.closest = distance;
        p.closer = now;
    }
    // Two limits: too long without coming nearer, and the command's own timeout for the whole
    // walk.
    if (now - p.closer > kWalkStallSeconds || now - p.started > c.seconds) {
        HoldForward(0);
        p.sent = {};
        // Centimetres are enough to tell where it stopped (and keep -0 out of the line).
        auto cm = [](double v) { return std::round(v * 100) / 100 + 0.0; };
        std::ostringstream where;
        where << "stopped at " << cm(at.x) << " " << cm(at.z) << ", " << cm(distance)
              << " from the point";
        Fail(c, where.str());
        return false;
    }
    // Uses the yaw convention of Angles: a point straight along +x lies at 90, so a view at 80 is
    // off by 10 degrees and needs a turn to the right.
    const double err = WrapDegrees(std::atan2(dx, dz) / engine::Mathf::Deg2Rad - view.x);
    const double px =
        std::clamp<double>(err / p.degPerPixel.x, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
    // The pitch is left alone, as only the heading matters for walking.
    p.sent = {std::fabs(err) < kLookTolerance ? 0.0f : static_cast<float>(px), 0};
    // Forward only while facing the point; turning on the spot otherwise.
    const double forward = std::fabs(err) < kWalkFacingDegrees
                               ? std::clamp(distance / kWalkSlowdown, kWalkSlowest, 1.0)
                               : 0.0;
    // Facing the point, the stick is full from 1.5 units away, half at 0.75, and no lower than
    // 0.2, which is reached at 0.3. At 15 degrees or more off the heading it is 0.
    HoldForward(static_cast<float>(forward));
    return false;
}

}  // namespace script
