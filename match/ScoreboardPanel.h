#pragma once
// The scoreboard's layout, built in code, in the child order the board is filled by
// (GameProps::ShowLeaderBoardForTeamPlay): the panel's child 0 is the board; the board's
// child 0 the blue header (child 5 its score), 1 the red header, 2 the five red rows, 3 the
// five blue rows, 4 the ten rows of the free-for-all modes; every row: 0 the own-row
// highlight, 1 name, 2 kills, 3 points, 4 flag. Both layouts are built; the filler writes
// the one the mode uses and the builder's owner shows it (ShowScoreboardLayout).
#include <vector>

#include "match/KDPlayer.h"
#include "platform/engine/engine.h"

namespace match {

inline constexpr int kFreeForAllRows = 10;
inline constexpr int kTeamRows = 5;

// Adds the board as child 0 of `panel` (a UI object with a rect), sized to the panel.
engine::GameObject* BuildScoreboard(engine::GameObject* panel);
// Shows the team headers and lists or the free-for-all list.
void ShowScoreboardLayout(engine::GameObject* panel, bool teams);

// Clears the first `rows` rows of a list (never more than it holds) and fills them from
// the sorted players in order; a player who has gone, or whose owner has left the room,
// leaves its row empty.
void FillScoreboardRows(engine::Transform* list, const std::vector<KDPlayer>& players, int rows);

}  // namespace match
