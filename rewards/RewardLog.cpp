/*
 * Writes each reward as one info line, such as "reward coins=5 gems=0 xp=20".
 */
#include "rewards/RewardLog.h"

#include <string>

#include "platform/engine/log.h"

void LogReward(int coins, int gems, int xp) {
    engine::Log::Info("reward coins=" + std::to_string(coins) + " gems=" + std::to_string(gems) +
                      " xp=" + std::to_string(xp));
}
