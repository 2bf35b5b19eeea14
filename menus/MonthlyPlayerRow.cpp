/*
 * Fills one leaderboard row, writing name, place and score into whichever of its three texts are
 * set.
 */
#include "menus/MonthlyPlayerRow.h"

void MonthlyPlayerRow::Init(int _Rank, int _Points, const std::string& _PlayerName,
                            bool _IsCurretPlayer) {
    ui::Text* name = m_PlayerName.Get();
    ui::Text* rank = m_Rank.Get();
    ui::Text* points = m_Points.Get();
    if (_IsCurretPlayer)
        for (ui::Text* t : {name, rank, points})
            if (t) t->color = kCurrentPlayerColor;
    if (name) {
        name->richText = false;  // other players' names are outside input
        name->text = _PlayerName;
    }
    if (rank) rank->text = std::to_string(_Rank);
    if (points) points->text = std::to_string(_Points);
}

// Each reference the row holds is listed here; one added to the class needs its own line.
void MonthlyPlayerRow::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_PlayerName);
    map.Remap(m_Rank);
    map.Remap(m_Points);
}
