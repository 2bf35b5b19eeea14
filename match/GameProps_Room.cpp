#include "match/GameType.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"

bool RoomProps::IsWeeklyRoom(const net::Hashtable& ht) {
    return ReadRoomProperty<bool>(ht, RoomProperty::IsWeekly).value_or(false);
}

bool RoomProps::IsPUBG(const net::Hashtable& ht) {
    return ReadRoomProperty<bool>(ht, RoomProperty::IsPUBG).value_or(false);
}

void RoomProps::GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType,
                                      bool& _IsWeekly, bool& isPUBG) {
    GetValueFromHashTable(ht, _MapName, _GameType);
    _IsWeekly = IsWeeklyRoom(ht);
    isPUBG = IsPUBG(ht);
}

void RoomProps::GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType) {
    _MapName = ReadRoomProperty<std::string>(ht, RoomProperty::Map);
    _GameType = ReadRoomProperty<int32_t>(ht, RoomProperty::Mode)
                    .value_or(static_cast<int>(GameType::Count));
}

void RoomProps::GetValueFromHashTable(const net::Hashtable& ht, bool& isPUBG) {
    isPUBG = IsPUBG(ht);
}

const net::Hashtable* RoomProps::CurrentRoomProperties() {
    const net::Room* room = net::Network::CurrentRoom();
    return room ? &room->customProperties : nullptr;
}
