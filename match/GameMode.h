#pragma once
// The base of the five game modes. One of each sits on the map's game-mode object; the
// manager picks the one the room's "MD" names.
#include <string>
#include <vector>

#include "match/GameType.h"
#include "platform/engine/engine.h"
#include "platform/net/network_view.h"

class GameMode : public net::NetworkBehaviour {
public:
    virtual GameType GetGamemodeType() const = 0;
    virtual bool IsUsingTeams() const = 0;
    // Run before every spawn of the own player.
    virtual void OnSetup() = 0;
    virtual bool IsRoundFinished() const = 0;
    // Null only when the scene holds no spawn point for that side.
    virtual engine::Transform* GetSpawnPoint(Team team) = 0;
    virtual bool IsFightStarted() const = 0;
    // The round check, every frame while enabled.
    virtual void GameModeUpdate();

    // "ST" is set and later than 0, in a room.
    bool HasRoundStarted() const;
    // The first spawn after a reset starts the round clock and zeroes the side scores.
    void SetRoundStartTime();
    // The round reset: master client only.
    void LoadNextMap();
    int GetTeamScore(Team team) const;
    void IncreaseTeamScore(Team team);

    // The creation step: queue running, scene sync on, the last map remembered.
    void Awake() override;
    void Update() final { GameModeUpdate(); }

    // The flags the reset puts back home. The flag pickup will stand here; until then the
    // flag objects of the map's two bases, with their home from the map data.
    struct FlagHome {
        net::NetworkView* view = nullptr;
        engine::Vector3 home;
    };
    static std::vector<FlagHome> (*FindFlags)();
    static std::vector<FlagHome> FindFlagsOfMapBases();

    // Round lengths a room's "WT" may set for the timed modes, in seconds; anything else
    // (a NaN, an infinity, a negative) is ignored and the class keeps its length.
    static constexpr float kMinRoundTime = 1.0f;
    static constexpr float kMaxRoundTime = 4.0f * 3600.0f;

protected:
    // The set-up and the round rule shared by the timed modes, on their class's clock.
    void TimedSetup(float& totalRoundTime);
    bool IsTimedRoundFinished(float totalRoundTime) const;
    static engine::Transform* PickRandom(const std::vector<engine::Transform*>& points);
};
