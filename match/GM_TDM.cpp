#include "match/GM_TDM.h"

float GM_TDM::TotalRoundTime = 300;

// Any side but blue, "None" included, spawns red.
engine::Transform* GM_TDM::GetSpawnPoint(Team team) {
    return PickRandom(team == Team::Blue ? BlueSpawnPoint : RedSpawnPoint);
}
