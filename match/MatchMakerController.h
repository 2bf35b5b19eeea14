#pragma once
// Keeps the room's average player level ("RL") for the ranked room filter. Lives on every
// map scene with a scene network view; only the master client's copy acts.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/net/network_view.h"

struct PlayerLevelLinker {
    int m_PlayerID = 0;  // the player's network view id
    int m_PlayerLevel = 0;
};

class MatchMakerController : public net::NetworkBehaviour,
                             private SceneSingleton<MatchMakerController> {
public:
    static inline MatchMakerController*& _Instance = s_Instance;

    // Exists on the master from the first report after a round start to "ClearPlayerList".
    std::optional<std::vector<PlayerLevelLinker>> m_PlayerLevelLinker;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Remote calls, to the master client.
    void SetPlayerLevelToRoom(int16_t PlayerID, uint8_t Level, const net::MessageInfo& info);
    void ClearPlayerList();

    // Records one player and folds its level into "RL".
    void UpdateRoomProps(int PlayerID, int Level);
    // Once a second: players who left the scene come out of the list and the average.
    void UpdateRoomLevel();

protected:
    void BindMethods(engine::MethodTable& table) override;
    void BindRpcs(net::RpcTable& table) override;
};
