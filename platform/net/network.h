#pragma once
// The process-wide multiplayer entry point for game code. It owns the one client, hooks it
// into the engine frame (dispatch in the network phase, sends at the end of the frame,
// streams at a fixed 20 Hz) and binds network views to objects.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"

namespace net {

struct NetworkSettings {
    // "HOST:PORT" of a room server, or "loopback:" for the in-process one (the offline
    // default). The game's "--room-server HOST:PORT" sets it.
    std::string serverAddress = "loopback:";
    float sendRate = 20.0f;  // stream ticks per second, independent of the frame rate
};

class Network {
public:
    static Client& GetClient();
    static NetworkSettings& Settings();

    static bool ConnectUsingSettings(const std::string& gameVersion);
    static bool Connect(const std::string& address, const std::string& gameVersion);
    static void Disconnect() { GetClient().Disconnect(); }
    static ConnectionState NetworkClientState() { return GetClient().State(); }
    static bool IsConnected() { return GetClient().IsConnected(); }
    static bool IsConnectedAndReady() { return GetClient().IsConnectedAndReady(); }
    static bool InRoom() { return GetClient().InRoom(); }
    static bool InLobby() { return GetClient().InLobby(); }
    static bool IsMasterClient() { return GetClient().IsMasterClient(); }
    static const Room* CurrentRoom() { return GetClient().CurrentRoom(); }
    static const Player* LocalPlayer() { return GetClient().LocalPlayer(); }
    static double Time() { return GetClient().ServerTime(); }
    static void SetNickName(const std::string& n) { GetClient().SetNickName(n); }
    static const std::string& NickName() { return GetClient().NickName(); }
    static void SetAutomaticallySyncScene(bool on) { GetClient().automaticallySyncScene = on; }
    static bool AutomaticallySyncScene() { return GetClient().automaticallySyncScene; }
    static void SetAutoJoinLobby(bool on) { GetClient().autoJoinLobby = on; }
    static bool IsMessageQueueRunning() { return GetClient().IsMessageQueueRunning(); }
    static void SetMessageQueueRunning(bool on) { GetClient().SetMessageQueueRunning(on); }
    static void AddCallbackTarget(ClientListener* l) { GetClient().AddListener(l); }
    static void RemoveCallbackTarget(ClientListener* l) { GetClient().RemoveListener(l); }

    // Creates the template's object here and, through the service, on every client in the
    // room (late joiners too); null when not in a room or nothing was made.
    static engine::GameObject* Instantiate(const std::string& templateName, Vector3 pos,
                                           Quaternion rot, int group = 0);
    // One networked object (own, or any as master) on every client.
    static bool Destroy(engine::GameObject* go);
    static void DestroyPlayerObjects(int actor);
    // Loads the scene here; as master also makes it the room's scene, which joiners follow.
    static void LoadLevel(const std::string& scene);
    static NetworkView* FindView(int viewId);

    // Internal: view registry and stream ticks.
    static void Register(NetworkView* v);
    static void Unregister(NetworkView* v);
    static void Tick();
    // The engine reset: a fresh client (listeners register again), views and server gone.
    static void Reset();
};

}  // namespace net
