// The shop's gear tab, the preview and the boosts tab.
#include <algorithm>

#include "core/ItemContainer.h"
#include "menus/GearSwitcher.h"
#include "menus/MenuPlayer.h"
#include "menus/TimeCounter.h"
#include "tests/menus/shop_fixture.h"

namespace shoptest {
namespace {

// Rows and panels are read by child position. In a boost row child 1 is the description, 3 the
// price block and 4 the timer box.
engine::GameObject* Child(engine::GameObject* go, int i) {
    return &go->transform().GetChild(i)->gameObject();
}

class ShopGearTest : public ShopTest {
protected:
    void SetUp() override {
        // Has to run first, because it loads the profile that is changed further down.
        ShopTest::SetUp();
        IC::m_HeadGears.assign(3, Gear{});
        IC::m_BodyGears.assign(3, Gear{});
        IC::m_FootGears.assign(3, Gear{});
        IC::m_Skins.assign(3, Skin{});
        // Every boost costs 100, lasts one hour and gives 10 percent; number 5 is priced in gems
        // and the others in coins.
        for (int i = 0; i < IC::kBoostCount; ++i) {
            Boost b;
            b.m_BuyPrice = 100;
            b.m_BoostDuration = 1;
            b.m_BoostCount = 10;
            b.m_Name = "Boost" + std::to_string(i);
            b.m_Currency = i == 5 ? MoneyType::Gem : MoneyType::Coin;
            IC::m_Boosts.push_back(b);
        }
        PlayerData& p = *IC::m_PlayerData;
        // Body gear 1 and 2 are owned and 0 is not. The worn set is head, body, foot, with -1 for
        // an empty place, so only body gear 1 is on.
        p.GetBodyGear() = {1, 2};
        p.GetCurrentCostums() = {-1, 1, -1};
        p.m_BoughtSkins = std::vector<int>{0};
        p.m_PlayerSkinID = 0;
        ItemContainer::RegisterTemplate();
        engine::Object::Instantiate(ItemContainer::kTemplateName);
        // An empty scene is enough for the loot button to have somewhere to go.
        engine::SceneManager::Register("Chest_Menu", [] {});
    }
    // The rows of a gear class in id order.
    std::vector<engine::GameObject*> Rows(int c) {
        engine::GameObject* panel =
            shop->m_AllTabs[1]._Classes[static_cast<std::size_t>(c)]._Panel.Get();
        // The rows sit two levels down, in the first child of the panel's first child.
        engine::GameObject* content = Child(Child(panel, 0), 0);
        std::vector<engine::GameObject*> rows;
        for (int i = 0; i < content->transform().ChildCount(); ++i)
            rows.push_back(Child(content, i));
        return rows;
    }
    static bool Showing(engine::GameObject* holder, int id) {
        // The preview holder has one child per item id. An id past the last child counts as not
        // showing instead of reading outside the list.
        return id < holder->transform().ChildCount() && Child(holder, id)->ActiveSelf();
    }
    engine::GameObject* BoostRow(int i) {
        return shop->m_AllTabs[2]._Tab._ItemsInPanel[static_cast<std::size_t>(i)].Get();
    }
    static std::string CounterText(engine::GameObject* row) {
        return Child(Child(row, 4), 0)->GetComponent<ui::Text>()->text;
    }
};

TEST_F(ShopGearTest, TheEquippedBodyGearUnequipsAndIsReselectedAsOwned) {
    OpenShop();
    shop->ChangeTab(1);
    shop->ChangeGearsClass(1);
    ASSERT_EQ(Rows(1).size(), 3u);
    // Opening a class selects the equipped item, here 1, and offers to take it off instead of
    // putting it on.
    EXPECT_EQ(shop->m_SelectedButtonID, 1);
    EXPECT_TRUE(Shown(shop->m_DeEquipButton));
    EXPECT_FALSE(Shown(shop->m_RightEquipButton));
    EXPECT_TRUE(Child(Rows(1)[1], 3)->ActiveSelf()) << "equipped marker";
    ASSERT_TRUE(Press("DeEquipButtonClicked"));
    EXPECT_EQ(IC::m_PlayerData->GetCurrentCostums()[1], -1);
    // The change is looked for in the stored text, so it has to be saved by the press itself and
    // not at some later point.
    EXPECT_NE(Saved().find("\"m_CurrentCostums\":[-1,-1,-1]"), std::string::npos);
    // Nothing is worn now, yet the selection stays on item 1 instead of falling back to 0. As the
    // item is still owned, the equip button takes the place of the other.
    EXPECT_EQ(shop->m_SelectedButtonID, 1);
    EXPECT_FALSE(Shown(shop->m_DeEquipButton));
    EXPECT_TRUE(Shown(shop->m_RightEquipButton));
    ASSERT_TRUE(Press("EquipButtonClicked"));
    EXPECT_EQ(IC::m_PlayerData->GetCurrentCostums()[1], 1);
}

TEST_F(ShopGearTest, SkinsEquipButNeverUnequip) {
    // Skin 0 is owned and worn from the set-up; owning 2 as well gives the test something to
    // change to.
    IC::m_PlayerData->m_BoughtSkins->push_back(2);
    OpenShop();
    shop->ChangeTab(1);
    shop->ChangeGearsClass(3);
    EXPECT_EQ(shop->m_SelectedButtonID, 0);
    EXPECT_FALSE(Shown(shop->m_DeEquipButton));
    shop->GearButtonClicked(Rows(3)[2]);
    ASSERT_TRUE(Shown(shop->m_RightEquipButton));
    shop->EquipButtonClicked();
    EXPECT_EQ(IC::m_PlayerData->m_PlayerSkinID, 2);
    // A player has to wear some skin, so changing it offers no way to take the new one off.
    EXPECT_FALSE(Shown(shop->m_DeEquipButton));
}

TEST_F(ShopGearTest, AnItemNotOwnedLeadsToTheLegendaryBoxAfterTheClickAndASecond) {
    OpenShop();
    shop->ChangeTab(1);
    shop->ChangeGearsClass(1);
    // Item 0 is the body gear not owned. Selecting it dresses the preview but leaves the profile
    // as it was, which the check on the worn set confirms.
    shop->GearButtonClicked(Rows(1)[0]);
    EXPECT_TRUE(Shown(shop->m_OpenLootButton));
    EXPECT_FALSE(Shown(shop->m_RightEquipButton));
    EXPECT_FALSE(Shown(shop->m_DeEquipButton));
    EXPECT_TRUE(Showing(GearSwitcher::m_Instance->m_Body.Get(), 0)) << "the preview wears it";
    shop->EquipButtonClicked();  // not owned: nothing
    EXPECT_EQ(IC::m_PlayerData->GetCurrentCostums()[1], 1);
    ASSERT_TRUE(Press("OpenLootBox"));
    EXPECT_EQ(IC::m_LootToOpen, 2);
    // After 0.8 seconds the shop must still be open, and after 1.2 in all the chest scene must
    // have replaced it. The change therefore falls between the two.
    world.StepSeconds(0.8f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), SceneName::Shop);
    world.StepSeconds(0.4f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Chest_Menu");
}

TEST_F(ShopGearTest, ChangingTabOrClassPutsTheEquippedSetBackOnThePreview) {
    OpenShop();
    GearSwitcher* gear = GearSwitcher::m_Instance;
    ASSERT_NE(gear, nullptr);
    EXPECT_TRUE(Showing(gear->m_Body.Get(), 1));
    shop->ChangeTab(1);
    shop->ChangeGearsClass(1);
    shop->GearButtonClicked(Rows(1)[2]);
    EXPECT_TRUE(Showing(gear->m_Body.Get(), 2));
    EXPECT_FALSE(Showing(gear->m_Body.Get(), 1));
    // Trying on gear 2 changed the preview alone. Leaving the class reads the worn set again, so
    // body 1 returns.
    shop->ChangeGearsClass(0);
    EXPECT_TRUE(Showing(gear->m_Body.Get(), 1));
    shop->GearButtonClicked(Rows(0)[2]);
    EXPECT_TRUE(Showing(gear->m_Head.Get(), 2));
    shop->ChangeTab(0);
    // No head gear is worn, so going back to the set means that the tried-on one disappears and
    // nothing replaces it.
    EXPECT_FALSE(Showing(gear->m_Head.Get(), 2));
}

TEST_F(ShopGearTest, IdsOutsideTheListsSelectNothingForeignAndNeverCrash) {
    // Covers an id far too high, a negative one other than -1, and 3, which is just past the last
    // of three items. The skin id 64 is out of range too. Each class has to fall back to item 0.
    IC::m_PlayerData->GetCurrentCostums() = {99, -7, 3};
    IC::m_PlayerData->m_PlayerSkinID = 64;
    OpenShop();
    shop->ChangeTab(1);
    for (int c = 0; c < 4; ++c) {
        shop->ChangeGearsClass(c);
        EXPECT_EQ(shop->m_SelectedButtonID, 0) << c;
    }
    // Leaving the tab dresses the preview from the same bad ids, so that path is run as well.
    shop->ChangeTab(0);
}

TEST_F(ShopGearTest, AFlagRequestOpensTheFlagPickerAndIsServedOnce) {
    // The request is set before the scene loads, because the shop reads it while opening.
    IC::m_ShopTabToOpen = ShopTabID::Flag;
    OpenShop();
    EXPECT_EQ(shop->m_CurrentTab, 1);
    EXPECT_EQ(shop->m_CurrentTabClass, 4);
    // Count stands for no request. Without this reset the next visit to the shop would open the
    // flags again.
    EXPECT_EQ(IC::m_ShopTabToOpen, ShopTabID::Count);
    EXPECT_FALSE(Shown(shop->m_OpenLootButton));
    EXPECT_TRUE(Shown(shop->m_AllTabs[1]._Classes[4]._Panel));
}

TEST_F(ShopGearTest, DraggingAcrossThePreviewTurnsIt) {
    OpenShop();
    engine::GameObject* area = Named("PreviewDrag");
    ASSERT_TRUE(shop->m_MenuPlayer.Get());
    const float before = shop->m_MenuPlayer->transform().LocalEulerAngles().y;
    const engine::Vector2 c = TestInput::CenterOf(area);
    TestInput::Drag(world, c, {c.x + 100, c.y}, 5);
    const float after = shop->m_MenuPlayer->transform().LocalEulerAngles().y;
    // The absolute difference leaves the direction open, and an angle that wraps past 360 still
    // passes.
    EXPECT_GT(std::abs(after - before), 5.0f);
}

TEST_F(ShopGearTest, ARunningBoostCountsDownFromTheFetchedTimeAndEndsItself) {
    // Started at 09:30 and lasting one hour, the boost ends at 10:30. The fake server says 10:00,
    // so 30 minutes are left and the first tick shows 00:29:59.
    IC::m_PlayerData->GetBoostActivateTime()[1] = "2026-12-26 09:30:00";
    OpenShop();
    shop->ChangeTab(2);
    world.Step(3);  // the server time arrives and the first tick runs
    EXPECT_EQ(CounterText(BoostRow(1)), "00:29:59");
    EXPECT_EQ(Child(BoostRow(1), 1)->GetComponent<ui::Text>()->text, "+10% Boost1 for 1 hour");
    EXPECT_FALSE(Child(BoostRow(1), 3)->ActiveSelf()) << "no price while running";
    shop->BoostButtonClicked(BoostRow(1));
    EXPECT_FALSE(Shown(shop->m_BuyButton));
    world.StepSeconds(2.0f);
    EXPECT_EQ(CounterText(BoostRow(1)), "00:29:57");
    // The counter stands at 29:57, which is 1797 seconds. This steps 1798, one second past the
    // end.
    world.StepSeconds(29 * 60 + 58);
    EXPECT_EQ(IC::m_PlayerData->GetBoostActivateTime()[1], "");
    EXPECT_FALSE(Child(BoostRow(1), 4)->ActiveSelf()) << "timer box hidden";
    engine::GameObject* block = Child(BoostRow(1), 3);
    // Once the boost has ended, the price block comes back with its amount and currency icon, and
    // the start time is cleared from the profile.
    EXPECT_TRUE(block->ActiveSelf());
    EXPECT_EQ(Child(block, 0)->GetComponent<ui::Text>()->text, "100");
    EXPECT_TRUE(Child(block, 1)->ActiveSelf()) << "coin icon";
    EXPECT_TRUE(Shown(shop->m_BuyButton)) << "the selected boost can be bought again";
}

TEST_F(ShopGearTest, ABoostEndedElsewhereStopsTheTimer) {
    IC::m_PlayerData->GetBoostActivateTime()[0] = "2026-12-26 09:30:00";
    OpenShop();
    shop->ChangeTab(2);
    world.Step(3);
    // Half an hour is still left on the clock, so the emptied start time is the one thing that can
    // stop the timer. It is noticed at a later tick, hence the 1.5 seconds.
    IC::m_PlayerData->GetBoostActivateTime()[0] = "";  // the process-wide poll ended it
    world.StepSeconds(1.5f);
    EXPECT_FALSE(Child(BoostRow(0), 4)->ActiveSelf());
    EXPECT_TRUE(Child(BoostRow(0), 3)->ActiveSelf());
    EXPECT_TRUE(Shown(shop->m_BuyButton));
}

TEST_F(ShopGearTest, BuyInTheBoostsTabBuysTheSelectedBoostOnTheServerClock) {
    OpenShop();
    shop->ChangeTab(2);
    world.Step(3);
    // The boost costs 100 gems, so 99 must buy nothing and take nothing.
    IC::GemBalance = 99;
    shop->BoostButtonClicked(BoostRow(5));
    ASSERT_TRUE(Shown(shop->m_BuyButton));
    shop->BuyButtonClicked();
    EXPECT_EQ(IC::m_PlayerData->GetBoostActivateTime()[5], "") << "one gem short";
    EXPECT_EQ(IC::GemBalance, 99);
    // Exactly the price: an equal balance has to be enough and ends at 0.
    IC::CoinBalance = 100;
    world.Step();
    shop->BoostButtonClicked(BoostRow(3));
    ASSERT_TRUE(Press("BuyButtonClicked"));
    EXPECT_EQ(IC::CoinBalance, 0);
    // The start time is the fake server's clock, not the time of the machine running the test.
    EXPECT_EQ(IC::m_PlayerData->GetBoostActivateTime()[3], "2026-12-26 10:00:00");
    EXPECT_NE(Saved().find("2026-12-26 10:00:00"), std::string::npos);
    EXPECT_FALSE(Shown(shop->m_BuyButton));
    EXPECT_FALSE(Child(BoostRow(3), 3)->ActiveSelf());
    world.Step();
    EXPECT_EQ(CounterText(BoostRow(3)), "00:59:59") << "the first tick at once";
    // The price is affordable again, so only the running boost can be what stops the second
    // purchase.
    IC::CoinBalance = 100;
    world.Step();
    shop->BuyButtonClicked();  // running: nothing
    EXPECT_EQ(IC::CoinBalance, 100);
}

TEST(TimeCounterText, DaysShowBeforeTheHours) {
    EXPECT_EQ(TimeCounter::LeftText(59), "00:00:59");
    // 26 hours are one day and two hours. Below a day the day part is left out, and a negative
    // rest is shown as zero.
    EXPECT_EQ(TimeCounter::LeftText(3600 * 26), "1d 02:00:00");
    EXPECT_EQ(TimeCounter::LeftText(-5), "00:00:00");
}

}  // namespace
}  // namespace shoptest
