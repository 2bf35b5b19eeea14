/*
 * Feeds one TotalRoundTime to both the base's timed set-up and its end test, and picks from a
 * single spawn list whatever team is passed, with the fight counted as started at once.
 */
#pragma once
#include "match/GameMode.h"

// Deathmatch: everyone for themselves, timed rounds.
class GM_DM : public GameMode {
public:
    static float TotalRoundTime;
    std::vector<engine::Transform*> SpawnPoints;

    GameType GetGamemodeType() const override { return GameType::Deathmatch; }
    bool IsUsingTeams() const override { return false; }
    void OnSetup() override { TimedSetup(TotalRoundTime); }
    bool IsRoundFinished() const override { return IsTimedRoundFinished(TotalRoundTime); }
    engine::Transform* GetSpawnPoint(Team) override { return PickRandom(SpawnPoints); }
    bool IsFightStarted() const override { return true; }
};
