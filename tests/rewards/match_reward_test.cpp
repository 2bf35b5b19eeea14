// Round points to coins, gems and experience, with and without the income booster.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "rewards/MatchReward.h"

namespace {

TEST(MatchRewardTest, TheBoosterPaysWhatItsLabelSays) {
    struct Case {
        int points, booster;
        float delta;
        int want;
    };
    const Case cases[] = {
        {100, 0, 25, 4},                      // no booster
        {100, 50, 25, 6},                     // "+50% Reward": one and a half times
        {100, 100, 25, 8},                    // doubled
        {99, 50, 25, 5},                      // 148.5 boosted points: the floor, 148, then 5.92
        {10, 25, 4, 3},                       // 12.5 -> 12 -> 3
        {0, 50, 25, 0},    {-40, 50, 25, 0},  // never a negative amount
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, +" << c.booster << "%");
        EXPECT_EQ(MatchRewards::Compute(c.points, c.booster, c.delta, 50, 5).coins, c.want);
    }
    EXPECT_EQ(MatchRewards::BoostedPoints(99, 50), 148);
    EXPECT_EQ(MatchRewards::BoostedPoints(-3, 50), -5);  // floor, also below zero
}

TEST(MatchRewardTest, ADivisorThatIsNotPositivePaysNothingOfItsKind) {
    const float bad[] = {0.0f, -25.0f, NAN, -INFINITY};
    for (float d : bad) {
        SCOPED_TRACE(d);
        MatchReward r = MatchRewards::Compute(100, 0, d, 50, 5);
        EXPECT_EQ(r.coins, 0);
        EXPECT_EQ(r.gems, 2);  // the other kinds still pay
        EXPECT_EQ(r.xp, 20);
        r = MatchRewards::Compute(100, 0, 25, d, d);
        EXPECT_EQ(r.coins, 4);
        EXPECT_EQ(r.gems, 0);
        EXPECT_EQ(r.xp, 0);
    }
}

TEST(MatchRewardTest, HugePointsAreComputedWideAndClamped) {
    EXPECT_EQ(MatchRewards::BoostedPoints(INT_MAX, 100), int64_t(INT_MAX) * 2);
    const MatchReward r = MatchRewards::Compute(INT_MAX, 100, 1, 4, 0.5f);
    EXPECT_EQ(r.coins, INT_MAX);
    EXPECT_EQ(r.gems, INT_MAX / 2);
    EXPECT_EQ(r.xp, INT_MAX);
    EXPECT_EQ(MatchRewards::Compute(1000, 0, 1e-30f, 1, 1).coins, INT_MAX);
}

}  // namespace
