#pragma once
// The in-match lobby of every map scene (tag "LobbyCanvas"): before spawning and between
// rounds it shows the mode's panel with its join buttons and live scoreboard, decides who
// may join which side, spawns the own player, and at a round end shows the podium and the
// reward panel, whose claim pays the round's coins, gems and experience once.
//
// The canvas's first child holds: 0 the header, 1 the mode panels, 2 the podium, 3 the
// reward panel's container, 4 the balance widget, 5 the level badge, 6 the weekly panel.
// A mode panel's child 0 is its scoreboard, children 1-3 its join buttons (Red, Blue,
// either side; a free-for-all panel has its one spawn button at child 1).
#include <string>
#include <vector>

#include "match/GameType.h"
#include "match/KDPlayer.h"
#include "platform/net/network_view.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

class PrizeController;
class WeeklyKillsUpdater;

class LobbyCanvasController : public net::NetworkBehaviour {
public:
    static constexpr const char* kTag = "LobbyCanvas";
    static constexpr int kWinBonus = 25;
    static constexpr int kPrizeContainer = 3;
    static constexpr int kBalanceWidget = 4;
    static constexpr int kLevelBadge = 5;
    static constexpr int kWeeklyPanel = 6;

    engine::Ref<WeeklyKillsUpdater> m_WeeklyKillsUpdater;
    engine::Ref<PrizeController> m_PrizeController;
    engine::Ref<engine::GameObject> m_TDMPanel, m_DMPanel, m_CTFPanel, m_PUBGPanel;
    engine::Ref<ui::Text> m_ServerName;
    engine::Ref<engine::GameObject> m_TopPlayer;
    // The kill-bonus pickups' templates.
    std::vector<std::string> m_KillBonuses;
    engine::Ref<engine::GameObject> m_LobbyCamera;
    engine::Ref<engine::GameObject> m_CurrentActivePanel;
    bool m_ShouldDisconnect = false;

    // Buttons.
    void SelectTeam(int teamID);
    void ChooseAnyTeam();
    void LeaveRoom();
    void GetPrize();
    void GetWeeklyPoints();

    void ChooseTeam(Team team);
    // What a side choice does to the lobby: camera, canvas and panels hidden.
    void HideLobby();
    void EnableLobbyCanvas();
    void CheckPrize(int killCount, int Point, Team _Team, int redScore, int blueScore,
                    bool _ShouldDisconnect);
    void AddKillsForWeeklyTournament(int killCount, bool _ShouldDisconnect);
    void CanGivePrize(int& coin, int& gem, int& xp, int& hasWon, int killCount, int PointCount,
                      Team _Team, int redScore, int blueScore);
    void GivePrize(int coins, int gems, int xp, int hasWon);
    void SetTopPlayers(const std::vector<KDPlayer>& _players);
    void EnablePlayerSpawn();
    void DelStart();
    void InvokedLeaveRoom();

    // Whether the lobby is shown (its camera active).
    bool IsUp() const;
    // The board as it stood in the last frame of the running round, most kills first.
    const std::vector<KDPlayer>& RoundBoard() const { return m_RoundBoard; }

    // A kill drop where a player died (LobbyCanvasController_KillBonus.cpp): a kind beyond the
    // templates, a position that is not three numbers or a name not of the honest form
    // "<view id>_<count>" (or already in use) makes nothing.
    void SpawnKillBonusItem(uint8_t _ID, net::IntArray _Pos, net::ByteArray _OwnerID);
    void BindRpcs(net::RpcTable& table) override;

    // Takes the own player's round end while the map lives.
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::GameObject* Section(int index) const;
    std::vector<ui::Button*> JoinButtons() const;
    void LogLobby() const;

    // Every client judges the free-for-all round on the board it saw while the round ran:
    // at the round end players are already being removed, at different times on each
    // client.
    std::vector<KDPlayer> m_RoundBoard;
    std::vector<int> m_RoundBoardOwners;
};
