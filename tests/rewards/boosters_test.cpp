// The boost offer and the income booster on a fake server clock: the offer's layout, the
// price taken only with an activation, failed times that charge nothing, the item carried
// by its request, and the income booster's levels, expiry and stacking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/UiLayout.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/script/events.h"
#include "platform/services/ad_network.h"
#include "platform/store/prefs.h"
#include "platform/ui/rect_transform.h"
#include "rewards/AdsManager.h"
#include "rewards/BoostOfferController.h"
#include "rewards/IncomeBooster.h"
#include "rewards/VideoRewardDialog.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;
using uilayout::Rect;

// Times below are worked out from this moment: a full 3 hour boost started now would end at
// 15:00:00, and one set back to run 0.16 hours ends at 12:09:36.
constexpr const char* kNoon = "2026-12-26 12:00:00";

// Gives the server's text form of a moment the given seconds from noon, with negative values
// before it: At(-3600) is 11:00:00. The parse result is dereferenced unchecked, so kNoon has to
// stay a readable time.
std::string At(std::int64_t seconds) {
    return DateTime::Parse(kNoon)->AddSeconds(seconds).Format();
}

// The price of 300 set here is not what a purchase takes from the balance: the tests below see 15
// leave it.
Boost MakeBoost(MoneyType currency, float hours) {
    Boost b;
    b.m_Currency = currency;
    b.m_BoostDuration = hours;
    b.m_BuyPrice = 300;
    return b;
}

// Puts an offer with three items on a small scene, with GET /GetTime.php as the server clock.
// Purchases run in two halves: the call starts one, and the time's answer, handled while the world
// steps, activates it or gives it up. Tests therefore check the state both right after the call
// and after stepping.
class BoostersTest : public ::testing::Test {
protected:
    BoostersTest() : fake(http::UseFakeServer()) {
        store::Prefs::OpenInMemory();
        engine::SceneManager::Register("RoomBrowser", [] {});
        engine::Runtime::Get().LoadSceneNow("RoomBrowser");
        fake.Route("GET", "/GetTime.php").Respond(200, kNoon);
        fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "");
        IC::LoadDefaultPlayer();
        // Slots go in pairs, so item k of the offer stands for slot 2k, paid in coins, and slot 2k
        // + 1, paid in gems, both lasting k + 1 hours. Slot 5 is thus the 3 hour gem boost of item
        // 2. The layout cases and the expected start times rest on this order.
        IC::m_Boosts = {MakeBoost(MoneyType::Coin, 1), MakeBoost(MoneyType::Gem, 1),
                        MakeBoost(MoneyType::Coin, 2), MakeBoost(MoneyType::Gem, 2),
                        MakeBoost(MoneyType::Coin, 3), MakeBoost(MoneyType::Gem, 3)};
        UsersController::RegisterTemplate();
        auto* users = engine::Object::Instantiate(UsersController::kTemplateName)
                          ->GetComponent<UsersController>();
        store::Prefs::SetString(UsersController::kFBIDKey, "alice");
        users->m_FBID = "alice";
        AdsManager::RegisterTemplate();
        engine::Object::Instantiate(AdsManager::kTemplateName);
        services::AdNetwork::SetWatchSeconds(1.0);
        engine::GameObject* canvas = uilayout::MakeCanvas("Canvas");
        rewards::BuildVideoRewardDialog(canvas);
        offer = engine::GameObject::Create("BoostOffer")->AddComponent<BoostOfferController>();
        // The x of the leftmost place when three items show. The layout cases derive from it: 400,
        // 0 and -400 for three items, 200 and -200 for two, 0 for one.
        offer->m_DefaultLeftPositionX = 400;
        for (int k = 0; k < 3; ++k) {
            // The items start at the same x of 0, so the places the layout test finds come from
            // SetAvailableBoosts, while the y of 50 is there to show that it is left alone.
            engine::GameObject* item =
                uilayout::Box("Item" + std::to_string(k), canvas, {0, 50}, {100, 100});
            offer->m_Boosts[static_cast<std::size_t>(k)] = item;
        }
        offer->m_NoMoreBoosts = engine::GameObject::Create("NoMore");
        offer->m_PurchasePanel = engine::GameObject::Create("Purchase");
        offer->m_PurchasePanel->SetActive(false);
        engine::GameObject* message = uilayout::Panel("Message", canvas, uilayout::kDim);
        uilayout::Label("Text", message, "", 20, {0, 0}, {400, 40});
        message->SetActive(false);
        offer->m_MessagePanel = message;
        offer->m_Timer = uilayout::Label("BoostTimer", canvas, "", 20, {0, 0}, {400, 40});
        offer->m_Timer->gameObject().SetActive(false);
        world.Step();
        // The listener holds this fixture's address, so the destructor has to remove it, or a
        // later event would write into a destroyed object. The event is dumped and parsed again
        // because it arrives as ordered_json and is kept as plain json.
        listener = script::Events::AddListener([this](const nlohmann::ordered_json& e) {
            if (e["ev"] == "boost") boosts.push_back(nlohmann::json::parse(e.dump()));
        });
    }
    ~BoostersTest() override { script::Events::RemoveListener(listener); }

    // Start times by slot, as a reference, so tests can write to the player's data through it. An
    // empty string means the slot is not running.
    std::vector<std::string>& Times() { return IC::m_PlayerData->GetBoostActivateTime(); }
    engine::GameObject* Item(int k) { return offer->m_Boosts[static_cast<std::size_t>(k)].Get(); }
    float X(int k) { return Rect(Item(k)).anchoredPosition().x; }
    std::size_t Posts() { return fake.CountOf("POST", "/api/QV_UpdateUser"); }
    // Returns the empty string while the panel is hidden, so a text left over from before does not
    // count as a message on show.
    std::string Message() {
        engine::GameObject* m = offer->m_MessagePanel.Get();
        return m->ActiveSelf()
                   ? m->transform().Find("Text")->gameObject().GetComponent<ui::Text>()->text
                   : "";
    }

    // Members are built in the order they are declared, so the world exists before the
    // constructor's body creates scene objects, and it still exists when the destructor removes
    // the listener.
    TestWorld world{0.25f};
    http::FakeServer& fake;
    BoostOfferController* offer = nullptr;
    std::vector<nlohmann::json> boosts;
    int listener = 0;
};

struct LayoutCase {
    std::vector<int> running;
    std::array<bool, 3> shown;
    std::array<float, 3> x;
};

// One running slot is enough to hide its whole item: slot 3 alone gives the same layout as slots 2
// and 3 together. A hidden item is expected back at x 0, as with item 0 in the fourth case, which
// the case before left at 200.
TEST_F(BoostersTest, OfferShowsThePairsWithNeitherBoostRunning) {
    const std::vector<LayoutCase> cases = {
        {{}, {true, true, true}, {400, 0, -400}},
        {{2, 3}, {true, false, true}, {200, 0, -200}},
        {{3}, {true, false, true}, {200, 0, -200}},
        {{0}, {false, true, true}, {0, 200, -200}},
        {{5}, {true, true, false}, {200, -200, 0}},
        {{1, 4}, {false, true, false}, {0, 0, 0}},
        {{0, 2, 5}, {false, false, false}, {0, 0, 0}},
    };
    for (const LayoutCase& c : cases) {
        // The cases share one offer, so the slots are emptied first, or a boost from the previous
        // case would still hide its item.
        Times().assign(6, "");
        for (int slot : c.running) Times()[static_cast<std::size_t>(slot)] = kNoon;
        const bool any = offer->SetAvailableBoosts();
        EXPECT_EQ(any, c.shown[0] || c.shown[1] || c.shown[2]);
        EXPECT_EQ(offer->m_NoMoreBoosts->ActiveSelf(), !any);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Item(k)->ActiveSelf(), c.shown[static_cast<std::size_t>(k)])
                << "item " << k << " of case " << ::testing::PrintToString(c.running);
            EXPECT_FLOAT_EQ(X(k), c.x[static_cast<std::size_t>(k)]) << "item " << k;
            EXPECT_FLOAT_EQ(Rect(Item(k)).anchoredPosition().y, 50) << "keeps its height";
        }
    }
}

TEST_F(BoostersTest, PurchaseChargesFifteenOnlyWithTheActivation) {
    // One gem short of the 15 charged. The refusal has to come before the clock is asked, which
    // the count of zero time requests shows after four more steps.
    IC::GemBalance = 14;
    EXPECT_FALSE(offer->BuyBoost(1));
    world.Step(4);
    EXPECT_EQ(IC::GemBalance, 14);
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 0u);
    EXPECT_EQ(Times()[1], "");

    IC::GemBalance = 15;
    const std::size_t posts = Posts();
    // True means that the purchase has begun, not that it is paid: the panel is open while the
    // balance and the slot wait for the server time.
    ASSERT_TRUE(offer->BuyBoost(1));
    EXPECT_TRUE(offer->m_PurchasePanel->ActiveSelf());
    EXPECT_EQ(IC::GemBalance, 15) << "not before the server time is in";
    world.Step(4);
    EXPECT_EQ(IC::GemBalance, 0);
    // The start is written into the past so that the boost's own length leaves 0.16 hours: 0.16 *
    // 3600 is 576 seconds, so it ends at 12:09:36, and one hour before that is 11:09:36. The
    // event's "until" is that same end.
    EXPECT_EQ(Times()[1], "2026-12-26 11:09:36");
    EXPECT_FALSE(offer->m_PurchasePanel->ActiveSelf());
    EXPECT_FALSE(Item(0)->ActiveSelf()) << "the bought pair leaves the offer";
    EXPECT_GT(Posts(), posts);
    ASSERT_EQ(boosts.size(), 1u);
    EXPECT_EQ(boosts[0]["slot"], 1);
    EXPECT_EQ(boosts[0]["until"], "2026-12-26 12:09:36");
    // Its time left counts down on the fetched server time.
    EXPECT_TRUE(offer->m_Timer->gameObject().ActiveSelf());
    EXPECT_EQ(offer->m_Timer->text, "Boost on: 00:09:36 left");
    world.StepSeconds(2.0f);
    EXPECT_EQ(offer->m_Timer->text, "Boost on: 00:09:34 left");
}

TEST_F(BoostersTest, FailedOrUnreadableTimeChargesNothingAndSaysSo) {
    // Covers both ways to be left without a time: no answer at all, and a successful answer whose
    // body is not a time. A check of the status alone would let the second one through.
    for (bool networkError : {true, false}) {
        fake.ClearRoutes();
        if (networkError)
            fake.Route("GET", "/GetTime.php").NetworkError();
        else
            fake.Route("GET", "/GetTime.php").Respond(200, "<html>busy</html>");
        IC::CoinBalance = 40;
        // The purchase starts although it will fail, since the failure shows only in the answer.
        // In the second round this line also proves that the first failure released the offer for
        // another try.
        ASSERT_TRUE(offer->BuyBoost(2));
        world.Step(4);
        EXPECT_EQ(IC::CoinBalance, 40);
        EXPECT_EQ(Times()[2], "");
        EXPECT_FALSE(offer->m_PurchasePanel->ActiveSelf());
        EXPECT_EQ(Message(), BoostOfferController::kTimeFailed);
        EXPECT_FALSE(offer->IsBuying());
        EXPECT_TRUE(boosts.empty());
    }
}

TEST_F(BoostersTest, SecondPurchaseCannotSwapTheBoostOnItsWay) {
    IC::CoinBalance = 100;
    fake.ClearRoutes();
    // The answer is held for one second of the fake server's own clock. Stepping the world does
    // not bring it in; AdvanceClock does, which keeps the purchase open for as long as the test
    // needs.
    fake.Route("GET", "/GetTime.php").Respond(200, kNoon).After(1);
    ASSERT_TRUE(offer->BuyBoost(0));
    EXPECT_FALSE(offer->BuyBoost(4));
    // The purchase has to carry its slot with its own request. If the answer read this field
    // instead, slot 4 would start and slot 0 would stay empty.
    offer->m_CurrentItem = 4;  // whatever the shared field says meanwhile
    world.Step(2);
    EXPECT_EQ(Times()[0], "") << "still waiting for the time";
    fake.AdvanceClock(1.5);
    world.Step(2);
    EXPECT_EQ(Times()[0], "2026-12-26 11:09:36");
    EXPECT_EQ(Times()[4], "");
    // One charge: 100 - 15 = 85. The refused second purchase took nothing.
    EXPECT_EQ(IC::CoinBalance, 85);
}

TEST_F(BoostersTest, VideoBoostIsFreeAndAFailedTimeKeepsTheReward) {
    offer->BuyWithAd(5);
    // The fixture sets videos to last one second, so two seconds cover the video and the time
    // request that follows it.
    world.StepSeconds(2.0f);
    EXPECT_EQ(Times()[5], "2026-12-26 09:09:36");  // 3 h boost set back to run 0.16 h
    EXPECT_EQ(IC::CoinBalance + IC::GemBalance, 0);

    fake.ClearRoutes();
    fake.Route("GET", "/GetTime.php").NetworkError();
    offer->BuyWithAd(3);
    world.StepSeconds(2.0f);
    EXPECT_EQ(Times()[3], "");
    // The video has been watched but its boost could not start, so the reward has to stay pending
    // instead of being lost.
    EXPECT_EQ(AdsManager::PendingRewards(EVideoAdZones::offerBoost), 1);
}

// --- income booster -------------------------------------------------------------------------

class IncomeBoosterTest : public BoostersTest {
protected:
    // Three levels of 30 minutes each. m_BoosterMP holds the percentage itself, 0, 100, 200 or
    // 300, and not the index of a level.
    IncomeBoosterTest() {
        IC::m_IncomeBoosterPower = {100, 200, 300};
        IC::m_IncomeBoosterDuration = 30;
        IC::m_BoosterMP = 0;
    }
    IncomeBooster* Make() {
        engine::GameObject* go = engine::GameObject::Create("IncomeBooster");
        // The object is inactive while its labels and button are filled in and is switched on
        // last, so the component does not begin its work with fields still empty.
        go->SetActive(false);
        auto* b = go->AddComponent<IncomeBooster>();
        engine::GameObject* canvas = uilayout::MakeCanvas("BoosterCanvas");
        b->m_BoostPercentage = uilayout::Label("Percentage", canvas, "", 20, {0, 0}, {200, 40});
        b->m_BoostTimeLeft = uilayout::Label("TimeLeft", canvas, "", 20, {0, 0}, {200, 40});
        engine::GameObject* button = uilayout::Box("GetMoreBoost", canvas, {0, 0}, {200, 60});
        uilayout::Label("Text", button, "", 20, {0, 0}, {200, 40});
        b->m_BoosterButton = button;
        b->m_BoosterButtonPos = {10, 60};
        b->m_LabelHolder = &b->m_BoostPercentage->gameObject();
        go->SetActive(true);
        return b;
    }
    static std::string ButtonText(IncomeBooster* b) {
        // Reads the button's first child, so the label has to stay the first thing put on the
        // button in Make.
        return b->m_BoosterButton->transform()
            .GetChild(0)
            ->gameObject()
            .GetComponent<ui::Text>()
            ->text;
    }
    void TimeIs(const std::string& t) {
        // Clearing drops the route for saving the user as well, so it is set again along with the
        // new time.
        fake.ClearRoutes();
        fake.Route("GET", "/GetTime.php").Respond(200, t);
        fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "");
    }
};

TEST_F(IncomeBoosterTest, EachVideoRaisesTheLevelAndAddsItsMinutes) {
    IncomeBooster* b = Make();
    world.Step();
    // The button names the level the next video would bring, while the percentage label shows the
    // one in force. At level 0 it offers +100%, and at 100 it offers +200%.
    EXPECT_EQ(ButtonText(b), "+100% to all earnings");
    b->AddIncomeBoost();
    world.Step(4);
    EXPECT_EQ(IC::m_BoosterMP, 100);
    EXPECT_EQ(IC::m_PlayerData->m_IncomeBoosterTime, At(30 * 60));
    EXPECT_EQ(b->m_BoostPercentage->text, "+100% earnings");
    EXPECT_EQ(ButtonText(b), "+200% to all earnings");

    // Ten minutes later 20 of the first 30 minutes are left. The second video adds 30, and 50
    // minutes from 12:10 is 13:00, which is At(60 * 60).
    TimeIs(At(10 * 60));
    b->AddIncomeBoost();
    world.Step(4);
    EXPECT_EQ(IC::m_BoosterMP, 200);
    EXPECT_EQ(IC::m_PlayerData->m_IncomeBoosterTime, At(60 * 60)) << "50 minutes from then";
    EXPECT_EQ(b->m_BoostPercentage->text, "+200% earnings");
}

TEST_F(IncomeBoosterTest, PassedStoredExpiryCountsFromNow) {
    IC::m_BoosterMP = 100;
    IC::m_PlayerData->m_IncomeBoosterTime = At(-3600);  // passed, not yet cleared
    IncomeBooster* b = Make();
    // Stops the component's timed calls, so that none of them fills in the server time or clears
    // the passed expiry before the two purchases below.
    b->CancelInvoke();
    b->PurchaseBooster();  // m_ServerTime not in yet: the reward waits
    EXPECT_EQ(AdsManager::PendingRewards(EVideoAdZones::incomeBooster), 1);
    b->m_ServerTime = kNoon;
    b->PurchaseBooster();
    EXPECT_EQ(IC::m_BoosterMP, 200);
    // The stored 11:00 has passed, so the 30 minutes run from noon to 12:30. Added to the stored
    // time they would end at 11:30, already over. The level still rises from the uncleared 100 to
    // 200.
    EXPECT_EQ(IC::m_PlayerData->m_IncomeBoosterTime, At(30 * 60));
}

TEST_F(IncomeBoosterTest, LevelFallsWithTheTimeLeftThenExpires) {
    IC::m_BoosterMP = 300;
    // Two seconds above the bound between two levels. Each started 30 minutes of time left counts
    // as one level, so 3601 seconds give 300 and exactly 3600 give 200.
    IC::m_PlayerData->m_IncomeBoosterTime = At(60 * 60 + 2);
    IncomeBooster* b = Make();
    world.Step(4);  // the clock is in and the first check ran: 60 min 1 s left
    EXPECT_EQ(IC::m_BoosterMP, 300);
    // At the highest level there is nothing more to offer, so the button is hidden until the level
    // falls.
    EXPECT_FALSE(b->m_BoosterButton->ActiveSelf());
    world.StepSeconds(1.0f);  // 60 min left
    EXPECT_EQ(IC::m_BoosterMP, 200);
    EXPECT_TRUE(b->m_BoosterButton->ActiveSelf());
    EXPECT_EQ(ButtonText(b), "+300% to all earnings");
    EXPECT_EQ(b->m_BoostTimeLeft->text, "01:00:00");

    // Moves the component's own clock past the expiry of 13:00:02, so that its next check, within
    // the second stepped below, finds the boost over.
    b->m_ServerTime = At(61 * 60);
    world.StepSeconds(1.0f);
    EXPECT_EQ(IC::m_BoosterMP, 0);
    EXPECT_EQ(IC::m_PlayerData->m_IncomeBoosterTime, "");
    EXPECT_EQ(ButtonText(b), "+100% to all earnings");
    EXPECT_FALSE(b->m_BoostPercentage->gameObject().ActiveSelf());
    // The cleared level has to reach the stored player too. If it were reset in memory alone,
    // loading the player again would bring the old percentage back.
    EXPECT_NE(store::Prefs::GetString(IC::kSaveKey).find("\"m_BoosterMP\":0"), std::string::npos);
}

TEST_F(IncomeBoosterTest, FailedTimeAfterTheVideoClosesTheWaitAndKeepsTheReward) {
    IncomeBooster* b = Make();
    engine::GameObject* waiting = engine::GameObject::Create("Waiting");
    b->m_Waiting = waiting;
    fake.ClearRoutes();
    fake.Route("GET", "/GetTime.php").NetworkError();
    b->AddIncomeBoost();
    // The wait shows as soon as the boost is asked for, so each way the time request can end has
    // to close it, failure included.
    EXPECT_TRUE(waiting->ActiveSelf());
    world.Step(4);
    EXPECT_FALSE(waiting->ActiveSelf());
    EXPECT_EQ(IC::m_BoosterMP, 0);
    EXPECT_EQ(AdsManager::PendingRewards(EVideoAdZones::incomeBooster), 1);
}

}  // namespace
