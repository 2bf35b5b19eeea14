/*
 * Turns a finished round into pay: the time survived becomes whole seconds, is added to the
 * round's points and a bonus for the place, and the sum is multiplied by the booster and divided
 * for each kind of reward. The sums run in 64 bits, so int inputs cannot overflow them before the
 * result is narrowed.
 */
#include "rewards/BattleRoyaleReward.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/InventoryController.h"

int64_t BattleRoyaleReward::ElapsedSeconds(std::optional<double> roundStart, double now) {
    // The test is written as !(x > 0) so that a NaN stamp also gives 0.
    if (!roundStart || !(*roundStart > 0) || !std::isfinite(now)) return 0;
    const double elapsed = now - *roundStart;
    if (!(elapsed > 0)) return 0;
    // Under the default rounding mode: 120.5 becomes 120, 121.5 becomes 122.
    const double rounded = std::nearbyint(elapsed);
    return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int64_t>(rounded);
}

// 40 points, place 3 and 125 seconds give 40 + 33 + 125 = 198.
int BattleRoyaleReward::Points(int pointCount, int place, int64_t elapsedSeconds) {
    const int64_t total = int64_t(pointCount) + kPlacePoints / std::max(1, place) +
                          std::max<int64_t>(0, elapsedSeconds);
    return static_cast<int>(std::clamp<int64_t>(total, 0, INT_MAX));
}

// A booster of 250 gives 3, and 99 gives 1.
int BattleRoyaleReward::Multiplier(int booster) {
    return std::max(0, booster) / 100 + 1;
}

MatchReward BattleRoyaleReward::Compute(int points, int booster, float coinDelta, float gemDelta,
                                        float xpDelta) {
    const int64_t boosted = int64_t(points) * Multiplier(booster);
    return {MatchRewards::Amount(boosted, coinDelta), MatchRewards::Amount(boosted, gemDelta),
            MatchRewards::Amount(boosted, xpDelta)};
}

MatchReward BattleRoyaleReward::Compute(int points) {
    return Compute(points, InventoryController::m_BoosterMP, InventoryController::m_CoinDelta,
                   InventoryController::m_GemDelta, InventoryController::m_XPDelta);
}
