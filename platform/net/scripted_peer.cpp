/*
 * Turns a client's listener callbacks into a flat log that the caller can query. The constructor
 * registers the object with its client, requests go out through Connect and JoinOrCreate, and Pump
 * polls and flushes. Callbacks append one record each, and Kinds, Count, Last and Calls scan the
 * log without changing it.
 */
#include "platform/net/scripted_peer.h"

namespace net {

ScriptedPeer::ScriptedPeer(std::string nick, ClientSettings settings)
    : client_(std::move(settings)), nick_(std::move(nick)) {
    // Registers this object's address, so the peer must stay where it was built until the
    // destructor removes it.
    client_.AddListener(this);
    client_.autoJoinLobby = false;
}

ScriptedPeer::~ScriptedPeer() {
    // Runs while the members are still alive. log_ is destroyed before client_, so a callback made
    // during the client's own teardown would otherwise write to a dead vector.
    client_.RemoveListener(this);
}

bool ScriptedPeer::Connect(const std::string& address, const std::string& gameVersion) {
    client_.SetNickName(nick_);
    return client_.Connect(address, gameVersion);
}

void ScriptedPeer::Pump() {
    client_.Poll();
    client_.Flush();
}

bool ScriptedPeer::JoinOrCreate(const std::string& room, int maxPlayers, Hashtable props,
                                std::vector<std::string> lobbyKeys) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customRoomProperties = std::move(props);
    o.customRoomPropertiesForLobby = std::move(lobbyKeys);
    return client_.JoinOrCreateRoom(room, o);
}

std::vector<std::string> ScriptedPeer::Kinds() const {
    std::vector<std::string> k;
    for (const auto& r : log_) k.push_back(r.what);
    return k;
}

size_t ScriptedPeer::Count(const std::string& what) const {
    size_t n = 0;
    // The comparison adds 1 or 0: a log of Rpc, Stream, Rpc gives 2 for "Rpc", and an unknown kind
    // gives 0.
    for (const auto& r : log_) n += r.what == what;
    return n;
}

const Received* ScriptedPeer::Last(const std::string& what) const {
    for (auto it = log_.rbegin(); it != log_.rend(); ++it)
        if (it->what == what) return &*it;
    return nullptr;
}

std::vector<Received> ScriptedPeer::Calls(const std::string& name) const {
    std::vector<Received> out;
    for (const auto& r : log_)
        if (r.what == "Rpc" && r.name == name) out.push_back(r);
    return out;
}

// Leaves the new record at log_.back(), where callbacks fill in further fields. They must do so
// before anything else is appended.
void ScriptedPeer::Note(const std::string& what, int cause) {
    Received r;
    r.what = what;
    r.cause = cause;
    log_.push_back(std::move(r));
}

void ScriptedPeer::OnPlayerEnteredRoom(const Player& p) {
    Note("PlayerEntered");
    log_.back().sender = p.actorNumber;
}

void ScriptedPeer::OnPlayerLeftRoom(const Player& p) {
    Note("PlayerLeft");
    log_.back().sender = p.actorNumber;
}

void ScriptedPeer::OnMasterClientSwitched(int actor) {
    Note("MasterSwitched");
    log_.back().sender = actor;
}

void ScriptedPeer::OnRoomPropertiesUpdate(const Hashtable& changed, int sender) {
    Note("RoomProps");
    log_.back().sender = sender;
    log_.back().props = changed;
}

void ScriptedPeer::OnPlayerPropertiesUpdate(int actor, const Hashtable& changed, int sender) {
    Note("PlayerProps");
    log_.back().sender = sender;
    // Received has no field for the actor whose properties these are, so viewId carries it: actor
    // 3 changed by sender 1 is stored as viewId 3, sender 1.
    log_.back().viewId = actor;
    log_.back().props = changed;
}

void ScriptedPeer::OnPropertiesRejected(int actor, const Hashtable& current) {
    Note("PropsRejected");
    // The actor goes in viewId as for "PlayerProps", but no sender is passed, so that field stays
    // 0.
    log_.back().viewId = actor;
    log_.back().props = current;
}

void ScriptedPeer::OnRpc(const RpcMessage& m) {
    Received r;
    r.what = "Rpc";
    r.sender = m.sender;
    r.viewId = m.viewId;
    r.name = m.name;
    r.args = m.args;
    log_.push_back(std::move(r));
}

void ScriptedPeer::OnInstantiate(const InstantiateMessage& m) {
    Note("Instantiate");
    log_.back().sender = m.owner;
    log_.back().viewId = m.viewId;
    log_.back().name = m.templateName;
}

void ScriptedPeer::OnDestroy(int viewId, int sender) {
    Note("Destroy");
    log_.back().sender = sender;
    log_.back().viewId = viewId;
}

void ScriptedPeer::OnStream(int sender, int viewId, const ValueList& values) {
    Note("Stream");
    log_.back().sender = sender;
    log_.back().viewId = viewId;
    log_.back().args = values;
}

}  // namespace net
