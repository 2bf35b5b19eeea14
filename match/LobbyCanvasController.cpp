/*
 * Runs the lobby between spawns: it picks the mode's panel at the start, refreshes buttons and
 * scoreboard while the lobby camera is active, and spawns the own player once a side is chosen. At
 * a round end NetPlayer::s_PrizeCheck leads into PrizeCheck, which works out the reward, opens the
 * reward or weekly panel, shows the lobby and then removes the own player's network objects.
 * Free-for-all results rest on m_RoundBoard and m_RoundBoardOwners, two lists that are filled and
 * cleared together. A claim credits the prize and only then leaves the room, if m_ShouldDisconnect
 * was set.
 */
#include "match/LobbyCanvasController.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/GameProps.h"
#include "core/GameServicesController.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "match/GameModeManager.h"
#include "match/MatchMakerController.h"
#include "match/PlayerSpawner.h"
#include "match/WeeklyKillsUpdater.h"
#include "menus/CoinGemInfo.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "player/NetPlayer.h"
#include "rewards/MatchReward.h"
#include "rewards/MissionsController.h"
#include "rewards/PlayerLevelController.h"
#include "rewards/PrizeController.h"
#include "rewards/PrizePanel.h"

namespace {

// LeaveRoom uses the returned value as its Invoke delay; without a sound manager that delay is 0.
float Click() {
    return SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
}

// Count stands for having no mode: it is no team type, and Start sends it to the default case.
GameType CurrentType() {
    GameMode* mode = GameModeManager::CurrentGamemode();
    return mode ? mode->GetGamemodeType() : GameType::Count;
}

bool IsTeamType(GameType type) {
    return type == GameType::Flags || type == GameType::TeamFight;
}

// The fallback here is -1 and the one in OwnerOf is 0, so a missing local player and a missing
// view do not compare equal and cannot pass for a win.
int LocalActor() {
    const net::Player* me = net::Network::LocalPlayer();
    return me ? me->actorNumber : -1;
}

int OwnerOf(const KDPlayer& p) {
    const net::NetworkView* view = p.View();
    return view ? view->OwnerActorNr() : 0;
}

void AddPoints(int& total, int points) {
    // Summed in 64 bits and clamped to 0..INT_MAX: a total of INT_MAX - 5 plus 10 points stops at
    // INT_MAX instead of overflowing, and a sum below zero becomes 0.
    total = static_cast<int>(std::clamp<int64_t>(int64_t(total) + points, 0, INT_MAX));
}

void CountWin(AchievementType stat) {
    if (!InventoryController::m_PlayerData) return;
    std::vector<int>& stats = InventoryController::m_PlayerData->GetPlayerStats();
    const auto i = static_cast<size_t>(stat);
    // A stats list shorter than the enum drops the count instead of being written past its end.
    if (i >= stats.size()) return;
    ++stats[i];
    if (GameServicesController* games = GameServicesController::instance)
        games->CheckForAchievments(stat, stats[i]);
}

const char* ResultName(int hasWon) {
    return hasWon == 1 ? "won" : hasWon == 2 ? "draw" : "lost";
}

// The own player's round end: the round's counts to the lobby, the lobby shown again and
// the own player's network objects removed, once per round (the lobby is up afterwards).
void PrizeCheck(NetPlayer& player, bool shouldDisconnect) {
    engine::GameObject* canvas = engine::GameObject::FindWithTag(LobbyCanvasController::kTag);
    auto* lobby = canvas ? canvas->GetComponent<LobbyCanvasController>() : nullptr;
    if (!lobby || lobby->IsUp()) return;
    if (GameModeManager::Instance && GameModeManager::Instance->m_IsWeeklyRoom) {
        lobby->AddKillsForWeeklyTournament(player.KillCount(), shouldDisconnect);
    } else {
        if (MissionsController* missions = MissionsController::instance) missions->CheckMissions();
        GameMode* mode = GameModeManager::CurrentGamemode();
        const int team = player.TeamMember();
        lobby->CheckPrize(player.KillCount(), player.PointCount(),
                          team == 0   ? Team::Red
                          : team == 1 ? Team::Blue
                                      : Team::None,
                          mode ? mode->GetTeamScore(Team::Red) : 0,
                          mode ? mode->GetTeamScore(Team::Blue) : 0, shouldDisconnect);
    }
    lobby->EnableLobbyCanvas();
    // The kill and point counts are read from the player above, so its objects are destroyed last.
    net::Network::DestroyPlayerObjects(net::Network::GetClient().LocalActor());
}

}  // namespace

void LobbyCanvasController::BindMethods(engine::MethodTable& table) {
    NetworkBehaviour::BindMethods(table);
    // Both methods are started by name through Invoke, so these strings must match the ones in
    // Start and LeaveRoom.
    table.Add("DelStart", &LobbyCanvasController::DelStart);
    table.Add("InvokedLeaveRoom", &LobbyCanvasController::InvokedLeaveRoom);
}

// The index counts the children of the canvas's first child, in the order BuildLobbyCanvas creates
// them. The result is null if either level is missing, and callers test for that.
engine::GameObject* LobbyCanvasController::Section(int index) const {
    engine::Transform* first = transform().GetChild(0);
    engine::Transform* t = first ? first->GetChild(index) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

bool LobbyCanvasController::IsUp() const {
    const engine::GameObject* camera = m_LobbyCamera.Get();
    return camera && camera->ActiveSelf();
}

void LobbyCanvasController::LogLobby() const {
    script::Events::Log("lobby", {{"mode", static_cast<int>(CurrentType())}});
}

// ---- scene start and every frame -----------------------------------------------------------

void LobbyCanvasController::Awake() {
    // A check set by someone else (a test's recorder) stays.
    if (!NetPlayer::s_PrizeCheck) NetPlayer::s_PrizeCheck = &PrizeCheck;
}

void LobbyCanvasController::OnDestroy() {
    // Only the hook set by this class is cleared; one that Awake found already in place stays.
    if (NetPlayer::s_PrizeCheck == &PrizeCheck) NetPlayer::s_PrizeCheck = nullptr;
}

void LobbyCanvasController::Start() {
    // BuildLobbyCanvas gives the lobby camera this name. IsUp, HideLobby and EnableLobbyCanvas all
    // work through the handle kept here, and without it the lobby counts as hidden.
    m_LobbyCamera = engine::GameObject::Find("Main Camera");
    const GameType type = CurrentType();
    engine::GameObject* panel = nullptr;
    switch (type) {
        case GameType::Flags:
            panel = m_CTFPanel.Get();
            break;
        case GameType::TeamFight:
            panel = m_TDMPanel.Get();
            break;
        case GameType::PUBG:
            // This mode offers no side choice: the player is spawned by DelStart after the delay,
            // and m_CurrentActivePanel stays unset, so JoinButtons returns an empty list.
            Invoke("DelStart", 1);
            return;
        default:
            panel = m_DMPanel.Get();
            if (panel && (type == GameType::Deathmatch || type == GameType::Rambo)) {
                // With the scoreboard at child 0, the spawn button and the title take 1 and 2,
                // which leaves 3 for the Deathmatch label and 4 for the Rambo one.
                const int label = type == GameType::Deathmatch ? 3 : 4;
                if (engine::Transform* t = panel->transform().GetChild(label))
                    t->gameObject().SetActive(true);
            }
            break;
    }
    if (!panel) return;
    panel->SetActive(true);
    m_CurrentActivePanel = panel;
    if (ui::Text* name = m_ServerName.Get()) {
        name->richText = false;  // the room's name is a peer's text
        name->text = "Server:" + (GameModeManager::Instance ? GameModeManager::Instance->m_RoomName
                                                            : std::string());
    }
    LogLobby();
}

void LobbyCanvasController::Update() {
    if (!net::Network::InRoom()) return;
    GameMode* mode = GameModeManager::CurrentGamemode();
    if (!mode || mode->GetGamemodeType() == GameType::PUBG) return;
    if (mode->HasRoundStarted() && !mode->IsRoundFinished()) {
        m_RoundBoard = GameProps::GetKDSortedPlayersNoTeam();
        // Owners are stored as numbers beside the board because a player's view may be gone by the
        // time the round is judged. Entry i of one list belongs to entry i of the other, so the
        // two must be rebuilt together.
        m_RoundBoardOwners.clear();
        for (const KDPlayer& p : m_RoundBoard) m_RoundBoardOwners.push_back(OwnerOf(p));
    }
    // The board above is recorded even while the lobby is hidden, since that is when the own
    // player is in the fight; buttons and scoreboard wait until the lobby is shown.
    if (!IsUp()) return;
    EnablePlayerSpawn();
    GameProps::ShowLeaderBoardForTeamPlay(m_CurrentActivePanel.Get());
}

// Slot i of the result is the panel's child i + 1: Red, Blue and either side in team modes, the
// single spawn button otherwise. A missing button is kept as null so that the slots after it do
// not shift.
std::vector<ui::Button*> LobbyCanvasController::JoinButtons() const {
    std::vector<ui::Button*> buttons;
    engine::GameObject* panel = m_CurrentActivePanel.Get();
    if (!panel) return buttons;
    const int last = IsTeamType(CurrentType()) ? 3 : 1;
    for (int i = 1; i <= last; ++i) {
        engine::Transform* t = panel->transform().GetChild(i);
        buttons.push_back(t ? t->gameObject().GetComponent<ui::Button>() : nullptr);
    }
    return buttons;
}

void LobbyCanvasController::EnablePlayerSpawn() {
    GameMode* mode = GameModeManager::CurrentGamemode();
    const net::Room* room = net::Network::CurrentRoom();
    if (!mode || !room) return;
    std::vector<ui::Button*> buttons = JoinButtons();
    auto set = [&](size_t i, bool on) {
        if (i < buttons.size() && buttons[i]) buttons[i]->SetInteractable(on);
    };
    // Between a round's finish and the next start no button can be used, whatever the number of
    // players.
    if (mode->HasRoundStarted() && mode->IsRoundFinished()) {
        for (size_t i = 0; i < buttons.size(); ++i) set(i, false);
        return;
    }
    const int max = room->maxPlayers;
    // Free-for-all counts spawned player objects, not members of the room, so those still waiting
    // in the lobby take no place.
    if (!IsTeamType(mode->GetGamemodeType())) {
        set(0, static_cast<int>(engine::Object::FindObjectsOfType<NetPlayer>().size()) != max);
        return;
    }
    std::vector<KDPlayer> red, blue;
    GameProps::GetKDSortedPlayersWithTeam(red, blue);
    // Half is rounded up: a room for 8 has sides of 4, and a room for 7 also has sides of 4.
    const size_t half = static_cast<size_t>(std::ceil(max * 0.5));
    auto full = [half](const std::vector<KDPlayer>& side) {
        return !side.empty() && side.size() == half;
    };
    // The either-side button works only while neither side is full; otherwise the choice is
    // narrowed to one side.
    if (full(red)) {
        set(0, false), set(1, true), set(2, false);
    } else if (full(blue)) {
        set(0, true), set(1, false), set(2, false);
    } else {
        set(0, true), set(1, true), set(2, true);
    }
}

// ---- side choice -----------------------------------------------------------------------------

void LobbyCanvasController::SelectTeam(int teamID) {
    Click();
    // The free-for-all spawn button passes -1, which becomes Team::None here.
    ChooseTeam(teamID == 0 ? Team::Red : teamID == 1 ? Team::Blue : Team::None);
}

void LobbyCanvasController::ChooseAnyTeam() {
    Click();
    int red = 0, blue = 0;
    for (const NetPlayer* player : engine::Object::FindObjectsOfType<NetPlayer>()) {
        const int team = player->TeamMember();
        if (team == static_cast<int>(Team::Red)) ++red;
        if (team == static_cast<int>(Team::Blue)) ++blue;
    }
    // Blue is taken only when it is strictly smaller: 3 Red and 2 Blue give Blue, while 3 and 3
    // give Red.
    ChooseTeam(blue < red ? Team::Blue : Team::Red);
}

void LobbyCanvasController::ChooseTeam(Team team) {
    // The reward panel is modal: a side is chosen only once it has been claimed.
    if (PrizeController* prize = m_PrizeController.Get(); prize && prize->IsOpen()) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayLetsGo();
    HideLobby();
    script::Events::Log("side", {{"team", static_cast<int>(team)}});
    PlayerSpawner::CreateLocalPlayer(team);
}

void LobbyCanvasController::HideLobby() {
    // Turning the camera off makes IsUp false, which is what lets PrizeCheck run at the next round
    // end.
    if (engine::GameObject* camera = m_LobbyCamera.Get()) camera->SetActive(false);
    if (auto* canvas = gameObject().GetComponent<ui::Canvas>()) canvas->SetEnabled(false);
    if (engine::Transform* first = transform().GetChild(0)) first->gameObject().SetActive(false);
}

// The delayed spawn that Start asks for in the PUBG mode. It bypasses ChooseTeam, so it neither
// looks at the reward panel nor logs a side.
void LobbyCanvasController::DelStart() {
    if (SoundManager::Instance) SoundManager::Instance->PlayLetsGo();
    if (auto* canvas = gameObject().GetComponent<ui::Canvas>()) canvas->SetEnabled(false);
    if (engine::GameObject* camera = m_LobbyCamera.Get()) camera->SetActive(false);
    PlayerSpawner::CreateLocalPlayer(Team::None);
}

void LobbyCanvasController::EnableLobbyCanvas() {
    if (engine::GameObject* camera = m_LobbyCamera.Get()) camera->SetActive(true);
    if (auto* canvas = gameObject().GetComponent<ui::Canvas>()) canvas->SetEnabled(true);
    if (engine::Transform* first = transform().GetChild(0)) first->gameObject().SetActive(true);
    LogLobby();
}

void LobbyCanvasController::LeaveRoom() {
    Invoke("InvokedLeaveRoom", Click());
}

void LobbyCanvasController::InvokedLeaveRoom() {
    // Tested here because the room may already have been left during the Invoke delay, and because
    // the round-end and claim paths call this method directly.
    if (net::Network::InRoom()) net::Network::GetClient().LeaveRoom();
}

// ---- round end -------------------------------------------------------------------------------

void LobbyCanvasController::AddKillsForWeeklyTournament(int killCount, bool _ShouldDisconnect) {
    // Kept for GetWeeklyPoints. With kills to claim, leaving waits for the claim; with none there
    // is no panel to close, so the room is left right away.
    m_ShouldDisconnect = _ShouldDisconnect;
    if (killCount != 0) {
        if (engine::GameObject* panel = Section(kWeeklyPanel)) panel->SetActive(true);
        if (WeeklyKillsUpdater* weekly = m_WeeklyKillsUpdater.Get()) weekly->Init(killCount);
    } else if (_ShouldDisconnect) {
        InvokedLeaveRoom();
    }
}

// Ends a round outside the weekly rooms. Monthly points are added whatever the result, then the
// result and reward are worked out and logged. With something to pay, the leave flag is stored and
// GetPrize acts on it after the claim; with nothing to pay, no panel opens and the room is left at
// once if asked.
void LobbyCanvasController::CheckPrize(int killCount, int Point, Team _Team, int redScore,
                                       int blueScore, bool _ShouldDisconnect) {
    if (MatchMakerController* mm = MatchMakerController::_Instance)
        if (net::NetworkView* view = mm->networkView())
            view->RPC("ClearPlayerList", net::RpcTarget::MasterClient);
    if (InventoryController::m_PlayerData) {
        // Added to what has not been posted yet: a post that fails loses nothing.
        AddPoints(InventoryController::m_PlayerData->m_MonthlyPoints,
                  InventoryController::m_IsKillsOrPointsForMT ? killCount : Point);
        if (UsersController* users = UsersController::_Instance) users->UpdateMonthlyPoints();
    }
    int coins = 0, gems = 0, xp = 0, hasWon = 0;
    // Must come before the log strings are built: in free-for-all it fills m_RoundBoard from the
    // live standings when no running round was recorded here.
    CanGivePrize(coins, gems, xp, hasWon, killCount, Point, _Team, redScore, blueScore);

    std::string scores, winner;
    if (IsTeamType(CurrentType())) {
        scores = std::to_string(redScore) + "-" + std::to_string(blueScore);
        winner = redScore > blueScore ? "Red" : blueScore > redScore ? "Blue" : "draw";
    } else {
        for (const KDPlayer& p : m_RoundBoard)
            scores += (scores.empty() ? "" : ",") + std::to_string(p.m_KillCount);
        // A winner must stand alone at the top. Kills of 7 and 5 name the first entry's owner, 5
        // and 5 log a draw, and a lone player with 0 kills or an empty board logs "none".
        const bool sole =
            m_RoundBoard.size() == 1 ||
            (m_RoundBoard.size() > 1 && m_RoundBoard[0].m_KillCount != m_RoundBoard[1].m_KillCount);
        winner = m_RoundBoard.empty() ? "none"
                 : !sole              ? "draw"
                 : m_RoundBoard[0].m_KillCount > 0
                     ? "actor:" + std::to_string(m_RoundBoardOwners[0])
                     : "none";
    }
    script::Events::Log("round-end", {{"scores", scores},
                                      {"winner", winner},
                                      {"result", ResultName(hasWon)},
                                      {"coins", coins},
                                      {"gems", gems},
                                      {"xp", xp}});

    if (coins != 0 || gems != 0 || xp != 0) {
        m_ShouldDisconnect = _ShouldDisconnect;
        GivePrize(coins, gems, xp, hasWon);
    } else if (_ShouldDisconnect) {
        InvokedLeaveRoom();
    }
}

// Sets hasWon to 0 for lost, 1 for won or 2 for a draw, and turns the points into coins, gems and
// experience. It also fills the podium, counts a win in missions and stats, saves and updates the
// booster label, so a second call for the same round would count the win twice.
void LobbyCanvasController::CanGivePrize(int& coin, int& gem, int& xp, int& hasWon, int killCount,
                                         int PointCount, Team _Team, int redScore, int blueScore) {
    // The 64-bit sum leaves room for the win bonus; it is capped at INT_MAX before Compute takes
    // it as an int.
    int64_t points = PointCount;
    hasWon = 0;
    const GameType type = CurrentType();
    const int me = LocalActor();
    if (!IsTeamType(type)) {
        // The board of the running round; a round that never ran here has only the live one.
        if (m_RoundBoard.empty()) {
            m_RoundBoard = GameProps::GetKDSortedPlayersNoTeam();
            m_RoundBoardOwners.clear();
            for (const KDPlayer& p : m_RoundBoard) m_RoundBoardOwners.push_back(OwnerOf(p));
        }
        const std::vector<KDPlayer>& players = m_RoundBoard;
        SetTopPlayers(players);
        if (!players.empty()) {
            // The board is sorted by kills, so the tie for first place is the leading run of equal
            // counts. With 9, 9 and 4, tied becomes 2: the first two owners get a draw and the
            // third keeps 0.
            const int top = players[0].m_KillCount;
            size_t tied = 0;
            while (tied < players.size() && players[tied].m_KillCount == top) ++tied;
            if (tied == 1) {
                // Leading is not enough without a kill: a lone player with 0 kills keeps the
                // result 0 and gets no bonus.
                if (m_RoundBoardOwners[0] == me && top > 0) hasWon = 1;
            } else {
                for (size_t i = 0; i < tied; ++i)
                    if (m_RoundBoardOwners[i] == me) hasWon = 2;
            }
        }
        if (hasWon == 1) {
            // The bonus joins the points before the reward is computed, so a win with 40 points
            // passes 65 to Compute.
            points += kWinBonus;
            if (MissionsController* missions = MissionsController::instance)
                missions->UpdateMission(MissionsController::kRoundWon, 1);
            CountWin(AchievementType::deathmatch);
        }
    } else {
        std::vector<KDPlayer> red, blue;
        GameProps::GetKDSortedPlayersWithTeam(red, blue);
        // The podium shows the own side, winner or not; a player without a side sees Red's.
        SetTopPlayers(_Team == Team::Blue ? blue : red);
        // At 2 to 3 a Blue player gets 1 and a Red one keeps 0. Equal scores give 2 to everyone,
        // even a player without a side, who can never get 1.
        if ((_Team == Team::Blue && redScore < blueScore) ||
            (_Team == Team::Red && blueScore < redScore)) {
            hasWon = 1;
        } else if (redScore == blueScore) {
            hasWon = 2;
        }
        if (hasWon == 1) {
            points += kWinBonus;
            if (MissionsController* missions = MissionsController::instance)
                missions->UpdateMission(MissionsController::kRoundWon, static_cast<int>(type));
            CountWin(type == GameType::Flags ? AchievementType::captureTheFlag
                                             : AchievementType::teamdeathmatch);
        }
    }
    // Comes after CountWin and after the monthly points added in CheckPrize, so one save follows
    // both changes.
    InventoryController::Save();

    if (PrizeController* prize = m_PrizeController.Get())
        if (ui::Text* label = rewards::BoosterLabel(*prize)) {
            // Only the first three offered powers, or fewer if the list is shorter, change the
            // text: a power of 50 among them shows "+50% Reward". Power 0 clears the label, and
            // any other value leaves it as it was.
            const int power = InventoryController::m_BoosterMP;
            const std::vector<int>& offered = InventoryController::m_IncomeBoosterPower;
            if (power == 0) {
                label->text.clear();
            } else if (std::find(offered.begin(),
                                 offered.begin() + std::min<size_t>(3, offered.size()),
                                 power) != offered.begin() + std::min<size_t>(3, offered.size())) {
                label->text = "+" + std::to_string(power) + "% Reward";
            }
        }

    const MatchReward reward =
        MatchRewards::Compute(static_cast<int>(std::min<int64_t>(points, INT_MAX)));
    coin = reward.coins;
    gem = reward.gems;
    xp = reward.xp;
    (void)killCount;
}

void LobbyCanvasController::GivePrize(int coins, int gems, int xp, int hasWon) {
    // The container also holds the podium, so the places filled by SetTopPlayers come into view
    // here.
    if (engine::GameObject* container = Section(kPrizeContainer)) container->SetActive(true);
    if (PrizeController* prize = m_PrizeController.Get()) prize->Init(coins, gems, xp, hasWon);
}

// Fills the podium from the front of the list, up to the number of places it has. An entry without
// a live object, a flag or an owner is skipped and its place left as it is; later entries do not
// move up.
void LobbyCanvasController::SetTopPlayers(const std::vector<KDPlayer>& _players) {
    engine::GameObject* podium = m_TopPlayer.Get();
    if (!podium) return;
    const int places = podium->transform().ChildCount();
    const ItemContainer* items = ItemContainer::m_Instance;
    const int count = static_cast<int>(_players.size());
    for (int i = 0; i < places && i < count; ++i) {
        const KDPlayer& p = _players[static_cast<size_t>(i)];
        const net::NetworkView* view = p.View();
        const net::Player* owner = view ? view->Owner() : nullptr;
        if (!p.m_Object.Get() || p.m_FlagTexture.empty() || !owner) continue;
        // A lone player stands on the middle place.
        const int place = count == 1 ? i + 1 : i;
        // The shift for a lone player would run past the end of a podium with a single place.
        if (place >= places) continue;
        engine::Transform& spot = *podium->transform().GetChild(place);
        if (engine::Transform* flag = spot.GetChild(0))
            if (auto* image = flag->gameObject().GetComponent<ui::RawImage>()) {
                // Without an item list or a valid index in it, the player's own flag string is
                // used as the texture.
                const int index = items ? items->GetFlagIndex(p.m_FlagTexture) : 0;
                image->texture =
                    items && index >= 0 && index < static_cast<int>(items->m_FlagTexturs.size())
                        ? items->m_FlagTexturs[static_cast<size_t>(index)]
                        : p.m_FlagTexture;
            }
        auto text = [&spot](int child, const std::string& value) {
            if (engine::Transform* t = spot.GetChild(child))
                if (auto* label = t->gameObject().GetComponent<ui::Text>()) {
                    // The nickname is another player's text, so markup in it is shown as typed and
                    // not applied.
                    label->richText = false;
                    label->text = value;
                }
        };
        text(1, owner->nickName);
        text(2, std::to_string(i + 1));
        text(3, std::to_string(p.m_KillCount) + " Kills");
        spot.gameObject().SetActive(true);
    }
}

// ---- claims ----------------------------------------------------------------------------------

void LobbyCanvasController::GetPrize() {
    PrizeController* prize = m_PrizeController.Get();
    // Pays once: a second, queued or late click finds the panel claimed already.
    const PrizeAmounts amounts = prize ? prize->Claim() : PrizeAmounts{};
    if (!amounts.Any()) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayBuySound();
    if (engine::GameObject* container = Section(kPrizeContainer)) container->SetActive(false);
    if (amounts.coins > 0 || amounts.gems > 0)
        if (engine::GameObject* balance = Section(kBalanceWidget))
            if (auto* info = balance->GetComponent<CoinGemInfo>()) info->Blink();
    if (amounts.xp > 0)
        if (engine::GameObject* badge = Section(kLevelBadge))
            if (auto* level = badge->GetComponent<PlayerLevelController>()) level->Blink();
    // The prize is credited and saved before the stats are sent and before the room can be left.
    CreditPrize(amounts);
    InventoryController::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    // SetTopPlayers only turns places on, so they are turned off here; otherwise a later round
    // with fewer players would still show names from this one.
    if (engine::GameObject* podium = m_TopPlayer.Get())
        for (engine::Transform* spot : podium->transform().Children())
            spot->gameObject().SetActive(false);
    // With both lists empty, a next round that never runs on this client is judged on the live
    // standings and not on this round's board.
    m_RoundBoard.clear();
    m_RoundBoardOwners.clear();
    if (m_ShouldDisconnect) InvokedLeaveRoom();
}

void LobbyCanvasController::GetWeeklyPoints() {
    WeeklyKillsUpdater* weekly = m_WeeklyKillsUpdater.Get();
    // Without a positive count there is nothing to claim, so the call changes neither the panel
    // nor the points and does not leave the room.
    if (!weekly || weekly->m_KillsCount <= 0) return;
    if (SoundManager::Instance) {
        SoundManager::Instance->StopCounterSound(0, true);
        SoundManager::Instance->PlayBuySound();
    }
    if (engine::GameObject* panel = Section(kWeeklyPanel)) panel->SetActive(false);
    if (InventoryController::m_PlayerData) {
        AddPoints(InventoryController::m_PlayerData->m_WeeklyPoints, weekly->m_KillsCount);
        InventoryController::Save();
        if (UsersController* users = UsersController::_Instance) users->UpdateWeeklyPoints();
    }
    // The kill count is read from the updater above, so its menu is cleared only after the points
    // have been added.
    weekly->ClearMenu();
    if (m_ShouldDisconnect) InvokedLeaveRoom();
}
