/*
 * Turns room properties into plain values, with a default for each missing key: false for the
 * flags, GameType::Count for the mode and no value for the map name.
 */
#include "match/GameType.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"

bool GameProps::IsWeeklyRoom(const net::Hashtable& ht) {
    return RoomProperty::IsWeekly.Read(ht).value_or(false);
}

bool GameProps::IsPUBG(const net::Hashtable& ht) {
    return RoomProperty::IsPUBG.Read(ht).value_or(false);
}

void GameProps::GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType,
                                      bool& _IsWeekly, bool& isPUBG) {
    GetValueFromHashTable(ht, _MapName, _GameType);
    _IsWeekly = IsWeeklyRoom(ht);
    isPUBG = IsPUBG(ht);
}

void GameProps::GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType) {
    _MapName = RoomProperty::Map.Read(ht);
    // Passed on as read: a 9 stays 9, and IsPlayableGameType tells whether it may index a mode.
    _GameType = RoomProperty::Mode.Read(ht).value_or(static_cast<int>(GameType::Count));
}

void GameProps::GetValueFromHashTable(const net::Hashtable& ht, bool& isPUBG) {
    isPUBG = IsPUBG(ht);
}

const net::Hashtable* GameProps::CurrentRoomProperties() {
    // Points into the room object itself, so ask again instead of keeping it beyond that room.
    const net::Room* room = net::Network::CurrentRoom();
    return room ? &room->customProperties : nullptr;
}
