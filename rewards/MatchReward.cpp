/*
 * Turns a round's points into coins, gems and experience. The boost is applied once, and each
 * amount is then divided and floored from that same boosted figure, so rounding one never shifts
 * another.
 */
#include "rewards/MatchReward.h"

#include <climits>
#include <cmath>

#include "core/InventoryController.h"

int64_t MatchRewards::BoostedPoints(int points, int boosterPercentage) {
    const int64_t product = int64_t(points) * (int64_t(100) + boosterPercentage);
    // Floor division: the remainder of a negative product rounds down too.
    int64_t q = product / 100;
    // For -5 points at 50 percent the product is -750; the division truncates to -7, and this step
    // makes it -8.
    if (product % 100 != 0 && product < 0) --q;
    return q;
}

int MatchRewards::Amount(int64_t boosted, float divisor) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(divisor > 0) || !std::isfinite(divisor)) return 0;
    const double amount = std::floor(static_cast<double>(boosted) / divisor);
    if (!(amount > 0)) return 0;
    // Compared before the cast, because converting a double beyond int's range is undefined.
    return amount >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(amount);
}

MatchReward MatchRewards::Compute(int points, int boosterPercentage, float coinDelta,
                                  float gemDelta, float xpDelta) {
    const int64_t boosted = BoostedPoints(points, boosterPercentage);
    return {Amount(boosted, coinDelta), Amount(boosted, gemDelta), Amount(boosted, xpDelta)};
}

MatchReward MatchRewards::Compute(int points) {
    return Compute(points, InventoryController::m_BoosterMP, InventoryController::m_CoinDelta,
                   InventoryController::m_GemDelta, InventoryController::m_XPDelta);
}
