/*
 * Plugs its own round length and spawn list into the set-up, round check and random pick that
 * GameMode shares.
 */
#pragma once
#include "match/GameMode.h"

// Rambo: the free-for-all knife mode, timed rounds.
class GM_Psycho : public GameMode {
public:
    // Static, so a length taken from one room stays until another valid "WT" or a process reset.
    static float TotalRoundTime;
    std::vector<engine::Transform*> SpawnPoints;

    GameType GetGamemodeType() const override { return GameType::Rambo; }
    bool IsUsingTeams() const override { return false; }
    void OnSetup() override { TimedSetup(TotalRoundTime); }
    bool IsRoundFinished() const override { return IsTimedRoundFinished(TotalRoundTime); }
    engine::Transform* GetSpawnPoint(Team) override { return PickRandom(SpawnPoints); }
    bool IsFightStarted() const override { return true; }
};
