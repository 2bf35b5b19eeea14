#pragma once

// Records a paid reward: the one place every claim passes through.
void LogReward(int coins, int gems, int xp);
