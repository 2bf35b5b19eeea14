/*
 * Declares a peer that owns both a client and the log of what that client reported. Callers make
 * requests, call Pump repeatedly, then inspect the log by event kind or call name. Simple events
 * are recorded inline here with just a kind and perhaps a cause, while those carrying more data
 * are filled in out of line.
 */
#pragma once
// A bare client for tests and load runs: joins rooms, sends calls, streams and properties,
// and records everything it receives, in order.
#include <string>
#include <vector>

#include "platform/net/client.h"

namespace net {

// One struct serves every kind of event, and fields a callback does not set keep their defaults. A
// sender or cause of 0 may therefore only mean that the event carries none.
struct Received {
    std::string what;  // "Connected", "JoinedRoom", "Rpc", "Stream", "RoomProps", ...
    int sender = 0;
    // For "PlayerProps" and "PropsRejected" this holds an actor number instead.
    int viewId = 0;
    std::string name;  // call or template name
    ValueList args;    // call arguments or stream values
    Hashtable props;
    int cause = 0;
};

class ScriptedPeer : public ClientListener {
public:
    explicit ScriptedPeer(std::string nick = "Peer", ClientSettings settings = {});
    ~ScriptedPeer() override;

    Client& Net() { return client_; }
    const Client& Net() const { return client_; }

    bool Connect(const std::string& address, const std::string& gameVersion);
    // Poll and flush once.
    void Pump();
    bool JoinOrCreate(const std::string& room, int maxPlayers = 10, Hashtable props = {},
                      std::vector<std::string> lobbyKeys = {});

    // A live reference: it shows later events too, and ClearLog empties it.
    const std::vector<Received>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    std::vector<std::string> Kinds() const;
    size_t Count(const std::string& what) const;
    // Newest match, or null when there is none. The pointer leads into log_, so another recorded
    // event or ClearLog can leave it dangling; copy the record before pumping again.
    const Received* Last(const std::string& what) const;
    // Returns copies, oldest first, which stay valid after the log grows or is cleared.
    std::vector<Received> Calls(const std::string& name) const;

    // ClientListener
    void OnConnected() override { Note("Connected"); }
    void OnFailedToConnect(Cause c) override { Note("FailedToConnect", int(c)); }
    void OnConnectedToMaster() override { Note("ConnectedToMaster"); }
    void OnConnectionLost(Cause c) override { Note("ConnectionLost", int(c)); }
    void OnDisconnected() override { Note("Disconnected"); }
    void OnJoinedLobby() override { Note("JoinedLobby"); }
    void OnRoomListUpdate() override { Note("RoomListUpdate"); }
    void OnJoinRoomFailed(Cause c) override { Note("JoinRoomFailed", int(c)); }
    void OnCreateRoomFailed(Cause c) override { Note("CreateRoomFailed", int(c)); }
    void OnLeftRoom() override { Note("LeftRoom"); }
    void OnCreatedRoom() override { Note("CreatedRoom"); }
    void OnJoinedRoom() override { Note("JoinedRoom"); }
    void OnPlayerEnteredRoom(const Player& p) override;
    void OnPlayerLeftRoom(const Player& p) override;
    void OnMasterClientSwitched(int actor) override;
    void OnRoomPropertiesUpdate(const Hashtable& changed, int sender) override;
    void OnPlayerPropertiesUpdate(int actor, const Hashtable& changed, int sender) override;
    void OnPropertiesRejected(int actor, const Hashtable& current) override;
    void OnRpc(const RpcMessage& m) override;
    void OnInstantiate(const InstantiateMessage& m) override;
    void OnDestroy(int viewId, int sender) override;
    void OnStream(int sender, int viewId, const ValueList& values) override;

private:
    void Note(const std::string& what, int cause = 0);

    Client client_;
    std::string nick_;
    // Grows by one record per callback until ClearLog, so a long run should clear it now and then.
    std::vector<Received> log_;
};

}  // namespace net
