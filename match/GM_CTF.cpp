#include "match/GM_CTF.h"

float GM_CTF::TotalRoundTime = 300;

// Any side but blue, "None" included, spawns red.
engine::Transform* GM_CTF::GetSpawnPoint(Team team) {
    return PickRandom(team == Team::Blue ? BlueSpawnPoint : RedSpawnPoint);
}
