/*
 * Drives sliders, toggles, dropdowns, input fields and scroll views through pointer and key input,
 * and compares their values with the events they send. Values set by code are mixed in where
 * clamping, rounding or silent changes matter. Parts such as fill, caption or content are built as
 * separate objects and have to be assigned to the widget before it can update them. Event logs are
 * compared whole in many places, so an extra notification fails a test just as a missing one does.
 */
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

using engine::GameObject;
using engine::Vector2;

TEST_F(UiTest, SliderFollowsThePointerAndNotifiesChanges) {
    auto* canvas = MakeCanvas();
    auto* slider = MakeWidget<ui::Slider>(canvas, "Volume", {}, {200, 20});  // x 300..500
    auto* fill = MakeBox(&slider->gameObject(), "Fill", {}, {});
    slider->fillRect = fill->GetComponent<ui::RectTransform>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

    // The pointer is 150 px into a track of 200 px that starts at x 300, which gives 0.75. The
    // fill's right anchor follows the same share.
    TestInput::ClickAt(world, {450, 300});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->GetComponent<ui::RectTransform>()->anchorMax.x, 0.75f, 1e-4f);
    // Dragging moves it at once (no threshold) and clamps at the ends.
    TestInput::Drag(world, {400, 300}, {600, 300}, 2);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // The click gives 0.75, the press at the middle 0.5 and the drag ends at 1. A lower bound
    // leaves room for values in between.
    ASSERT_GE(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.75f, 1e-4f);
    EXPECT_NEAR(values[1], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(values.back(), 1);

    values.clear();
    // The value of 1 is still valid in the wider range, so neither this nor the whole-number
    // switch sends an event.
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->SetValue(3.2f);  // rounds to the same: no event
    slider->SetValue(-5);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->SetValueWithoutNotify(7);
    // The two entries come from 3.4 rounded to 3 and from -5 clamped to 0. Setting 7 without
    // notice adds none, though the value does change.
    EXPECT_EQ(values, (std::vector<float>{3, 0}));
    EXPECT_NEAR(slider->normalizedValue(), 0.7f, 1e-5f);
}

TEST_F(UiTest, ToggleClicksFlipAndGroupsKeepOneOn) {
    auto* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ui::ToggleGroup>();
    auto* a = MakeWidget<ui::Toggle>(canvas, "A", {-100, 0}, {50, 50});
    auto* b = MakeWidget<ui::Toggle>(canvas, "B", {100, 0}, {50, 50});
    auto* check = MakeBox(&a->gameObject(), "Check", {}, {20, 20})->GetComponent<ui::Image>();
    // Ties the check mark to the toggle, which then shows or hides it through its draw alpha: 1
    // when on, 0 when off.
    a->graphic = check;
    std::vector<std::string> events;
    a->onValueChanged.AddListener([&](bool on) { events.push_back(on ? "A on" : "A off"); });
    b->onValueChanged.AddListener([&](bool on) { events.push_back(on ? "B on" : "B off"); });

    TestInput::Click(world, a);
    EXPECT_TRUE(a->isOn());
    EXPECT_EQ(check->DrawColor().a, 1);
    // The toggle is already on when it joins, so the group has to know of it for the click on B to
    // switch it off.
    a->SetGroup(group);
    b->SetGroup(group);
    TestInput::Click(world, b);
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(check->DrawColor().a, 0);
    TestInput::Click(world, b);  // the last one on stays on
    EXPECT_TRUE(b->isOn());
    // A goes off before B reports that it is on. The refused second click on B leaves no trace.
    EXPECT_EQ(events, (std::vector<std::string>{"A on", "A off", "B on"}));
    group->allowSwitchOff = true;
    TestInput::Click(world, b);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, DropdownShowsItsOptionsAndAClickChoosesOne) {
    auto* canvas = MakeCanvas();
    auto* dd = MakeWidget<ui::Dropdown>(canvas, "Map", {0, 100}, {200, 30});
    auto* caption = MakeBox(&dd->gameObject(), "Label", {}, {})->AddComponent<ui::Text>();
    // From here on the dropdown keeps this text in step with its choice, starting with the first
    // option as soon as options are added.
    dd->captionText = caption;
    dd->AddOptions({"Town", "Desert", "Port"});
    EXPECT_EQ(caption->text, "Town");
    std::vector<int> chosen;
    dd->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });

    TestInput::Click(world, dd);
    ASSERT_TRUE(dd->IsExpanded());
    GameObject* list = dd->ListObject();
    ASSERT_EQ(list->transform().ChildCount(), 4);  // the blocker and three rows
    // Child 0 is the blocker, so option i is child i + 1, and Port, option 2, is child 3.
    GameObject* port = &list->transform().GetChild(3)->gameObject();
    // The rows hang below the box.
    EXPECT_LT(TestInput::CenterOf(port).y, TestInput::CenterOf(&dd->gameObject()).y);
    TestInput::Click(world, port);
    EXPECT_EQ(dd->value(), 2);
    EXPECT_EQ(caption->text, "Port");
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(chosen, (std::vector<int>{2}));

    // A click beside the list closes it without a choice.
    TestInput::Click(world, dd);
    ASSERT_TRUE(dd->IsExpanded());
    // Far from box and rows, so the click must close the list and leave the value alone.
    TestInput::ClickAt(world, {20, 20});
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->value(), 2);

    dd->SetValue(9);  // clamped
    EXPECT_EQ(dd->value(), 2);
    dd->SetValue(0);
    // Clamping 9 gives 2, the value already set, so no event was sent for it; the change to 0 adds
    // the second entry.
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
    // With no options left, the caption must not go on showing the old choice.
    dd->ClearOptions();
    EXPECT_EQ(caption->text, "");
}

TEST_F(UiTest, InputFieldTakesTypingWhileFocused) {
    auto* canvas = MakeCanvas();
    auto* field = MakeWidget<ui::InputField>(canvas, "Name", {0, 0}, {200, 30});
    auto* label = MakeBox(&field->gameObject(), "Text", {}, {})->AddComponent<ui::Text>();
    auto* hint = MakeBox(&field->gameObject(), "Placeholder", {}, {})->AddComponent<ui::Text>();
    field->textComponent = label;
    field->placeholder = hint;
    // Counts characters, not bytes, as the accented letter used below takes two bytes in UTF-8.
    field->characterLimit = 6;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });

    // Text typed with no field focused has to be dropped; it must not turn up once the field is
    // clicked.
    TestInput::Type("ignored");  // not focused yet
    world.Step();
    EXPECT_EQ(field->text(), "");
    TestInput::Click(world, field);
    EXPECT_TRUE(field->isFocused());
    TestInput::Type("Zoë");
    world.Step();
    EXPECT_EQ(field->text(), "Zoë");
    EXPECT_EQ(label->text, "Zoë");
    EXPECT_FALSE(hint->Enabled());
    // Removes the whole accented letter. Taking off one byte would leave a broken UTF-8 sequence.
    TestInput::TapKey(world, input::KeyCode::Backspace);
    EXPECT_EQ(field->text(), "Zo");
    // Two characters are there already, so four of the seven digits fit and the rest are dropped.
    TestInput::Type("1234567");
    world.Step();
    EXPECT_EQ(field->text(), "Zo1234");  // six characters at most
    TestInput::TapKey(world, input::KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Zo1234"}));
    // One entry per frame of typing, not one per character: the three letters typed together give
    // a single change.
    EXPECT_EQ(changes, (std::vector<std::string>{"Zoë", "Zo", "Zo1234"}));
}

TEST_F(UiTest, InputFieldEndsEditOnAPressElsewhereAndEscapeRestores) {
    auto* canvas = MakeCanvas();
    auto* field = MakeWidget<ui::InputField>(canvas, "Room", {0, 0}, {200, 30});
    field->SetText("Old");
    std::vector<std::string> ends;
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    TestInput::Click(world, field);
    TestInput::Type("er");
    // Typing goes on after the existing text, so Old becomes Older.
    world.Step();
    // A press on an empty part of the screen takes the focus away and commits the text.
    TestInput::ClickAt(world, {10, 10});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Older"}));

    TestInput::Click(world, field);
    TestInput::Type("!!");
    world.Step();
    // Goes back to the text the field had when this edit began, so the two exclamation marks are
    // lost.
    TestInput::TapKey(world, input::KeyCode::Escape);
    EXPECT_EQ(field->text(), "Older");
    EXPECT_EQ(ends.back(), "Older");
}

TEST_F(UiTest, TextTypedInTheFrameOfAPressElsewhereStaysInTheFocusedField) {
    auto* canvas = MakeCanvas();
    auto* field = MakeWidget<ui::InputField>(canvas, "Room", {0, 100}, {200, 30});
    auto* other = MakeWidget<ui::Button>(canvas, "Other", {0, -100}, {200, 30});
    TestInput::Click(world, field);
    TestInput::Type("short");
    // Queued in the same frame as the typing. The field has to take the text before the press
    // moves the focus away, or the last letters would be lost.
    TestInput::MouseDown(TestInput::CenterOf(&other->gameObject()));
    world.Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "short");
}

TEST_F(UiTest, InputFieldContentTypesFilterCharacters) {
    struct Case {
        ui::InputField::ContentType type;
        const char* typed;
        const char* expected;
    };
    using CT = ui::InputField::ContentType;
    // The filters look at place as well as kind: the integer keeps its leading minus and drops the
    // later one, and the decimal keeps its first point and drops the second. The standard type
    // drops the tab.
    const std::vector<Case> cases = {
        {CT::IntegerNumber, "-12a3-", "-123"}, {CT::DecimalNumber, "1.2.3", "1.23"},
        {CT::Alphanumeric, "ab_c 9!", "abc9"}, {CT::Pin, "12ab34", "1234"},
        {CT::Standard, "a\tb", "ab"},
    };
    auto* canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* field = MakeWidget<ui::InputField>(canvas, "F", {}, {200, 30});
        field->contentType = c.type;
        // Gives the field the focus without a click, so the typed text has somewhere to go.
        field->ActivateInputField();
        TestInput::Type(c.typed);
        world.Step();
        EXPECT_EQ(field->text(), c.expected);
        // Removed at once, so that the next case does not start with this field still there and
        // focused.
        engine::Object::DestroyImmediate(&field->gameObject());
    }
}

TEST_F(UiTest, PasswordFieldsShowStars) {
    auto* canvas = MakeCanvas();
    auto* field = MakeWidget<ui::InputField>(canvas, "Pass", {}, {200, 30});
    auto* label = MakeBox(&field->gameObject(), "Text", {}, {})->AddComponent<ui::Text>();
    field->textComponent = label;
    field->contentType = ui::InputField::ContentType::Password;
    field->SetText("héllo");
    // Five characters give five stars, though the text is six bytes long. The label gets the stars
    // while the field keeps the real text.
    EXPECT_EQ(label->text, "*****");
}

namespace {
struct ScrollSetup {
    ui::ScrollRect* scroll;
    ui::RectTransform* content;
    ui::Button* row;
};
}  // namespace

// A row and the scroll view both want the pointer: a drag that starts on the row must scroll
// without clicking it, while a plain click must still reach it.
TEST_F(UiTest, ScrollViewDragsItsContentWithinBoundsAndTakesTheDragFromARow) {
    auto* canvas = MakeCanvas();
    // A 200x200 view at the centre (screen y 200..400), content 200x1000 from its top.
    auto* view = MakeBox(canvas, "Scroll View", {}, {200, 200});
    view->AddComponent<ui::RectMask2D>();
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    scroll->inertia = false;  // exact positions
    auto* contentGo = GameObject::Create("Content");
    contentGo->transform().SetParent(&view->transform(), false);
    auto* content = contentGo->AddComponent<ui::RectTransform>();
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    // Anchored and pivoted at the top edge, so an anchored y of 0 shows the start of the list and
    // a larger y moves the content up, towards its end.
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 1000};
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    auto* row = MakeWidget<ui::Button>(contentGo, "Row 0", {0, -50}, {200, 100});
    // The row was made with centred anchors. Moving them to the content's top edge puts its centre
    // 50 px below that edge, at screen y 350.
    row->gameObject().GetComponent<ui::RectTransform>()->anchorMin = {0.5f, 1};
    row->gameObject().GetComponent<ui::RectTransform>()->anchorMax = {0.5f, 1};
    int clicks = 0;
    row->onClick.AddListener([&] { ++clicks; });

    EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-4f);  // at the top
    TestInput::Drag(world, {400, 350}, {400, 450}, 5);
    EXPECT_EQ(clicks, 0);  // the drag went to the scroll view
    // The content follows the full 100 px of the drag, including what was moved before the drag
    // was recognised.
    EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3f);
    // Dragging down from the top is refused (clamped).
    content->SetAnchoredPosition({0, 0});
    scroll->StopMovement();
    TestInput::Drag(world, {400, 300}, {400, 200}, 5);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    // Far past the end stops at the bottom edge.
    scroll->SetNormalizedPosition({0, 0});
    // The content is 1000 high and the view 200, so the furthest position is 800.
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f);
    TestInput::Drag(world, {400, 250}, {400, 390}, 5);
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f);
    // A plain click on a row still clicks.
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    // Lies on the row's centre again, now that the list is back at its top.
    TestInput::ClickAt(world, {400, 350});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ScrollViewKeepsMovingAfterAFlickAndTheWheelScrolls) {
    auto* canvas = MakeCanvas();
    auto* view = MakeBox(canvas, "Scroll View", {}, {200, 200});
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    auto* contentGo = GameObject::Create("Content");
    contentGo->transform().SetParent(&view->transform(), false);
    auto* content = contentGo->AddComponent<ui::RectTransform>();
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    // Ten times the view's height, so neither the flick nor the wheel gets near the end of the
    // list.
    content->sizeDelta = {0, 2000};
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;

    TestInput::MouseDown({400, 250});
    world.Step();
    for (int i = 1; i <= 3; ++i) {
        // Moves 20 px a frame over three frames, which gives the scroll view a speed to carry on
        // with.
        TestInput::MoveMouse({400, 250 + 20.0f * i});
        world.Step();
    }
    float atRelease = content->anchoredPosition().y;
    // Released where the last move ended, so movement after this comes from inertia and not from
    // the pointer.
    TestInput::MouseUp({400, 310});
    world.Step(10);
    EXPECT_GT(content->anchoredPosition().y, atRelease);
    EXPECT_GT(scroll->velocity().y, 0);
    // The remaining speed has to go first, or it would add to the wheel's distance measured below.
    scroll->StopMovement();
    float before = content->anchoredPosition().y;
    TestInput::MoveMouse({400, 300});
    input::InputFeed::MouseWheel({0, -1});  // towards the user: further down the list
    world.Step();
    // One wheel notch moves the content by exactly scrollSensitivity; a larger y means further
    // down the list.
    EXPECT_NEAR(content->anchoredPosition().y, before + scroll->scrollSensitivity, 1e-3f);
}
