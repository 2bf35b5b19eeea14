#pragma once
// What a row of the room list offers the list filler: the room browser's row class
// implements it, so the filler needs nothing else of the browser.
#include <string>

class RoomListRow {
public:
    virtual ~RoomListRow() = default;
    virtual void Init(int _MaxPlayer, int _PlayerCount, const std::string& _ServerName,
                      const std::string& _MapName, int _GameType) = 0;
};
