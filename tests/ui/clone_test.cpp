// Cloning a list's sample row: the copy is a working widget of its own.
#include <vector>

#include "tests/ui/ui_fixture.h"

using engine::GameObject;
using engine::Vector2;

// Copies a button with a child label, then a toggle in a group. References to the copy's own parts
// must lead to the copy, while the group outside the copied object stays shared.
TEST_F(UiTest, AClonedRowIsAButtonOfItsOwnWithItsOwnParts) {
    auto* canvas = MakeCanvas();
    auto* sample = MakeWidget<ui::Button>(canvas, "Sample", {0, 100});
    auto* label = GameObject::Create("Label");
    label->transform().SetParent(&sample->transform(), false);
    label->AddComponent<ui::RectTransform>()->Stretch();
    label->AddComponent<ui::Text>()->text = "ROW";
    std::vector<std::string> clicks;
    // The copied listener keeps its reference to this same vector, so a click on the copy is
    // recorded here too.
    sample->onClick.AddPersistentListener([&] { clicks.push_back("row"); });
    // The group sits on the canvas, outside the toggle's object, so cloning the toggle does not
    // clone the group.
    auto* group = canvas->AddComponent<ui::ToggleGroup>();
    auto* onToggle = MakeWidget<ui::Toggle>(canvas, "On", {0, -100});
    onToggle->SetGroup(group);
    onToggle->SetIsOn(true);
    world.Step();

    GameObject* row = engine::Object::Instantiate(sample->gameObject(), &canvas->transform());
    // The copy is moved to (400, 300), away from the sample centred at (400, 400), so that the
    // click below can hit just one of them.
    row->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 0});
    auto* button = row->GetComponent<ui::Button>();
    ASSERT_NE(button, nullptr);
    auto* image = row->GetComponent<ui::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(button->targetGraphic(), image) << "tints its own image, not the sample's";
    EXPECT_EQ(sample->targetGraphic(), sample->gameObject().GetComponent<ui::Image>());
    ASSERT_EQ(row->transform().ChildCount(), 1);
    EXPECT_EQ(row->transform().GetChild(0)->gameObject().GetComponent<ui::Text>()->text, "ROW");
    EXPECT_EQ(button->onClick.PersistentListenerCount(), 1) << "bound listeners copy";
    world.Step();
    ASSERT_TRUE(TestInput::Click(world, button));
    // A single entry: the copy's listener ran and the sample's did not run along with it.
    EXPECT_EQ(clicks, (std::vector<std::string>{"row"}));
    EXPECT_EQ(TestInput::CenterOf(row), (Vector2{400, 300}));

    // A toggle copied without its group joins the same group.
    auto* other = engine::Object::Instantiate(onToggle->gameObject(), &canvas->transform())
                      ->GetComponent<ui::Toggle>();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->group(), group);
    EXPECT_FALSE(other->isOn()) << "its group already has one on";
    EXPECT_TRUE(onToggle->isOn());
    // Turning the copy on must switch the original off, which works only if both belong to one
    // group.
    other->SetIsOn(true);
    EXPECT_FALSE(onToggle->isOn()) << "one on at a time across original and copy";
}

TEST_F(UiTest, AClonedCanvasDrawsAndTakesThePointerAsAnotherRoot) {
    auto* canvas = MakeCanvas("Panel", 1);
    auto* button = MakeWidget<ui::Button>(canvas, "Close");
    int clicks = 0;
    button->onClick.AddPersistentListener([&] { ++clicks; });
    GameObject* copy = engine::Object::Instantiate(*canvas);
    // Raised above the original's 1, so that the draw order does not hang on a tie.
    copy->GetComponent<ui::Canvas>()->sortingOrder = 2;
    auto roots = ui::Canvas::RootCanvasesInDrawOrder();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(&roots[1]->gameObject(), copy) << "the copy is a root canvas of its own, on top";
    world.Step();
    auto* copied = copy->transform().GetChild(0)->gameObject().GetComponent<ui::Button>();
    // Both buttons cover the same pixels and both listeners add to the same counter, so a count of
    // 1 means that one button took the click.
    ASSERT_TRUE(TestInput::Click(world, copied));
    EXPECT_EQ(clicks, 1) << "the copy's button, over the original's";
    engine::Object::Destroy(copy);
    // The roots are counted after a frame, so the test does not rely on the copy being gone as
    // soon as Destroy returns.
    world.Step();
    EXPECT_EQ(ui::Canvas::RootCanvasesInDrawOrder().size(), 1u);
}
