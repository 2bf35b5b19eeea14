/*
 * Exercises the path from pointer input to the code that reacts to it: hit testing, presses,
 * clicks, drags, hover tints and the listener lists behind them. Tests queue input through
 * TestInput and let the world take a frame before they read the result. The fixture's 800x600
 * screen puts a widget with anchored position zero at (400, 300), which is why that pixel recurs.
 * Listeners write into locals captured by reference, so those locals have to outlive the steps
 * that may call them.
 */
#include <vector>

#include "tests/ui/ui_fixture.h"

using engine::GameObject;
using engine::Vector2;

// The vector records order as well as number, so the comparison fails if a listener is skipped,
// called twice or called out of turn.
TEST_F(UiTest, ClickReachesTheButtonsListeners) {
    auto* canvas = MakeCanvas();
    auto* button = MakeWidget<ui::Button>(canvas, "Play");
    std::vector<std::string> calls;
    button->onClick.AddPersistentListener([&] { calls.push_back("scene"); });
    button->onClick.AddListener([&] { calls.push_back("code"); });
    world.Step();
    ASSERT_TRUE(TestInput::Click(world, button));
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "code"}));
    EXPECT_EQ(TestInput::CenterOf(&button->gameObject()), (Vector2{400, 300}));

    // Listeners added by code go with RemoveAllListeners; the scene's stay.
    button->onClick.RemoveAllListeners();
    // Without this the second comparison would still see the entries of the first click.
    calls.clear();
    TestInput::Click(world, button);
    EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
}

// The click is aimed at the label, which carries a RectTransform and a Text but no click handler.
// A count of 1 means that the click went up to the parent button, and went there once.
TEST_F(UiTest, ClickOnAChildTextReachesTheButton) {
    auto* canvas = MakeCanvas();
    auto* button = MakeWidget<ui::Button>(canvas, "Play");
    auto* label = GameObject::Create("Label");
    label->transform().SetParent(&button->transform(), false);
    label->AddComponent<ui::RectTransform>()->Stretch();
    label->AddComponent<ui::Text>()->text = "PLAY";
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    TestInput::Click(world, label);
    EXPECT_EQ(clicks, 1);
}

// Table test: each case changes one thing about a working button, then the same pixel is clicked.
// The expected counts include 1 as well as 0, so both wrongly blocked and wrongly passed clicks
// show.
TEST_F(UiTest, NoClickWhenNotInteractableOrCovered) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture. Whatever a case
        // needs, the fixture's helpers included, has to come in through these arguments.
        void (*arrange)(UiTest&, GameObject* canvas, ui::Button* button);
        int expected;
    };
    const std::vector<Case> cases = {
        {"plain", [](UiTest&, GameObject*, ui::Button*) {}, 1},
        {"not interactable", [](UiTest&, GameObject*, ui::Button* b) { b->SetInteractable(false); },
         0},
        {"disabled component", [](UiTest&, GameObject*, ui::Button* b) { b->SetEnabled(false); },
         0},
        {"group not interactable",
         [](UiTest&, GameObject* c, ui::Button*) {
             c->AddComponent<ui::CanvasGroup>()->interactable = false;
         },
         0},
        {"covered by a later sibling",
         [](UiTest& t, GameObject* c, ui::Button*) {
             // A 400x400 box at the centre spans x 200..600 and y 100..500, which hides the whole
             // 160x30 button (x 320..480, y 285..315).
             t.MakeBox(c, "Cover", {}, {400, 400});
         },
         0},
        {"covered by a later non-target",
         [](UiTest& t, GameObject* c, ui::Button*) {
             t.MakeBox(c, "Cover", {}, {400, 400})->GetComponent<ui::Image>()->raycastTarget =
                 false;
         },
         1},
        {"covered by a group letting rays through",
         [](UiTest& t, GameObject* c, ui::Button*) {
             auto* cover = t.MakeBox(c, "Cover", {}, {400, 400});
             cover->AddComponent<ui::CanvasGroup>()->blocksRaycasts = false;
         },
         1},
        {"covered by an inactive panel",
         [](UiTest& t, GameObject* c, ui::Button*) {
             t.MakeBox(c, "Cover", {}, {400, 400})->SetActive(false);
         },
         1},
        {"canvas of higher order on top",
         [](UiTest& t, GameObject*, ui::Button*) {
             // Order 5 beats the default 0 of the button's canvas, so the cover wins although it
             // hangs in another tree.
             t.MakeBox(t.MakeCanvas("Popup", 5), "Cover", {}, {400, 400});
         },
         0},
        {"canvas of lower order below",
         [](UiTest& t, GameObject*, ui::Button*) {
             t.MakeBox(t.MakeCanvas("Back", -5), "Cover", {}, {400, 400});
         },
         1},
        {"its canvas disabled",
         [](UiTest&, GameObject* c, ui::Button*) {
             c->GetComponent<ui::Canvas>()->SetEnabled(false);
         },
         0},
        {"moved away",
         [](UiTest&, GameObject*, ui::Button* b) {
             // Moves the button's centre to (700, 300). It then spans x 620..780, and the click at
             // x 400 misses it.
             b->gameObject().GetComponent<ui::RectTransform>()->SetAnchoredPosition({300, 0});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the case from a clean runtime, so that a cover or an extra canvas from the case
        // before cannot take this click.
        engine::Runtime::Get().Reset();
        auto* canvas = MakeCanvas();
        auto* button = MakeWidget<ui::Button>(canvas, "Fire");
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        // Has to run after the button exists: a cover made here becomes the later sibling and so
        // lies on top.
        c.arrange(*this, canvas, button);
        TestInput::ClickAt(world, {400, 300});
        EXPECT_EQ(clicks, c.expected);
    }
}

// Press and release fall in separate frames, so the pressed state can be read in between. A click
// needs the release on the button too.
TEST_F(UiTest, ReleasingOffTheButtonDoesNotClick) {
    auto* canvas = MakeCanvas();
    auto* button = MakeWidget<ui::Button>(canvas, "Play");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    TestInput::MouseDown({400, 300});
    world.Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(button->CurrentState(), ui::Selectable::State::Pressed);
    // Well outside the button's x 320..480, y 285..315. The press still ends, but no click
    // follows.
    TestInput::MouseUp({10, 10});
    world.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(UiTest, TouchTapClicksToo) {
    auto* canvas = MakeCanvas();
    auto* button = MakeWidget<ui::Button>(canvas, "Jump");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    ASSERT_TRUE(TestInput::Tap(world, &button->gameObject(), 4));
    EXPECT_EQ(clicks, 1);
}

// The query without an argument is checked with the mouse, the one with an argument by finger id.
// An id with no touch behind it answers false.
TEST_F(UiTest, PointerOverUiForTheMouseAndForATouchByFingerId) {
    auto* canvas = MakeCanvas();
    MakeBox(canvas, "Panel", {-200, 0}, {200, 200});  // covers x 200..400 (screen 100..300)
    auto& es = ui::EventSystem::Get();
    TestInput::MoveMouse({200, 300});
    world.Step();
    EXPECT_TRUE(es.IsPointerOverGameObject());
    TestInput::MoveMouse({700, 300});
    world.Step();
    EXPECT_FALSE(es.IsPointerOverGameObject());

    // Two fingers land in the same frame, one on the panel and one beside it. The mouse was left
    // at x 700, off the panel, so the answer for finger 2 cannot come from the mouse.
    TestInput::Touch(2, input::TouchPhase::Began, {200, 300});
    TestInput::Touch(5, input::TouchPhase::Began, {700, 300});
    world.Step();
    EXPECT_TRUE(es.IsPointerOverGameObject(2));
    EXPECT_FALSE(es.IsPointerOverGameObject(5));
    EXPECT_FALSE(es.IsPointerOverGameObject(9));  // no such touch
    EXPECT_EQ(es.Raycast({200, 300})->Name(), "Panel");
}

namespace {
// An on-screen stick: down, drag and up with screen positions.
class Stick : public engine::Component,
              public ui::IPointerDownHandler,
              public ui::IPointerUpHandler,
              public ui::IDragHandler {
public:
    std::vector<std::string> events;
    // Position of the latest event of whichever kind; each event overwrites it.
    Vector2 last;
    void OnPointerDown(ui::PointerEventData& e) override { Log("down", e); }
    void OnPointerUp(ui::PointerEventData& e) override { Log("up", e); }
    void OnDrag(ui::PointerEventData& e) override { Log("drag", e); }

private:
    // The one place where the three handlers record, so events keeps their arrival order across
    // kinds.
    void Log(const char* what, ui::PointerEventData& e) {
        events.push_back(what);
        last = e.position;
    }
};
}  // namespace

TEST_F(UiTest, PointerDownDragUpReachHandlerComponents) {
    auto* canvas = MakeCanvas();
    auto* zone = MakeBox(canvas, "Zone", {-200, -100}, {300, 300});
    auto* stick = zone->AddComponent<Stick>();
    Vector2 at = TestInput::CenterOf(zone);
    // The zone's centre is (200, 200). Moving 40 px in 8 moves gives 5 px a move, and the end at
    // (240, 200) is still inside the zone's 50..350.
    TestInput::Drag(world, at, at + Vector2{40, 0}, 8);
    // The first 5 px of movement are below the drag threshold.
    std::vector<std::string> expected{"down"};
    // Eight moves, less the first one below the threshold, leave seven drags.
    for (int i = 0; i < 7; ++i) expected.push_back("drag");
    expected.push_back("up");
    EXPECT_EQ(stick->events, expected);
    EXPECT_EQ(stick->last, (at + Vector2{40, 0}));

    // A disabled handler gets nothing.
    stick->events.clear();
    // Switches off the component alone. The zone's Image stays enabled, so silence here comes from
    // the handler's state.
    stick->SetEnabled(false);
    TestInput::ClickAt(world, at);
    EXPECT_TRUE(stick->events.empty());
}

TEST_F(UiTest, EventTriggerFiresOnPressAndRelease) {
    auto* canvas = MakeCanvas();
    auto* fire = MakeBox(canvas, "FireButton", {}, {100, 100});
    auto* trigger = fire->AddComponent<ui::EventTrigger>();
    std::vector<bool> pressed;
    trigger->AddListener(ui::EventTriggerType::PointerDown,
                         [&](ui::PointerEventData&) { pressed.push_back(true); });
    trigger->AddListener(ui::EventTriggerType::PointerUp,
                         [&](ui::PointerEventData&) { pressed.push_back(false); });
    TestInput::MouseDown({400, 300});
    world.Step();
    // Checked before the release, to show that the press is reported in its own frame.
    EXPECT_EQ(pressed, (std::vector<bool>{true}));
    TestInput::MouseUp({400, 300});
    world.Step();
    EXPECT_EQ(pressed, (std::vector<bool>{true, false}));
}

TEST_F(UiTest, HoverAndStateTints) {
    auto* canvas = MakeCanvas();
    auto* button = MakeWidget<ui::Button>(canvas, "Shop");
    auto* image = button->gameObject().GetComponent<ui::Image>();
    image->color = {1, 0, 0, 1};
    // The test never assigns a target: the button finds the Image on its own object.
    EXPECT_EQ(button->targetGraphic(), image);
    EXPECT_EQ(image->DrawColor(), engine::Color(1, 0, 0, 1));
    TestInput::MoveMouse({400, 300});
    world.Step();
    EXPECT_EQ(button->CurrentState(), ui::Selectable::State::Highlighted);
    TestInput::MoveMouse({10, 10});
    world.Step();
    EXPECT_EQ(button->CurrentState(), ui::Selectable::State::Normal);
    button->SetInteractable(false);
    // No step is taken after SetInteractable, so the tint has to be current at once. The image's
    // own alpha is 1, which leaves the disabled tint's alpha.
    EXPECT_EQ(image->DrawColor().a, button->colors.disabledColor.a);
}

TEST_F(UiTest, TheEventSystemSurvivesAReset) {
    // Called for its effect alone: an event system has to exist before the reset for the test to
    // mean anything.
    ui::EventSystem::Get();
    engine::Runtime::Get().Reset();
    auto* canvas = MakeCanvas();
    auto* button = MakeWidget<ui::Button>(canvas, "Again");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    TestInput::Click(world, button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ListenersMayRemoveThemselvesWhileInvoked) {
    ui::Event<int> ev;
    std::vector<int> seen;
    int self = 0;
    // The id is known only once AddListener has returned, so the lambda captures self by reference
    // and reads it when invoked.
    self = ev.AddListener([&](int v) {
        seen.push_back(v);
        ev.RemoveListener(self);
    });
    ev.AddListener([&](int v) { seen.push_back(v * 10); });
    ev.Invoke(1);
    ev.Invoke(2);
    // Invoke(1) gives 1 from the first listener, which removes itself, and then 10 from the
    // second, which must not be skipped. Invoke(2) reaches the second alone and gives 20.
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(ev.ListenerCount(), 1);
}

TEST_F(UiTest, AButtonAddedBeforeItsImageStillTintsIt) {
    auto* canvas = MakeCanvas();
    auto* go = engine::GameObject::Create("Late");
    go->transform().SetParent(&canvas->transform(), false);
    go->AddComponent<ui::RectTransform>();
    // The button is added while the object has no Image yet, so its target has to be found later
    // than at the moment of adding.
    auto* button = go->AddComponent<ui::Button>();
    auto* image = go->AddComponent<ui::Image>();
    EXPECT_EQ(button->targetGraphic(), image);
    button->SetInteractable(false);
    EXPECT_EQ(image->DrawColor(), button->colors.disabledColor);
}
