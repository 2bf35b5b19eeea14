/*
 * Moves the player between the menus, the room browser and the map scenes as network events
 * arrive. A connection leads through the master server and the lobby to the browser; a created
 * room loads its map, and a joined one is checked against the scene already active. WhyRefused
 * guards the create, join and scene synchronisation paths, so a room with an unknown map or mode
 * is left. Two flags carry state between events: m_RefusedRoom marks a room being left, and
 * m_MenuRequested protects a pending main menu load from the disconnect that may follow. Awake
 * must have run before events can arrive, as it registers the callbacks.
 */
#include "match/MultiplayerConnector.h"

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "match/GameType.h"
#include "match/MapScenes.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "rewards/MissionsController.h"

namespace {

const std::string& ActiveScene() {
    return engine::SceneManager::ActiveSceneName();
}

void Info(const std::string& line) {
    engine::Log::Info(line);
}

void UnlockCursor() {
    engine::Application::SetCursorLock(engine::CursorLockMode::None);
    engine::Application::SetCursorVisible(true);
}

}  // namespace

// ---- instance ---------------------------------------------------------------------------

MultiplayerConnector* MultiplayerConnector::Instance() {
    if (!instance) CreateInstance();
    return instance;
}

// Reuses an object of this name, and a connector already on it, before making either, so a scene
// that brings its own does not end up with two.
void MultiplayerConnector::CreateInstance() {
    if (instance) return;
    engine::GameObject* go = engine::GameObject::Find(kObjectName);
    if (!go) go = engine::GameObject::Create(kObjectName);
    auto* c = go->GetComponent<MultiplayerConnector>();
    if (!c) c = go->AddComponent<MultiplayerConnector>();
    // Set here as well as claimed in Awake, so the caller gets an instance whether or not Awake
    // has run by now.
    instance = c;
}

// Invoke and CancelInvoke look the method up by these strings; renaming one means changing its
// callers too.
void MultiplayerConnector::BindMethods(engine::MethodTable& table) {
    table.Add("StopMessageQueue", &MultiplayerConnector::StopMessageQueue);
    table.Add("KickFromRoom", &MultiplayerConnector::KickFromRoom);
}

void MultiplayerConnector::Awake() {
    ClaimIfFree(this);
    // Kept from the moment it exists, so a scene load in the frame that made it cannot
    // take it away or go unseen.
    engine::Object::DontDestroyOnLoad(&gameObject());
    net::Network::AddCallbackTarget(this);
    m_SceneLoadedHandler = engine::SceneManager::AddSceneLoaded(
        [this](const std::string& scene, engine::LoadSceneMode mode) {
            SceneWasLoaded(scene, mode);
        });
    HookSceneLoads();
}

// Undoes what Awake registered. The scene handler captures this object, so leaving it in place
// would call into a destroyed connector on the next scene load.
void MultiplayerConnector::OnDestroy() {
    net::Network::RemoveCallbackTarget(this);
    if (m_SceneLoadedHandler) engine::SceneManager::RemoveSceneLoaded(m_SceneLoadedHandler);
    m_SceneLoadedHandler = 0;
    Release(this);
}

void MultiplayerConnector::HookSceneLoads() {
    // Scene synchronisation loads what the room names; a room naming anything but one of
    // our maps is left instead.
    net::Network::GetClient().SetSceneHooks(
        [] { return engine::SceneManager::ActiveSceneName(); },
        [](const std::string& scene) {
            // Only loads asked for while in a room are checked; outside one the scene is loaded as
            // named. The hook holds no pointer to the connector and looks up the instance when
            // called, falling back to a plain leave if there is none. A refusal returns without
            // loading, so the player stays in the current scene until the leave completes.
            if (net::Network::InRoom()) {
                std::string why = WhyRefused(scene);
                if (!why.empty()) {
                    if (instance) {
                        instance->RefuseRoom(why);
                    } else {
                        engine::Log::Error("Leaving the room: " + why);
                        net::Network::GetClient().LeaveRoom();
                    }
                    return;
                }
            }
            engine::SceneManager::LoadScene(scene);
        });
}

// ---- operations -----------------------------------------------------------------------

void MultiplayerConnector::Connect() {
    // Anything but a fully disconnected client is left alone, so calling this again during a
    // connection attempt does not start a second one.
    if (net::Network::NetworkClientState() != net::ConnectionState::Disconnected) return;
    net::Network::SetAutomaticallySyncScene(true);
    // The lobby is joined explicitly in OnConnectedToMaster, so the automatic join is switched
    // off.
    net::Network::SetAutoJoinLobby(false);
    HookSceneLoads();
    m_MenuRequested = false;
    if (!net::Network::ConnectUsingSettings(GameProps::m_AppVersion))
        engine::Log::Warning("Couldn't connect to server");
}

void MultiplayerConnector::CreateRoom(const std::string& serverName, const std::string& mapName,
                                      int gameMode, float roundTime, int maxPlayer, bool isWeekly,
                                      bool IsPUBG) {
    m_RefusedRoom = false;
    // The failure event brings only a cause, so the name is kept here for OnJoinRoomFailed to
    // remember a closed or full room by.
    m_AskedRoom = serverName;
    net::RoomOptions options;
    options.maxPlayers = maxPlayer;
    net::Hashtable& p = options.customRoomProperties;
    RoomProperty::Map.Write(p, mapName);
    RoomProperty::Mode.Write(p, gameMode);
    RoomProperty::RedScore.Write(p, 0);
    RoomProperty::BlueScore.Write(p, 0);
    RoomProperty::StartTime.Write(p, -1.0);
    RoomProperty::RoundTime.Write(p, roundTime);
    // A negative level means that no player has been counted yet; the match maker treats it as 0
    // when the first report comes in.
    RoomProperty::RoomLevel.Write(p, -1.0f);
    RoomProperty::IsWeekly.Write(p, isWeekly);
    RoomProperty::IsPUBG.Write(p, IsPUBG);
    // Only these properties are listed for the lobby; scores and times are left out. The room
    // level has to be among them for rooms to be filtered by it.
    options.customRoomPropertiesForLobby = {RoomProperty::Map, RoomProperty::Mode,
                                            RoomProperty::RoomLevel, RoomProperty::IsPUBG,
                                            RoomProperty::IsWeekly};
    if (!net::Network::GetClient().JoinOrCreateRoom(serverName, options)) {
        engine::Log::Error("Error Join Or Create !!!");
        net::Network::Disconnect();
    }
}

void MultiplayerConnector::StopMessageQueue() {
    net::Network::SetMessageQueueRunning(false);
}

// The room browser is not counted as a menu here, so its message queue keeps running. Code that
// wants to treat it like one, such as KickFromRoom, has to name it separately.
bool MultiplayerConnector::IsMenuScene(const std::string& scene) {
    return scene == SceneName::MainMenu || scene == SceneName::Shop ||
           scene == SceneName::Connection;
}

void MultiplayerConnector::SceneWasLoaded(const std::string& scene, engine::LoadSceneMode) {
    Info("SceneWasLoaded: " + scene);
    // The requested load has now happened, so a later disconnect may choose its own scene again.
    m_MenuRequested = false;
    // A map that was paused or slowed when it was left would otherwise pass its time scale on to
    // the next scene.
    engine::Time::SetTimeScale(1);
    if (IsMenuScene(scene)) {
        UnlockCursor();
        // The queue stops half a second after a menu loads, not at once. If a map loads 0.3
        // seconds later, the cancel below removes the stop before it can fire.
        Invoke("StopMessageQueue", 0.5f);
        return;
    }
    // A pause asked for by a menu scene that is already gone would hold this scene's room
    // traffic with nothing to resume it.
    CancelInvoke("StopMessageQueue");
    net::Network::SetMessageQueueRunning(true);
}

void MultiplayerConnector::KickFromRoom() {
    const std::string& scene = ActiveScene();
    if (IsMenuScene(scene) || scene == SceneName::RoomBrowser) return;
    if (!net::Network::InRoom()) return;
    // The player's objects are destroyed while the client is still in the room; after LeaveRoom
    // there would be no room left to do it in.
    net::Network::DestroyPlayerObjects(net::Network::GetClient().LocalActor());
    net::Network::GetClient().LeaveRoom();
}

// Pausing the application in a match gives the match up. Nothing happens on resume, so the player
// does not return to the room by this path.
void MultiplayerConnector::OnApplicationPause(bool paused) {
    if (paused) KickFromRoom();
}

// ---- refused rooms ----------------------------------------------------------------------

std::string MultiplayerConnector::WhyRefused(const std::string& scene) {
    // An empty result means the room is acceptable; anything else is the reason to log. The scene
    // name is tested first because that needs no room. With no room properties at hand it is also
    // the only test.
    if (!MapScenes::IsRoomMapScene(scene)) return "\"" + scene + "\" is not one of our maps";
    const net::Hashtable* props = RoomProps::CurrentRoomProperties();
    if (!props) return {};
    try {
        // The map property is checked as well as the scene, as the two can differ: a known scene
        // in a room naming an unknown map or mode is still refused. A property of the wrong type
        // becomes a refusal through the catch below.
        std::optional<std::string> map;
        int mode = 0;
        RoomProps::GetValueFromHashTable(*props, map, mode);
        if (!map || !MapScenes::IsRoomMapScene(*map))
            return "the room's map \"" + map.value_or("") + "\" is not one of ours";
        if (!IsPlayableGameType(mode))
            return "the room's mode " + std::to_string(mode) + " is not one of ours";
    } catch (const RoomPropertyTypeError& e) {
        return e.what();
    }
    return {};
}

void MultiplayerConnector::RefuseRoom(const std::string& why) {
    // The name is read before leaving, while the room still exists.
    const net::Room* room = net::Network::CurrentRoom();
    engine::Log::Error("Leaving room " + (room ? room->name : std::string()) + ": " + why);
    // Set before LeaveRoom so that a joined event for the same room is ignored. It is cleared when
    // the room is left, on a disconnect, or by the next CreateRoom.
    m_RefusedRoom = true;
    net::Network::GetClient().LeaveRoom();
}

// ---- service events ---------------------------------------------------------------------

void MultiplayerConnector::OnConnected() {
    Info("OnConnected");
    const auto& profile = InventoryController::m_PlayerData;
    // A missing profile and a profile without a name both give the nickname "Player".
    net::Network::SetNickName(profile && profile->m_PlayerName ? *profile->m_PlayerName
                                                               : std::string("Player"));
}

void MultiplayerConnector::OnFailedToConnect(net::Cause cause) {
    engine::Log::Warning(std::string("OnFailedToConnect: ") + net::CauseName(cause));
    // Raised before the load, so an OnDisconnected that comes while the menu is still loading does
    // not replace it with the connection scene.
    m_MenuRequested = true;
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}

void MultiplayerConnector::OnConnectedToMaster() {
    Info("OnConnectedToMaster");
    net::Network::GetClient().JoinLobby();
}

void MultiplayerConnector::OnDisconnected() {
    Info("OnDisconnected");
    // Cleared here too, so that a connection that drops in the middle of a refusal does not make
    // the next joined room be ignored.
    m_RefusedRoom = false;
    const std::string& scene = ActiveScene();
    // A lost connection has just sent the player to the main menu: that load stands.
    if (scene == SceneName::RoomBrowser || scene == SceneName::MainMenu || m_MenuRequested) return;
    engine::SceneManager::LoadScene(SceneName::Connection);
}

void MultiplayerConnector::OnConnectionLost(net::Cause cause) {
    engine::Log::Warning(std::string("OnConnectionLost: ") + net::CauseName(cause));
    // These two causes do not send the player to the main menu. With the flag left down, a
    // disconnect from a map goes to the connection scene instead.
    if (cause == net::Cause::InternalReceiveException || cause == net::Cause::ServerTimeout) return;
    m_MenuRequested = true;
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}

void MultiplayerConnector::OnJoinedLobby() {
    Info("OnJoinedLobby");
    engine::SceneManager::LoadScene(SceneName::RoomBrowser);
}

void MultiplayerConnector::OnJoinRoomFailed(net::Cause cause) {
    Info(std::string("OnJoinRoomFailed: ") + net::CauseName(cause));
    // Only closed and full rooms are remembered as refused; after any other failure the same room
    // stays open to another try.
    if (cause == net::Cause::GameClosed || cause == net::Cause::GameFull)
        m_RefusedRooms.insert(m_AskedRoom);
    engine::SceneManager::LoadScene(SceneName::RoomBrowser);
}

void MultiplayerConnector::OnCreateRoomFailed(net::Cause cause) {
    Info(std::string("OnCreateRoomFailed: ") + net::CauseName(cause));
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}

void MultiplayerConnector::OnCreatedRoom() {
    const net::Room* room = net::Network::CurrentRoom();
    if (!room) return;
    Info("OnCreatedRoom");
    Info("Room Name is:" + room->name);
    std::optional<std::string> map;
    // A badly typed property is not reported here, because WhyRefused runs over the same
    // properties and returns the reason. An unread map becomes an empty name, which is refused, so
    // the map is dereferenced further down only when it has a value.
    try {
        int mode = 0;
        RoomProps::GetValueFromHashTable(room->customProperties, map, mode);
    } catch (const RoomPropertyTypeError&) {
    }
    std::string why = WhyRefused(map.value_or(""));
    if (!why.empty()) {
        RefuseRoom(why);
        return;
    }
    // Scene synchronisation, switched on in Connect, makes the clients that join later follow this
    // load.
    net::Network::LoadLevel(*map);
}

void MultiplayerConnector::OnJoinedRoom() {
    const net::Room* room = net::Network::CurrentRoom();
    if (!room || m_RefusedRoom) return;
    Info("OnJoinedRoom");
    Info("Room Name is:" + room->name);
    std::optional<std::string> map;
    // Starts from Count, not 0, so a mode that could not be read does not appear in the log as a
    // real one.
    int mode = static_cast<int>(GameType::Count);
    bool weekly = false;
    bool pubg = false;
    try {
        RoomProps::GetValueFromHashTable(room->customProperties, map, mode, weekly, pubg);
    } catch (const RoomPropertyTypeError& e) {
        engine::Log::Error(std::string("OnJoinedRoom: ") + e.what());
    }
    Info("MN: " + map.value_or("") + " MD: " + std::to_string(mode) +
         " IW: " + (weekly ? "True" : "False") + " PU: " + (pubg ? "True" : "False"));
    Info("Scene: " + ActiveScene());
    const bool master = net::Network::IsMasterClient();
    const net::Player* self = net::Network::LocalPlayer();
    script::Events::Log("room", {{"name", room->name},
                                 {"map", map.value_or("")},
                                 {"mode", mode},
                                 {"actor", self ? self->actorNumber : 0},
                                 {"master", master}});
    Info(master ? "True" : "False");
    Info("Current Room Map is : " + map.value_or(""));
    // The room's creator has its check and its map load in OnCreatedRoom; the rest is for clients
    // joining somebody else's room.
    if (master) return;
    std::string why = WhyRefused(map.value_or(""));
    if (!why.empty()) {
        RefuseRoom(why);
        return;
    }
    // A joining client is expected to be in the room's map by now, brought there by scene
    // synchronisation. If another scene is active, it does not stay in the room.
    if (ActiveScene() != *map) {
        engine::Log::Error("WTF we cant load the map !!!");
        net::Network::GetClient().SetRoomOpen(false);
        net::Network::GetClient().SetRoomVisible(false);
        net::Network::GetClient().LeaveRoom();
    }
}

// Runs after every way out of a room, whether refused, kicked or left by choice, so it frees the
// cursor and stops the sound a map may have left behind.
void MultiplayerConnector::OnLeftRoom() {
    Info("OnLeftRoom: " + ActiveScene());
    script::Events::Log("left");
    m_RefusedRoom = false;
    MissionsController::Instance()->CheckMissions();
    UnlockCursor();
    if (SoundManager::Instance) SoundManager::Instance->StopSoundPlayBack();
    const TimeBaseItemsController* clock = TimeBaseItemsController::instance;
    // A server status that is not empty takes precedence over the browser: the player goes to the
    // connection scene from whatever scene is active.
    if (clock && !clock->m_ServerStatus.empty()) {
        engine::SceneManager::LoadScene(SceneName::Connection);
        return;
    }
    // From a map nothing loads here: the lobby-joined event that follows brings the
    // player back to the room browser.
    if (ActiveScene() == SceneName::RoomBrowser)
        engine::SceneManager::LoadScene(SceneName::RoomBrowser);
}
