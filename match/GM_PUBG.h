#pragma once
// The battle royale: a lobby until the room's lobby time ("WT" after "ST") runs out, then
// the fight: every player dropped again from the air, a zone shrinking in timed stages and
// the last player shown alive the winner. The master's seed lays out the weapon boxes the
// same way on every client.
#include <optional>
#include <utility>
#include <vector>

#include "match/GameMode.h"

class ItemCreatorForPubg;
class ManageMap;
class NetPlayer;

class GM_PUBG : public GameMode {
public:
    static float TotalRoundTime;
    // Multiplies the map's zone stage delays; tests run the zone faster.
    static inline float s_ZonePace = 1;
    // The room closes to joiners this long before the lobby ends.
    static constexpr float kCloseBeforeStart = 15.0f;
    // A layout fills this many different boxes, both ends included.
    static constexpr int kMinFilledBoxes = 32, kMaxFilledBoxes = 63;
    // Never put in a box; drawn as one of the later models instead.
    static constexpr int kWeaponNeverInBox = 8;
    static constexpr int kLayoutSeeds = 1000;
    // Deaths this close together fall together: the survivor of the others plays on this
    // long before it wins, and dies with them when it falls meanwhile.
    static constexpr float kLastDeathGrace = 2.0f;
    // How long the survivor's death may take to reach the other clients.
    static constexpr float kDeathNewsDelay = 0.5f;

    engine::GameObject* m_LobbyCamera = nullptr;
    ManageMap* m_MiniMapManager = nullptr;
    // Seconds between zone stages; entry 0 from the fight's start to stage 0.
    std::vector<float> m_TimeForSphereResize;
    std::vector<ItemCreatorForPubg*> m_WeaponSpawnPoints;
    // Ranges of the zone centre's x and z (first, second).
    engine::Vector2 m_XRanomPosForSphere, m_ZRanomPosForSphere;
    // The zone; its animator has one state per stage, "0", "1", ...
    engine::GameObject* m_Sphere = nullptr;
    std::vector<engine::Transform*> SpawnPoints;
    std::vector<engine::Transform*> AirSpawnPoints;
    bool HasMatchStarted = false;
    int PlayerCountOnMatchStart = 16;
    // Rebuilt by "AddPlayersToList"; none until then.
    std::optional<std::vector<engine::Ref<NetPlayer>>> m_Players;
    // One player (or none, when the last ones fell together) is left alive.
    bool HasMatchFinished = false;
    // One more than the zone stages played so far.
    int KillerSphereStage = 1;
    net::NetworkView* m_PhotonView = nullptr;
    int m_AlivePlayers = 0;
    bool IsRoomClosed = false;

    GameType GetGamemodeType() const override { return GameType::PUBG; }
    bool IsUsingTeams() const override { return false; }
    void OnSetup() override;
    bool IsRoundFinished() const override;
    engine::Transform* GetSpawnPoint(Team team) override;
    bool IsFightStarted() const override;
    void GameModeUpdate() override;

    // Seconds since "ST" (0 without it) and whether the lobby time has run out.
    bool HasLobbyTimePassed(float& _TimePassed) const;
    bool HasLobbyTimePassed() const {
        float t = 0;
        return HasLobbyTimePassed(t);
    }
    // Seconds after "ST" at which the next zone stage is due.
    float GetSphereTimePassed() const;
    void CloseRoom4Spawn();
    void AddPlayersToList();
    void CallResizing();
    // The match ended with nobody alive: no one wins.
    bool HasNoWinner() const { return HasMatchFinished && m_AlivePlayers == 0; }
    // The survivor's actor once the match has finished; 0 for none.
    int WinnerActor() const { return m_WinnerActor; }
    // The match ends here: the zone stops; the winner is confirmed at once, or once the
    // survivor on another client has had its grace and the time for its death to arrive.
    void EndMatch();
    void ConfirmWinner();
    // True the first time this fight: the own player's one air spawn.
    bool TakeAirSpawn() { return !std::exchange(m_AirSpawned, true); }

    // The layout's draws, from the generator TranslateSphere seeds: the boxes to fill
    // (different ones, as many as the map has at most), and a box's weapon, never
    // kWeaponNeverInBox; -1 when no weapon can be drawn.
    static std::vector<int> DrawBoxes(engine::RandomGenerator& random, int boxCount);
    static int DrawWeapon(engine::RandomGenerator& random, int weaponCount);

    // Remote calls on the mode's network view.
    void TranslateSphere(float x, float z, int32_t _PointsCountSeed);
    void StartResizing(uint8_t _ID);

    void Awake() override;

protected:
    void BindMethods(engine::MethodTable& table) override;
    void BindRpcs(net::RpcTable& table) override;

private:
    void StartFight();
    void CountAlivePlayers();
    bool m_SphereTranslated = false;
    bool m_LeavingAlone = false;
    bool m_WinnerConfirmed = false;
    bool m_OwnSurvivor = false;
    bool m_AirSpawned = false;
    int m_WinnerActor = 0;
};
