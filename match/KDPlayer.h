#pragma once
// One entry of a kill-sorted player list. The counts are read once when the list is built,
// so the sort compares fixed values and the order holds while the board is filled; the
// handles turn null when the player leaves in between.
#include <string>

#include "match/GameType.h"
#include "platform/engine/engine.h"
#include "platform/net/network_view.h"

class NetPlayer;

struct KDPlayer {
    engine::Ref<NetPlayer> m_Player;
    engine::Ref<engine::GameObject> m_Object;
    engine::Ref<net::NetworkView> m_View;
    int m_KillCount = 0;
    int m_PointCount = 0;
    Team m_Team = Team::None;
    // The main texture of the player's flag; empty when the player shows none.
    std::string m_FlagTexture;

    // The view, while the player is still in the scene.
    net::NetworkView* View() const { return m_View.Get(); }
};

namespace match {

// Player property keys the lists read (NetPlayer's).
inline constexpr const char* kKillCountProperty = "KillCount";
inline constexpr const char* kPointCountProperty = "PointCount";
inline constexpr const char* kTeamProperty = "Team";

}  // namespace match
