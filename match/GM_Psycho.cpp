/*
 * Holds the mode's round length: 300 seconds until a valid "WT" replaces it.
 */
#include "match/GM_Psycho.h"

float GM_Psycho::TotalRoundTime = 300;
