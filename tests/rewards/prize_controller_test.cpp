// The reward panel: titles, count-up, place line, and a claim that pays once.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "core/InventoryController.h"
#include "core/UiLayout.h"
#include "platform/engine/engine.h"
#include "platform/script/events.h"
#include "platform/ui/event_system.h"
#include "rewards/PrizeController.h"
#include "rewards/PrizePanel.h"
#include "tests/support/readable_layout.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace {

// Drives the panel through its public calls and reads back what it displays. Init() opens it with
// the amounts and a result code, stepping the world runs the count, and Claim() hands over the
// amounts for CreditPrize() to add to the balances.
class PrizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        canvas = uilayout::MakeCanvas("Canvas");
        // Something the panel must cover while it shows.
        behind = uilayout::MakeButton("Behind", canvas, "Behind", {-560, 300}, {120, 60},
                                      [this] { ++behindClicks; });
        // The callback reads the prize member when the button is clicked, not when the panel is
        // built, so it is valid although the member is only assigned once this call returns.
        prize = rewards::BuildPrizePanel(canvas, [this] { CreditPrize(prize->Claim()); });
        InventoryController::m_PlayerData = PlayerData{};
    }
    // The ids follow the panel's own order: 0 is XP, 1 is coins and 2 is gems, which differs from
    // the argument order of Init().
    std::string Figure(int id) const { return prize->m_RewardTexts[id]->text; }
    // Returns the index of the active title, or -1 when none is active. The check inside the loop
    // fails the test if a second title is found, so a stale title cannot hide behind the right
    // one.
    int ShownTitle() const {
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (prize->m_TitleText[i]->ActiveSelf()) {
                EXPECT_EQ(shown, -1) << "two titles shown";
                shown = i;
            }
        return shown;
    }
    ui::Button* ClaimButton() const {
        return prize->transform().Find("Window/GetPrize")->gameObject().GetComponent<ui::Button>();
    }

    TestWorld world;
    engine::GameObject* canvas = nullptr;
    ui::Button* behind = nullptr;
    int behindClicks = 0;
    PrizeController* prize = nullptr;
};

TEST_F(PrizeTest, ResultCodesPickTheTitle) {
    EXPECT_FALSE(prize->gameObject().ActiveSelf());
    // Codes 0 and 1 have titles of their own and other values, negative ones included, fall to the
    // third. The panel still keeps the raw code: 3 shows title 2 while m_HasWon stays 3.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {-1, 2}};
    for (auto [result, title] : cases) {
        prize->Init(0, 0, 0, result);
        EXPECT_TRUE(prize->gameObject().ActiveSelf());
        EXPECT_EQ(ShownTitle(), title) << "result " << result;
        EXPECT_EQ(prize->m_HasWon, result);
    }
    world.StepSeconds(1);
    for (int id = 0; id < 3; ++id) EXPECT_EQ(Figure(id), "0");
}

TEST_F(PrizeTest, FiguresCountByOneUpToAHundredElseByTen) {
    // The two amounts sit on either side of the limit: 100 is the largest that counts by one, and
    // 101 the smallest that counts by ten.
    prize->Init(/*coins*/ 101, /*gems*/ 0, /*xp*/ 100, 1);
    // Every figure shown, frame by frame, from the start.
    std::vector<std::string> xp{Figure(0)}, coins{Figure(1)};
    // Here -1 means that no change has been seen yet, so the first change fixes firstStep while
    // lastXpStep keeps moving.
    int firstStep = -1, lastXpStep = -1;
    for (int frame = 0; frame < 200; ++frame) {
        world.Step();
        // Only changes are recorded, so the frames spent waiting for the delay add nothing to the
        // list.
        if (xp.back() != Figure(0)) {
            xp.push_back(Figure(0));
            if (firstStep < 0) firstStep = frame;
            lastXpStep = frame;
        }
        if (coins.back() != Figure(1)) coins.push_back(Figure(1));
    }
    ASSERT_EQ(xp.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(xp[i], std::to_string(i));
    // A hundred steps on consecutive frames span 99 frame gaps.
    EXPECT_EQ(lastXpStep - firstStep, 99);  // one step a frame
    // firstStep counts from zero, so the product comes out one frame short of the time really
    // stepped; the 0.02 makes room for that.
    EXPECT_GE(firstStep * world.FrameDelta(), PrizeController::kCountDelay - 0.02f);
    // Steps of ten overshoot: 100 is still below 101, so the figure goes to 110 and then settles
    // on the exact amount.
    const std::vector<std::string> wantCoins = {"0",  "10", "20", "30",  "40",  "50", "60",
                                                "70", "80", "90", "100", "110", "101"};
    EXPECT_EQ(coins, wantCoins);
    EXPECT_EQ(Figure(2), "0");
}

TEST_F(PrizeTest, ThePlaceLineSuffixes) {
    const std::pair<int, const char*> cases[] = {{1, "ST"},  {2, "ND"},  {3, "RD"},  {4, "TH"},
                                                 {11, "TH"}, {12, "TH"}, {13, "TH"}, {21, "TH"},
                                                 {22, "TH"}, {23, "TH"}, {0, "TH"}};
    for (auto [place, suffix] : cases) {
        prize->SetRank(place);
        EXPECT_EQ(prize->m_Rank->text, "<color=white>Congrats you scored:</color> <color=red>" +
                                           std::to_string(place) + suffix + "</color>");
    }
}

TEST_F(PrizeTest, ClearingWhileCountingZeroesTheFiguresForGood) {
    prize->Init(500, 500, 500, 1);
    // Just past the delay the count has begun, but 500 in tens needs fifty steps, so it is still
    // running when the menu is cleared.
    world.StepSeconds(PrizeController::kCountDelay + 0.1f);
    EXPECT_NE(Figure(1), "0");
    prize->ClearMenu();
    EXPECT_EQ(prize->m_MaxCoins, 0);
    // Gives a count that survived the clearing time to write to the figures again.
    world.StepSeconds(1);
    for (int id = 0; id < 3; ++id) EXPECT_EQ(Figure(id), "0");
    EXPECT_FALSE(prize->m_TitleText[1]->ActiveSelf());
}

TEST_F(PrizeTest, TheClaimPaysTheKeptAmountsOnceEvenMidCount) {
    std::vector<nlohmann::ordered_json> rewards;
    // The listener captures a local vector by reference, so it has to be removed before that
    // vector goes out of scope.
    const int listener = script::Events::AddListener([&](const nlohmann::ordered_json& e) {
        if (e["ev"] == "reward") rewards.push_back(e);
    });
    InventoryController::CoinBalance = 10;
    prize->Init(/*coins*/ 300, /*gems*/ 7, /*xp*/ 40, 1);
    world.StepSeconds(PrizeController::kCountDelay + 0.05f);  // counting, not done
    // Proves that the displayed coins are still short of 300, so the payment below must come from
    // the kept amounts and not from the figure on screen.
    ASSERT_NE(Figure(1), "300");
    // Two clicks in one frame: the queued second one finds nothing left.
    ClaimButton()->onClick.Invoke();
    ClaimButton()->onClick.Invoke();
    // The 10 already held plus one payment of 300; a second payment would give 610.
    EXPECT_EQ(InventoryController::CoinBalance, 310);
    EXPECT_EQ(InventoryController::GemBalance, 7);
    EXPECT_EQ(InventoryController::XPBalance, 40);
    EXPECT_FALSE(prize->IsOpen());
    // A click after the panel was closed.
    prize->gameObject().SetActive(false);
    ClaimButton()->onClick.Invoke();
    EXPECT_EQ(InventoryController::CoinBalance, 310);
    // Calls Claim() without the button, to show that the amounts are emptied by the claim itself
    // and not by the click handler.
    const PrizeAmounts none = prize->Claim();
    EXPECT_FALSE(none.Any());
    script::Events::RemoveListener(listener);
    ASSERT_EQ(rewards.size(), 1u);  // the empty clicks pay and log nothing
    EXPECT_EQ(rewards[0]["coins"], 300);
    EXPECT_EQ(rewards[0]["gems"], 7);
    EXPECT_EQ(rewards[0]["xp"], 40);
}

// Goes through simulated pointer input rather than invoking onClick, so the button must really be
// reachable on screen.
TEST_F(PrizeTest, AClickOrATapOnTheClaimPaysAndTheNextPaysNothing) {
    ui::EventSystem::Get();
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        // Reset in each round, so 5 is the right balance for both mouse and touch.
        InventoryController::GemBalance = 0;
        prize->Init(0, 5, 0, 1);
        world.Step();
        engine::GameObject* claim = &ClaimButton()->gameObject();
        auto press = [&] {
            return touch ? TestInput::Tap(world, claim) : TestInput::Click(world, claim);
        };
        ASSERT_TRUE(press());
        EXPECT_EQ(InventoryController::GemBalance, 5);
        ASSERT_TRUE(press());  // the panel stays up here: nobody hid it
        EXPECT_EQ(InventoryController::GemBalance, 5);
    }
    EXPECT_EQ(behindClicks, 0);
}

TEST_F(PrizeTest, ACreditNeverWrapsTheBalance) {
    // Leaves room for 5 of the 100 coins. A plain int addition would overflow, so the credit has
    // to stop at INT_MAX.
    InventoryController::CoinBalance = INT_MAX - 5;
    prize->Init(100, 0, 0, 1);
    CreditPrize(prize->Claim());
    EXPECT_EQ(InventoryController::CoinBalance, INT_MAX);
}

TEST_F(PrizeTest, TheOpenPanelCoversEverythingBelowIt) {
    ui::EventSystem::Get();
    const engine::Vector2 where =
        behind->gameObject().GetComponent<ui::RectTransform>()->ScreenCenter();
    EXPECT_EQ(ui::EventSystem::Get().Raycast(where), &behind->gameObject());
    prize->Init(10, 0, 0, 0);
    // The hit is the panel's root object, so it takes pointer input even far from its window,
    // where the button behind lies.
    EXPECT_EQ(ui::EventSystem::Get().Raycast(where), &prize->gameObject());
    CreditPrize(prize->Claim());
    // Claiming does not hide the panel; it goes on covering the button until it is deactivated.
    prize->gameObject().SetActive(false);
    EXPECT_EQ(ui::EventSystem::Get().Raycast(where), &behind->gameObject());
}

TEST_F(PrizeTest, TheBoosterLabelIsThePanelsLastChild) {
    ui::Text* label = rewards::BoosterLabel(*prize);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(&label->transform(),
              prize->transform().GetChild(prize->transform().ChildCount() - 1));
}

TEST_F(PrizeTest, TheOpenPanelIsReadableAndTouchSizedAtEachScreenSize) {
    // Fills in the amounts, the place line and the booster text first, so the layout is checked
    // with real content and not with empty labels.
    prize->Init(120, 3, 45, 1);
    prize->SetRank(2);
    rewards::BoosterLabel(*prize)->text = "+50% Reward";
    // The same open panel is resized, not rebuilt, so its layout must follow the screen. The last
    // size is 4:3, narrower in shape than the two 16:9 ones.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        engine::Application::SetScreenSize(w, h);
        testlayout::ExpectReadable(prize->gameObject());
    }
}

}  // namespace
