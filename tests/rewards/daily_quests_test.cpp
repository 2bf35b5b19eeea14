// The 21-day ladder on a fake server clock: due days, restarts, gem days, the doubling video,
// the single claim, and what a short table or an edited count cannot break.
#include <string>

#include "core/GameProps.h"
#include "core/TimeBaseItemsController.h"
#include "core/UiLayout.h"
#include "rewards/AdsManager.h"
#include "rewards/DailyQuests.h"
#include "rewards/DailyQuestsPanel.h"
#include "tests/rewards/timed_rewards_fixture.h"

namespace timedtest {
namespace {

using DQ = DailyQuests;

// Each test sets the stored count and date, makes a visit at a chosen server time, and reads the
// claim window. The fixture's now is the server time, and it stands still unless a test moves it.
class DailyTest : public TimedRewardsTest {
protected:
    void SetUp() override {
        TimedRewardsTest::SetUp();
        // A free box on offer keeps the ladder idle, so it is switched off for the ordinary
        // visits.
        IC::m_PlayerData->m_FreeLootOffer = 0;
        IC::m_DailyRewards.clear();
        // Index i holds the amount of day i + 1. Neighbouring days differ by one, so paying from
        // the wrong index shows up: day 7 pays 106. Day 3 is then set to a round 100 for the
        // doubling test.
        for (int i = 0; i < DQ::kDays; ++i) IC::m_DailyRewards.push_back(100 + i);
        IC::m_DailyRewards[2] = 100;
    }
    // The ladder of a main-menu visit, once the server reading is there.
    DQ* Visit() {
        // The reading is in place before the ladder is built, and the 1.2 seconds stepped below
        // give the ladder time to pick it up and open its window.
        TimeBaseItemsController::Instance()->m_ServerTime = now.Format();
        engine::GameObject* modal = uilayout::MakeCanvas("Modal", 10);
        engine::GameObject* canvas = uilayout::MakeCanvas("Canvas");
        DQ* d = rewards::BuildDailyQuests(modal, canvas, {24, 24});
        world.StepSeconds(1.2f);
        return d;
    }
    void Leave(DQ* d) {
        engine::Object::Destroy(&d->gameObject());
        // Stepping lets the old ladder go before the next visit builds another one.
        world.Step(2);
    }
    // The count is the index of the last claimed day: 0 after day 1, 3 after day 4, and -1 when
    // none is claimed. A visit in time therefore offers day count + 2.
    static void Stored(int count, const char* date) {
        store::Prefs::SetInt(DQ::kCountKey, count);
        store::Prefs::SetString(DQ::kDateKey, date);
    }
    // The helpers below find parts of the window by their position: 3 is the title, 5 the coin
    // amount, 6 the gem amount and 8 the doubling button. A change in the order in which the
    // ladder builds its children has to be followed here.
    static engine::GameObject* Child(engine::GameObject* go, int i) {
        return &go->transform().GetChild(i)->gameObject();
    }
    static std::string Text(engine::GameObject* go) { return go->GetComponent<ui::Text>()->text; }
    static std::string Title(DQ* d) { return Text(Child(d->m_ClaimMenu.Get(), 3)); }
    static std::string Shown(DQ* d, bool gems) {
        return Text(Child(Child(d->m_ClaimMenu.Get(), gems ? 6 : 5), 2));
    }
    // Day 1 is child 0 of the gifts panel, and the mark for a claimed day is that gift's child 1.
    static bool Claimed(DQ* d, int day) {
        return Child(Child(d->m_GiftsPanel.Get(), day - 1), 1)->ActiveSelf();
    }
};

TEST_F(DailyTest, AFirstVisitOffersDayOneAndOnlyTheClaimStoresIt) {
    DQ* d = Visit();
    ASSERT_TRUE(d->IsDue());
    EXPECT_TRUE(d->m_ClaimMenu->ActiveSelf());
    EXPECT_EQ(Title(d), "Day 1 Reward");
    EXPECT_EQ(Shown(d, false), "100 Coins");
    EXPECT_FALSE(store::Prefs::HasKey(DQ::kCountKey));

    const int coins = IC::CoinBalance;
    const std::size_t posts = Posts();
    d->ClaimReward();
    EXPECT_EQ(IC::CoinBalance, coins + 100);
    EXPECT_GT(Posts(), posts);
    // The default of -5 tells a missing key from a stored 0, which is the right value after day 1.
    EXPECT_EQ(store::Prefs::GetInt(DQ::kCountKey, -5), 0);
    EXPECT_EQ(store::Prefs::GetString(DQ::kDateKey), now.Format());
    EXPECT_TRUE(Claimed(d, 1));
    EXPECT_FALSE(d->m_ClaimMenu->ActiveSelf());
    EXPECT_EQ(d->m_ButtonTimeText->text, "23:59:59");
    EXPECT_EQ(d->m_TimeLeftText->text, "Next Reward in 23:59:59");
    ASSERT_EQ(Events("daily").size(), 1u);
    EXPECT_EQ(Events("daily")[0]["day"], 1);
    EXPECT_EQ(Events("daily")[0]["amount"], 100);

    d->ClaimReward();  // the window is gone; nothing more is paid
    EXPECT_EQ(IC::CoinBalance, coins + 100);
    EXPECT_EQ(Events("daily").size(), 1u);
}

TEST_F(DailyTest, TheTimeSinceTheLastClaimDecidesTheDayOnOffer) {
    struct Case {
        const char* last;
        int storedCount;
        bool due;
        const char* title;
    };
    // now is 2026-12-26 10:00:00
    const Case cases[] = {
        {"2026-12-25 04:00:00", 3, true, "Day 5 Reward"},   // 30 hours
        {"2026-12-25 11:00:00", 3, false, ""},              // 23 hours
        {"2026-12-24 08:00:00", 3, true, "Day 1 Reward"},   // 50 hours: a restart
        {"2026-12-26 12:00:00", 3, true, "Day 1 Reward"},   // in the future: a restart
        {"2026-12-25 04:00:00", 20, true, "Day 1 Reward"},  // after day 21
        {"2026-12-25 04:00:00", 57, true, "Day 1 Reward"},  // an edited count
        {"2026-12-25 04:00:00", 5, true, "Day 7 Reward"},
    };
    // A day is due after 24 hours, and a much longer gap starts again at day 1. The cases put that
    // second bound between 30 and 50 hours without fixing it closer. Count 20 means day 21 is
    // claimed, so there is no next day, and 57 has to be caught before it is used as an index.
    for (const Case& c : cases) {
        Stored(c.storedCount, c.last);
        DQ* d = Visit();
        EXPECT_EQ(d->IsDue(), c.due) << c.last << " " << c.storedCount;
        if (c.due) {
            EXPECT_EQ(Title(d), c.title) << c.last << " " << c.storedCount;
        }
        Leave(d);
    }
}

TEST_F(DailyTest, ARestartedLadderStillOffersDayOneAfterLeavingWithoutTheClaim) {
    Stored(3, "2026-12-24 08:00:00");
    DQ* d = Visit();
    ASSERT_EQ(Title(d), "Day 1 Reward");
    // Both keys are rewritten at once, and day 1 is not counted as claimed.
    EXPECT_EQ(store::Prefs::GetInt(DQ::kCountKey), -1);
    EXPECT_EQ(store::Prefs::GetString(DQ::kDateKey), now.AddSeconds(1).Format());
    EXPECT_FALSE(Claimed(d, 1));
    Leave(d);

    // Only 3599 seconds have passed since the date the restart stored, far less than a day. Day 1
    // is still due because the count of -1 says that nothing has been claimed.
    now = now.AddSeconds(3600);
    d = Visit();
    ASSERT_TRUE(d->IsDue());
    EXPECT_EQ(Title(d), "Day 1 Reward");
    d->ClaimReward();
    EXPECT_EQ(store::Prefs::GetInt(DQ::kCountKey), 0);
}

TEST_F(DailyTest, GemDaysPayGemsAndTheOthersCoins) {
    // Every seventh day pays gems. Days 6 and 8 stand on both sides of 7 to catch a rule that is
    // off by one.
    const std::pair<int, bool> days[] = {{6, false}, {7, true}, {8, false}, {14, true}, {21, true}};
    for (auto [day, gems] : days) {
        // The index of the day before: for day 7 the stored count is 5, so the visit offers 5 + 2.
        Stored(day - 2, "2026-12-25 04:00:00");
        DQ* d = Visit();
        ASSERT_EQ(Title(d), "Day " + std::to_string(day) + " Reward");
        const int coins = IC::CoinBalance, gemBalance = IC::GemBalance;
        const int amount = IC::m_DailyRewards[static_cast<std::size_t>(day - 1)];
        EXPECT_EQ(Shown(d, gems), std::to_string(amount) + (gems ? " Gems" : " Coins"));
        d->ClaimReward();
        // Both balances are compared, so an amount paid in the wrong currency or in both at once
        // fails.
        EXPECT_EQ(IC::GemBalance - gemBalance, gems ? amount : 0) << day;
        EXPECT_EQ(IC::CoinBalance - coins, gems ? 0 : amount) << day;
        Leave(d);
    }
}

TEST_F(DailyTest, OnlyAPaidVideoDoublesAndOnlyTheClaimItWasFor) {
    int shown = 0;
    bool available = true;
    // The two hooks refer to locals of this test, so they are valid only while its body runs.
    DQ::m_DoubleVideo.canShow = [&] { return available; };
    DQ::m_DoubleVideo.show = [&] { ++shown; };
    Stored(1, "2026-12-25 04:00:00");
    DQ* d = Visit();
    ASSERT_EQ(Title(d), "Day 3 Reward");

    // A video that fails or is closed early never calls back: the claim pays once.
    d->DoubleRewardClicked();
    world.StepSeconds(1.0f);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(d->m_IsDouble);
    EXPECT_EQ(Shown(d, false), "100 Coins");

    // The next video pays: twice the amount, once.
    d->GetDoubleRewrad();
    d->GetDoubleRewrad();
    // The two calls in a row give 200 and not 400: doubling is a flag on the offered day, not a
    // multiplication repeated with each call.
    EXPECT_EQ(Shown(d, false), "200 Coins");
    auto* doubleButton = Child(d->m_ClaimMenu.Get(), 8)->GetComponent<ui::Button>();
    EXPECT_FALSE(doubleButton->interactable());
    const int coins = IC::CoinBalance;
    d->ClaimReward();
    EXPECT_EQ(IC::CoinBalance, coins + 200);
    EXPECT_EQ(Events("daily").back()["amount"], 200);
    // The claim clears the flag, or the next day's reward would be doubled without a video.
    EXPECT_FALSE(d->m_IsDouble);

    // A late video with no day on offer doubles nothing later on.
    d->GetDoubleRewrad();
    EXPECT_FALSE(d->m_IsDouble);
    Leave(d);

    Stored(2, "2026-12-25 04:00:00");
    available = false;
    d = Visit();
    d->DoubleRewardClicked();
    world.StepSeconds(1.0f);
    EXPECT_EQ(shown, 1) << "no video to show: nothing is asked";
    const int before = IC::CoinBalance;
    d->ClaimReward();
    // Day 4 at its plain amount, 103.
    EXPECT_EQ(IC::CoinBalance, before + IC::m_DailyRewards[3]);
}

TEST_F(DailyTest, TheAdManagersPaidDoublingVideoReachesTheLiveLadder) {
    Stored(1, "2026-12-25 04:00:00");
    DQ* d = Visit();
    ASSERT_EQ(Title(d), "Day 3 Reward");
    // Goes in through the ad manager by zone, with no ladder passed, so it checks the way from a
    // paid video to the ladder on show, which the test above skips by calling the ladder directly.
    AdsManager::PayOwner(EVideoAdZones::doubleDailyReward, -1);
    EXPECT_EQ(Shown(d, false), "200 Coins");
    const int coins = IC::CoinBalance;
    d->ClaimReward();
    EXPECT_EQ(IC::CoinBalance, coins + 200);
}

TEST_F(DailyTest, AnUnclaimedDueDayIsNotSkippedByTheTick) {
    Stored(3, "2026-12-25 04:00:00");
    DQ* d = Visit();
    ASSERT_EQ(Title(d), "Day 5 Reward");
    // Two days of ticks with the window left open.
    for (int i = 0; i < 2 * 24 * 3600; ++i) d->CheckForBonus();
    EXPECT_EQ(Title(d), "Day 5 Reward");
    d->ClaimReward();
    // Index 4 is day 5. The 172800 ticks went past both the next due time and the restart bound,
    // and neither moved the offer.
    EXPECT_EQ(store::Prefs::GetInt(DQ::kCountKey), 4);
    EXPECT_EQ(Events("daily").back()["day"], 5);
}

TEST_F(DailyTest, WithoutAReadingAFreeBoxOnOfferOrAShortTableTheLadderStaysIdle) {
    // No reading yet: it waits, retrying, and never reads the device clock.
    engine::GameObject* modal = uilayout::MakeCanvas("Modal", 10);
    DQ* d = rewards::BuildDailyQuests(modal, modal, {0, 0});
    world.StepSeconds(3.5f);
    EXPECT_FALSE(d->IsActive());
    TimeBaseItemsController::Instance()->m_ServerTime = now.Format();
    world.StepSeconds(1.2f);
    EXPECT_TRUE(d->IsActive());
    Leave(d);
    // Removes what the first visit may have stored, so the key checks below speak for the visit
    // with the free box alone.
    store::Prefs::DeleteAll();

    IC::m_PlayerData->m_FreeLootOffer = 1;
    d = Visit();
    EXPECT_FALSE(d->IsActive());
    EXPECT_FALSE(d->m_ClaimMenu->ActiveSelf());
    EXPECT_FALSE(d->m_GiftButton->interactable());
    EXPECT_FALSE(store::Prefs::HasKey(DQ::kCountKey));
    EXPECT_FALSE(store::Prefs::HasKey(DQ::kDateKey));
    Leave(d);

    IC::m_PlayerData->m_FreeLootOffer = 0;
    // One entry short of the 21 days. The ladder refuses the whole table from the start instead of
    // failing on its last day, and a claim made anyway pays nothing.
    IC::m_DailyRewards.resize(20);
    d = Visit();
    EXPECT_FALSE(d->IsActive());
    d->ClaimReward();
    EXPECT_TRUE(Events("daily").empty());
}

TEST(DailyCountdown, HoursMinutesAndSecondsOfTwoDigits) {
    // One second short of a day, the largest value the hours have to hold after a claim. Below
    // zero the text stops at 00:00:00.
    EXPECT_EQ(DQ::CountdownText(86399), "23:59:59");
    EXPECT_EQ(DQ::CountdownText(3 * 3600 + 7 * 60 + 5), "03:07:05");
    EXPECT_EQ(DQ::CountdownText(-4), "00:00:00");
}

}  // namespace
}  // namespace timedtest
