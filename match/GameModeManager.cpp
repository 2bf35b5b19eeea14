/*
 * Picks the room's mode once, when the scene's manager wakes, and answers later lookups from that
 * choice. Awake collects the mode components from its own object and reads the room's properties.
 * The static functions go through Instance, claimed in Awake and released in OnDestroy, and give
 * null or 0 without it.
 */
#include "match/GameModeManager.h"

#include "core/GameProps.h"
#include "match/GM_CTF.h"
#include "match/GM_DM.h"
#include "match/GM_PUBG.h"
#include "match/GM_Psycho.h"
#include "match/GM_TDM.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"

namespace {
// Runs during static initialisation: the comma expression registers the function, then yields the
// true that the constant stores.
const bool kRoundLengthRegistered =
    (GameProps::SetRoundLengthSource(&GameModeManager::SelectedRoundLength), true);
}  // namespace

GameMode* GameModeManager::CurrentGamemode() {
    return Instance ? Instance->GetCurrentGamemode() : nullptr;
}

float GameModeManager::SelectedRoundLength() {
    // A missing manager is treated like an unselected mode, so both end at 0.
    switch (Instance ? Instance->SelectedGameType : GameType::Count) {
        case GameType::Flags:
            return GM_CTF::TotalRoundTime;
        case GameType::Deathmatch:
            return GM_DM::TotalRoundTime;
        case GameType::TeamFight:
            return GM_TDM::TotalRoundTime;
        case GameType::Rambo:
            return GM_Psycho::TotalRoundTime;
        case GameType::PUBG:
            return GM_PUBG::TotalRoundTime;
        case GameType::Count:
            break;
    }
    return 0;
}

GameMode* GameModeManager::GetGamemode(GameType mode) const {
    const int index = static_cast<int>(mode);
    // "MD" comes from any peer: never index with it unchecked.
    if (!IsPlayableGameType(index)) return nullptr;
    return m_Gamemodes[static_cast<size_t>(index)];
}

void GameModeManager::InitiateSelectedGamemode() {
    if (GameMode* mode = GetCurrentGamemode()) mode->OnSetup();
}

void GameModeManager::Awake() {
    Claim(this);
    const net::Room* room = net::Network::CurrentRoom();
    m_RoomName = room ? room->name : std::string();
    // The order must follow the values of GameType, because GetGamemode uses them as indexes:
    // Flags (0) first, PUBG (4) last. Filled before the room check, so GetGamemode works without a
    // room too.
    m_Gamemodes = {gameObject().GetComponent<GM_CTF>(), gameObject().GetComponent<GM_DM>(),
                   gameObject().GetComponent<GM_TDM>(), gameObject().GetComponent<GM_Psycho>(),
                   gameObject().GetComponent<GM_PUBG>()};
    if (!room) return;
    const net::Hashtable& props = room->customProperties;
    // A property of the wrong type throws. If "MD" does, no mode gets selected and both flags keep
    // their values; if a later read does, the mode chosen before it stays.
    try {
        const int mode = RoomProperty::Mode.Read(props).value_or(static_cast<int>(GameType::Count));
        if (IsPlayableGameType(mode)) {
            SelectedGameType = static_cast<GameType>(mode);
        } else {
            engine::Log::Error("Room " + m_RoomName +
                               " names no game mode (\"MD\" = " + std::to_string(mode) + ")");
        }
        m_IsWeeklyRoom = RoomProps::IsWeeklyRoom(props);
        m_IsPUBGMode = RoomProps::IsPUBG(props);
    } catch (const RoomPropertyTypeError& e) {
        engine::Log::Error(std::string("Game mode not selected: ") + e.what());
    }
}

void GameModeManager::OnDestroy() {
    Release(this);
}
