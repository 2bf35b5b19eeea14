#pragma once
// The game's one door to the multiplayer service: connects, joins the lobby, creates or
// joins rooms with the room property table, follows every connection event with a scene
// change, pauses the incoming message queue in menu scenes and leaves the room when the
// app goes to the background inside a map.
#include <set>
#include <string>

#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"
#include "platform/net/client.h"

class MultiplayerConnector : public engine::Component,
                             public net::ClientListener,
                             private SceneSingleton<MultiplayerConnector> {
public:
    static constexpr const char* kObjectName = "MultiplayerConnector";

    static inline MultiplayerConnector*& instance = s_Instance;
    // Created on first use; lives until the process ends.
    static MultiplayerConnector* Instance();
    static void CreateInstance();

    void Connect();
    void CreateRoom(const std::string& serverName, const std::string& mapName, int gameMode,
                    float roundTime, int maxPlayer, bool isWeekly, bool IsPUBG);
    // Run by name only, 0.5 s after a menu scene loads.
    void StopMessageQueue();
    void SceneWasLoaded(const std::string& scene, engine::LoadSceneMode mode);
    void KickFromRoom();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // Service events.
    void OnConnected() override;
    void OnFailedToConnect(net::Cause cause) override;
    void OnConnectedToMaster() override;
    void OnDisconnected() override;
    void OnConnectionLost(net::Cause cause) override;
    void OnJoinedLobby() override;
    void OnJoinRoomFailed(net::Cause cause) override;
    void OnCreateRoomFailed(net::Cause cause) override;
    void OnCreatedRoom() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;

    static bool IsMenuScene(const std::string& scene);
    // Rooms this client asked for by name that the service refused as closed or full: one
    // the room list did not show, which asking again would not change.
    const std::set<std::string>& RefusedRooms() const { return m_RefusedRooms; }

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    // A room whose "MN" is none of our map scenes, or whose "MD" names no mode, is never
    // loaded: the client leaves it. Empty when the room is fine.
    static std::string WhyRefused(const std::string& scene);
    void RefuseRoom(const std::string& why);
    void HookSceneLoads();

    int m_SceneLoadedHandler = 0;
    bool m_RefusedRoom = false;
    std::string m_AskedRoom;
    std::set<std::string> m_RefusedRooms;
    // Set when this connector sent the player to the main menu; cleared by the next load.
    bool m_MenuRequested = false;
};
