#pragma once
// Values travel as integers in room and player properties and in remote calls.

enum class GameType : int {
    Flags = 0,
    Deathmatch = 1,
    TeamFight = 2,
    Rambo = 3,
    PUBG = 4,
    Count = 5,  // no mode selected, or any mode in room filters
};

enum class Team : int { Red = 0, Blue = 1, None = 2 };

// A mode index that may be used to pick a mode: 0..4.
inline bool IsPlayableGameType(int value) {
    return value >= 0 && value < static_cast<int>(GameType::Count);
}
