/*
 * Checks how RectTransforms turn anchors, pivots, offsets, scale and rotation into screen pixels,
 * and what is drawn from them: the draw list, rich text runs, image fill and immediate-mode GUI
 * commands. Screen rectangles are given as left, bottom, width and height, with y growing upwards
 * from the bottom of the screen. Geometry is read straight after a change, without a step, so it
 * has to be up to date on demand. The immediate-mode test does step, because its commands are
 * gathered once per frame.
 */
#include <vector>

#include "tests/ui/ui_fixture.h"

using engine::GameObject;
using engine::Rect;
using engine::Vector2;

namespace {
// Compares within a thousandth of a pixel, since the values come out of float arithmetic. A
// mismatch does not end the test, so the remaining sides are still reported.
void ExpectRect(const Rect& r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.width, want.width, 1e-3f);
    EXPECT_NEAR(r.height, want.height, 1e-3f);
}
}  // namespace

TEST_F(UiTest, AnchorsResolveAgainstTheScreenSize) {
    auto* canvas = MakeCanvas();
    // A 100x40 button 10 px in from the top-right corner.
    auto* corner = MakeBox(canvas, "Close", {}, {});
    // The rectangle's own top-right corner goes to the anchor as well. On 800x600 its right edge
    // is at 790 and its top at 590, so it starts at (690, 550).
    corner->GetComponent<ui::RectTransform>()->Anchor({1, 1}, {-10, -10}, {100, 40});
    // A bar across the bottom, 20 px in from each side, 50 high.
    auto* bar = MakeBox(canvas, "Bar", {}, {});
    auto* barRt = bar->GetComponent<ui::RectTransform>();
    barRt->anchorMin = {0, 0};
    barRt->anchorMax = {1, 0};
    barRt->pivot = {0.5f, 0};
    // Where the anchors are apart, sizeDelta is added to the distance between them: 800 - 40 = 760
    // wide. The anchors share one y, so 50 is the plain height.
    barRt->sizeDelta = {-40, 50};
    barRt->SetAnchoredPosition({0, 0});

    struct Size {
        int w, h;
    };
    for (Size s : {Size{800, 600}, Size{1920, 1080}}) {
        SCOPED_TRACE(s.w);
        // The boxes are not touched again after this, so the new rectangles have to follow from
        // the anchors alone.
        engine::Application::SetScreenSize(s.w, s.h);
        float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
        ExpectRect(corner->GetComponent<ui::RectTransform>()->ScreenRect(),
                   {W - 110, H - 50, 100, 40});
        ExpectRect(barRt->ScreenRect(), {20, 0, W - 40, 50});
        EXPECT_NEAR(barRt->rect().width, W - 40, 1e-3f);
    }
}

TEST_F(UiTest, ReferenceResolutionScalesTheCanvas) {
    auto* canvasGo = MakeCanvas();
    auto* canvas = canvasGo->GetComponent<ui::Canvas>();
    canvas->referenceResolution = {800, 600};
    canvas->matchWidthOrHeight = 0.5f;
    auto* box = MakeBox(canvasGo, "Box", {100, 0}, {100, 100});
    engine::Application::SetScreenSize(1600, 1200);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    // At scale 2 the offset of 100 becomes 200, so the box is centred at (1000, 600). Its size
    // doubles to 200, which puts its lower left corner at (900, 500).
    ExpectRect(box->GetComponent<ui::RectTransform>()->ScreenRect(), {900, 500, 200, 200});
    engine::Application::SetScreenSize(1600, 600);  // width x2, height x1: sqrt(2)
    // The halfway match takes the geometric mean of the two ratios: sqrt(2 * 1) is about 1.414,
    // where a plain average would give 1.5.
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2.0f), 1e-5f);
}

TEST_F(UiTest, NestedRectsScaleAndRotateAroundTheirPivot) {
    auto* canvas = MakeCanvas();
    auto* panel = MakeBox(canvas, "Panel", {100, 50}, {200, 100});
    // Scales about the panel's centre (500, 350), so its top-right corner moves from (600, 400) to
    // (700, 450).
    panel->transform().SetLocalScale({2, 2, 1});
    auto* icon = MakeBox(panel, "Icon", {}, {10, 10});
    auto* irt = icon->GetComponent<ui::RectTransform>();
    irt->Anchor({1, 1}, {0, 0}, {10, 10});  // at the panel's top-right corner
    // Panel centre (500, 350); its corner at +(100, 50) local, doubled.
    ExpectRect(irt->ScreenRect(), {680, 430, 20, 20});
    icon->transform().SetLocalEulerAngles({0, 0, 90});
    Vector2 c[4];
    // Fills four corners, so the array has to hold that many. The first is the unrotated
    // rectangle's lower left.
    irt->GetWorldCorners(c);
    // Rotated a quarter turn about its pivot (its top-right corner, as anchored).
    EXPECT_NEAR(c[0].x, 720, 1e-3f);
    EXPECT_NEAR(c[0].y, 430, 1e-3f);
}

TEST_F(UiTest, LocalPositionAndAnchoredPositionFollowEachOther) {
    auto* canvas = MakeCanvas();
    auto* card = MakeBox(canvas, "Card", {30, 40}, {50, 50});
    auto* rt = card->GetComponent<ui::RectTransform>();
    EXPECT_EQ(card->transform().LocalPosition(), engine::Vector3(30, 40, 0));
    // An overlay canvas keeps its transform at the screen centre: world = pixels.
    EXPECT_EQ(card->transform().Position(), engine::Vector3(430, 340, 0));
    // Code moving the transform moves the widget.
    auto lp = card->transform().LocalPosition();
    // Writes x and z but puts back the y just read, so the anchored position must change in x
    // alone.
    card->transform().SetLocalPosition({-100, lp.y, 5});
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{-100, 40}));
    EXPECT_NEAR(rt->ScreenCenter().x, 300, 1e-3f);
    EXPECT_EQ(card->transform().LocalPosition().z, 5);  // z left alone
    // Anchored on the left edge, the two differ by the anchor's place.
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    rt->SetAnchoredPosition({25, 0});
    // The left edge lies 400 to the left of the canvas centre, so an anchored x of 25 is a local x
    // of -400 + 25 = -375.
    EXPECT_EQ(card->transform().LocalPosition(), engine::Vector3(-375, 0, 5));
}

TEST_F(UiTest, OffsetsAndStretch) {
    auto* canvas = MakeCanvas();
    auto* panel = MakeBox(canvas, "Panel", {}, {});
    auto* rt = panel->GetComponent<ui::RectTransform>();
    // The arguments are the insets from left, bottom, right and top: 800 - 10 - 30 = 760 wide and
    // 600 - 20 - 40 = 540 high.
    rt->Stretch(10, 20, 30, 40);
    ExpectRect(rt->ScreenRect(), {10, 20, 760, 540});
    EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
    // Measured from the top-right anchor, so an inset there is negative.
    EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));
    // Moves the top-right corner alone; the lower left stays at (10, 20), so the size grows to
    // 790x580.
    rt->SetOffsetMax({0, 0});
    ExpectRect(rt->ScreenRect(), {10, 20, 790, 580});
}

TEST_F(UiTest, DrawListIsInDrawOrderWithGroupAlphaAndClipping) {
    auto* back = MakeCanvas("Back", 0);
    auto* front = MakeCanvas("Front", 10);
    // Made before the boxes of the back canvas yet expected last in the list, so canvas order must
    // outweigh creation order.
    auto* b1 = MakeBox(front, "Top", {}, {50, 50});
    auto* a1 = MakeBox(back, "Bottom", {}, {50, 50});
    auto* view = MakeBox(back, "View", {0, 0}, {100, 100});
    view->AddComponent<ui::RectMask2D>();
    view->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    // The row spans y 330..430 and the view 250..350, so just the strip 330..350 can be seen or
    // hit.
    MakeBox(view, "Row", {0, 80}, {100, 100});
    auto* hidden = MakeBox(back, "Hidden", {}, {10, 10});
    // A disabled Image must be missing from the list, not merely drawn as transparent.
    hidden->GetComponent<ui::Image>()->SetEnabled(false);

    std::vector<ui::DrawItem> items;
    ui::CollectDrawables(items);
    std::vector<std::string> names;
    for (auto& d : items) names.push_back(d.graphic->gameObject().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "View", "Row", "Top"}));
    const ui::DrawItem& r = items[2];
    EXPECT_TRUE(r.clipped);
    ExpectRect(r.clip, {350, 250, 100, 100});
    // The alpha was set on the view's group, so the row takes it from its parent.
    EXPECT_FLOAT_EQ(r.color.a, 0.5f);
    EXPECT_FALSE(items[0].clipped);
    (void)a1;
    (void)b1;
    // The row sticks out above the view: its part outside the mask is not hit.
    EXPECT_EQ(ui::EventSystem::Get().Raycast({400, 420}), nullptr);
    // Inside the strip where row and view overlap. The row lies over the view there, so it is the
    // one found.
    EXPECT_EQ(ui::EventSystem::Get().Raycast({400, 340})->Name(), "Row");
}

TEST_F(UiTest, RichTextTagsStayInTheTextAndParseIntoRuns) {
    auto* canvas = MakeCanvas();
    auto* text = MakeBox(canvas, "Kill", {}, {300, 30})->AddComponent<ui::Text>();
    text->text = "<color=#ff0000>Bob</color> killed <b><color=yellow>Al</color></b> <size=20>!";
    text->color = engine::Color::white();
    // The size tag is never closed, yet it is still taken out as a tag.
    EXPECT_EQ(text->PlainText(), "Bob killed Al !");
    // An unknown tag, a bad colour and a stray closer are text.
    EXPECT_EQ(ui::StripRichText("<u>x</u> <color=nope>y</color> </b>"),
              "<u>x</u> <color=nope>y</color> </b>");
    auto runs = text->Runs();
    // A lower bound, because the rest after Al may be cut in two: the space stands before the size
    // tag and the exclamation mark after it.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Bob");
    EXPECT_EQ(runs[0].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].text, " killed ");
    // After the closing tag the run goes back to the component's own colour.
    EXPECT_EQ(runs[1].color, engine::Color::white());
    EXPECT_EQ(runs[2].text, "Al");
    EXPECT_TRUE(runs[2].bold);
    engine::Color c;
    EXPECT_TRUE(ui::ParseColor("#00FF0080", c));
    // An eight-digit colour ends in alpha: hex 80 is 128 of 255.
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    text->richText = false;
    EXPECT_EQ(text->PlainText(), text->text);
}

TEST_F(UiTest, ImageFillAmountIsClamped) {
    auto* canvas = MakeCanvas();
    auto* image = MakeBox(canvas, "Health", {}, {100, 10})->GetComponent<ui::Image>();
    image->type = ui::Image::Type::Filled;
    image->SetFillAmount(0.25f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    image->SetFillAmount(3);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-1);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);
}

TEST_F(UiTest, MovingAnInstantiatedRowThroughItsTransformKeepsItsAnchoredY) {
    auto* canvas = MakeCanvas();
    auto* content = MakeBox(canvas, "Content", {}, {400, 400});
    // Registers a builder under a name; Instantiate below asks for the row by that name.
    engine::Templates::Register("Row", [] {
        auto* row = engine::GameObject::Create("Row");
        auto* rt = row->AddComponent<ui::RectTransform>();
        rt->sizeDelta = {100, 20};
        rt->SetAnchoredPosition({0, 50});
        row->AddComponent<ui::Image>();
        return row;
    });
    // Reparenting with the world position kept does not move a widget off its anchors.
    auto* loose = MakeBox(canvas, "Loose", {10, 10}, {20, 20});
    loose->transform().SetParent(&content->transform(), true);
    EXPECT_EQ(loose->GetComponent<ui::RectTransform>()->anchoredPosition(), (Vector2{10, 10}));

    GameObject* row = engine::Object::Instantiate("Row", &content->transform());
    auto lp = row->transform().LocalPosition();
    EXPECT_EQ(lp, engine::Vector3(0, 50, 0));
    // Common list code: read the position, change x, write y back. The anchored y of 50 has to
    // survive the round trip.
    row->transform().SetLocalPosition({120, lp.y, 0});
    EXPECT_EQ(row->GetComponent<ui::RectTransform>()->anchoredPosition(), (Vector2{120, 50}));
    EXPECT_NEAR(TestInput::CenterOf(row).x, 520, 1e-3f);
}

namespace {
// Issues two commands per pass and counts the passes, so a test can tell one pass per frame from
// several.
class FlagOverlay : public ui::GuiBehaviour {
public:
    int passes = 0;
    void OnGUI() override {
        ++passes;
        ui::GUI::DrawTexture({10, 20, 32, 24}, "flag_17");
        // Applies to commands issued after it: the texture before it stays white and the label
        // after it turns red.
        ui::GUI::SetColor({1, 0, 0, 1});
        ui::GUIStyle style;
        style.fontSize = 18;
        ui::GUI::Label({0, 0, 100, 20}, "60 FPS", style);
    }
};
}  // namespace

TEST_F(UiTest, ImmediateModeGuiCollectsOnePassPerFrame) {
    auto* overlay = engine::GameObject::Create("Overlay")->AddComponent<FlagOverlay>();
    world.Step();
    const auto& cmds = ui::GUI::Commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, ui::GuiCommand::Kind::Texture);
    EXPECT_EQ(cmds[0].texture, "flag_17");
    EXPECT_EQ(cmds[0].color, engine::Color::white());
    EXPECT_EQ(cmds[1].text, "60 FPS");
    EXPECT_EQ(cmds[1].style.fontSize, 18);
    EXPECT_EQ(cmds[1].color, engine::Color(1, 0, 0, 1));
    world.Step();
    EXPECT_EQ(ui::GUI::Commands().size(), 2u);  // replaced, not added to
    EXPECT_EQ(overlay->passes, 2);
    // With nobody drawing, the list has to become empty instead of keeping the last frame's
    // commands.
    overlay->SetEnabled(false);
    world.Step();
    EXPECT_TRUE(ui::GUI::Commands().empty());
}
