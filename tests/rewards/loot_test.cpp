// The loot draw, the box-and-key store and the opening scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/TextParse.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "menus/GearSwitcher.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/store/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "rewards/IAP.h"
#include "rewards/LootController.h"
#include "rewards/LootDraw.h"
#include "rewards/LootDropItem.h"
#include "rewards/LootInfo.h"
#include "rewards/LootScene.h"
#include "tests/support/readable_layout.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;

// Follows loot from the weighted draw, through the box and key store and the crediting of items,
// to the scene where a box is opened and its cards are turned. The fixture fills the static
// inventory with five items, signs a user in and routes the account update to a fake server, so
// results can be read from the inventory, the stored profile and the number of posts. A draw gives
// a string of loot indices, which is parsed and decoded into a category and a position. Tests that
// open a box set up the inventory before OpenScene and step at least 0.6 s before they tap.
std::vector<LootDropItem> Weights(std::initializer_list<float> weights) {
    std::vector<LootDropItem> list;
    for (float w : weights) list.push_back(LootDropItem{w, 0, 0, 0});
    return list;
}

Skin MakeSkin(int price, MoneyType currency, int weight, LootType type) {
    Skin s;
    s.m_Price = price;
    s.m_Currency = currency;
    s.m_LootWeight = weight;
    s.m_Type = type;
    s.m_Name = "Skin" + std::to_string(price);
    return s;
}

// The rarity is left at its default, and the gears share one name, which the card test looks for
// on the turned face.
Gear MakeGear(int price, MoneyType currency, int weight) {
    Gear g;
    g.m_Price = price;
    g.m_Currency = currency;
    g.m_LootWeight = weight;
    g.m_Name = "Gear";
    return g;
}

class LootTest : public ::testing::Test {
protected:
    LootTest() : fake(http::UseFakeServer()) {}

    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "");
        // Blank weapons, enough for the default indices below, the largest of which is 8. Both
        // lists are filled before LoadDefaultPlayer runs.
        IC::m_Weapons.assign(47, Weapon{});
        IC::m_DefaultWeapons = {0, 1, 7, 3, 4, 8};
        // Two skins, one head, one body and one foot gear: loot indices 0 to 4.
        IC::m_Skins = {MakeSkin(0, MoneyType::Coin, 1, LootType::Common),
                       MakeSkin(25, MoneyType::Gem, 1, LootType::Epic)};
        IC::m_HeadGears = {MakeGear(0, MoneyType::Coin, 1)};
        IC::m_BodyGears = {MakeGear(30, MoneyType::Gem, 1)};
        IC::m_FootGears = {MakeGear(50, MoneyType::Coin, 1)};
        IC::m_Loots.m_BoxPrice = {100, 200, 300};
        IC::m_Loots.m_KeyPrice = {10, 20, 30};
        IC::LoadDefaultPlayer();
        UsersController::RegisterTemplate();
        users = engine::Object::Instantiate(UsersController::kTemplateName)
                    ->GetComponent<UsersController>();
        // The user is named both in the prefs and on the live component, so the two agree on who
        // is signed in.
        store::Prefs::SetString(UsersController::kFBIDKey, "alice");
        users->m_FBID = "alice";
        // Empty builders make these scenes loadable without content, so when pending cards are
        // credited on a load of the main menu, no object built by that scene does it.
        for (const char* scene : {SceneName::MainMenu, SceneName::Connection})
            engine::SceneManager::Register(scene, [] {});
        rewards::RegisterLootScene();
    }

    std::size_t Posts() { return fake.CountOf("POST", "/api/QV_UpdateUser"); }
    // Takes loot again on each call, so a second OpenScene in one test does not leave it pointing
    // at the controller of the earlier load.
    void OpenScene() {
        engine::Runtime::Get().LoadSceneNow(LootInfo::kLootSceneName);
        world.Step();
        loot = LootController::m_Instance;
        ASSERT_NE(loot, nullptr);
    }
    // False both when no object has the name and when the click is not taken; the lookup is tested
    // first, so a null object is not clicked.
    bool Press(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go && TestInput::Click(world, go);
    }
    static ui::Selectable* OpenButton() {
        auto* info = engine::Object::FindObjectOfType<LootInfo>();
        return info->transform()
            .Find("InfoPanel/OpenLoot")
            ->gameObject()
            .GetComponent<ui::Selectable>();
    }
    // Reads what was saved, not the live inventory; empty when the save key is absent.
    static std::string StoredProfile() { return store::Prefs::GetString(IC::kSaveKey, ""); }

    TestWorld world;
    http::FakeServer& fake;
    UsersController* users = nullptr;
    LootController* loot = nullptr;
};

// --- the draw --------------------------------------------------------------------------------

TEST_F(LootTest, AWeightOfZeroIsNeverDrawnAndTheOthersByTheirShare) {
    // A fixed seed makes the draws repeat from run to run. The tolerance is wide as well: for a
    // share of 0.25 over 4000 draws the standard deviation is about 0.007, so 0.03 is more than
    // four of them.
    engine::Random::InitState(7);
    int counts[3] = {};
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        // Built anew for each draw, because GetPrediction writes percents and ranges into the
        // entries it is given.
        auto list = Weights({10, 0, 30});
        ++counts[GameProps::GetPrediction(list)];
    }
    EXPECT_EQ(counts[1], 0);
    EXPECT_NEAR(counts[0] / double(kDraws), 0.25, 0.03);
    EXPECT_NEAR(counts[2] / double(kDraws), 0.75, 0.03);
    auto list = Weights({10, 0, 30});
    GameProps::GetPrediction(list);
    // The weights add up to 40, so 30 is 75 percent. Ranges are laid end to end: the first entry
    // ends at 10, the zero weight adds no width, and the last runs from 10 to 40.
    EXPECT_FLOAT_EQ(list[2].probabilityPercent, 75);
    EXPECT_FLOAT_EQ(list[2].probabilityRangeFrom, 10);
    EXPECT_FLOAT_EQ(list[2].probabilityRangeTo, 40);
}

TEST_F(LootTest, NegativeZeroAndEmptyListsPickTheFirstEntryWithoutFailing) {
    engine::Random::InitState(3);
    for (int i = 0; i < 50; ++i) {
        auto negative = Weights({-5, 2});
        // The -5 is set to 0 in the list itself, which leaves entry 0 an empty range, so the
        // weight of 2 takes every draw.
        EXPECT_EQ(GameProps::GetPrediction(negative), 1);
        EXPECT_EQ(negative[0].probabilityWeight, 0);
        EXPECT_EQ(negative[0].probabilityRangeTo, 0);
        auto zeros = Weights({0, 0, 0});
        EXPECT_EQ(GameProps::GetPrediction(zeros), 0);
        EXPECT_EQ(zeros[1].probabilityPercent, 0);  // no division by a total of 0
    }
    std::vector<LootDropItem> empty;
    // An empty list also gives 0, so a caller must check for emptiness before using the result as
    // an index.
    EXPECT_EQ(GameProps::GetPrediction(empty), 0);
}

TEST_F(LootTest, ABoxDrawsOneCardPerRarityStepAndAlwaysSavesAndPosts) {
    // Types 0, 1 and 2 give one, two and three cards. The values 3 and -1 name no rarity and give
    // no card, yet the profile is still saved and posted once.
    const std::pair<int, std::size_t> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {-1, 0}};
    for (auto [type, cards] : cases) {
        // Removed first, so that finding the key afterwards can only come from this draw's save.
        store::Prefs::DeleteKey(IC::kSaveKey);
        const std::size_t posts = Posts();
        const std::string result = GameProps::ChooseLoot(static_cast<LootType>(type));
        // The post goes out over the following frames, so it is counted after a few of them.
        world.Step(3);
        auto parsed = ParseLootResult(result);
        ASSERT_TRUE(parsed) << result;
        EXPECT_EQ(parsed->size(), cards) << type;
        EXPECT_TRUE(store::Prefs::HasKey(IC::kSaveKey)) << type;
        EXPECT_EQ(Posts(), posts + 1) << type;
    }
    // Nothing to draw from: no card rather than an index that names nothing.
    IC::m_Skins.clear();
    IC::m_HeadGears.clear();
    IC::m_BodyGears.clear();
    IC::m_FootGears.clear();
    EXPECT_EQ(GameProps::ChooseLoot(LootType::Legendary), "");
}

TEST_F(LootTest, LootIndicesRunOverSkinsThenHeadBodyAndFootGears) {
    // The two skins take 0 and 1, then come head 2, body 3 and foot 4. In the pair, the category
    // counts from 1 in that order and the second number is the position inside the category, so 3
    // becomes the first body gear.
    const std::pair<int, LootItemRef> cases[] = {
        {0, {1, 0}}, {1, {1, 1}}, {2, {2, 0}}, {3, {3, 0}}, {4, {4, 0}}};
    for (auto [index, ref] : cases) {
        auto item = DecodeLootIndex(index);
        ASSERT_TRUE(item) << index;
        EXPECT_EQ(item->category, ref.category) << index;
        EXPECT_EQ(item->index, ref.index) << index;
    }
    EXPECT_FALSE(DecodeLootIndex(5));
    EXPECT_FALSE(DecodeLootIndex(-1));
    // Order and repeats are kept, since one opening can draw the same item for several cards.
    EXPECT_EQ(ParseLootResult("4_4_1"), (std::vector<int>{4, 4, 1}));
    // Empty text is a valid draw of no cards and not a parse failure, so it gives an empty list
    // rather than no value.
    EXPECT_EQ(ParseLootResult(""), std::vector<int>{});
    // One bad piece rejects the whole string: "1_2_99" starts with two good indices, but 99 names
    // no item. "5" is well formed and fails for the same reason, being one past the last item.
    for (const char* bad : {"x", "4_", "_4", "-1", "5", "1_2_99", " 1", "1.0"})
        EXPECT_FALSE(ParseLootResult(bad)) << bad;
}

// --- the store -------------------------------------------------------------------------------

TEST_F(LootTest, BuyingWithExactlyEnoughLeavesNothingAndPostsTheAccount) {
    OpenScene();
    IAP* iap = engine::GameObject::Find(IAP::kObjectName)->GetComponent<IAP>();
    // Exactly the prices at rarity 2, 300 coins for the box and 30 gems for the key, so a
    // comparison that asked for more than the price would refuse both.
    IC::CoinBalance = 300;
    IC::GemBalance = 30;
    const std::size_t posts = Posts();
    EXPECT_TRUE(iap->BuyBox(2));
    EXPECT_TRUE(iap->BuyKey(2));
    world.Step(3);
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_EQ(IC::GemBalance, 0);
    EXPECT_EQ(IC::m_LegendaryBox, 1);
    EXPECT_EQ(IC::m_LegendaryKey, 1);
    // The box and the key are separate purchases, with one post apiece.
    EXPECT_EQ(Posts(), posts + 2);
    // Six counts are stored as one string, in two groups of three ordered by rarity; the ones in
    // third and sixth place are the legendary box and key.
    EXPECT_NE(StoredProfile().find("\"0,0,1,0,0,1\""), std::string::npos);
}

TEST_F(LootTest, AShortBalanceOrAnUnknownRarityBuysAndSavesNothing) {
    OpenScene();
    IAP* iap = engine::GameObject::Find(IAP::kObjectName)->GetComponent<IAP>();
    // One short of each lowest price, 100 coins and 10 gems.
    IC::CoinBalance = 99;
    IC::GemBalance = 9;
    store::Prefs::DeleteKey(IC::kSaveKey);
    const std::size_t posts = Posts();
    EXPECT_FALSE(iap->BuyBox(0));
    EXPECT_FALSE(iap->BuyKey(0));
    // 3 and -1 lie outside the three-entry price lists, so they must be turned down before a price
    // is looked up.
    EXPECT_FALSE(iap->BuyBox(3));
    EXPECT_FALSE(iap->BuyKey(-1));
    world.Step(3);
    EXPECT_EQ(IC::CoinBalance, 99);
    EXPECT_EQ(IC::GemBalance, 9);
    EXPECT_EQ(IC::m_CommonBox + IC::m_CommonKey, 0);
    EXPECT_FALSE(store::Prefs::HasKey(IC::kSaveKey));
    EXPECT_EQ(Posts(), posts);
}

// The store brings its own coin-and-gem counter over its shade: it lies exactly on the
// scene's, whole on the screen, so one set reads.
TEST_F(LootTest, TheOpenStoreShowsOneWholeSetOfCountersAtBothSizes) {
    IC::m_LootToOpen = 1;
    OpenScene();
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("ShowStore"));
    const engine::GameObject& store = *engine::GameObject::Find(IAP::kObjectName);
    ASSERT_TRUE(store.transform().GetChild(0)->gameObject().ActiveInHierarchy());
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(w);
        engine::Application::SetScreenSize(w, h);
        // A frame after the size change lets the layout follow before rectangles are read.
        world.Step();
        testlayout::ExpectReadable(store);
        std::vector<engine::Rect> shown;
        // Hidden counters are left out, as they do not overlap anything the player sees.
        for (CoinGemInfo* c : engine::Object::FindObjectsOfType<CoinGemInfo>())
            if (c->gameObject().ActiveInHierarchy())
                shown.push_back(c->gameObject().GetComponent<ui::RectTransform>()->ScreenRect());
        // Fatal, because shown[0] and shown[1] are compared below.
        ASSERT_EQ(shown.size(), 2u) << "the scene's and the store's";
        for (const engine::Rect& r : shown) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, static_cast<float>(w));
            EXPECT_LE(r.y + r.height, static_cast<float>(h));
        }
        EXPECT_NEAR(shown[0].x, shown[1].x, 0.5f);
        EXPECT_NEAR(shown[0].y, shown[1].y, 0.5f);
        EXPECT_NEAR(shown[0].width, shown[1].width, 0.5f);
        EXPECT_NEAR(shown[0].height, shown[1].height, 0.5f);
    }
}

TEST_F(LootTest, TheOpenButtonNeedsABoxAndAKeyOfThePagesRarity) {
    OpenScene();
    auto* info = engine::Object::FindObjectOfType<LootInfo>();
    auto* open = OpenButton();
    struct Case {
        int boxes, keys;
        bool opens;
    };
    // Both counts must be above 0 by themselves. Adding them would not do: -1 box and 3 keys make
    // 2, yet the button has to stay off.
    for (Case c : {Case{2, 0, false}, Case{0, 1, false}, Case{1, 1, true}, Case{-1, 3, false},
                   Case{3, -2, false}}) {
        // The counts are set before the page opens, so that opening it works out the button from
        // them.
        IC::m_EpicBox = c.boxes;
        IC::m_EpicKey = c.keys;
        info->OpenLootInfoPanel(1);
        EXPECT_EQ(open->interactable(), c.opens) << c.boxes << " " << c.keys;
    }
    info->CloseLootInfoPanel();
    // Closing puts the chosen rarity back to -1, which is how BuyLoot below finds no page open and
    // leaves the 1000 coins alone.
    EXPECT_EQ(IC::m_LootToOpen, -1);
    IC::CoinBalance = 1000;
    info->BuyLoot(0);  // no page open: nothing
    EXPECT_EQ(IC::CoinBalance, 1000);
}

// --- crediting -------------------------------------------------------------------------------

TEST_F(LootTest, DuplicatesPayThePriceOverTheDivisorInTheItemsCurrency) {
    struct Case {
        int category, index, divisor;
        int coins, gems;
    };
    // Fractions are dropped: 25 gems over 10 is 2.5 and pays 2. In the last two rows the divisor
    // is not positive, so 10 is used and the 50 coins of the foot gear pay 5.
    const Case cases[] = {
        {1, 0, 10, 4, 0},  // a free skin counts as 40
        {1, 1, 10, 0, 2},  // 25 gems over 10
        {2, 0, 10, 0, 0},  // a free gear pays nothing
        {3, 0, 10, 0, 3},  // 30 gems
        {4, 0, 0, 5, 0},   // a divisor of 0 is the default 10
        {4, 0, -3, 5, 0},
    };
    for (const Case& c : cases) {
        // A fresh profile for each row, so items credited in an earlier row are not owned here.
        IC::LoadDefaultPlayer();
        IC::m_CopyCatDelta = c.divisor;
        IC::CoinBalance = IC::GemBalance = 0;
        const int newItems = IC::m_PlayerData->m_NewItemsFromLoot;
        auto first = CreditLootItem(c.category, c.index);
        ASSERT_TRUE(first);
        // The default player may own the item already, and then even the first credit is a repeat;
        // the new-item count is checked only when it was new.
        if (first->isNew) {
            EXPECT_EQ(IC::m_PlayerData->m_NewItemsFromLoot, newItems + 1);
        }
        // Zeroed again so the balances show just the second credit, which is certain to be a
        // repeat.
        IC::CoinBalance = IC::GemBalance = 0;
        auto second = CreditLootItem(c.category, c.index);
        ASSERT_TRUE(second);
        EXPECT_FALSE(second->isNew);
        EXPECT_EQ(IC::CoinBalance, c.coins) << c.category << "/" << c.index;
        EXPECT_EQ(IC::GemBalance, c.gems) << c.category << "/" << c.index;
    }
    // There is no category 5, and category 2 holds one gear, so neither call names an item and
    // both return no value.
    EXPECT_FALSE(CreditLootItem(5, 0));
    EXPECT_FALSE(CreditLootItem(2, 7));
}

// --- the scene -------------------------------------------------------------------------------

TEST_F(LootTest, APaidOpeningKeepsItsCardsUntilEachIsCredited) {
    // Only the body gear (30 gems) can be drawn: three cards of one item.
    for (Skin& s : IC::m_Skins) s.m_LootWeight = 0;
    IC::m_HeadGears[0].m_LootWeight = IC::m_FootGears[0].m_LootWeight = 0;
    IC::m_LootToOpen = 2;
    IC::m_LegendaryBox = 1;
    IC::m_LegendaryKey = 1;
    OpenScene();
    world.StepSeconds(0.6f);
    // The tap is the moment of payment: box and key are gone at once, before a card is seen. The
    // drawn cards must therefore be stored by then, or stopping here would lose them.
    ASSERT_TRUE(Press("TapLoot:2"));
    EXPECT_TRUE(loot->m_HasStartOpening);
    EXPECT_EQ(IC::m_LegendaryBox, 0);
    EXPECT_EQ(IC::m_LegendaryKey, 0);
    // Consumed and drawn in one save: the stored profile has no box, the pending cards stay.
    EXPECT_NE(StoredProfile().find("\"0,0,0,0,0,0\""), std::string::npos);
    // One comma-separated piece per card. A credited card turns into -1 instead of being removed,
    // so the position of a piece keeps matching the card's number.
    const std::string pending = store::Prefs::GetString(LootController::kPendingKey, "");
    EXPECT_EQ(TextParse::Split(pending, ',').size(), 3u) << pending;
    world.StepSeconds(2);
    const auto x = [this](int k) {
        return loot->m_Cards[k]->GetComponent<ui::RectTransform>()->anchoredPosition().x;
    };
    EXPECT_EQ(x(0), -loot->m_ThreeCardPosX);
    EXPECT_EQ(x(1), 0);
    EXPECT_EQ(x(2), loot->m_ThreeCardPosX);
    ASSERT_TRUE(Press("TapCard:0"));
    world.StepSeconds(1.3f);
    EXPECT_EQ(TextParse::Split(store::Prefs::GetString(LootController::kPendingKey, ""), ',')[0],
              "-1");
    // The first copy was new and is now owned, which makes the two cards left repeats.
    EXPECT_EQ(IC::m_PlayerData->GetBodyGear(), std::vector<int>{0});
    // The game stops here; the next start credits the two cards left, both repeats.
    const int gems = IC::GemBalance;
    const std::size_t posts = Posts();
    engine::Runtime::Get().LoadSceneNow(SceneName::MainMenu);
    world.Step();
    EXPECT_FALSE(store::Prefs::HasKey(LootController::kPendingKey));
    // Each repeat pays 30 gems over 10, which is 3.
    EXPECT_EQ(IC::GemBalance, gems + 2 * 3);
    // One account update with both cards: posts in flight together could land out of order.
    EXPECT_EQ(Posts(), posts + 1);
    ASSERT_FALSE(fake.Requests().empty());
    // The last post has to carry the balance after both cards, 6 more than before, and not the one
    // after the first.
    EXPECT_NE(fake.Requests().back().body.find(std::to_string(gems + 6)), std::string::npos);
    EXPECT_EQ(IC::m_PlayerData->GetBodyGear(), std::vector<int>{0});
}

TEST_F(LootTest, TappingEveryCardCreditsAllAndShowsDone) {
    IC::m_LootToOpen = 1;
    IC::m_EpicBox = 1;
    IC::m_EpicKey = 1;
    OpenScene();
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("TapLoot:1"));
    world.StepSeconds(2);
    ASSERT_TRUE(Press("TapCard:1"));
    // A turned card may have nothing left to press; if the click does land, the opened count must
    // still be 1.
    EXPECT_FALSE(Press("TapCard:1") && loot->m_OpenedCardCount != 1);
    ASSERT_TRUE(Press("TapCard:0"));
    EXPECT_EQ(loot->m_OpenedCardCount, 2);
    world.StepSeconds(1.6f);
    EXPECT_TRUE(loot->m_DoneButton->ActiveSelf());
    // Once the last card is credited the whole key goes, rather than staying as a row of -1.
    EXPECT_FALSE(store::Prefs::HasKey(LootController::kPendingKey));
    ASSERT_TRUE(Press("Done"));
    world.StepSeconds(3);
    // Done leads back into the loot scene, ready for another box, and not to the menu.
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), LootInfo::kLootSceneName);
}

TEST_F(LootTest, ATapWithoutAKeyOpensTheInfoPageAndConsumesNothing) {
    IC::m_LootToOpen = 0;
    IC::m_CommonBox = 1;
    OpenScene();
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("TapLoot:0"));
    EXPECT_FALSE(loot->m_HasStartOpening);
    EXPECT_EQ(IC::m_CommonBox, 1);
    EXPECT_TRUE(engine::GameObject::Find("InfoPanel")->ActiveInHierarchy());
    // The tap falls through to the info page, whose open button is off because the key is missing.
    EXPECT_FALSE(OpenButton()->interactable());
}

TEST_F(LootTest, TheFreeBoxClearsItsOfferAtTheOpeningAndLeavesNoFlagBehind) {
    IC::m_PlayerData->m_FreeLootOffer = 1;
    IC::m_IsFreeLootBoxOpening = true;
    OpenScene();
    // The flag is used up on entering, so it cannot make a later visit free as well.
    EXPECT_FALSE(IC::m_IsFreeLootBoxOpening);
    // The free box opens as rarity 0, whatever was chosen before.
    EXPECT_EQ(IC::m_LootToOpen, 0);
    EXPECT_FALSE(loot->m_MenuCanvas->ActiveSelf());
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("TapLoot:0"));
    EXPECT_EQ(IC::m_PlayerData->m_FreeLootOffer, 0);
    EXPECT_NE(StoredProfile().find("\"m_FreeLootOffer\":0"), std::string::npos);
    EXPECT_EQ(IC::m_CommonBox, 0);  // nothing consumed, never below 0
    EXPECT_EQ(IC::m_CommonKey, 0);
    // The next visit is a paid one.
    engine::Runtime::Get().LoadSceneNow(LootInfo::kLootSceneName);
    world.Step();
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("TapLoot:0"));
    // With the flag gone and no common box or key, the tap starts nothing. The instance is read
    // directly because this load did not go through OpenScene, so loot was not refreshed.
    EXPECT_FALSE(LootController::m_Instance->m_HasStartOpening);
}

}  // namespace

namespace {

// The animator sits on the model's first child, while the model itself is what gets switched on
// and off.
anim::Animator* BoxAnimator(LootController* loot, int r) {
    return loot->m_BoxModels[r]
        ->transform()
        .GetChild(0)
        ->gameObject()
        .GetComponent<anim::Animator>();
}

TEST_F(LootTest, TheBoxDropsRattlesAndBurstsOpenWithItsSoundsFromWhereItStands) {
    // The second pass runs with sound effects off: the animation must go the same way with no clip
    // played.
    for (bool sfx : {true, false}) {
        SCOPED_TRACE(sfx);
        IC::m_PlayerData->m_IsSFX = sfx;
        IC::m_LootToOpen = 2;
        // The pass before used up its box and key, so both are put back.
        IC::m_LegendaryBox = IC::m_LegendaryKey = 1;
        // Cleared before the scene opens, so the drop sound is still counted.
        audio::PlayLog::Clear();
        OpenScene();
        world.StepSeconds(0.6f);
        ASSERT_TRUE(loot->m_BoxModels[2]->ActiveSelf());
        EXPECT_FALSE(loot->m_BoxModels[0]->ActiveSelf());
        EXPECT_TRUE(BoxAnimator(loot, 2)->IsInState("DropDown"));
        world.StepSeconds(0.8f);
        EXPECT_TRUE(BoxAnimator(loot, 2)->IsInState("Shake"));
        ASSERT_TRUE(Press("TapLoot:2"));
        EXPECT_TRUE(BoxAnimator(loot, 2)->IsInState("Open"));
        world.StepSeconds(0.6f);
        const int played = sfx ? 1 : 0;
        for (const char* clip : {"BoxDrop", "BoxWait", "BoxUnlock", "BoxOpen", "BoxBurst"})
            EXPECT_EQ(audio::PlayLog::CountPlays(clip), played) << clip;
        // Stops are skipped, and rfind from position 0 is a prefix test, so only the starts of the
        // box's own clips are checked for their place.
        for (const audio::PlayRecord& r : audio::PlayLog::Records())
            if (r.kind != audio::PlayRecord::Kind::Stop && r.clip.rfind("Box", 0) == 0) {
                EXPECT_EQ(r.emitter.spatialBlend, 1) << r.clip;
                EXPECT_NEAR(r.emitter.position.y, 0.5f, 1e-4) << r.clip;
            }
        // The rattle stops as the box opens.
        EXPECT_FALSE(loot->m_BoxSounds[2].m_AudioSource[4]->IsPlaying());
        // The cards take the place of the box.
        world.StepSeconds(1.0f);
        EXPECT_FALSE(loot->m_BoxModels[2]->ActiveSelf());
        EXPECT_TRUE(loot->m_Preview->ActiveSelf());
        EXPECT_TRUE(loot->m_Cards[0]->ActiveSelf());
        EXPECT_FALSE(loot->m_Cards[2]->ActiveSelf());  // one after another
        world.StepSeconds(1.5f);
        EXPECT_TRUE(loot->m_Cards[2]->ActiveSelf());
        EXPECT_EQ(audio::PlayLog::CountPlays("CardShow"), sfx ? 3 : 0);
    }
}

TEST_F(LootTest, ATurnedCardShowsItsFaceInItsRarityColourAndTheFigureWearsItsItem) {
    // Only the body gear (loot index 3) can be drawn.
    for (Skin& s : IC::m_Skins) s.m_LootWeight = 0;
    IC::m_HeadGears[0].m_LootWeight = IC::m_FootGears[0].m_LootWeight = 0;
    IC::m_BodyGears[0].m_Type = LootType::Epic;
    IC::m_LootToOpen = 0;
    IC::m_CommonBox = IC::m_CommonKey = 1;
    OpenScene();
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("TapLoot:0"));
    world.StepSeconds(1.5f);
    engine::GameObject* card = loot->m_Cards[0].Get();
    // Children are taken by position: 0 is the item name, 1 the rarity text, 2 the back shown
    // while the face is down, and 5 the button.
    const auto child = [card](int i) { return &card->transform().GetChild(i)->gameObject(); };
    EXPECT_FALSE(child(0)->ActiveSelf());  // the face is down
    EXPECT_TRUE(child(2)->ActiveSelf());
    ASSERT_TRUE(Press("TapCard:0"));
    world.StepSeconds(0.5f);
    // Index 1 is the colour of the gear's own rarity, Epic, and not of the common box it came
    // from.
    const engine::Color epic = loot->m_ItemNameColorByType[1];
    const engine::Color shown = card->GetComponent<ui::Image>()->color;
    EXPECT_NEAR(shown.r, epic.r, 1e-3);
    EXPECT_NEAR(shown.g, epic.g, 1e-3);
    EXPECT_NEAR(shown.b, epic.b, 1e-3);
    EXPECT_NEAR(card->transform().LocalScale().x, 1, 1e-3);
    EXPECT_TRUE(child(0)->ActiveSelf());
    EXPECT_EQ(child(0)->GetComponent<ui::Text>()->text, "Gear");
    EXPECT_EQ(child(1)->GetComponent<ui::Text>()->text, "Epic");
    EXPECT_FALSE(child(2)->ActiveSelf());
    EXPECT_FALSE(child(5)->ActiveSelf());  // turned once, its button gone
    GearSwitcher* gear = loot->m_PreviewGear.Get();
    ASSERT_NE(gear, nullptr);
    // The gear is the first in the body list, so the first child of the figure's body must be
    // switched on.
    EXPECT_TRUE(gear->m_Body->transform().GetChild(0)->gameObject().ActiveSelf());
}

}  // namespace
