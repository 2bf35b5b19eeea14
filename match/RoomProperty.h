#pragma once
// Keys of the room property table. Every room we create carries all nine from the start.
//
// key   type            meaning
// "MN"  text            the map's scene name
// "MD"  int             the GameType
// "RS"  int             red score
// "BS"  int             blue score
// "ST"  double          round start in network time; -1.0 = no round running
// "WT"  float           round length in seconds (battle royale: lobby time)
// "RL"  float           average player level; -1.0 = none recorded
// "IW"  bool            weekly-tournament room
// "PU"  bool            battle-royale room

class RoomProperty {
public:
    RoomProperty() = delete;
    static constexpr const char* RedScore = "RS";
    static constexpr const char* BlueScore = "BS";
    static constexpr const char* StartTime = "ST";
    static constexpr const char* Map = "MN";
    static constexpr const char* Mode = "MD";
    static constexpr const char* RoundTime = "WT";
    static constexpr const char* RoomLevel = "RL";
    static constexpr const char* IsWeekly = "IW";
    static constexpr const char* IsPUBG = "PU";
};
