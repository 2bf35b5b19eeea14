#pragma once
// The room browser ("RoomBrowser"): quick play or play with the chosen mode and map, the
// room list with its filters, custom rooms, the weekly tournament room and the battle
// royale, each ending in one join-or-create of the connector; and the way back to the main
// menu. Only one join-or-create is under way at a time: the loading panel covers the
// screen and every way into a room does nothing while one is pending.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"

class CreateScrollList;

class RoomController : public engine::Component {
public:
    static constexpr const char* kSceneName = "RoomBrowser";
    // The service takes rooms of 2 to 31 players.
    static constexpr int kMinRoomPlayers = 2;
    static constexpr int kMaxRoomPlayers = net::kMaxSlots;
    static constexpr int kListedPlayers = 10;
    static constexpr int kBattleRoyalePlayers = 16;
    static constexpr float kBattleRoyaleLobbyTime = 45;
    // The lobby time ("WT") of the battle-royale rooms this client creates; tests shorten it.
    static inline float s_BattleRoyaleLobbyTime = kBattleRoyaleLobbyTime;
    static constexpr float kWeeklyRoundTime = 180;
    static constexpr float kOtherModeRoundTime = 300;
    static constexpr float kCreateDelay = 1;
    static constexpr float kGetBackVideoChance = 0.6f;

    // Scene content.
    engine::Ref<engine::GameObject> m_InfoPanelForPUBG;
    engine::Color m_DefaultButtonColor{0, 0, 0, 0};
    engine::Color m_SelectedButtonColor{0.95f, 0.62f, 0.12f, 1};
    std::string m_DefaultButtonSprite;
    std::string m_SelectedButtonSprite;
    // The boost offer's panel: only hidden here.
    engine::Ref<engine::GameObject> m_BoostOfferController;
    engine::Ref<engine::GameObject> m_Maps;
    engine::Ref<engine::GameObject> m_TabButtons;
    engine::Ref<engine::GameObject> m_InfoPanel;
    engine::Ref<engine::GameObject> m_MapButtons;
    engine::Ref<engine::GameObject> m_CreateRoomPanel;
    engine::Ref<ui::Dropdown> m_CreateTimeDrop;
    engine::Ref<ui::Dropdown> m_CreatePlayerDrop;
    engine::Ref<ui::Dropdown> m_CreateModesDrop;
    engine::Ref<ui::InputField> m_CustomRoomName;
    engine::Ref<engine::GameObject> m_RoomExists;
    engine::Ref<engine::GameObject> m_MainPanel;
    engine::Ref<CreateScrollList> m_ServerList;
    // The room list's panel, shown with the list tab.
    engine::Ref<engine::GameObject> m_ServerListPanel;
    engine::Ref<ui::Dropdown> m_MapsDrowp;
    engine::Ref<ui::Dropdown> m_ModesDrowp;
    engine::Ref<ui::Toggle> m_RankedToggle;
    engine::Ref<engine::GameObject> m_LoadingPanel;

    int m_MapID = 0;
    int m_GameType = 2;
    std::string m_SelectedRoomName;

    // The rewarded-video offer for coming back from a match; none until that offer exists.
    static std::function<void()> m_ShowGetBackVideo;

    // Buttons.
    void SelectGameType(int _Type);
    void OpenCustomPanel();
    void QueryServers();
    void SwitchMap(int _ID);
    void OfferBoost(bool isRandom);
    void CreateCustomRoom();
    void OpenWeeklyTournament();
    void OpenPUBGTournament(bool _IsFromUI);
    void GoToMainMenu();
    void CloseInfoPanel();
    void ShowLoadingPanel(bool _Show);
    void PlayButtonClickFromUI();

    void StartGame(bool isRandom);
    void StartGameInSelecetedRoom(const std::string& serverName, const std::string& gameMode);
    void ClearCreatRoomPanel();
    void ClearRoomList();
    void InstantPubgConnector();
    void DisableRoomExists();
    void OpenMainMenu();

    engine::Routine CreateAndConnect(std::string _ServerName, std::string _Map, std::string _Type);
    engine::Routine CreateAndConnectWeeklyTournament(std::string _ServerName);
    engine::Routine CreateAndConnectPUBG(std::string _ServerName);

    // A join-or-create has been asked for and the scene has not changed since.
    bool IsJoinPending() const { return m_JoinPending; }
    // Whether a listed room passes the filters (open, not weekly, not battle royale, map,
    // mode and level). A room whose properties cannot be read is logged and fails.
    bool PassesFilters(const net::RoomInfo& room, int level) const;
    // The round length a new room of this mode gets.
    static float RoundTimeOf(int mode);
    // The room the battle-royale entry joins or creates: the first open battle-royale room
    // with a free place, else the first name of a fixed series that no listed room has and
    // the service has not refused this client. Players who enter together before either
    // room is listed pick the same name, so the join-or-create puts them in one room.
    static std::string BattleRoyaleRoomName(const std::vector<net::RoomInfo>& rooms,
                                            const std::set<std::string>& refused = {});

    void Start() override;
    void Update() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    // Marks a join-or-create as under way; false when one already is.
    bool BeginJoin();
    void ShowTab(int index);
    void ShowNotice(engine::GameObject* panel, const std::string& name);

    bool m_JoinPending = false;
};
