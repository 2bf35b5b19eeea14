/*
 * Keeps a running average of player levels in a room property without asking every player again. A
 * client's report is checked and then folded into the stored average, and a repeating poll takes
 * out players whose network view has gone. Both paths share m_PlayerLevelLinker, which remembers
 * the level each view reported, because a departed player can no longer be asked. On a client that
 * is not the master, the remote calls and the poll return at once.
 */
#include "match/MatchMakerController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "match/GameModeManager.h"
#include "match/NetPlayers.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"

namespace {

// Throws instead of returning a default, so that the callers' catch blocks log the problem and
// skip the write; a made-up level would be averaged in as if it were real.
float ReadRoomLevel() {
    const net::Hashtable* props = RoomProps::CurrentRoomProperties();
    if (!props) throw std::runtime_error("not in a room");
    std::optional<float> level = RoomProperty::RoomLevel.Read(*props);
    if (!level) throw std::runtime_error("the room has no \"RL\"");
    return *level;
}

void WriteRoomLevel(float level) {
    net::Hashtable write;
    RoomProperty::RoomLevel.Write(write, level);
    net::Network::GetClient().SetRoomProperties(write);
}

}  // namespace

void MatchMakerController::BindMethods(engine::MethodTable& table) {
    // InvokeRepeating in Start finds the method by this exact string, so the two must change
    // together.
    table.Add("UpdateRoomLevel", &MatchMakerController::UpdateRoomLevel);
}

void MatchMakerController::BindRpcs(net::RpcTable& table) {
    table.Add("SetPlayerLevelToRoom", &MatchMakerController::SetPlayerLevelToRoom);
    table.Add("ClearPlayerList", &MatchMakerController::ClearPlayerList);
}

void MatchMakerController::Awake() {
    Claim(this);
}

void MatchMakerController::Start() {
    const GameModeManager* manager = GameModeManager::Instance;
    // Weekly and PUBG rooms do not run the poll. With no manager in the scene the poll does start.
    if (manager && (manager->m_IsWeeklyRoom || manager->m_IsPUBGMode)) return;
    InvokeRepeating("UpdateRoomLevel", 0.0f, 1.0f);
}

void MatchMakerController::OnDestroy() {
    Release(this);
}

void MatchMakerController::SetPlayerLevelToRoom(int16_t PlayerID, uint8_t Level,
                                                const net::MessageInfo& info) {
    if (!net::Network::IsMasterClient()) return;
    // A player reports its own new object only: anything else would skew the room's level.
    const net::NetworkView* view = net::Network::FindView(PlayerID);
    // An unknown view is turned away as well as a foreign one: actor 5 reporting a view owned by
    // actor 3 is logged and ignored. This comes before the list is created, so a rejected report
    // leaves no trace in it.
    if (!view || view->OwnerActorNr() != info.senderActor) {
        engine::Log::Warning("SetPlayerLevelToRoom: view " + std::to_string(PlayerID) +
                             " is not actor " + std::to_string(info.senderActor) +
                             "'s; report ignored");
        return;
    }
    if (!m_PlayerLevelLinker) {
        // A view that is already listed is skipped, since a repeated report would count the same
        // player twice in the average.
        m_PlayerLevelLinker.emplace();
    } else if (std::any_of(m_PlayerLevelLinker->begin(), m_PlayerLevelLinker->end(),
                           [&](const PlayerLevelLinker& l) { return l.m_PlayerID == PlayerID; })) {
        return;
    }
    UpdateRoomProps(PlayerID, Level);
}

// Without a list there is nothing to clear, and the room property is left untouched. The 0 written
// otherwise reads as "no level yet" in UpdateRoomProps.
void MatchMakerController::ClearPlayerList() {
    if (!net::Network::IsMasterClient() || !m_PlayerLevelLinker) return;
    m_PlayerLevelLinker.reset();
    WriteRoomLevel(0.0f);
}

void MatchMakerController::UpdateRoomProps(int PlayerID, int Level) {
    if (!net::Network::IsMasterClient()) return;
    try {
        if (!m_PlayerLevelLinker) m_PlayerLevelLinker.emplace();
        m_PlayerLevelLinker->push_back({PlayerID, Level});
        // The count is taken to include the player being added, which is why the old average is
        // weighted with n - 1 below.
        const int n = static_cast<int>(match::NetPlayerViewIds().size());
        const float stored = ReadRoomLevel();
        if (n <= 0) throw std::runtime_error("no networked player in the scene");
        // A negative or unreadable average counts as no level yet.
        const float before = std::isfinite(stored) && stored > 0 ? stored : 0.0f;
        // With a stored average of 10, three players present and a new level of 16, this gives (10
        // * 2 + 16) / 3 = 12. For a lone player the old value has weight 0 and the result is
        // simply that player's level.
        const float level = (before * static_cast<float>(n - 1) + static_cast<float>(Level)) /
                            static_cast<float>(n);
        if (!std::isfinite(level)) throw std::runtime_error("the average is not a number");
        WriteRoomLevel(level);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("UpdateRoomProps: ") + e.what());
    }
}

void MatchMakerController::UpdateRoomLevel() {
    if (!net::Network::IsMasterClient() || !m_PlayerLevelLinker) return;
    const std::vector<int> ids = match::NetPlayerViewIds();
    // With no player view in the scene the poll leaves both the list and the stored level alone.
    if (ids.empty()) return;
    try {
        // Read before the list is touched: if the level is missing, this throws while all the
        // entries are still there for the next poll.
        const float stored = ReadRoomLevel();
        float average = stored;
        const int n = static_cast<int>(ids.size());
        auto& list = *m_PlayerLevelLinker;
        for (auto it = list.begin(); it != list.end();) {
            if (std::find(ids.begin(), ids.end(), it->m_PlayerID) != ids.end()) {
                ++it;
                continue;
            }
            // With one player left there is nothing to divide by: the average stays.
            if (n > 1)
                average =
                    (average * static_cast<float>(n) - static_cast<float>(it->m_PlayerLevel)) /
                    static_cast<float>(n - 1);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // advances by itself only past entries it keeps.
            it = list.erase(it);
        }
        if (!std::isfinite(average)) throw std::runtime_error("the average is not a number");
        if (stored == std::floor(average)) return;
        WriteRoomLevel(average);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("UpdateRoomLevel: ") + e.what());
    }
}
