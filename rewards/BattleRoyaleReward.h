#pragma once
// What the end of a battle royale is worth to the own player: the points of the place, the
// time survived and the round's own points, and the coins, gems and experience they pay.
// The income booster counts here in whole hundreds only, so a value below 100 adds nothing.
#include <cstdint>
#include <optional>

#include "rewards/MatchReward.h"

class BattleRoyaleReward {
public:
    BattleRoyaleReward() = delete;

    static constexpr int kPlacePoints = 100;

    // Seconds from the round stamp to `now`, to the nearest second with halves to even. No
    // stamp, a stamp of 0 or less (no round) or a clock behind the stamp count 0.
    static int64_t ElapsedSeconds(std::optional<double> roundStart, double now);
    // The round's points + 100 / place in whole numbers + the elapsed seconds, from 0 to the
    // largest int. The winner's place is 1; a place below 1 counts as 1.
    static int Points(int pointCount, int place, int64_t elapsedSeconds);
    // booster / 100 in whole numbers + 1; a negative booster adds nothing.
    static int Multiplier(int booster);
    // floor(points x multiplier / divisor) of each kind, with the lobby's divisor guards.
    static MatchReward Compute(int points, int booster, float coinDelta, float gemDelta,
                               float xpDelta);
    // With the live booster and the table's divisors.
    static MatchReward Compute(int points);
};
