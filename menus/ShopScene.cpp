/*
 * Builds the whole shop scene in code: the canvas with its controller, three tab pages, the
 * character preview, the action buttons and the overlays. Each builder makes its widgets and
 * stores them in the controller's fields or in its Tab entries, and the controller later works on
 * them through those. Many parts are reached by child index or object name, so the order of
 * creation and the names are part of the contract with the controller. Clicks travel back through
 * listeners that hold a Ref to the controller.
 */
#include "menus/ShopScene.h"

#include <functional>
#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/SceneName.h"
#include "core/UiLayout.h"
#include "menus/ButtonClicker.h"
#include "menus/CreateScrollList.h"
#include "menus/Flag.h"
#include "menus/GearButton.h"
#include "menus/MenuWidgets.h"
#include "menus/ShopController.h"
#include "menus/ShopPreview.h"
#include "menus/TimeCounter.h"
#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/scroll_rect.h"
#include "player/WeaponCatalogue.h"
#include "rewards/FreeCoinButtons.h"
#include "rewards/VideoRewardDialog.h"

namespace menus {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

using Shop = ShopController;
using Action = std::function<void(Shop&)>;

const Color kBackdrop{0.07f, 0.08f, 0.11f, 1};
const Color kArea{0.10f, 0.12f, 0.16f, 0.92f};
const Color kMuted{0.62f, 0.65f, 0.72f, 1};
const Color kGreen{0.25f, 0.70f, 0.35f, 1};
const Color kBarBack{0.18f, 0.20f, 0.25f, 1};
// Anchors are fractions of the parent with y counted upwards, so an offset from a top corner needs
// a negative y to move down.
const Vector2 kTopLeft{0, 1};
const Vector2 kTopRight{1, 1};
const Vector2 kBottomRight{1, 0};

// Two rows and the gap between them, 296 + 8 + 296, fill the 600 units of the list panel exactly.
constexpr Vector2 kRowSize{296, 60};
// Where a weapon row's texts start, right of its icon.
constexpr float kRowText = 78;
constexpr float kRowGap = 8;

// The listener keeps a Ref and looks it up at each click, so a click that arrives after the
// controller is gone does nothing.
std::function<void()> Call(Ref<Shop> shop, Action action) {
    return [shop, action] {
        if (Shop* s = shop.Get()) action(*s);
    };
}

// A tab or class button: child 0 is the bar under it that marks the open one.
CustomButton TabButton(const std::string& name, GameObject* parent, const std::string& caption,
                       Vector2 offset, Vector2 size, std::function<void()> onClick) {
    CustomButton b;
    GameObject* button =
        &MakeButton(name, parent, caption, offset, size, std::move(onClick), kRowDark)
             ->gameObject();
    // The caption is child 0 only until the bar is moved to the front below, so it has to be
    // coloured before that.
    if (ui::Text* text = button->transform().GetChild(0)->gameObject().GetComponent<ui::Text>())
        text->color = kLight;
    GameObject* mark = Box("Selected", button, {0, 2}, {size.x - 12, 5}, {0.5f, 0});
    mark->AddComponent<ui::Image>()->color = kAccent;
    // The bar is decoration and must not take the pointer from the button under it.
    mark->GetComponent<ui::Image>()->raycastTarget = false;
    // The controller switches child 0 of a tab or class button to mark it as open, so the bar has
    // to come before the caption.
    mark->transform().SetAsFirstSibling();
    mark->SetActive(false);
    b._Button = button;
    return b;
}

// A price block: 0 the price text (its 0 the buy marker, 1 the upgrade marker), 1 the gem
// icon, 2 the coin icon.
GameObject* PriceBlock(GameObject* row) {
    GameObject* block = Box("Price", row, {-10, 0}, {120, 40}, {1, 0.5f});
    ui::Text* price = Label("Value", block, "", 22, {-30, 0}, {80, 40}, kLight,
                            ui::TextAnchor::MiddleRight, {1, 0.5f});
    // The marker sits over the price: what the price pays for.
    Label("Buy", &price->gameObject(), "BUY", 13, {0, 8}, {80, 16}, kMuted,
          ui::TextAnchor::MiddleRight, {1, 1});
    Label("Upgrade", &price->gameObject(), "UPGRADE", 13, {0, 8}, {80, 16}, kAccent,
          ui::TextAnchor::MiddleRight, {1, 1});
    // Gem first, then coin. Boost rows use the opposite order, so code that goes by child index
    // cannot treat the two kinds of block alike. Both icons share one place and start hidden,
    // ready for the one that fits the price.
    for (auto [name, color] : {std::pair{"Gem", Shop::CurrencyColor(MoneyType::Gem)},
                               std::pair{"Coin", Shop::CurrencyColor(MoneyType::Coin)}}) {
        GameObject* icon = Box(name, block, {0, 0}, {22, 22}, {1, 0.5f});
        auto* image = icon->AddComponent<ui::Image>();
        image->color = color;
        image->raycastTarget = false;
        icon->SetActive(false);
    }
    return block;
}

// A weapon row: 0 name, 1 the weapon's icon (its kind, drawn), 2 equipped marker, 3 price
// block, 4 the top-level marker.
GameObject* WeaponRowObject(GameObject* parent, int id, int index) {
    // Two columns filled from left to right: index 2 lands at 0, -68 and index 3 at 304, -68.
    const float x = index % 2 == 0 ? 0 : kRowSize.x + kRowGap;
    const float y = -(index / 2) * (kRowSize.y + kRowGap);
    // The name is the weapon id, while `index` decides the position alone; the two differ as soon
    // as a class skips an id.
    GameObject* row = Box(std::to_string(id), parent, {x, y}, kRowSize, kTopLeft);
    auto* image = row->AddComponent<ui::Image>();
    image->color = kRowDark;
    row->AddComponent<ui::Button>()->SetTargetGraphic(image);
    row->AddComponent<ButtonClicker>();
    // Beside the icon, in two lines when it is long, clear of a four-digit price.
    Label("Name", row, "", 17, {kRowText, 0}, {184 - kRowText, 52}, kLight,
          ui::TextAnchor::MiddleLeft, {0, 0.5f});
    // The icon runs from x 8 to 72, which leaves six units before the name at 78.
    auto* icon =
        Box("Icon", row, {8, 0}, {kRowText - 14, 40}, {0, 0.5f})->AddComponent<ui::Image>();
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    // An id past the end of the picture list, or a missing container, leaves the icon without a
    // sprite; the row itself is still usable.
    if (const ItemContainer* items = ItemContainer::m_Instance;
        items && static_cast<std::size_t>(id) < items->GetWeaponSprite().size())
        icon->sprite = items->GetWeaponSprite()[static_cast<std::size_t>(id)];
    // Made between the icon and the price block to become child 2. A widget added earlier in the
    // row would shift the indexes of those after it.
    Label("Equipped", row, "EQUIPPED", 13, {-10, -21}, {100, 16}, kGreen,
          ui::TextAnchor::MiddleRight, {1, 0.5f})
        ->gameObject()
        .SetActive(false);
    PriceBlock(row);
    Label("Max", row, "MAX", 20, {-14, 0}, {80, 40}, kAccent, ui::TextAnchor::MiddleRight,
          {1, 0.5f})
        ->gameObject()
        .SetActive(false);
    return row;
}

// The caption also serves as the object's name. The value label is returned empty, and the caller
// stores it in the controller to be filled when a weapon is selected.
ui::Text* StatLine(GameObject* panel, const std::string& caption, float y) {
    Label(caption, panel, caption, 20, {16, y}, {140, 30}, kMuted, ui::TextAnchor::MiddleLeft,
          kTopLeft);
    ui::Text* value = Label(caption + "Value", panel, "", 22, {150, y}, {170, 30}, kLight,
                            ui::TextAnchor::MiddleLeft, kTopLeft);
    value->richText = true;  // the next level's gain in colour
    return value;
}

void StatsPanel(GameObject* weaponsPanel, Shop& shop) {
    GameObject* panel = Box("Stats", weaponsPanel, {-24, -150}, {340, 330}, kTopRight);
    panel->AddComponent<ui::Image>()->color = kArea;
    shop.m_WeaponName = Label("WeaponName", panel, "", 28, {16, -10}, {310, 40}, kAccent,
                              ui::TextAnchor::MiddleLeft, kTopLeft);
    shop.m_WeaponDamage = StatLine(panel, "DAMAGE", -56);
    shop.m_WeaponRate = StatLine(panel, "RATE", -88);
    shop.m_WeaponWeight = StatLine(panel, "MOBILITY", -120);
    shop.m_WeaponCapacity = StatLine(panel, "CAPACITY", -152);
    shop.m_WeaponAccuracy = StatLine(panel, "SPREAD", -184);
    shop.m_WeaponReloadTime = StatLine(panel, "RELOAD", -216);
    Label("LevelCaption", panel, "LEVEL", 18, {16, -254}, {140, 24}, kMuted,
          ui::TextAnchor::MiddleLeft, kTopLeft);
    GameObject* bar = Box("LevelBar", panel, {16, -282}, {308, 14}, kTopLeft);
    bar->AddComponent<ui::Image>()->color = kBarBack;
    // Both fills cover the same bar, and "Current" is made second so that it lies on top. "Next"
    // therefore shows just where it reaches further than the current level.
    for (auto [name, color] :
         {std::pair{"Next", Color{0.95f, 0.85f, 0.25f, 0.6f}}, std::pair{"Current", kGreen}}) {
        GameObject* fill = Panel(name, bar, color);
        auto* image = fill->GetComponent<ui::Image>();
        // A filled image shows a fraction of its width, so the bar can follow a level without its
        // rectangle being resized.
        image->type = ui::Image::Type::Filled;
        image->fillMethod = ui::Image::FillMethod::Horizontal;
        image->raycastTarget = false;
        (std::string(name) == "Next" ? shop.m_NextUpgradeLVL : shop.m_CurrentUpgradeLVL) = image;
    }
    shop.m_ExtraInfo = Label("ExtraInfo", panel, "", 16, {16, -304}, {310, 22}, kMuted,
                             ui::TextAnchor::MiddleLeft, kTopLeft);
}

// Builds one button and one panel of rows per weapon class. The rows are recorded in the class's
// _ItemsInPanel as well as placed in the scene.
void WeaponTab(GameObject* canvas, Ref<Shop> ref, Shop& shop, Tab& tab) {
    GameObject* page = Panel("WeaponsTab", canvas, {0, 0, 0, 0});
    tab._Tab._Panel = page;
    GameObject* panel = Box("List", page, {24, -150}, {600, 520}, kTopLeft);
    const char* names[] = {"PRIMARY", "BACKUP", "MELEE", "SPECIAL", "PREMIUM"};
    for (int c = 0; c < 5; ++c) {
        // Buttons 114 wide at steps of 120 leave gaps of 6; the fifth ends at 594, inside the 600
        // of the panel.
        CustomButton b =
            TabButton("ChangeWeaponClass:" + std::to_string(c), panel, names[c], {c * 120.0f, 0},
                      {114, 48}, Call(ref, [c](Shop& s) { s.ChangeWeaponClass(c); }));
        // Anchor and pivot are both moved to the top left corner so that the offset given above
        // counts from there.
        Rect(b._Button.Get()).anchorMin = Rect(b._Button.Get()).anchorMax = kTopLeft;
        Rect(b._Button.Get()).pivot = kTopLeft;
        GameObject* rows = Box("Class" + std::to_string(c), panel, {0, -60}, {600, 460}, kTopLeft);
        b._Panel = rows;
        // Counts rows of this class alone. If ids 2 and 5 were its members, they would take places
        // 0 and 1 with no holes for the ids between.
        int index = 0;
        for (int id = 0; id < kWeaponClassCount; ++id)
            if (Shop::WeaponClass(id) == c)
                b._ItemsInPanel.push_back(WeaponRowObject(rows, id, index++));
        // Class 0 is the one shown at first, matching the class button that BuildShopScene
        // highlights.
        rows->SetActive(c == 0);
        tab._Classes.push_back(std::move(b));
    }
    StatsPanel(page, shop);
}

// A scrolling list in `panel`: child 0 the view, its child 0 the content named `name`.
CreateScrollList* ScrollList(GameObject* panel, const std::string& name, GameObject* rowTemplate,
                             int columns) {
    // Starts 60 units down, leaving room for the row of class buttons, and is masked so that rows
    // scrolled past its edge are cut off.
    GameObject* view = Box("List", panel, {0, -60}, {600, 460}, kTopLeft);
    view->AddComponent<ui::Image>()->color = kArea;
    view->AddComponent<ui::RectMask2D>();
    // The name matters: a clicked gear row learns its class from the name of this parent.
    GameObject* content = UiObject(name, view);
    // Stretched to the view's width and fixed at its top edge, with the pivot there too, so added
    // height extends downwards. It starts with no height.
    Rect(content).anchorMin = {0, 1};
    Rect(content).anchorMax = {1, 1};
    Rect(content).pivot = {0.5f, 1};
    Rect(content).sizeDelta = {0, 0};
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    scroll->content = &Rect(content);
    scroll->viewport = &Rect(view);
    auto* list = view->AddComponent<CreateScrollList>();
    list->m_SampleButton = rowTemplate;
    list->m_ContentPanel = content;
    // The widths fit the 600 of the view: three gear rows with two gaps take 3 * 188 + 16 = 580,
    // and five flags with four gaps take 5 * 108 + 32 = 572.
    list->m_Columns = columns;
    list->m_Spacing = {8, 8};
    // The row template was made in this panel earlier and would be child 0. Moving the view ahead
    // of it is what lets GearRows find the rows through first children.
    view->transform().SetAsFirstSibling();
    return list;
}

// A gear row: 0 name, 1 picture, 2 hidden, 3 the equipped marker.
GameObject* GearRowTemplate(GameObject* parent) {
    // The size given here sets how many columns fit, so a wider row needs the column count in
    // GearTab looked at too.
    GameObject* row = Box("GearRow", parent, {0, 0}, {188, 120}, kTopLeft);
    auto* image = row->AddComponent<ui::Image>();
    image->color = kRowDark;
    row->AddComponent<ui::Button>()->SetTargetGraphic(image);
    row->AddComponent<GearButton>();
    Label("Name", row, "", 18, {0, -44}, {180, 26}, kLight);
    GameObject* picture = Box("Picture", row, {0, 10}, {70, 70});
    auto* look = picture->AddComponent<ui::Image>();
    look->raycastTarget = false;
    look->preserveAspect = true;
    // Takes child index 2, which GearButtonClicked hides for owned items; the "EQUIPPED" label
    // after it must stay at 3.
    Label("New", row, "NEW", 14, {-8, -8}, {50, 18}, kAccent, ui::TextAnchor::MiddleRight,
          kTopRight)
        ->gameObject()
        .SetActive(false);
    Label("Equipped", row, "EQUIPPED", 13, {8, -8}, {90, 18}, kGreen, ui::TextAnchor::MiddleLeft,
          kTopLeft)
        ->gameObject()
        .SetActive(false);
    // The template is a sample for the list and not an item on offer, so it stays hidden.
    row->SetActive(false);
    return row;
}

// The flag picture fills the whole row and is itself the button's target graphic, so there are no
// child widgets to keep in order.
GameObject* FlagRowTemplate(GameObject* parent) {
    GameObject* row = Box("FlagRow", parent, {0, 0}, {108, 72}, kTopLeft);
    auto* image = row->AddComponent<ui::RawImage>();
    row->AddComponent<ui::Button>()->SetTargetGraphic(image);
    row->AddComponent<Flag>();
    row->SetActive(false);
    return row;
}

// Each class gets a button, a panel with its own hidden row template and a scrolling list. The
// lists are left empty here; InitGears fills the first four once catalogue and player data are
// there.
void GearTab(GameObject* canvas, Ref<Shop> ref, Shop& shop, Tab& tab) {
    GameObject* page = Panel("GearTab", canvas, {0, 0, 0, 0});
    tab._Tab._Panel = page;
    GameObject* panel = Box("List", page, {24, -150}, {600, 520}, kTopLeft);
    const char* captions[] = {"HEAD", "BODY", "FEET", "SKINS", "FLAGS"};
    // The first four must equal kGearNames in the gear code, in the same order. The captions above
    // are free to differ, as "FEET" does.
    const char* containers[] = {"Head", "Body", "Foot", "Skin", "Flags"};
    // Pointers to the controller's own fields, so the loop can store each list by class index.
    Ref<CreateScrollList>* lists[] = {&shop.m_HeadGearList, &shop.m_BodyGearList,
                                      &shop.m_FootGearList, &shop.m_SkinGearList, &shop.m_FlagList};
    for (int c = 0; c < 5; ++c) {
        CustomButton b =
            TabButton("ChangeGearsClass:" + std::to_string(c), panel, captions[c], {c * 120.0f, 0},
                      {114, 48}, Call(ref, [c](Shop& s) { s.ChangeGearsClass(c); }));
        Rect(b._Button.Get()).anchorMin = Rect(b._Button.Get()).anchorMax = kTopLeft;
        Rect(b._Button.Get()).pivot = kTopLeft;
        // Covers the area of the class buttons too, but has no image of its own to catch clicks
        // meant for them.
        GameObject* classPanel =
            Box("GearClass" + std::to_string(c), panel, {0, 0}, {600, 520}, kTopLeft);
        GameObject* rowTemplate =
            c == 4 ? FlagRowTemplate(classPanel) : GearRowTemplate(classPanel);
        *lists[c] = ScrollList(classPanel, containers[c], rowTemplate, c == 4 ? 5 : 3);
        b._Panel = classPanel;
        // Unlike the weapon classes, none is open at first; ChangeGearsClass opens one.
        classPanel->SetActive(false);
        tab._Classes.push_back(std::move(b));
    }
    page->SetActive(false);
}

// A boost row: 0 name, 1 effect, 2 unused, 3 price block (0 price, 1 coin icon, 2 gem
// icon), 4 the timer box (its child 0 the counter).
void BoostsTab(GameObject* canvas, Ref<Shop> ref, Tab& tab) {
    GameObject* page = Panel("BoostsTab", canvas, {0, 0, 0, 0});
    tab._Tab._Panel = page;
    GameObject* panel = Box("List", page, {24, -150}, {600, 520}, kTopLeft);
    // The row's name is the boost index. Rows are 72 high at steps of 80, so row 2 starts at -160.
    for (int i = 0; i < InventoryController::kBoostCount; ++i) {
        GameObject* row = Box(std::to_string(i), panel, {0, -i * 80.0f}, {600, 72}, kTopLeft);
        auto* image = row->AddComponent<ui::Image>();
        image->color = kRowDark;
        // The listener is owned by a button on this same row, so it holds the row through a Ref
        // and not as a raw pointer.
        Ref<GameObject> self(row);
        auto* button = row->AddComponent<ui::Button>();
        button->SetTargetGraphic(image);
        button->onClick.AddPersistentListener([ref, self] {
            if (Shop* s = ref.Get()) s->BoostButtonClicked(self.Get());
        });
        Label("Name", row, "", 22, {14, 14}, {300, 30}, kLight, ui::TextAnchor::MiddleLeft,
              {0, 0.5f});
        Label("Effect", row, "", 17, {14, -16}, {380, 24}, kMuted, ui::TextAnchor::MiddleLeft,
              {0, 0.5f});
        // An empty box that holds child index 2, so that the price block stays at 3 and the timer
        // at 4.
        Box("Spare", row, {0, 0}, {0, 0});
        GameObject* block = Box("Price", row, {-12, 0}, {140, 40}, {1, 0.5f});
        Label("Value", block, "", 22, {-30, 0}, {100, 40}, kLight, ui::TextAnchor::MiddleRight,
              {1, 0.5f});
        // Coin first, then gem, the reverse of a weapon row's block.
        for (auto [name, color] : {std::pair{"Coin", Shop::CurrencyColor(MoneyType::Coin)},
                                   std::pair{"Gem", Shop::CurrencyColor(MoneyType::Gem)}}) {
            GameObject* icon = Box(name, block, {0, 0}, {22, 22}, {1, 0.5f});
            auto* img = icon->AddComponent<ui::Image>();
            img->color = color;
            img->raycastTarget = false;
            icon->SetActive(false);
        }
        block->SetActive(false);
        // Shares its place at the right edge with the price block. Both start hidden, and showing
        // the two together would overlap their texts.
        GameObject* timer = Box("Timer", row, {-12, 0}, {160, 40}, {1, 0.5f});
        ui::Text* counter = Label("Counter", timer, "", 22, {0, 0}, {160, 40}, kAccent,
                                  ui::TextAnchor::MiddleRight);
        // The counter component sits on the label itself, which makes it reachable as child 0 of
        // the timer box.
        counter->gameObject().AddComponent<TimeCounter>()->m_CounterText = counter;
        timer->SetActive(false);
        // Stored with the tab itself, because boosts have no classes to hold their rows.
        tab._Tab._ItemsInPanel.push_back(row);
    }
    page->SetActive(false);
}

// Buy, upgrade, the equip beside upgrade and the one alone, unequip, open loot; with the
// refusal line above them.
void ActionButtons(GameObject* canvas, Ref<Shop> ref, Shop& shop) {
    GameObject* area = Box("Actions", canvas, {-24, 24}, {340, 150}, kBottomRight);
    // Captures the locals by reference, which is fine as it is called within this function alone;
    // the action is copied into the listener by Call. Each button starts hidden, and the
    // controller shows those that suit the selected row.
    auto make = [&](const std::string& name, const std::string& caption, Vector2 at, Vector2 size,
                    Action action, Color color) {
        GameObject* b =
            &MakeButton(name, area, caption, at, size, Call(ref, action), color)->gameObject();
        b->SetActive(false);
        return b;
    };
    shop.m_BuyButton = make(
        "BuyButtonClicked", "BUY", {0, -30}, {340, 64}, [](Shop& s) { s.BuyButtonClicked(); },
        kGreen);
    // Shares the line with the small equip button: about the centre, this one spans -170 to 54 and
    // the other 62 to 170, which makes the full 340 with a gap of 8.
    shop.m_UpgradeButton = make(
        "UpgradeButtonClicked", "Upgrade", {-58, -30}, {224, 64},
        [](Shop& s) { s.UpgradeButtonClicked(); }, kAccent);
    // "Upgrade to LVL 10" on one line.
    shop.m_UpgradeButton->transform().GetChild(0)->gameObject().GetComponent<ui::Text>()->fontSize =
        22;
    shop.m_LeftEquipButton = make(
        "EquipButtonClicked", "EQUIP", {116, -30}, {108, 64},
        [](Shop& s) { s.EquipButtonClicked(); }, kBlue);
    // Same object name and same action as the small equip button. The two differ in place and
    // size, so code must tell them apart by the controller's fields and not by name.
    shop.m_RightEquipButton = make(
        "EquipButtonClicked", "EQUIP", {0, -30}, {340, 64}, [](Shop& s) { s.EquipButtonClicked(); },
        kBlue);
    shop.m_DeEquipButton = make(
        "DeEquipButtonClicked", "UNEQUIP", {0, -30}, {340, 64},
        [](Shop& s) { s.DeEquipButtonClicked(); }, kLight);
    shop.m_OpenLootButton = make(
        "OpenLootBox", "OPEN A BOX", {0, -30}, {340, 64}, [](Shop& s) { s.OpenLootBox(); }, kBlue);
    // Sits from 12 to 68 above the centre, while the buttons end at 2, so a message does not cover
    // them.
    ui::Text* refusal =
        Label("Refusal", area, "", 20, {0, 40}, {340, 56}, Color{1, 0.45f, 0.40f, 1});
    refusal->gameObject().SetActive(false);
    shop.m_RefusalText = refusal;
}

}  // namespace

void BuildShopScene() {
    ui::EventSystem::Get();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->clearColor = kBackdrop;

    GameObject* canvas = MakeCanvas("Shop");
    // The controller lives on the canvas object, so the children it finds under its own transform
    // are the shop's widgets.
    auto* shop = canvas->AddComponent<ShopController>();
    Ref<Shop> ref(shop);

    MakeButton("BackToMainMenu", canvas, "BACK", {24, -20}, {160, 56},
               Call(ref, [](Shop& s) { s.BackToMainMenu(); }), kLight, kTopLeft);
    Label("Title", canvas, "SHOP", 40, {200, -20}, {240, 56}, kAccent, ui::TextAnchor::MiddleLeft,
          kTopLeft);
    BuildCoinGemInfo(canvas, {-24, -20});
    rewards::BuildShopFreeCoin(canvas, {-24, -88}, {1, 1});

    const char* tabNames[] = {"WEAPONS", "GEAR", "BOOSTS"};
    // Sized before the builders run, because they receive references to the elements and a later
    // growth of the vector would leave those dangling. The order matches kWeaponTab, kGearTab and
    // kBoostTab.
    shop->m_AllTabs.resize(3);
    for (int t = 0; t < 3; ++t) {
        // Starts at 24, 230 and 436: 200 wide with gaps of 6.
        CustomButton b =
            TabButton("ChangeTab:" + std::to_string(t), canvas, tabNames[t], {24 + t * 206.0f, -88},
                      {200, 52}, Call(ref, [t](Shop& s) { s.ChangeTab(t); }));
        Rect(b._Button.Get()).anchorMin = Rect(b._Button.Get()).anchorMax = kTopLeft;
        Rect(b._Button.Get()).pivot = kTopLeft;
        // Just the button is stored here; the page builders below set the panel of the same entry.
        shop->m_AllTabs[static_cast<std::size_t>(t)]._Tab._Button = b._Button;
    }
    WeaponTab(canvas, ref, *shop, shop->m_AllTabs[0]);
    GearTab(canvas, ref, *shop, shop->m_AllTabs[1]);
    BoostsTab(canvas, ref, shop->m_AllTabs[2]);
    BuildShopPreview(camera, canvas, *shop);
    // The open tab and class as the scene starts: weapons, primary.
    GameObject* weaponsButton = shop->m_AllTabs[0]._Tab._Button.Get();
    // Gives the same marks as a class change does, the selected colour and the bar at child 0,
    // since no click has happened yet to set them.
    weaponsButton->GetComponent<ui::Image>()->color = shop->m_TabSelectedColor;
    weaponsButton->transform().GetChild(0)->gameObject().SetActive(true);
    GameObject* primary = shop->m_AllTabs[0]._Classes[0]._Button.Get();
    primary->GetComponent<ui::Image>()->color = shop->m_TabSelectedColor;
    primary->transform().GetChild(0)->gameObject().SetActive(true);

    ActionButtons(canvas, ref, *shop);

    // Made after the tabs and the action buttons so that it lies over them when shown.
    GameObject* overlay = Panel("Panel_Purchase", canvas, {0, 0, 0, 0.35f});
    overlay->SetActive(false);
    shop->m_PurchasePanel = overlay;
    // The cover shown while leaving: the controller object's last child.
    GameObject* cover = Panel("Cover", canvas, kBackdrop);
    // OpenLootBox switches this on by its position, so a widget added to the canvas after it would
    // be shown in its place.
    cover->SetActive(false);
    // Gets a canvas of its own, which also leaves the cover as the last child of the shop's
    // canvas.
    rewards::BuildVideoRewardDialog(MakeCanvas("VideoCanvas", 20));
}

// Ties the scene's name to its builder, so this has to run before the shop is loaded by that name.
void RegisterShopScene() {
    engine::SceneManager::Register(SceneName::Shop, BuildShopScene);
}

}  // namespace menus
