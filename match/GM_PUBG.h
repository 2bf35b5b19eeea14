#pragma once
#include "match/GameMode.h"

// The battle royale's slot. The mode itself is not built yet: its set-up logs that, it
// never ends a round and it spawns at the lobby points so a room on its map stays usable.
class GM_PUBG : public GameMode {
public:
    static float TotalRoundTime;
    std::vector<engine::Transform*> SpawnPoints;
    std::vector<engine::Transform*> AirSpawnPoints;

    GameType GetGamemodeType() const override { return GameType::PUBG; }
    bool IsUsingTeams() const override { return false; }
    void OnSetup() override;
    bool IsRoundFinished() const override { return false; }
    engine::Transform* GetSpawnPoint(Team) override { return PickRandom(SpawnPoints); }
    bool IsFightStarted() const override { return false; }
    // Its own step replaces the timed round check.
    void GameModeUpdate() override {}
};
