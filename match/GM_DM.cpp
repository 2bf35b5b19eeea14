/*
 * Gives the deathmatch round length, shared by all instances, its starting value.
 */
#include "match/GM_DM.h"

float GM_DM::TotalRoundTime = 300;
