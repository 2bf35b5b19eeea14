#include "match/GameType.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"

bool GameProps::IsWeeklyRoom(const net::Hashtable& ht) {
    return ReadRoomProperty<bool>(ht, RoomProperty::IsWeekly).value_or(false);
}

bool GameProps::IsPUBG(const net::Hashtable& ht) {
    return ReadRoomProperty<bool>(ht, RoomProperty::IsPUBG).value_or(false);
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
    _MapName = ReadRoomProperty<std::string>(ht, RoomProperty::Map);
    _GameType = ReadRoomProperty<int32_t>(ht, RoomProperty::Mode)
                    .value_or(static_cast<int>(GameType::Count));
}

void GameProps::GetValueFromHashTable(const net::Hashtable& ht, bool& isPUBG) {
    isPUBG = IsPUBG(ht);
}

const net::Hashtable* GameProps::CurrentRoomProperties() {
    const net::Room* room = net::Network::CurrentRoom();
    return room ? &room->customProperties : nullptr;
}
