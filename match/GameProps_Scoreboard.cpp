/*
 * Builds kill-sorted player lists from the scene and writes them into the fixed rows of the
 * leaderboard. Counts and sides are first copied into a snapshot, which is then sorted and shown
 * as one list or as two, depending on the current mode. Panel parts are found by child index, so
 * reordering the children of a panel or row means changing the numbers here.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/GameProps.h"
#include "match/GameModeManager.h"
#include "match/KDPlayer.h"
#include "match/ScoreboardPanel.h"
#include "platform/net/network.h"
#include "platform/ui/graphic.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"

namespace match {

namespace {

std::vector<KDPlayer> SnapshotPlayers() {
    std::vector<KDPlayer> players;
    for (NetPlayer* np : engine::Object::FindObjectsOfType<NetPlayer>()) {
        KDPlayer p;
        p.m_Player = np;
        p.m_Object = &np->gameObject();
        p.m_View = np->networkView();
        p.m_KillCount = np->KillCount();
        p.m_PointCount = np->PointCount();
        // Only 0 and 1 name a side; any other number becomes None instead of being cast to a value
        // the enum does not have.
        const int team = np->TeamMember();
        p.m_Team = team == static_cast<int>(Team::Red)    ? Team::Red
                   : team == static_cast<int>(Team::Blue) ? Team::Blue
                                                          : Team::None;
        // Without a controller or a flag the texture stays empty, and FillRow then hides the
        // image.
        if (np->PC && np->PC->m_Flag) p.m_FlagTexture = np->PC->m_Flag->material().mainTexture;
        players.push_back(std::move(p));
    }
    return players;
}

// Strictly greater: a strict weak ordering over the snapshot, so the sort is well defined.
void SortByKills(std::vector<KDPlayer>& players) {
    std::sort(players.begin(), players.end(),
              [](const KDPlayer& a, const KDPlayer& b) { return a.m_KillCount > b.m_KillCount; });
}

// Null when the row has no such child or the child carries no text; SetText then does nothing.
ui::Text* TextAt(engine::Transform& row, int child) {
    engine::Transform* t = row.GetChild(child);
    return t ? t->gameObject().GetComponent<ui::Text>() : nullptr;
}

void SetText(engine::Transform& row, int child, std::string text) {
    if (ui::Text* t = TextAt(row, child)) t->text = std::move(text);
}

// The row layout, shared with FillRow: child 0 marks the own player, 1 is the name, 2 the kills, 3
// the points and 4 the flag image.
void ClearRow(engine::Transform& row) {
    if (engine::Transform* mine = row.GetChild(0)) mine->gameObject().SetActive(false);
    for (int i = 1; i <= 3; ++i) SetText(row, i, "");
    if (engine::Transform* flag = row.GetChild(4))
        if (auto* image = flag->gameObject().GetComponent<ui::RawImage>()) image->SetEnabled(false);
}

void FillRow(engine::Transform& row, const KDPlayer& p) {
    net::NetworkView* view = p.View();
    const net::Player* owner = view ? view->Owner() : nullptr;
    if (!owner) return;  // gone, or its owner left the room: the row stays empty
    const net::Player* local = net::Network::LocalPlayer();
    // The marker shows only in the row whose owner has the local player's actor number; with no
    // local player it stays hidden.
    if (engine::Transform* mine = row.GetChild(0))
        mine->gameObject().SetActive(local && local->actorNumber == owner->actorNumber);
    SetText(row, 1, owner->nickName);
    SetText(row, 2, std::to_string(p.m_KillCount));
    SetText(row, 3, std::to_string(p.m_PointCount));
    if (engine::Transform* flag = row.GetChild(4))
        if (auto* image = flag->gameObject().GetComponent<ui::RawImage>()) {
            image->texture = p.m_FlagTexture;
            image->SetEnabled(!p.m_FlagTexture.empty());
        }
}

void SetScore(engine::Transform* header, int score) {
    if (!header) return;
    // The number sits in child 5 of the score header.
    if (engine::Transform* t = header->GetChild(5))
        if (auto* text = t->gameObject().GetComponent<ui::Text>())
            text->text = std::to_string(score);
}

}  // namespace

void FillScoreboardRows(engine::Transform* list, const std::vector<KDPlayer>& players, int rows) {
    if (!list) return;
    // Limited to the rows the list really has, so the GetChild calls below can be dereferenced.
    rows = std::min(rows, list->ChildCount());
    // All rows are cleared before filling. With 10 rows and 3 players, rows 3 to 9 would otherwise
    // still show an earlier list, and a row that FillRow leaves early has to be blank as well.
    for (int i = 0; i < rows; ++i) ClearRow(*list->GetChild(i));
    // Players beyond the last row are not shown; in a sorted list those are the ones with the
    // fewest kills.
    const int shown = std::min(rows, static_cast<int>(players.size()));
    for (int i = 0; i < shown; ++i) FillRow(*list->GetChild(i), players[i]);
}

}  // namespace match

// Players with equal kills may come in any order, since std::sort is not stable.
std::vector<KDPlayer> GameProps::GetKDSortedPlayersNoTeam() {
    std::vector<KDPlayer> players = match::SnapshotPlayers();
    match::SortByKills(players);
    return players;
}

void GameProps::GetKDSortedPlayersWithTeam(std::vector<KDPlayer>& redTeam,
                                           std::vector<KDPlayer>& blueTeam) {
    // The caller may pass lists filled earlier; without clearing, their players would appear
    // twice.
    redTeam.clear();
    blueTeam.clear();
    // The snapshot is a temporary that lives until the loop ends, so its entries can be moved out.
    for (KDPlayer& p : match::SnapshotPlayers())
        (p.m_Team == Team::Red ? redTeam : blueTeam).push_back(std::move(p));
    match::SortByKills(redTeam);
    match::SortByKills(blueTeam);
}

void GameProps::ShowLeaderBoardForTeamPlay(engine::GameObject* m_CurrentActivePanel) {
    if (!m_CurrentActivePanel) return;
    engine::Transform* board = m_CurrentActivePanel->transform().GetChild(0);
    if (!board) return;
    GameMode* mode = GameModeManager::CurrentGamemode();
    const GameType type = mode ? mode->GetGamemodeType() : GameType::Count;
    // A missing mode counts as GameType::Count and leaves through this branch, so mode is not null
    // below it.
    if (type != GameType::Flags && type != GameType::TeamFight) {
        match::FillScoreboardRows(board->GetChild(4), GetKDSortedPlayersNoTeam(),
                                  match::kFreeForAllRows);
        return;
    }
    std::vector<KDPlayer> red, blue;
    GetKDSortedPlayersWithTeam(red, blue);
    // Mind the crossed order of the board's children: the lists have red first (2, then 3), the
    // score headers blue first (0, then 1).
    match::FillScoreboardRows(board->GetChild(2), red, match::kTeamRows);
    match::FillScoreboardRows(board->GetChild(3), blue, match::kTeamRows);
    match::SetScore(board->GetChild(0), mode->GetTeamScore(Team::Blue));
    match::SetScore(board->GetChild(1), mode->GetTeamScore(Team::Red));
}
