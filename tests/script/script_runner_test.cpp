/*
 * Runs short scripts against a small scene and checks what they do to the interface and the input.
 * A script is loaded first, where unreadable lines are refused, then started, and its commands are
 * carried out as the world steps its frames. The outcome is read from the exit code, from the
 * error line in the captured log and from probes placed in the scene. One runner can be loaded
 * again after a script has ended, which the tables of failing lines rely on.
 */
#include "platform/script/script_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/script/events.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector2;
using script::ScriptRunner;

namespace {

// Turns its object by the mouse axes, as a first-person look would (with its own scale).
class FakeLook : public engine::Component {
public:
    // Nothing passes this scale to the runner, so a view that ends at the right angle shows that
    // the runner adapts to it.
    float degreesPerUnit = 3.0f;
    void Update() override {
        yaw += input::Input::GetAxis("Mouse X") * degreesPerUnit;
        pitch += input::Input::GetAxis("Mouse Y") * degreesPerUnit;
        transform().SetEulerAngles({-pitch, yaw, 0});
    }
    float yaw = 0, pitch = 0;
};

// Records what the input layer reads each frame.
class InputProbe : public engine::Component {
public:
    // GetKeyDown holds for the single frame in which the key goes down, while GetKey and GetButton
    // hold on each frame until release. The counters therefore tell a tap from a hold. The axis
    // values are overwritten each frame and show the latest reading.
    void Update() override {
        if (input::Input::GetKeyDown(input::KeyCode::Space)) ++spaceDowns;
        if (input::Input::GetKey(input::KeyCode::LeftShift)) ++shiftFrames;
        horizontal = input::Input::GetAxis("Horizontal");
        mouseX = input::Input::GetAxis("Mouse X");
        if (input::Input::GetButton("NextWeapon")) ++nextWeaponFrames;
    }
    int spaceDowns = 0, shiftFrames = 0, nextWeaponFrames = 0;
    float horizontal = 0, mouseX = 0;
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed size makes the screen positions known: the middle is at (400, 300), which the
        // press-object test relies on.
        engine::Application::SetScreenSize(800, 600);
        engine::Log::StartCapture();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::RectTransform>();
        ui::EventSystem::Get();
    }
    void TearDown() override { engine::Log::StopCapture(); }

    // A failed ASSERT leaves only this helper and not the test that called it, so the checks after
    // it still run.
    void Start(const std::string& text) {
        std::string error;
        ASSERT_TRUE(runner.LoadText("test.script", text, &error)) << error;
        runner.Start();
    }

    // `clicks` is kept as a pointer by the listener, so the counter must live as long as the
    // button can be pressed.
    ui::Button* MakeButton(const std::string& name, Vector2 pos, int* clicks) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&canvas->transform(), false);
        auto* rt = go->AddComponent<ui::RectTransform>();
        rt->sizeDelta = {120, 40};
        rt->SetAnchoredPosition(pos);
        // The image gives the button a surface that a pointer can hit.
        go->AddComponent<ui::Image>();
        auto* b = go->AddComponent<ui::Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // The one failure line the runner logged, or "".
    std::string FailureLine() const {
        for (const auto& l : engine::Log::Captured())
            if (l.level == engine::LogLevel::Error && l.text.rfind("script ", 0) == 0)
                return l.text;
        return "";
    }
    // A plain image over the middle of the canvas.
    void AddCover(engine::Vector2 size) {
        GameObject* cover = GameObject::Create("Cover");
        cover->transform().SetParent(&canvas->transform(), false);
        cover->AddComponent<ui::RectTransform>()->sizeDelta = size;
        cover->AddComponent<ui::Image>();
    }
    using Failure = std::pair<const char*, const char*>;  // a script line, and why it fails
    // Each line alone fails the script with its reason; `quits`: and asks the game to quit.
    void ExpectEachFails(std::initializer_list<Failure> cases, bool quits) {
        // Each line is loaded into the same runner as a whole script of its own, so the line
        // number in its failure is 1 each time.
        for (const auto& [line, why] : cases) {
            engine::Log::ClearCaptured();
            Start(line);
            world.Step(2);
            EXPECT_EQ(runner.ExitCode(), ScriptRunner::kExitFailed) << line;
            EXPECT_NE(FailureLine().find(why), std::string::npos) << FailureLine();
            if (quits) {
                EXPECT_TRUE(engine::Application::IsQuitRequested());
            }
        }
    }

    // The world is declared first and so is destroyed last, after the runner that works in it.
    TestWorld world;
    GameObject* canvas = nullptr;
    ScriptRunner runner;
};

TEST_F(ScriptRunnerTest, LinesThatCannotBeReadNameTheFileLineAndWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "unknown command \"jump\""},
        {"wait scene", "wait scene|event|seconds"},
        {"wait scene MainMenu soon", "wait scene NAME [TIMEOUT_S]"},
        {"wait event panel name=InfoPanel x", "wait event KIND"},
        {"wait seconds", "wait seconds S"},
        {"press", "press NAME"},
        {"drag Pad 1 2", "drag NAME DX DY SECONDS"},
        {"drag Pad 1 2 -1", "drag NAME DX DY SECONDS"},
        {"press Play#x", "press NAME#K"},
        {"press-object Mission", "press-object TAG NAME"},
        {"key Q sideways", "key KEY down|up"},
        {"tap Hyperspace", "\"Hyperspace\" is not a key name"},
        {"axis Jump 1", "\"Jump\" is not an analog axis"},
        {"axis Horizontal fast", "axis NAME VALUE"},
        {"button Horizontal2 down", "\"Horizontal2\" is not a button"},
        {"look 10", "look YAW PITCH"},
        {"aim somebody", "aim ACTOR"},
        {"quit 300", "quit [CODE]"},
        {"type", "type TEXT"},
        {"screenshot", "screenshot FILE"},
        {"screenshot a.png b.png", "screenshot FILE"},
    };
    for (const auto& [line, why] : cases) {
        ScriptRunner r;
        std::string error;
        EXPECT_FALSE(r.LoadText("s.txt", std::string("# a comment\n\n") + line, &error)) << line;
        EXPECT_EQ(error.rfind("script s.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST_F(ScriptRunnerTest, PressClicksTheKthActiveInteractableElementByName) {
    int first = 0, second = 0, hidden = 0, off = 0;
    // The hidden and the disabled button are made first, so they would take the numbers 0 and 1 if
    // they were counted. As they are not, Play#1 is the button at x = 200 and plain Play is number
    // 0, the one at x = 0.
    MakeButton("Play", {-200, 0}, &hidden)->gameObject().SetActive(false);
    // Buttons are 120 wide, so this one reaches from -160 to -40 and overlaps the next, which
    // starts at -60. The press goes to the centre at 0, which stays free.
    MakeButton("Play", {-100, 0}, &off)->SetInteractable(false);
    MakeButton("Play", {0, 0}, &first);
    MakeButton("Play", {200, 0}, &second);
    Start("press Play#1\npress Play\n");
    world.Step(6);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(hidden + off, 0);
    EXPECT_TRUE(runner.Finished());
    EXPECT_FALSE(runner.ExitCode().has_value());  // no quit: the game keeps running
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(ScriptRunnerTest, PressThatFindsNothingOrACoveredElementFailsWithCodeFour) {
    int clicks = 0;
    MakeButton("Play", {0, 0}, &clicks);
    // The cover is 400 by 400 over a button of 120 by 40, so the button is still active and
    // interactable but its centre cannot be reached.
    AddCover({400, 400});
    ExpectEachFails(
        {
            {"press Shop",
             "test.script:1 (press Shop): no active, interactable element named Shop"},
            {"press Play#1", "named Play #1 (there are 1)"},
            {"press Play", "Play is covered at its centre by Cover"},
        },
        true);
    // A refused press must not click the button on the way to its failure.
    EXPECT_EQ(clicks, 0);
}

// Where touches began, as the input layer reports them.
class TouchProbe : public engine::Component {
public:
    // Only the first phase is recorded, so a touch held over several frames counts once.
    void Update() override {
        for (const input::Touch& t : input::Input::Touches())
            if (t.phase == input::TouchPhase::Began) began.push_back(t.position);
    }
    std::vector<Vector2> began;
};

TEST_F(ScriptRunnerTest, PressObjectTouchesTheTaggedObjectWhereTheCameraShowsIt) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    auto* probe = cam->AddComponent<TouchProbe>();
    // Both objects have the name "0" and differ in tag and side. Picking by name alone could touch
    // the left one.
    GameObject* other = GameObject::Create("0");
    other->SetTag("Other");
    other->transform().SetPosition({-1, 0, 5});
    GameObject* target = GameObject::Create("0");
    target->SetTag("Mission");
    // One unit to the right and five ahead of a camera at the origin, so it appears right of the
    // middle of the screen, beyond x = 400.
    target->transform().SetPosition({1, 0, 5});
    Start("press-object Mission 0\n");
    world.Step(4);
    EXPECT_TRUE(runner.Finished());
    EXPECT_FALSE(runner.ExitCode().has_value()) << FailureLine();
    ASSERT_EQ(probe->began.size(), 1u);
    // The expected point is projected by the camera itself, so the check does not depend on its
    // field of view.
    const engine::Vector3 want = cam->GetComponent<engine::Camera>()->WorldToScreenPoint({1, 0, 5});
    EXPECT_NEAR(probe->began[0].x, want.x, 0.5f);
    EXPECT_NEAR(probe->began[0].y, want.y, 0.5f);
    EXPECT_GT(probe->began[0].x, 400) << "right of the middle: the tagged one, not the other";
}

TEST_F(ScriptRunnerTest, PressObjectFailsWhenTheObjectIsMissingOffScreenOrCovered) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    auto* probe = cam->AddComponent<TouchProbe>();
    // Five units behind the camera: the object exists and has the right tag, but has no place on
    // the screen.
    GameObject* behind = GameObject::Create("1");
    behind->SetTag("Mission");
    behind->transform().SetPosition({0, 0, -5});
    GameObject* covered = GameObject::Create("2");
    covered->SetTag("Mission");
    covered->transform().SetPosition({0, 0, 5});
    // The object at (0, 0, 5) is shown at the middle of the screen, which is where this cover
    // lies.
    AddCover({100, 100});
    ExpectEachFails(
        {
            {"press-object Mission 0", "no active object 0 tagged Mission"},
            {"press-object Skip 2", "no active object 2 tagged Skip"},
            {"press-object Mission 1", "1 tagged Mission is not on the screen"},
            {"press-object Mission 2", "2 tagged Mission is covered by Cover"},
        },
        false);
    // The failing commands must stop before a touch begins, not after it.
    EXPECT_TRUE(probe->began.empty());
}

TEST_F(ScriptRunnerTest, WaitEventMatchesFieldsOfEventsSinceThePreviousWait) {
    engine::SceneManager::Register("Menu", [] {});
    // Logged before the first wait ends: the second wait must not take it.
    script::Events::Log("panel", {{"name", "Old"}});
    Start(
        "wait seconds 0.1\n"
        "wait event panel name=InfoPanel text=\"two words\" count=3 1\n"
        "quit 7\n");
    // Carries the script past its first wait and into the second, which then waits for an event
    // that has not been logged yet.
    world.Step(10);
    EXPECT_FALSE(runner.ExitCode().has_value());
    // The name and the text fit but the count is 4 and not 3, so the event is passed over: all the
    // named fields have to match. The quoted value may hold a space, and count=3 matches the
    // number 3.
    script::Events::Log("panel", {{"name", "InfoPanel"}, {"text", "two words"}, {"count", 4}});
    world.Step(2);
    EXPECT_FALSE(runner.ExitCode().has_value());
    script::Events::Log("panel", {{"name", "InfoPanel"}, {"text", "two words"}, {"count", 3}});
    world.Step(2);
    EXPECT_EQ(runner.ExitCode(), 7);
}

TEST_F(ScriptRunnerTest, WaitsThatTimeOutFailNamingWhatTheyWaitedFor) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait scene MainMenu 0.5", "scene MainMenu not active after 0.5 s"},
        {"wait event room master=true 0.5", "no event room master=true within 0.5 s"},
    };
    for (const auto& [line, why] : cases) {
        engine::Log::ClearCaptured();
        Start(line);
        // Checked on both sides of the limit of 0.5 s: at 0.4 s the script is still waiting, at
        // 0.6 s it has failed.
        world.StepSeconds(0.4f);
        EXPECT_FALSE(runner.ExitCode().has_value()) << line;
        world.StepSeconds(0.2f);
        EXPECT_EQ(runner.ExitCode(), ScriptRunner::kExitFailed) << line;
        EXPECT_NE(FailureLine().find(why), std::string::npos) << FailureLine();
    }
}

TEST_F(ScriptRunnerTest, AScreenshotHoldsTheScriptUntilTheHostHasWrittenIt) {
    Start("screenshot shot.png\nquit 5");
    world.Step();
    // The host takes the request once, and the script waits for its answer.
    EXPECT_EQ(runner.TakeScreenshotRequest(), std::optional<std::string>("shot.png"));
    // The request is handed out once, so a host that asks on each frame does not write the same
    // picture twice.
    EXPECT_FALSE(runner.TakeScreenshotRequest().has_value());
    world.Step(3);
    EXPECT_FALSE(runner.ExitCode().has_value());
    // The host's answer releases the script, and the quit line runs in the next frame.
    runner.ScreenshotWritten(true);
    world.Step();
    EXPECT_EQ(runner.ExitCode(), 5);
}

TEST_F(ScriptRunnerTest, AScreenshotNotWrittenOrNotTakenFailsTheScript) {
    struct Case {
        bool take;
        const char* why;
    } cases[] = {{true, "screenshot shot.png not written: no window"},
                 {false, "no one took the screenshot"}};
    for (const Case& c : cases) {
        engine::Log::ClearCaptured();
        // A runner for each case, so a request left over from one cannot be taken in the next.
        ScriptRunner r;
        std::string error;
        ASSERT_TRUE(r.LoadText("s.txt", "screenshot shot.png\nquit 0", &error)) << error;
        r.Start();
        world.Step();
        // In the first case the host takes the request and reports a failure with its reason. In
        // the second nobody takes it, and the script must give up within the frames below instead
        // of waiting without end.
        if (c.take) {
            ASSERT_TRUE(r.TakeScreenshotRequest().has_value());
            r.ScreenshotWritten(false, "no window");
        }
        world.Step(20);
        EXPECT_EQ(r.ExitCode(), ScriptRunner::kExitFailed) << c.why;
        EXPECT_NE(FailureLine().find(c.why), std::string::npos) << FailureLine();
    }
}

TEST_F(ScriptRunnerTest, KeysAxesAndButtonsGoThroughTheInputLayer) {
    auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    Start(
        "tap Space\n"
        "key LeftShift down\n"
        "axis Horizontal -0.5\n"
        "axis Mouse X 2\n"
        "button NextWeapon down\n"
        "wait seconds 0.05\n"
        "key LeftShift up\n"
        "button NextWeapon up\n"
        "axis Mouse X 0\n");
    world.Step(2);
    // The tap gives one frame of key down. The same count at the end of the test shows that the
    // key was released and did not go down again.
    EXPECT_EQ(probe->spaceDowns, 1);
    world.Step(2);
    // An axis name may be of two words, as in "axis Mouse X 2", where the last word is the value.
    EXPECT_FLOAT_EQ(probe->horizontal, -0.5f);
    EXPECT_FLOAT_EQ(probe->mouseX, 2.0f);
    world.Step(10);
    EXPECT_TRUE(runner.Finished());
    // The counts are taken after the release lines have run. If a key or button were still held,
    // three more frames would raise them.
    const int shift = probe->shiftFrames, next = probe->nextWeaponFrames;
    EXPECT_GT(shift, 2);
    EXPECT_GT(next, 2);
    world.Step(3);
    EXPECT_EQ(probe->shiftFrames, shift);
    EXPECT_EQ(probe->nextWeaponFrames, next);
    EXPECT_FLOAT_EQ(probe->mouseX, 0.0f);
    EXPECT_FLOAT_EQ(probe->horizontal, -0.5f);  // held until set again
    EXPECT_EQ(probe->spaceDowns, 1);
}

TEST_F(ScriptRunnerTest, TypeGoesIntoTheFocusedFieldOnly) {
    GameObject* go = GameObject::Create("NameInput");
    go->transform().SetParent(&canvas->transform(), false);
    go->AddComponent<ui::RectTransform>()->sizeDelta = {200, 40};
    go->AddComponent<ui::Image>();
    auto* field = go->AddComponent<ui::InputField>();
    // The field exists but has not been pressed, so it has no focus and the typed text has nowhere
    // to go.
    Start("type early\n");
    world.Step(2);
    EXPECT_EQ(runner.ExitCode(), ScriptRunner::kExitFailed);
    EXPECT_NE(FailureLine().find("no input field has the focus"), std::string::npos);

    // Pressing the field gives it the focus. The whole rest of the line is typed, including the
    // space between the words.
    Start("press NameInput\ntype Ann Lee\n");
    world.Step(4);
    EXPECT_EQ(field->text(), "Ann Lee");
}

TEST_F(ScriptRunnerTest, LookTurnsTheViewByDegreesThroughMouseMotion) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    auto* look = cam->AddComponent<FakeLook>();
    Start("look 90 -20\nquit 0\n");
    // The turn is spread over several frames of mouse motion, and the quit line runs only when it
    // is finished. 120 frames leave time for that.
    world.Step(120);
    EXPECT_EQ(runner.ExitCode(), 0);
    EXPECT_NEAR(look->yaw, 90, 0.5);
    // A negative pitch looks down, by the sign FakeLook uses.
    EXPECT_NEAR(look->pitch, -20, 0.5);
}

TEST_F(ScriptRunnerTest, AimFailsWhenNoOtherPlayerIsInSight) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // There is a camera but no other player's body, so both forms fail, each with its own reason:
    // the first names nobody, the second the actor asked for.
    for (const auto& [line, why] : std::vector<std::pair<std::string, std::string>>{
             {"aim nearest", "no other player is in sight"},
             {"aim 3", "actor 3 is not in sight"}}) {
        engine::Log::ClearCaptured();
        Start(line);
        world.Step(2);
        EXPECT_EQ(runner.ExitCode(), ScriptRunner::kExitFailed);
        EXPECT_NE(FailureLine().find(why), std::string::npos) << FailureLine();
    }
}

}  // namespace
