// Gear rows of the shop's lists and the rows' clicks reaching the shop.
#include <gtest/gtest.h>

#include "core/UiLayout.h"
#include "menus/ButtonClicker.h"
#include "menus/CreateScrollList.h"
#include "menus/GearButton.h"
#include "menus/ShopRows.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

namespace {

using engine::Color;
using engine::GameObject;

// The plain colour is the sample row's own image colour and differs from both shop colours, so a
// row nobody tinted can be told from one that took a shop colour.
const Color kBought{0, 1, 0, 1}, kSelected{0, 0, 1, 1}, kPlain{0.5f, 0.5f, 0.5f, 1};

// Stands in for the shop: being a component as well as a ShopRows, it only has to be created on an
// object for rows to reach it. It acts on nothing and just records the clicked row's name. Gear
// and weapons have separate lists, so a click sent to the wrong handler shows up.
struct ShopProbe : engine::Component, ShopRows {
    std::vector<std::string> gear, weapons;
    Color BoughtButtonColor() const override { return kBought; }
    Color SelectedButtonColor() const override { return kSelected; }
    void GearButtonClicked(GameObject* row) override { gear.push_back(row->Name()); }
    void WeaponButtonClicked(GameObject* row) override { weapons.push_back(row->Name()); }
};

class ShopRowsTest : public ::testing::Test {
protected:
    // Builds the sample row by hand. The order in which its children are made matters, because the
    // tests read them by index: 0 is the name, 1 the picture, 2 the price and 3 the equipped mark.
    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        GameObject* canvas = uilayout::MakeCanvas("Canvas");
        content = uilayout::UiObject("Content", canvas);
        list = canvas->AddComponent<CreateScrollList>();
        list->m_ContentPanel = content;
        GameObject* row = uilayout::Box("GearRow", canvas, {0, 0}, {200, 200});
        // The depth of 30 is there to be undone: the rows are later expected at z 0, which would
        // prove nothing if the sample already stood there.
        row->transform().SetLocalPosition({0, 0, 30});
        row->AddComponent<ui::Image>()->color = kPlain;
        row->AddComponent<ui::Button>();
        row->AddComponent<GearButton>();
        uilayout::Label("Name", row, "", 20, {0, 0}, {100, 30});
        uilayout::UiObject("Picture", row)->AddComponent<ui::Image>();
        uilayout::UiObject("Price", row);
        // The mark starts hidden, so a row that shows it must have had it switched on while being
        // filled.
        uilayout::UiObject("Equipped", row)->SetActive(false);
        row->SetActive(false);
        list->m_SampleButton = row;
    }
    GameObject* Row(int i) const { return &content->transform().GetChild(i)->gameObject(); }
    static GameObject* Child(GameObject* row, int i) {
        return &row->transform().GetChild(i)->gameObject();
    }

    TestWorld world;
    GameObject* content = nullptr;
    CreateScrollList* list = nullptr;
};

TEST_F(ShopRowsTest, GearRowsTakeTheShopsColoursSelectedOverBought) {
    auto* shop = GameObject::Create("Shop")->AddComponent<ShopProbe>();
    // The three calls cover neither flag, bought only, and both flags. The last must end in the
    // selected colour, which shows that selection wins over bought.
    list->PopulateGearList("hat_3", 500, "Hat", MoneyType::Gem, 3, false, false);
    list->PopulateGearList("hat_4", 0, "Cap", MoneyType::Coin, 4, false, true);
    list->PopulateGearList("hat_5", 0, "Helmet", MoneyType::Coin, 5, true, true);
    struct Want {
        const char* name;
        Color color;
        bool mark;
    };
    const Want want[] = {{"3", kPlain, false}, {"4", kBought, false}, {"5", kSelected, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameObject* row = Row(i);
        // A row is named after its number, the fifth argument, so 3 becomes "3". That name is what
        // the click test below reads back from the probe.
        EXPECT_EQ(row->Name(), want[i].name);
        EXPECT_EQ(row->GetComponent<ui::Image>()->color, want[i].color);
        EXPECT_EQ(Child(row, 3)->ActiveSelf(), want[i].mark);
        // The price child is hidden on each row, even on the first, which has a price of 500 and
        // is not bought.
        EXPECT_FALSE(Child(row, 2)->ActiveSelf());
        EXPECT_EQ(row->transform().LocalPosition().z, 0);
    }
    EXPECT_EQ(Child(Row(2), 0)->GetComponent<ui::Text>()->text, "Helmet");
    EXPECT_EQ(Child(Row(0), 1)->GetComponent<ui::Image>()->sprite, "hat_3");

    // Invoking the button's own event, not the shop's method, also proves that the filled row was
    // wired to the shop.
    Row(1)->GetComponent<ui::Button>()->onClick.Invoke();
    EXPECT_EQ(shop->gear, std::vector<std::string>{"4"});
}

TEST_F(ShopRowsTest, AWeaponRowsClickReachesTheShopAndWithoutAShopNothingHappens) {
    // This row goes straight under the content panel and becomes child 0, which is why the gear
    // row added later is read as child 1.
    GameObject* weaponRow = uilayout::Box("12", content, {0, 0}, {100, 40});
    weaponRow->AddComponent<ui::Button>();
    weaponRow->AddComponent<ButtonClicker>();
    weaponRow->GetComponent<ui::Button>()->onClick.Invoke();  // no shop: nothing
    // Both flags are set, so with a shop present the row would be in the selected colour. It stays
    // plain here, yet its equipped mark is still shown, since the mark needs no shop.
    list->PopulateGearList("", 0, "Hat", MoneyType::Coin, 7, true, true);
    GameObject* gearRow = &content->transform().GetChild(1)->gameObject();
    EXPECT_EQ(gearRow->GetComponent<ui::Image>()->color, kPlain);  // no colours without a shop
    EXPECT_TRUE(Child(gearRow, 3)->ActiveSelf());

    // The shop appears only after the row was built and clicked once, so the second click works
    // only if the shop is looked up late enough to find it.
    auto* shop = GameObject::Create("Shop")->AddComponent<ShopProbe>();
    weaponRow->GetComponent<ui::Button>()->onClick.Invoke();
    EXPECT_EQ(shop->weapons, std::vector<std::string>{"12"});
    EXPECT_TRUE(shop->gear.empty());
}

}  // namespace
