// A battle royale's end: the points of the place and the time survived, and what they pay
// with the booster in whole hundreds.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "rewards/BattleRoyaleReward.h"

namespace {

using R = BattleRoyaleReward;

TEST(BattleRoyaleRewardTest, PointsAddWholePlacePointsAndElapsedRoundedHalfToEven) {
    struct Case {
        int pointCount, place;
        double elapsed;
        int want;
    };
    const Case cases[] = {
        {40, 3, 120.5, 193},                    // 40 + 33 + 120
        {40, 3, 121.5, 195},                    // halves to even go up here: 40 + 33 + 122
        {40, 3, 120.6, 194},                    // 40 + 33 + 121
        {0, 16, 0, 6},                          // the first of sixteen to die
        {0, 2, 0, 50},       {0, 1, 300, 400},  // the win after 300 seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pointCount << " at place " << c.place << " after " << c.elapsed);
        EXPECT_EQ(R::Points(c.pointCount, c.place, R::ElapsedSeconds(1000.0, 1000.0 + c.elapsed)),
                  c.want);
    }
}

TEST(BattleRoyaleRewardTest, NoRoundStampOrAClockBehindItCountsNoTime) {
    EXPECT_EQ(R::ElapsedSeconds(std::nullopt, 5000), 0);
    // "ST" of -1 is no round: not the whole network time as elapsed.
    EXPECT_EQ(R::ElapsedSeconds(-1.0, 4.0e6), 0);
    EXPECT_EQ(R::ElapsedSeconds(-25.0, 4.0e6), 0);
    EXPECT_EQ(R::ElapsedSeconds(0.0, 4.0e6), 0);
    EXPECT_EQ(R::ElapsedSeconds(5000.0, 4990.0), 0);  // skewed clock: no negative reward
    EXPECT_EQ(R::ElapsedSeconds(NAN, 10.0), 0);
    EXPECT_EQ(R::ElapsedSeconds(10.0, INFINITY), 0);
    EXPECT_EQ(R::Points(0, 16, R::ElapsedSeconds(-1.0, 4.0e6)), 6);
}

TEST(BattleRoyaleRewardTest, TheBoosterCountsInWholeHundreds) {
    struct Case {
        int booster, multiplier, coins;
    };
    for (Case c : {Case{0, 1, 7}, Case{50, 1, 7}, Case{99, 1, 7}, Case{100, 2, 15},
                   Case{199, 2, 15}, Case{200, 3, 23}, Case{-150, 1, 7}}) {
        SCOPED_TRACE(c.booster);
        EXPECT_EQ(R::Multiplier(c.booster), c.multiplier);
        EXPECT_EQ(R::Compute(193, c.booster, 25, 50, 5).coins, c.coins);  // 193 points
    }
    const MatchReward r = R::Compute(400, 0, 25, 50, 5);
    EXPECT_EQ(r.coins, 16);
    EXPECT_EQ(r.gems, 8);
    EXPECT_EQ(r.xp, 80);
}

TEST(BattleRoyaleRewardTest, DivisorsOfZeroOrBelowPayNothingAndHugeAmountsClamp) {
    for (float d : {0.0f, -25.0f, NAN}) {
        SCOPED_TRACE(d);
        const MatchReward r = R::Compute(193, 0, d, d, 5);
        EXPECT_EQ(r.coins, 0);
        EXPECT_EQ(r.gems, 0);
        EXPECT_EQ(r.xp, 38);
    }
    EXPECT_EQ(R::Points(INT_MAX, 1, INT_MAX), INT_MAX);
    EXPECT_EQ(R::Points(-500, 1, 0), 0);
    EXPECT_EQ(R::Compute(INT_MAX, 1000, 1, 1, 1).coins, INT_MAX);
}

}  // namespace
