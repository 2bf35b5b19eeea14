#pragma once
// The coins, gems and experience a round's points are worth. The income booster's
// percentage raises the points by that percentage ("+50% Reward" pays one and a half
// times); each amount is the boosted points over its divisor from the tuning table.
#include <cstdint>

struct MatchReward {
    int coins = 0;
    int gems = 0;
    int xp = 0;
};

class MatchRewards {
public:
    MatchRewards() = delete;

    // floor(points × (1 + percentage / 100)), in 64 bits.
    static int64_t BoostedPoints(int points, int boosterPercentage);
    // floor(boosted / divisor), from 0 to the largest int. A divisor that is zero, negative
    // or not a number pays nothing of its kind.
    static int Amount(int64_t boosted, float divisor);
    // With the live booster and the table's divisors when not given.
    static MatchReward Compute(int points, int boosterPercentage, float coinDelta, float gemDelta,
                               float xpDelta);
    static MatchReward Compute(int points);
};
