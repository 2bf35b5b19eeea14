/*
 * Turns the clicks of the room browser into a single join-or-create request to the connector. The
 * tab methods only switch panels and store the chosen mode and map; the entry methods then pick a
 * room name from the client's current room list, mark the join as pending and call the connector,
 * mostly through a coroutine that first waits kCreateDelay. Room properties come from other
 * clients, so reads that may throw are caught per room. Names registered in BindMethods tie the
 * delayed calls to their methods.
 */
#include "match/RoomController.h"

#include <algorithm>
#include <cmath>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/SoundManager.h"
#include "core/TextParse.h"
#include "match/GM_CTF.h"
#include "match/GM_DM.h"
#include "match/GM_Psycho.h"
#include "match/GM_TDM.h"
#include "match/GameMode.h"
#include "match/GameType.h"
#include "match/MapScenes.h"
#include "match/MultiplayerConnector.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "menus/CreateScrollList.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "platform/ui/graphic.h"

// Empty until other code assigns it, so Start tests it before the call; calling an empty
// std::function throws.
std::function<void()> RoomController::m_ShowGetBackVideo;

namespace {

// These statics outlive the scene and its component, so they are put back here and not in Start.
const ProcessReset kReset([] {
    RoomController::m_ShowGetBackVideo = {};
    RoomController::s_BattleRoyaleLobbyTime = RoomController::kBattleRoyaleLobbyTime;
});

// Tab positions from left to right: 0 to 4 are the modes and share their numbers with m_GameType,
// 5 is the custom room form and 6 the room list.
constexpr int kTabCount = 7;
constexpr int kCustomTab = 5;
constexpr int kListTab = 6;
// The highest mode that random play and the custom form may use; the battle royale has its own
// entry.
constexpr int kLastQuickPlayMode = static_cast<int>(GameType::Rambo);
constexpr const char* kBattleRoyaleMap = "Rizaza";

// The returned value is the delay GoToMainMenu waits before it leaves the scene; it is 0 without a
// sound manager.
float Click() {
    return SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
}

void MusicOff() {
    if (SoundManager::Instance) SoundManager::Instance->StopSoundPlayBack();
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

std::vector<net::RoomInfo> Rooms() {
    return net::Network::GetClient().RoomList();
}

bool HasSpace(const net::RoomInfo& room) {
    return room.playerCount < room.maxPlayers;
}

// The first open room of that kind with a free place; empty when there is none.
std::string FirstOpenRoom(const std::vector<net::RoomInfo>& rooms, bool weekly) {
    for (const net::RoomInfo& room : rooms) {
        if (!room.isOpen || !HasSpace(room)) continue;
        // The try sits inside the loop, so a room with unreadable properties is logged and skipped
        // while the search goes on with the next one.
        try {
            const bool match = weekly ? RoomProps::IsWeeklyRoom(room.customProperties)
                                      : RoomProps::IsPUBG(room.customProperties);
            if (match) return room.name;
        } catch (const RoomPropertyTypeError& e) {
            engine::Log::Error(std::string("Room ") + room.name + ": " + e.what());
        }
    }
    return {};
}

// "#" and 12 digits, as the random names are.
std::string SeriesRoomName(int index) {
    std::string digits = std::to_string(index + 1);
    // Index 0 gives "#000000000001" and index 41 gives "#000000000042". The min keeps the unsigned
    // subtraction from wrapping should the number ever have more than 12 digits.
    return "#" + std::string(12 - std::min<size_t>(12, digits.size()), '0') + digits;
}

// A whole number from a drop-down entry; `fallback` when the entry is not one.
int OptionNumber(const engine::Ref<ui::Dropdown>& drop, int fallback) {
    const ui::Dropdown* d = drop.Get();
    // The selected index is checked against the options first, since the drop-down may be missing
    // or have no entries.
    if (!d || d->value() < 0 || d->value() >= static_cast<int>(d->options.size())) return fallback;
    int n = fallback;
    return TextParse::ReadInt(d->options[static_cast<size_t>(d->value())].text, n) ? n : fallback;
}

int DropValue(const engine::Ref<ui::Dropdown>& drop) {
    const ui::Dropdown* d = drop.Get();
    return d ? d->value() : 0;
}

const std::string& MapName(int id) {
    // An id outside the table is clamped to the first or last map instead of reading past the
    // array, so callers that must tell a bad id apart have to check it themselves.
    return GameProps::m_MapNames[static_cast<size_t>(std::clamp(id, 0, GameProps::kMapCount - 1))];
}

}  // namespace

void RoomController::BindMethods(engine::MethodTable& table) {
    // Invoke and CancelInvoke find methods by these strings. Renaming a method, or invoking a new
    // one, needs the matching entry here.
    table.Add("InstantPubgConnector", &RoomController::InstantPubgConnector);
    table.Add("DisableRoomExists", &RoomController::DisableRoomExists);
    table.Add("OpenMainMenu", &RoomController::OpenMainMenu);
}

std::string RoomController::BattleRoyaleRoomName(const std::vector<net::RoomInfo>& rooms,
                                                 const std::set<std::string>& refused) {
    if (std::string open = FirstOpenRoom(rooms, false); !open.empty()) return open;
    // Closed, full or other rooms keep their names, and so may rooms the list leaves out:
    // the series goes on past them.
    for (int i = 0;; ++i) {
        // Depends only on the two arguments, so clients with the same view get the same name. With
        // "#000000000001" refused and "#000000000002" listed, the result is "#000000000003". The
        // loop ends because both collections are finite.
        const std::string name = SeriesRoomName(i);
        if (!refused.count(name) &&
            std::none_of(rooms.begin(), rooms.end(),
                         [&](const net::RoomInfo& r) { return r.name == name; }))
            return name;
    }
}

float RoomController::RoundTimeOf(int mode) {
    // The numbers are the mode values stored in room properties. Modes without a case, and the
    // Count placeholder for an unread mode, get kOtherModeRoundTime.
    switch (mode) {
        case 0:
            return GM_CTF::TotalRoundTime;
        case 1:
            return GM_DM::TotalRoundTime;
        case 2:
            return GM_TDM::TotalRoundTime;
        case 3:
            return GM_Psycho::TotalRoundTime;
        default:
            return kOtherModeRoundTime;
    }
}

// ---- scene start ----------------------------------------------------------------------------

void RoomController::Start() {
    if (SoundManager::Instance) SoundManager::Instance->PlayMenuMusic();
    MultiplayerConnector::Instance()->Connect();
    if (SoundManager::Instance) SoundManager::Instance->StopSiren();

    ShowTab(m_GameType);
    if (GameProps::m_InstantPUBG) {
        ShowLoadingPanel(true);
        Invoke("InstantPubgConnector", 2);
    }
    // A value of 0 asks for the notice about too few players. Resetting it to -1 right after keeps
    // the notice from appearing again on the next visit.
    if (GameProps::m_EnoughPlayer == 0) ShowNotice(m_InfoPanelForPUBG.Get(), "InfoPanelForPUBG");
    GameProps::m_EnoughPlayer = -1;
    // The chance is drawn only when the last map was not the main menu, and the offer itself is
    // tested before it is called.
    if (GameProps::m_LastMapName != "MainMenu" && engine::Random::Value() <= kGetBackVideoChance &&
        m_ShowGetBackVideo)
        m_ShowGetBackVideo();
}

void RoomController::Update() {
    if (input::Input::GetKeyDown(input::KeyCode::Escape)) GoToMainMenu();
}

void RoomController::InstantPubgConnector() {
    const bool connected = net::Network::IsConnectedAndReady();
    engine::Log::Info(std::string("InstantPubgConnector -- ") + (connected ? "True" : "False"));
    if (!connected) return;
    CancelInvoke("InstantPubgConnector");
    // Start reads this flag, so clearing it here keeps a later visit to the scene from entering a
    // battle royale by itself.
    GameProps::m_InstantPUBG = false;
    OpenPUBGTournament(false);
}

// ---- tabs and choices ----------------------------------------------------------------------

void RoomController::ShowTab(int index) {
    // Tabs are matched by their position among the children, info pages by the number in their
    // object name. Index 5 highlights the sixth tab and shows only the info children named "5".
    engine::GameObject* tabs = m_TabButtons.Get();
    if (!tabs) return;
    for (int i = 0; i < tabs->transform().ChildCount() && i < kTabCount; ++i) {
        engine::GameObject& tab = tabs->transform().GetChild(i)->gameObject();
        const bool chosen = i == index;
        if (auto* image = tab.GetComponent<ui::Image>())
            image->sprite = chosen ? m_SelectedButtonSprite : m_DefaultButtonSprite;
        // The first child of a tab is its selection mark; a tab without children is accepted.
        if (engine::Transform* mark = tab.transform().GetChild(0))
            mark->gameObject().SetActive(chosen);
    }
    if (engine::GameObject* info = m_InfoPanel.Get()) {
        for (engine::Transform* child : info->transform().Children()) {
            int type = -1;
            // A child whose name is not a number is hidden whatever the tab, because the parse has
            // to succeed as well as match.
            child->gameObject().SetActive(TextParse::ReadInt(child->gameObject().Name(), type) &&
                                          type == index);
        }
    }
}

void RoomController::SelectGameType(int _Type) {
    SetActive(m_ServerListPanel, false);
    SetActive(m_MapButtons, true);
    ClearCreatRoomPanel();
    SetActive(m_MainPanel, true);
    // The clamped value serves both as tab index and as the mode StartGame looks for, so it must
    // stay within the playable modes.
    m_GameType = std::clamp(_Type, 0, static_cast<int>(GameType::PUBG));
    ShowTab(m_GameType);
    Click();
}

// Leaves m_GameType alone: the custom room takes its mode from the form's drop-down, while the map
// still comes from m_MapID through the shared map buttons.
void RoomController::OpenCustomPanel() {
    SetActive(m_ServerListPanel, false);
    SetActive(m_MapButtons, true);
    Click();
    SetActive(m_CreateRoomPanel, true);
    SetActive(m_MainPanel, false);
    ShowTab(kCustomTab);
}

void RoomController::SwitchMap(int _ID) {
    // A bad id is ignored before anything changes, so m_MapID stays a valid index into the map
    // names.
    if (_ID < 0 || _ID >= GameProps::kMapCount) return;
    m_MapID = _ID;
    if (engine::GameObject* maps = m_Maps.Get()) {
        for (engine::Transform* child : maps->transform().Children()) {
            // The highlight goes to the child whose object name equals the map name, so the order
            // of the buttons does not matter but their names do.
            if (auto* outline = child->gameObject().GetComponent<ui::Outline>())
                outline->effectColor = child->gameObject().Name() == MapName(_ID)
                                           ? m_SelectedButtonColor
                                           : m_DefaultButtonColor;
        }
    }
    Click();
}

// Hides the form and also empties it, so values typed earlier are gone when the custom tab is
// opened again.
void RoomController::ClearCreatRoomPanel() {
    SetActive(m_CreateRoomPanel, false);
    if (ui::InputField* name = m_CustomRoomName.Get()) name->SetText("");
    for (auto* drop : {m_CreateTimeDrop.Get(), m_CreatePlayerDrop.Get(), m_CreateModesDrop.Get()})
        if (drop) drop->SetValue(0);
}

void RoomController::CloseInfoPanel() {
    GameProps::m_EnoughPlayer = -1;
    SetActive(m_InfoPanelForPUBG, false);
    Click();
}

void RoomController::ShowLoadingPanel(bool _Show) {
    SetActive(m_LoadingPanel, _Show);
}

void RoomController::PlayButtonClickFromUI() {
    Click();
}

void RoomController::ShowNotice(engine::GameObject* panel, const std::string& name) {
    if (!panel) return;
    panel->SetActive(true);
    std::string text;
    // The text comes from the child named "Message"; if several have that name, the last one is
    // logged, and if none has, the text is empty.
    for (auto* t : panel->GetComponentsInChildren<ui::Text>())
        if (t->gameObject().Name() == "Message") text = t->text;
    script::Events::Log("panel", {{"name", name}, {"text", text}});
}

void RoomController::DisableRoomExists() {
    SetActive(m_RoomExists, false);
}

// ---- room list -----------------------------------------------------------------------------

void RoomController::ClearRoomList() {
    if (CreateScrollList* list = m_ServerList.Get()) list->Clear();
}

bool RoomController::PassesFilters(const net::RoomInfo& room, int level) const {
    if (!room.isOpen) return false;
    try {
        const net::Hashtable& props = room.customProperties;
        if (RoomProps::IsWeeklyRoom(props) || RoomProps::IsPUBG(props)) return false;
        std::optional<std::string> map;
        int mode = 0;
        RoomProps::GetValueFromHashTable(props, map, mode);
        // Entry 0 of both filter drop-downs means no filter, so entry n stands for index n - 1:
        // map entry 3 wants MapName(2), mode entry 1 wants mode 0.
        const int mapFilter = DropValue(m_MapsDrowp);
        // The upper bound must be tested before MapName, which clamps: an entry past the last map
        // would otherwise match the last map. A room without a map value never equals a name.
        if (mapFilter > 0 && (mapFilter > GameProps::kMapCount || map != MapName(mapFilter - 1)))
            return false;
        const int modeFilter = DropValue(m_ModesDrowp);
        if (modeFilter > 0 && mode != modeFilter - 1) return false;
        const ui::Toggle* ranked = m_RankedToggle.Get();
        if (ranked && ranked->isOn()) {
            const std::optional<float> rl = RoomProperty::RoomLevel.Read(props);
            // Thrown to the catch below, so a missing level is logged and rejected just like a
            // malformed one.
            if (!rl) throw RoomPropertyTypeError("room property \"RL\" is missing");
            // A negative room level admits everyone; otherwise the player must be within 10
            // levels, so a room of level 25 shows for levels 15 to 35. In this negated form a NaN
            // level is rejected.
            if (!(*rl < 0) && !(*rl - 10 <= level && level <= *rl + 10)) return false;
        }
        return true;
    } catch (const RoomPropertyTypeError& e) {
        engine::Log::Error(std::string("Room ") + room.name + ": " + e.what());
        return false;
    }
}

void RoomController::QueryServers() {
    ShowTab(kListTab);
    SetActive(m_MainPanel, false);
    ClearCreatRoomPanel();
    SetActive(m_ServerListPanel, true);
    SetActive(m_MapButtons, false);
    // The old rows go first, because the loop below only adds.
    ClearRoomList();
    Click();
    CreateScrollList* list = m_ServerList.Get();
    if (!list) return;
    const int level = InventoryController::GetPlayerLevel();
    for (const net::RoomInfo& room : Rooms()) {
        // Has to come before the property read below, which has no try of its own: a room whose
        // map or mode cannot be read has already been rejected here.
        if (!PassesFilters(room, level)) continue;
        std::optional<std::string> map;
        int mode = static_cast<int>(GameType::Count);
        RoomProps::GetValueFromHashTable(room.customProperties, map, mode);
        list->PopulateList(room.maxPlayers, room.playerCount, room.name, map.value_or(""), mode);
    }
}

// ---- ways into a room ----------------------------------------------------------------------

bool RoomController::BeginJoin() {
    if (m_JoinPending) return false;
    // Nothing in this class clears the flag again; it goes away with the component when the scene
    // changes. Callers that ignore the result have tested m_JoinPending beforehand.
    m_JoinPending = true;
    ShowLoadingPanel(true);
    return true;
}

void RoomController::OfferBoost(bool isRandom) {
    // The battle royale has one fixed map and its own room search, so isRandom has no effect on
    // it.
    if (m_GameType == static_cast<int>(GameType::PUBG)) {
        OpenPUBGTournament(true);
    } else {
        StartGame(isRandom);
    }
}

void RoomController::StartGame(bool isRandom) {
    if (m_JoinPending) return;
    Click();
    const std::vector<net::RoomInfo> rooms = Rooms();
    // An empty selection means quick play: find a room with the wanted map and mode, or create
    // one. Otherwise the named room is looked up again in the current list.
    if (m_SelectedRoomName.empty()) {
        std::string map;
        int mode = 0;
        if (isRandom) {
            engine::Log::Info("Getting Random Room and Game Type");
            map = MapName(engine::Random::Range(0, GameProps::kMapCount));
            // The upper bound of Range is exclusive, hence the + 1 to include the last quick-play
            // mode.
            mode = engine::Random::Range(0, kLastQuickPlayMode + 1);
        } else {
            engine::Log::Info("Getting Selected Room and Game Type");
            mode = m_GameType;
            map = MapName(m_MapID);
        }
        // These point into the local rooms vector, which must not be changed while they are in
        // use.
        std::vector<const net::RoomInfo*> candidates;
        if (rooms.empty()) {
            engine::Log::Info("No Rooms Found Creating One");
        } else {
            for (const net::RoomInfo& room : rooms) {
                if (!room.isOpen || !HasSpace(room)) continue;
                try {
                    std::optional<std::string> roomMap;
                    int roomMode = 0;
                    bool weekly = false, pubg = false;
                    RoomProps::GetValueFromHashTable(room.customProperties, roomMap, roomMode,
                                                     weekly, pubg);
                    if (roomMap == map && roomMode == mode && !weekly) candidates.push_back(&room);
                } catch (const RoomPropertyTypeError& e) {
                    engine::Log::Error(std::string("Room ") + room.name + ": " + e.what());
                }
            }
        }
        if (!candidates.empty()) {
            const net::RoomInfo& room =
                *candidates[static_cast<size_t>(engine::Random::Range(0, int(candidates.size())))];
            BeginJoin();
            StartCoroutine(CreateAndConnect(room.name, map, std::to_string(mode)));
        } else if (m_GameType == static_cast<int>(GameType::PUBG)) {
            // No BeginJoin before this call: OpenPUBGTournament makes it itself and would return
            // without joining if the flag were already set. It gets false because the click has
            // already sounded.
            OpenPUBGTournament(false);
        } else {
            BeginJoin();
            StartCoroutine(
                CreateAndConnect(GameProps::GetRandomRoomName(), map, std::to_string(mode)));
        }
        MusicOff();
        return;
    }

    engine::Log::Info("Joining Selected Server From The List");
    for (const net::RoomInfo& room : rooms) {
        if (room.name != m_SelectedRoomName) continue;
        // The list may have changed since the row was drawn. Leaving the loop here leads to the
        // refresh at the end, as for a room that is no longer listed.
        if (!HasSpace(room) || !room.isOpen) break;
        std::optional<std::string> map;
        int mode = static_cast<int>(GameType::Count);
        bool weekly = false, pubg = false;
        // The properties are read before BeginJoin, so the early returns below leave neither a
        // pending flag nor a loading panel behind.
        try {
            RoomProps::GetValueFromHashTable(room.customProperties, map, mode, weekly, pubg);
        } catch (const RoomPropertyTypeError& e) {
            engine::Log::Error(std::string("Room ") + room.name + ": " + e.what());
            return;
        }
        if (pubg) return;
        BeginJoin();
        MusicOff();
        StartCoroutine(
            CreateAndConnect(m_SelectedRoomName, map.value_or(""), std::to_string(mode)));
        return;
    }
    // Full, closed or gone: nothing is joined and the list is shown as it is now.
    SetActive(m_BoostOfferController, false);
    QueryServers();
}

void RoomController::StartGameInSelecetedRoom(const std::string& serverName,
                                              const std::string& gameMode) {
    // Tested before the name is stored, so a second click cannot change the selection of a join
    // under way. Map and mode are then read from the room's own properties.
    if (m_JoinPending) return;
    m_SelectedRoomName = serverName;
    StartGame(false);
}

// The strings are taken by value on purpose of lifetime: the coroutine resumes after the caller's
// locals are gone.
engine::Routine RoomController::CreateAndConnect(std::string _ServerName, std::string _Map,
                                                 std::string _Type) {
    co_await engine::Seconds{kCreateDelay};
    int mode = static_cast<int>(GameType::Count);
    TextParse::ReadInt(_Type, mode);
    // The last two arguments mark the room as weekly and as battle royale; both are false for an
    // ordinary match.
    MultiplayerConnector::Instance()->CreateRoom(_ServerName, _Map, mode, RoundTimeOf(mode),
                                                 kListedPlayers, false, false);
}

void RoomController::OpenWeeklyTournament() {
    if (m_JoinPending) return;
    Click();
    // The weekly map is a downloaded value and becomes the scene every joiner loads.
    if (!GameProps::IsMapName(InventoryController::m_WeeklyMapName)) {
        engine::Log::Error("Weekly tournament map \"" + InventoryController::m_WeeklyMapName +
                           "\" is not one of our maps");
        return;
    }
    BeginJoin();
    MusicOff();
    // The room is chosen before the delay. An empty name means none was open, and the coroutine
    // then creates one under a random name.
    StartCoroutine(CreateAndConnectWeeklyTournament(FirstOpenRoom(Rooms(), true)));
}

engine::Routine RoomController::CreateAndConnectWeeklyTournament(std::string _ServerName) {
    co_await engine::Seconds{kCreateDelay};
    MultiplayerConnector::Instance()->CreateRoom(
        _ServerName.empty() ? GameProps::GetRandomRoomName() : _ServerName,
        InventoryController::m_WeeklyMapName, static_cast<int>(GameType::Deathmatch),
        kWeeklyRoundTime, kListedPlayers, true, false);
}

void RoomController::OpenPUBGTournament(bool _IsFromUI) {
    // Comes first, so a repeated call neither stops the music nor starts a second coroutine.
    if (!BeginJoin()) return;
    MusicOff();
    if (_IsFromUI) Click();
    const std::string room = FirstOpenRoom(Rooms(), false);
    if (!room.empty()) engine::Log::Info("Connecting to Room: - " + room);
    StartCoroutine(CreateAndConnectPUBG(room));
}

engine::Routine RoomController::CreateAndConnectPUBG(std::string _ServerName) {
    co_await engine::Seconds{kCreateDelay};
    MultiplayerConnector* connector = MultiplayerConnector::Instance();
    // The list as it is now: a room another player made meanwhile is joined.
    const std::string name = _ServerName.empty()
                                 ? BattleRoyaleRoomName(Rooms(), connector->RefusedRooms())
                                 : _ServerName;
    // The lobby time is passed where the other modes pass their round time.
    connector->CreateRoom(name, kBattleRoyaleMap, static_cast<int>(GameType::PUBG),
                          s_BattleRoyaleLobbyTime, kBattleRoyalePlayers, false, true);
}

void RoomController::CreateCustomRoom() {
    if (m_JoinPending) return;
    Click();
    const ui::InputField* field = m_CustomRoomName.Get();
    const std::string name = field ? field->text() : std::string();
    for (const net::RoomInfo& room : Rooms()) {
        // Every listed room counts here, closed and full ones too. The connector joins or creates
        // by name, so a taken name would not yield a new room with the form's settings.
        if (room.name != name) continue;
        ShowNotice(m_RoomExists.Get(), "RoomExists");
        Invoke("DisableRoomExists", 2);
        return;
    }
    // The form offers the four timed modes; anything else would run a mode on a map that
    // has nothing for it.
    const int mode = std::clamp(DropValue(m_CreateModesDrop), 0, kLastQuickPlayMode);
    // An entry that is not a number falls back to kListedPlayers, and the result is kept within
    // what the service accepts: 40 would become 31.
    const int players = std::clamp(OptionNumber(m_CreatePlayerDrop, kListedPlayers),
                                   kMinRoomPlayers, kMaxRoomPlayers);
    // The limit is in seconds and is cut down to whole minutes, so minutes * 60 cannot exceed it.
    // An entry of "3" gives a round of 180 seconds.
    const int maxMinutes = static_cast<int>(GameMode::kMaxRoundTime / 60);
    const int minutes = std::clamp(OptionNumber(m_CreateTimeDrop, 5), 1, maxMinutes);
    BeginJoin();
    MultiplayerConnector::Instance()->CreateRoom(
        GameProps::IsStringOnlySpaces(name) ? GameProps::GetRandomRoomName() : name,
        MapName(m_MapID), mode, static_cast<float>(minutes * 60), players, false, false);
    MusicOff();
}

// ---- way back ------------------------------------------------------------------------------

void RoomController::GoToMainMenu() {
    // The wait lasts as long as the click sound reports, and the loading panel covers the buttons
    // meanwhile.
    const float delay = Click();
    ShowLoadingPanel(true);
    Invoke("OpenMainMenu", delay);
}

void RoomController::OpenMainMenu() {
    // The connection is dropped on leaving; Start asks the connector to connect again when the
    // browser is next opened.
    net::Network::Disconnect();
    engine::SceneManager::LoadScene("MainMenu");
}
