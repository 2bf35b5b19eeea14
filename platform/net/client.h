#pragma once
// The multiplayer client: connection, lobby, rooms, properties, views, calls and streams.
// Nothing happens behind the caller's back: Poll() reads the transport and delivers queued
// events to the listeners, Flush() sends what was queued since the last flush. Both run on
// the main thread in the frame loop.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/cause.h"
#include "platform/net/transport.h"
#include "platform/net/values.h"
#include "platform/net/wire.h"

namespace net {

enum class ConnectionState : uint8_t { Disconnected, Connecting, Connected, Disconnecting };

struct Player {
    int actorNumber = 0;
    std::string nickName;
    Hashtable customProperties;
    bool isLocal = false;
};

struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    Hashtable customProperties;  // the lobby-visible ones only
};

struct RoomOptions {
    int maxPlayers = 0;  // 0: the service's cap
    Hashtable customRoomProperties;
    std::vector<std::string> customRoomPropertiesForLobby;
};

struct Room {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    std::string scene;
    Hashtable customProperties;
    std::vector<Player> players;  // join order
    int masterClientId = 0;
    int PlayerCount() const { return int(players.size()); }
    const Player* Find(int actor) const {
        for (const auto& p : players)
            if (p.actorNumber == actor) return &p;
        return nullptr;
    }
};

struct RpcMessage {
    int sender = 0;  // actor number stamped by the server (the local actor for own calls)
    int viewId = 0;
    std::string name;
    ValueList args;
    uint8_t role = 0;  // SenderRole bits
};

struct InstantiateMessage {
    int owner = 0;
    int viewId = 0;
    std::string templateName;
    Vector3 position;
    Quaternion rotation;
};

// Every callback is optional. Connection and lobby ones pass a paused message queue; the
// room ones (from OnCreatedRoom down) wait for it to run again.
class ClientListener {
public:
    virtual ~ClientListener() = default;
    virtual void OnConnected() {}
    virtual void OnFailedToConnect(Cause) {}
    virtual void OnConnectedToMaster() {}
    virtual void OnConnectionLost(Cause) {}
    virtual void OnDisconnected() {}
    virtual void OnJoinedLobby() {}
    virtual void OnRoomListUpdate() {}
    virtual void OnJoinRoomFailed(Cause) {}
    virtual void OnCreateRoomFailed(Cause) {}
    virtual void OnLeftRoom() {}

    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnPlayerEnteredRoom(const Player&) {}
    virtual void OnPlayerLeftRoom(const Player&) {}
    virtual void OnMasterClientSwitched(int /*newMaster*/) {}
    virtual void OnRoomPropertiesUpdate(const Hashtable& /*changed*/, int /*sender*/) {}
    virtual void OnPlayerPropertiesUpdate(int /*actor*/, const Hashtable&, int /*sender*/) {}
    // A compare-and-set write lost; `current` holds the values that won.
    virtual void OnPropertiesRejected(int /*actor, 0 = room*/, const Hashtable& /*current*/) {}
    virtual void OnRpc(const RpcMessage&) {}
    virtual void OnInstantiate(const InstantiateMessage&) {}
    virtual void OnDestroy(int /*viewId*/, int /*sender*/) {}
    virtual void OnStream(int /*sender*/, int /*viewId*/, const ValueList&) {}
};

struct ClientSettings {
    // Local monotonic seconds; the server time is estimated against it.
    std::function<double()> clock;
    // Scene synchronisation: what is loaded, and how to load another scene.
    std::function<std::string()> activeScene;
    std::function<void(const std::string&)> loadScene;
    WireLimits limits{256 * 1024, 1024, 4096};
    // Why the client dropped a connection on its own (an unreadable message).
    std::function<void(const std::string&)> log;
};

class Client {
public:
    explicit Client(ClientSettings settings = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void AddListener(ClientListener* l);
    void RemoveListener(ClientListener* l);
    void SetSceneHooks(std::function<std::string()> active,
                       std::function<void(const std::string&)> load);
    void SetClock(std::function<double()> clock);
    void SetLogger(std::function<void(const std::string&)> log) { settings_.log = std::move(log); }

    // --- connection ---
    // "loopback:<name>" for an in-process server, else "host[:port]". False when the address
    // is malformed or the client is not disconnected; events follow otherwise.
    bool Connect(const std::string& address, const std::string& gameVersion);
    // Uses a transport made by the caller (tests, the scripted peer).
    bool Connect(std::unique_ptr<ClientTransport> transport, const std::string& gameVersion);
    void Disconnect();
    ConnectionState State() const { return state_; }
    bool IsConnected() const { return state_ == ConnectionState::Connected; }
    // Connected to the master server or the lobby, and not in or entering a room.
    bool IsConnectedAndReady() const;
    bool InLobby() const { return inLobby_; }
    bool InRoom() const { return room_.has_value(); }
    const std::string& GameVersion() const { return gameVersion_; }

    bool automaticallySyncScene = false;
    bool autoJoinLobby = true;

    void SetNickName(const std::string& nick);
    const std::string& NickName() const { return nick_; }

    // --- lobby and rooms ---
    bool JoinLobby();
    const std::vector<RoomInfo>& RoomList() const { return roomList_; }
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
    bool LeaveRoom();
    const Room* CurrentRoom() const { return room_ ? &*room_ : nullptr; }
    const Player* LocalPlayer() const;
    int LocalActor() const { return actor_; }
    bool IsMasterClient() const { return room_ && room_->masterClientId == actor_; }
    const Player* FindPlayer(int actor) const { return room_ ? room_->Find(actor) : nullptr; }

    // Plain merge when `expected` is empty; otherwise a compare-and-set on the server that
    // fails (OnPropertiesRejected) when any expected key holds another value. The own copy
    // shows the write at once either way.
    bool SetRoomProperties(const Hashtable& props, const Hashtable& expected = {});
    bool SetPlayerProperties(int actor, const Hashtable& props, const Hashtable& expected = {});
    void SetRoomOpen(bool open);
    void SetRoomVisible(bool visible);

    // Seconds, shared by the room; a double that never wraps and never goes back.
    double ServerTime() const;

    // --- views, calls, streams ---
    // Makes the local player's object on every client; 0 when no id is free or not in a room.
    int Instantiate(const std::string& templateName, Vector3 pos, Quaternion rot);
    bool Destroy(int viewId);
    // Destroys every view of `actor` (own, or any as master); returns their ids.
    std::vector<int> DestroyPlayerObjects(int actor);
    int ViewOwner(int viewId) const;  // 0 for scene views and unknown ids
    bool IsMine(int viewId) const { return actor_ != 0 && ViewOwner(viewId) == actor_; }
    std::vector<int> ViewsOf(int actor) const;
    bool Rpc(int viewId, const std::string& name, RpcTarget target, ValueList args);
    bool SendStream(int viewId, ValueList values);
    // The master's scene change for the room; joiners follow when they sync scenes.
    void LoadLevel(const std::string& scene);

    bool IsMessageQueueRunning() const { return queueRunning_; }
    void SetMessageQueueRunning(bool running) { queueRunning_ = running; }

    void Poll();
    void Flush();

    // Test hooks: raw bytes as if sent by this client.
    void SendRawForTest(std::vector<uint8_t> bytes, Channel ch);

private:
    enum class Ev : uint8_t {
        Connected,
        FailedToConnect,
        ConnectedToMaster,
        ConnectionLost,
        Disconnected,
        JoinedLobby,
        RoomListUpdate,
        JoinRoomFailed,
        CreateRoomFailed,
        LeftRoom,
        CreatedRoom,
        JoinedRoom,
        RoomMessage,
        Stream,
    };
    struct StreamSlot {
        int sender = 0;
        int view = 0;
        ValueList values;
    };
    struct Event {
        Ev kind;
        bool room = false;  // held while the message queue is paused
        Cause cause = Cause::None;
        Message msg;
        std::shared_ptr<StreamSlot> slot;
    };
    void Queue(Event e);
    void Deliver();
    void OnReceive(const Message& m);
    void OnClosed(Cause cause);
    void ApplyRoomEvent(const Event& e);
    bool Post(const Message& m, Channel ch = Channel::Reliable);
    void DropRoomEvents();
    template <class F>
    void Each(F f) {
        auto ls = listeners_;
        for (auto* l : ls) f(*l);
    }
    void ResetRoom();
    void DispatchLocalRpc(int view, const std::string& name, ValueList args);
    double Local() const { return settings_.clock(); }

    ClientSettings settings_;
    std::vector<ClientListener*> listeners_;
    std::unique_ptr<ClientTransport> transport_;
    ConnectionState state_ = ConnectionState::Disconnected;
    bool welcomed_ = false;
    bool inLobby_ = false;
    bool joining_ = false;
    bool leaving_ = false;
    bool queueRunning_ = true;
    std::string gameVersion_;
    std::string nick_;
    int actor_ = 0;
    int slot_ = 0;
    int nextView_ = 1;
    std::optional<Room> room_;
    std::vector<RoomInfo> roomList_;
    std::map<int, std::pair<int, std::string>> views_;  // id -> owner, template
    std::map<int, uint32_t> streamSeqOut_;
    std::map<int, uint32_t> streamSeqIn_;
    std::map<int, std::shared_ptr<StreamSlot>> streamSlots_;
    std::vector<std::pair<std::vector<uint8_t>, Channel>> outbox_;
    std::deque<Event> queue_;
    double timeOffset_ = 0;
    mutable double lastTime_ = 0;
    Cause dropCause_ = Cause::None;
    int delivering_ = 0;
};

}  // namespace net
