/*
 * Answers GameMode's questions for flag rounds: set-up and end test share TotalRoundTime, each
 * side has its own spawn list, and the fight counts as started from the outset.
 */
#pragma once
#include "match/GameMode.h"

// Capture the flag: two sides, timed rounds.
class GM_CTF : public GameMode {
public:
    static float TotalRoundTime;
    std::vector<engine::Transform*> RedSpawnPoint;
    std::vector<engine::Transform*> BlueSpawnPoint;

    GameType GetGamemodeType() const override { return GameType::Flags; }
    bool IsUsingTeams() const override { return true; }
    void OnSetup() override { TimedSetup(TotalRoundTime); }
    bool IsRoundFinished() const override { return IsTimedRoundFinished(TotalRoundTime); }
    engine::Transform* GetSpawnPoint(Team team) override;
    bool IsFightStarted() const override { return true; }
};
