// The shop's weapon tab: rows, selection, buying, upgrading and equipping.
#include <algorithm>

#include "core/GameProps.h"
#include "core/ItemContainer.h"
#include "platform/input/input.h"
#include "platform/script/events.h"
#include "platform/ui/rect_transform.h"
#include "tests/menus/shop_fixture.h"

namespace shoptest {
namespace {

bool Has(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Weapon rows are read by child index throughout: 0 is the name, 1 the icon, 2 the equipped
// marker, 3 the price and 4 the top-level marker. Inside the price, 0 is the text, 1 the gem icon
// and 2 the coin icon.
engine::GameObject* Child(engine::GameObject* go, int i) {
    return &go->transform().GetChild(i)->gameObject();
}

TEST_F(ShopTest, OpensOnThePrimaryWeaponWithItsStats) {
    // Set before the shop opens, so the zero found later, both live and in the saved text, can
    // only come from opening it.
    IC::m_PlayerData->m_NewItemsFromLoot = 2;
    OpenShop();
    EXPECT_EQ(shop->m_SelectedButtonID, 0);
    EXPECT_EQ(Text(shop->m_WeaponName), "W0");
    // The weapon is owned, so the gain to the next level is appended even when it is nothing, here
    // +0.0.
    EXPECT_EQ(Text(shop->m_WeaponRate), "60.0<color=yellow>+0.0</color>");
    EXPECT_TRUE(Shown(shop->m_UpgradeButton));
    EXPECT_EQ(IC::m_PlayerData->m_NewItemsFromLoot, 0);
    EXPECT_NE(Saved().find("\"m_NewItemsFromLoot\":0"), std::string::npos);
    // Row 2 (not owned) offers its price in gems, in the gems' colour.
    engine::GameObject* row = Named("2");
    engine::GameObject* price = Child(Child(row, 3), 0);
    // The prices seen in these tests are 100 plus the weapon's id: 102 for weapon 2 and 105 for
    // weapon 5.
    EXPECT_EQ(price->GetComponent<ui::Text>()->text, "102");
    EXPECT_EQ(price->GetComponent<ui::Text>()->color,
              ShopController::CurrencyColor(MoneyType::Gem));
    EXPECT_TRUE(Child(Child(row, 3), 1)->ActiveSelf()) << "gem icon";
    EXPECT_FALSE(Child(Child(row, 3), 2)->ActiveSelf()) << "coin icon";
    EXPECT_TRUE(Child(Named("0"), 2)->ActiveSelf()) << "equipped marker";
}

TEST_F(ShopTest, EveryWeaponRowShowsItsWeaponsIconBesideItsName) {
    // The template must be registered before it can be instantiated by name, and the container
    // must exist before the shop opens so that the rows can take their sprites from it.
    ItemContainer::RegisterTemplate();
    engine::Object::Instantiate(ItemContainer::kTemplateName);
    ASSERT_NE(ItemContainer::m_Instance, nullptr);
    OpenShop();
    const auto& sprites = ItemContainer::m_Instance->GetWeaponSprite();
    for (int id : {0, 2, 5}) {  // rows of the primary class on show
        engine::GameObject* row = Named(std::to_string(id));
        ASSERT_NE(row, nullptr);
        const auto* icon = Child(row, 1)->GetComponent<ui::Image>();
        ASSERT_NE(icon, nullptr) << id;
        // The sprite list is indexed by weapon id, not by the row's place in the list, so ids 0, 2
        // and 5 would expose a mix-up of the two.
        EXPECT_EQ(icon->sprite, sprites[static_cast<size_t>(id)]);
        EXPECT_TRUE(icon->preserveAspect);
        EXPECT_FALSE(icon->raycastTarget) << "a click still reaches the row";
        // The icon sits left of the name, clear of it.
        const engine::Rect i = Child(row, 1)->GetComponent<ui::RectTransform>()->ScreenRect();
        const engine::Rect n = Child(row, 0)->GetComponent<ui::RectTransform>()->ScreenRect();
        // The icon's right edge may touch the name's left edge but not pass it.
        EXPECT_LE(i.x + i.width, n.x) << id;
    }
}

TEST_F(ShopTest, BuyingWithExactlyThePriceEquipsItAndKeepsTheOldOne) {
    OpenShop();
    // Exactly the price: a comparison that asked for more than the price would refuse this
    // purchase.
    IC::CoinBalance = 105;
    Select(5);  // a primary weapon for 105 coins
    ASSERT_TRUE(Shown(shop->m_BuyButton));
    std::vector<nlohmann::ordered_json> events;
    // The listener is added only after opening and selecting, so the single event expected below
    // is the one raised by the press.
    const int listener =
        script::Events::AddListener([&](const nlohmann::ordered_json& e) { events.push_back(e); });
    ASSERT_TRUE(Press("BuyButtonClicked"));
    script::Events::RemoveListener(listener);
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_TRUE(Has(Bought(), 5));
    EXPECT_TRUE(Has(Bought(), 0)) << "the old primary stays bought";
    EXPECT_EQ(Equipped()[0], 5);
    // Parsing the stored text instead of reading the live profile proves that the new balance and
    // the collector count had reached storage with the purchase.
    const std::optional<PlayerData> saved = PlayerData::FromJsonText(Saved());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_CoinsCount, 0);
    EXPECT_EQ((*saved->m_AchievmentStats)[static_cast<int>(AchievementType::collector)], 1)
        << "the count is saved with the weapon";
    EXPECT_FALSE(Shown(shop->m_PurchasePanel));
    // Buying turns the selected weapon into an owned one, so the purchase panel gives way to the
    // upgrade button without a new selection.
    EXPECT_TRUE(Shown(shop->m_UpgradeButton));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["ev"], "purchase");
    EXPECT_EQ(events[0]["kind"], "weapon");
    EXPECT_EQ(events[0]["id"], 5);
    EXPECT_EQ(events[0]["price"], 105);
    EXPECT_EQ(events[0]["currency"], "coins");
}

TEST_F(ShopTest, OneShortIsRefusedWithNothingBoughtOrSaved) {
    OpenShop();
    // One gem below the price of 102, the closest balance that must be refused.
    IC::GemBalance = 101;
    Select(2);  // 102 gems
    // Comparing the whole stored text catches a change to any saved value, not just to the balance
    // and weapons checked above.
    const std::string before = Saved();
    shop->BuyButtonClicked();
    EXPECT_EQ(IC::GemBalance, 101);
    EXPECT_FALSE(Has(Bought(), 2));
    EXPECT_EQ(Equipped()[0], 0);
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(Shown(shop->m_PurchasePanel));
    ASSERT_TRUE(shop->m_RefusalText.Get());
    // Checked through the hierarchy, because a text whose own flag is on still cannot be seen
    // under a hidden parent.
    EXPECT_TRUE(shop->m_RefusalText->gameObject().ActiveInHierarchy());
    EXPECT_EQ(Text(shop->m_RefusalText), "Not enough gems: 102 needed, 101 on hand");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), SceneName::Shop);
}

TEST_F(ShopTest, AnOwnedWeaponOrASecondPressInTheFrameChargesNothing) {
    OpenShop();
    IC::CoinBalance = 1000;
    Select(5);
    shop->BuyButtonClicked();
    // No step lies between the two presses, so they fall in the same frame and only the first may
    // charge.
    shop->BuyButtonClicked();
    EXPECT_EQ(IC::CoinBalance, 1000 - 105);
    EXPECT_EQ(std::count(Bought().begin(), Bought().end(), 5), 1);
    // Moving on a frame rules out the guard against a second press, so the next refusal must be
    // due to the weapon being owned.
    world.Step();
    shop->BuyButtonClicked();  // owned now
    EXPECT_EQ(IC::CoinBalance, 1000 - 105);
    // Comes in the same frame as the refused purchase and still works: a refusal does not use up
    // the frame's one action.
    shop->UpgradeButtonClicked();
    shop->UpgradeButtonClicked();
    EXPECT_EQ(Level(5), 1) << "one upgrade per frame";
    EXPECT_EQ(IC::CoinBalance, 1000 - 105 - 50);
    EXPECT_EQ(IC::m_PlayerData->GetPlayerStats()[static_cast<int>(AchievementType::collector)], 1);
}

TEST_F(ShopTest, UpgradesClimbToTheTopAndStopThere) {
    OpenShop();
    Select(0);
    int price = 0;
    // The ten upgrades cost 50 to 59, 545 in all. Starting with 544 pays for the first nine, which
    // cost 486, and leaves 58 against a price of 59.
    for (int l = 0; l < 10; ++l) price += 50 + l;
    IC::CoinBalance = price - 1;
    for (int l = 0; l < 9; ++l) {
        shop->UpgradeButtonClicked();
        // Only one upgrade goes through per frame, so without this step the loop would stop
        // climbing after the first.
        world.Step();
    }
    EXPECT_EQ(Level(0), 9);
    // The label names the level being bought, not the current one, which is 9 here.
    EXPECT_EQ(ShopController::m_Instance->m_UpgradeButton->GetComponentInChildren<ui::Text>()->text,
              "Upgrade to LVL 10");
    shop->UpgradeButtonClicked();  // one short of 59
    EXPECT_EQ(Level(0), 9);
    EXPECT_EQ(IC::CoinBalance, 58);
    IC::CoinBalance = 59;
    // A new frame, so the retry after the refused press stands on the balance alone.
    world.Step();
    shop->UpgradeButtonClicked();
    EXPECT_EQ(Level(0), 10);
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_FALSE(Shown(shop->m_UpgradeButton));
    EXPECT_TRUE(Child(Named("0"), 4)->ActiveSelf()) << "top-level marker";
    EXPECT_FALSE(Child(Named("0"), 3)->ActiveSelf()) << "no price at the top";
    IC::CoinBalance = 1000;
    // With money in hand and a fresh frame, the top level is the only thing left to stop this
    // press.
    world.Step();
    shop->UpgradeButtonClicked();
    EXPECT_EQ(Level(0), 10);
    EXPECT_EQ(IC::CoinBalance, 1000);
    // Ten upgrades were paid for and counted. The presses refused for lack of money and at the top
    // added nothing.
    EXPECT_EQ(IC::m_PlayerData->GetPlayerStats()[static_cast<int>(AchievementType::customizer)],
              10);
}

TEST_F(ShopTest, TheGrenadeIsNeverEquippedIntoAClass) {
    std::vector<int>& bought = *IC::m_PlayerData->m_BoughtWeapons;
    // Weapon 8 must be missing from the bought list before the shop opens, or there would be
    // nothing to buy. The erase does no harm if it was not in the list.
    bought.erase(std::remove(bought.begin(), bought.end(), 8), bought.end());
    OpenShop();
    IC::CoinBalance = 1000;
    Select(8);
    shop->BuyButtonClicked();
    EXPECT_TRUE(Has(Bought(), 8));
    EXPECT_EQ(Equipped()[3], 3) << "the special class keeps its weapon";
    EXPECT_FALSE(Shown(shop->m_LeftEquipButton));
    EXPECT_FALSE(Shown(shop->m_RightEquipButton));
    // The buttons are hidden, so the method is called directly: it must refuse by itself and not
    // rely on nobody being able to press it.
    shop->EquipButtonClicked();
    EXPECT_EQ(Equipped()[3], 3);
}

TEST_F(ShopTest, EquippingABoughtWeaponPutsItInItsClass) {
    // Added before opening, so the shop already treats weapon 6 as bought and offers to equip it
    // instead of selling it.
    IC::m_PlayerData->m_BoughtWeapons->push_back(6);
    OpenShop();
    Select(6);
    ASSERT_TRUE(Shown(shop->m_LeftEquipButton));
    std::vector<nlohmann::ordered_json> events;
    const int listener =
        script::Events::AddListener([&](const nlohmann::ordered_json& e) { events.push_back(e); });
    ASSERT_TRUE(Press("EquipButtonClicked"));
    script::Events::RemoveListener(listener);
    EXPECT_EQ(Equipped()[1], 6);
    EXPECT_FALSE(Shown(shop->m_LeftEquipButton)) << "equipped now";
    // The saved list has one slot for each class. Only slot 1, the backup class, has changed, so
    // equipping left the others alone.
    EXPECT_NE(Saved().find("\"m_WeaponIDs\":[0,6,7,3,4,8]"), std::string::npos);
    ASSERT_FALSE(events.empty());
    // Only the last event is checked, which leaves room for others raised during the same press.
    EXPECT_EQ(events.back()["ev"], "equip");
    EXPECT_EQ(events.back()["class"], "Backup");
    EXPECT_EQ(events.back()["id"], 6);
}

TEST_F(ShopTest, AnEquippedIdOutsideTheClassStillSelectsARow) {
    (*IC::m_PlayerData->m_WeaponIDs)[1] = 40;  // not a backup weapon
    (*IC::m_PlayerData->m_WeaponIDs)[0] = 99;  // no such weapon
    // Opening must cope with both bad ids. Neither matches a row of its class, so each class falls
    // back to its first row: weapon 1 for class 1 and weapon 0 for class 0.
    OpenShop();
    shop->ChangeWeaponClass(1);
    EXPECT_EQ(shop->m_SelectedButtonID, 1) << "the class's first row";
    shop->ChangeWeaponClass(0);
    EXPECT_EQ(shop->m_SelectedButtonID, 0);
}

TEST_F(ShopTest, TheFifthWeaponBoughtReportsFiveCollected) {
    OpenShop();
    IC::CoinBalance = 100000;
    for (int id : {5, 9, 10, 11, 12}) {
        Select(id);
        shop->BuyButtonClicked();
        // A second purchase in one frame is ignored, so each needs a frame of its own to be
        // counted.
        world.Step();
    }
    // The count covers purchases only; weapon 0, owned from the start, is not part of the five.
    EXPECT_EQ(IC::m_PlayerData->GetPlayerStats()[static_cast<int>(AchievementType::collector)], 5);
}

TEST_F(ShopTest, ASignedInPurchasePostsTheAccount) {
    // The account id is set both in the stored preferences and on the live controller, so the
    // purchase finds the same signed-in user in either place.
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");
    users->m_FBID = "alice";
    OpenShop();
    IC::CoinBalance = 1000;
    Select(5);
    // Opening the shop may already have posted, so the test looks for a rise and not for a fixed
    // count.
    const std::size_t before = fake.CountOf("POST", "/api/QV_UpdateUser");
    shop->BuyButtonClicked();
    // Gives the request a few frames to go out before the posts are counted again.
    world.Step(5);
    EXPECT_GT(fake.CountOf("POST", "/api/QV_UpdateUser"), before);
}

TEST_F(ShopTest, EscapeLeavesForTheMainMenuOnceAfterASecond) {
    OpenShop();
    TestInput::TapKey(world, input::KeyCode::Escape);
    TestInput::TapKey(world, input::KeyCode::Escape);
    // Half a second after two taps the shop must still be there, so the second tap has not brought
    // the exit forward. Another 0.7 makes 1.2 seconds, past the one-second delay.
    world.StepSeconds(0.5f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), SceneName::Shop);
    world.StepSeconds(0.7f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), SceneName::MainMenu);
}

}  // namespace
}  // namespace shoptest
