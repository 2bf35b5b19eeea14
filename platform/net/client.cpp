/*
 * Runs the client side of a session: connecting, lobby and room membership, views, calls, streams
 * and the server's clock. Requests are encoded into an outbox that Flush hands to the transport.
 * Poll takes in transport events; OnReceive updates connection state at once and queues events,
 * which Deliver then passes to the listeners. Room events are marked so that they can be held
 * while queueRunning_ is false, as during a scene load, while the others still get through. The
 * owner has to keep calling both Poll and Flush, or callbacks and requests stay where they are
 * queued.
 */
#include "platform/net/client.h"

#include <algorithm>
#include <chrono>

#include "platform/net/messages.h"

namespace net {

namespace {
// What the client sends is held to what the server accepts.
const WireLimits kSendLimits{};
// Counted in bytes. A longer nickname is cut to this, while a longer room or template name makes
// the call fail.
constexpr size_t kMaxName = 64;

std::function<double()> DefaultClock() {
    auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}
}  // namespace

Client::Client(ClientSettings settings) : settings_(std::move(settings)) {
    if (!settings_.clock) settings_.clock = DefaultClock();
}

Client::~Client() {
    if (transport_) transport_->Close();
}

void Client::AddListener(ClientListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
        listeners_.push_back(l);
}

void Client::RemoveListener(ClientListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void Client::SetSceneHooks(std::function<std::string()> active,
                           std::function<void(const std::string&)> load) {
    settings_.activeScene = std::move(active);
    settings_.loadScene = std::move(load);
}

// Swaps the clock without a jump in ServerTime: the old reading is taken first, and the offset is
// set so that the new clock continues from it. With 100 before and a new clock at 3, the offset
// becomes 97.
void Client::SetClock(std::function<double()> clock) {
    double before = ServerTime();
    settings_.clock = clock ? std::move(clock) : DefaultClock();
    timeOffset_ = before - Local();
}

// ---- connection -------------------------------------------------------------------------

bool Client::Connect(const std::string& address, const std::string& gameVersion) {
    if (state_ != ConnectionState::Disconnected) return false;
    Address a;
    if (!ParseAddress(address, a)) return false;
    std::unique_ptr<ClientTransport> t;
    if (a.loopback)
        t = std::make_unique<LoopbackTransport>(a.host);
    else
        t = MakeEnetTransport(a.host, a.port);
    return Connect(std::move(t), gameVersion);
}

// True means the transport opened; the state is Connecting until Welcome arrives. The checks come
// before any member is changed, so a refused call leaves the client as it was. A call made while
// Disconnecting is refused too, until Deliver has handed out the closing event.
bool Client::Connect(std::unique_ptr<ClientTransport> transport, const std::string& gameVersion) {
    if (state_ != ConnectionState::Disconnected || !transport) return false;
    if (gameVersion.size() > 32) return false;
    if (!transport->Open()) return false;
    transport_ = std::move(transport);
    gameVersion_ = gameVersion;
    state_ = ConnectionState::Connecting;
    welcomed_ = false;
    // A cause kept from the previous server would otherwise be reported by OnClosed for this one.
    dropCause_ = Cause::None;
    return true;
}

// Requests not yet flushed are thrown away. The room is gone at once, but the state stays
// Disconnecting until Deliver passes on the queued event, so a new Connect has to wait for that.
void Client::Disconnect() {
    if (state_ == ConnectionState::Disconnected || state_ == ConnectionState::Disconnecting) return;
    outbox_.clear();
    if (transport_) transport_->Close();
    transport_.reset();
    welcomed_ = false;
    DropRoomEvents();
    ResetRoom();
    inLobby_ = false;
    joining_ = leaving_ = false;
    state_ = ConnectionState::Disconnecting;
    // A disconnect inside a room reports only "disconnected", never "left room".
    Queue(Event{Ev::Disconnected, false, Cause::None, {}, {}});
}

bool Client::IsConnectedAndReady() const {
    return state_ == ConnectionState::Connected && !room_ && !joining_ && !leaving_;
}

void Client::SetNickName(const std::string& nick) {
    nick_ = nick.substr(0, kMaxName);
    if (room_)
        for (auto& p : room_->players)
            if (p.isLocal) p.nickName = nick_;
    if (welcomed_) Post(Msg(MsgKind::SetNickname, {nick_}));
}

// ---- lobby and rooms ------------------------------------------------------------------------

bool Client::JoinLobby() {
    if (!IsConnectedAndReady()) return false;
    return Post(Msg(MsgKind::JoinLobby));
}

// True means the request was queued, not that the room was entered. joining_ then blocks further
// lobby and join calls until the answer arrives or the connection ends. It is set only after Post
// succeeds, because otherwise no answer would come to clear it.
bool Client::JoinOrCreateRoom(const std::string& name, const RoomOptions& o) {
    if (!IsConnectedAndReady()) return false;
    if (name.empty() || name.size() > kMaxName) return false;
    if (o.maxPlayers < 0 || o.maxPlayers > kMaxSlots) return false;
    if (!Post(Msg(MsgKind::JoinOrCreate,
                  {name, I(o.maxPlayers), o.customRoomProperties, o.customRoomPropertiesForLobby})))
        return false;
    joining_ = true;
    return true;
}

// Also works while a join is still unanswered. The room stays readable until the LeftRoom event is
// delivered, but leaving_ makes property changes, calls and streams fail from now on.
bool Client::LeaveRoom() {
    if (state_ != ConnectionState::Connected || leaving_ || (!room_ && !joining_)) return false;
    leaving_ = true;
    return Post(Msg(MsgKind::LeaveRoom));
}

const Player* Client::LocalPlayer() const {
    return room_ ? room_->Find(actor_) : nullptr;
}

// Changes the local copy at once instead of waiting for the server. If the server turns the change
// down, PropsRejected merges its current values back in. Nothing changes locally when the message
// cannot be queued.
bool Client::SetRoomProperties(const Hashtable& props, const Hashtable& expected) {
    if (!room_ || leaving_) return false;
    if (!Post(Msg(MsgKind::SetRoomProps, {props, expected}))) return false;
    room_->customProperties.Merge(props);
    return true;
}

bool Client::SetPlayerProperties(int actor, const Hashtable& props, const Hashtable& expected) {
    if (!room_ || leaving_) return false;
    Player* target = nullptr;
    for (auto& p : room_->players)
        if (p.actorNumber == actor) target = &p;
    if (!target) return false;
    if (!Post(Msg(MsgKind::SetPlayerProps, {I(actor), props, expected}))) return false;
    target->customProperties.Merge(props);
    return true;
}

// The first number picks the flag and the second gives its new state: 1, 1 opens and 1, 0 closes.
// SetRoomVisible does the same with 2.
void Client::SetRoomOpen(bool open) {
    if (!room_ || leaving_) return;
    room_->isOpen = open;
    Post(Msg(MsgKind::SetRoomFlags, {I(1), I(open ? 1 : 0)}));
}

void Client::SetRoomVisible(bool visible) {
    if (!room_ || leaving_) return;
    room_->isVisible = visible;
    Post(Msg(MsgKind::SetRoomFlags, {I(2), I(visible ? 2 : 0)}));
}

// Remembers the last value returned and does not go below it: after 50.2, a sum of 50.1 still
// reads 50.2. Welcome resets that memory for a new server.
double Client::ServerTime() const {
    double t = Local() + timeOffset_;
    if (t < lastTime_) t = lastTime_;
    lastTime_ = t;
    return t;
}

// ---- views, calls, streams --------------------------------------------------------------------

int Client::Instantiate(const std::string& templateName, Vector3 pos, Quaternion rot) {
    // A result of 0 means refused or no id left. The view is recorded without waiting for the
    // server and no OnInstantiate is raised here, so the caller creates its own object from the
    // returned id. Slot 3 with nextView_ at 1 gives 3001.
    if (!room_ || leaving_ || slot_ <= 0 || templateName.empty() || templateName.size() > kMaxName)
        return 0;
    for (int tries = 0; tries < kViewsPerSlot - 1; ++tries) {
        int n = nextView_;
        // Steps through 1 to 999 and wraps: 998 is followed by 999, and 999 % 999 + 1 gives 1. Ids
        // still in views_ are skipped, and the loop's 999 tries cover each number once.
        nextView_ = nextView_ % (kViewsPerSlot - 1) + 1;
        int id = slot_ * kViewsPerSlot + n;
        if (views_.count(id)) continue;
        if (!Post(Msg(MsgKind::Instantiate, {I(id), templateName, pos, rot}))) return 0;
        views_[id] = {actor_, templateName};
        return id;
    }
    return 0;
}

bool Client::Destroy(int viewId) {
    auto it = views_.find(viewId);
    if (!room_ || it == views_.end()) return false;
    if (it->second.first != actor_ && !IsMasterClient()) return false;
    views_.erase(it);
    return Post(Msg(MsgKind::Destroy, {I(viewId)}));
}

// ViewsOf returns a copy of the ids, so the records can be erased while going through it. The ids
// are returned because no OnDestroy is raised here: the caller removes the objects.
std::vector<int> Client::DestroyPlayerObjects(int actor) {
    std::vector<int> ids;
    if (!room_ || (actor != actor_ && !IsMasterClient())) return ids;
    ids = ViewsOf(actor);
    for (int id : ids) views_.erase(id);
    Post(Msg(MsgKind::DestroyPlayerObjects, {I(actor)}));
    return ids;
}

int Client::ViewOwner(int viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? 0 : it->second.first;
}

std::vector<int> Client::ViewsOf(int actor) const {
    std::vector<int> ids;
    for (const auto& [id, v] : views_)
        if (v.first == actor) ids.push_back(id);
    return ids;
}

// Works out the sender's role and calls the listeners directly, past the queue, so the call runs
// even while the queue is paused. Ids below 1000 are scene views and count as the master's: the
// master calling view 5 gets role 3, and another player calling its own view 2001 gets 1.
void Client::DispatchLocalRpc(int view, const std::string& name, ValueList args) {
    uint8_t role = IsMasterClient() ? kSenderWasMaster : 0;
    if (view < kViewsPerSlot ? IsMasterClient() : IsMine(view)) role |= kSenderOwnsView;
    RpcMessage m{actor_, view, name, std::move(args), role};
    Each([&](ClientListener& l) { l.OnRpc(m); });
}

bool Client::Rpc(int viewId, const std::string& name, RpcTarget target, ValueList args) {
    if (!room_ || leaving_ || viewId <= 0 || viewId > 0xFFFF) return false;
    if (target == RpcTarget::MasterClient && IsMasterClient()) {
        DispatchLocalRpc(viewId, name, std::move(args));
        return true;
    }
    // The arguments go into the message and, once it is encoded, on to the local call.
    std::vector<Field> fields;
    fields.reserve(4);
    // The order matters: the arguments have to be the fourth field, because they are taken back
    // out as m.f[3] below.
    fields.emplace_back(I(viewId));
    fields.emplace_back(name);
    fields.emplace_back(I(int64_t(target)));
    fields.emplace_back(std::move(args));  // not through a list, which could only copy
    Message m = Msg(MsgKind::Rpc, std::move(fields));
    // A call that cannot be encoded is not run here either, so the sender does not get ahead of
    // the others. Post has written the bytes by the time it returns, so the arguments may then be
    // moved out of m.
    if (!Post(m)) return false;
    // Calls to All run on the sender at once, before any echo could.
    if (target != RpcTarget::MasterClient)
        DispatchLocalRpc(viewId, name, std::move(std::get<ValueList>(m.f[3])));
    return true;
}

bool Client::SendStream(int viewId, ValueList values) {
    if (!room_ || leaving_ || !IsMine(viewId)) return false;
    // Counts from 1 for each view, since the receiving side starts at 0 and drops whatever is not
    // higher. A failed post only leaves a gap, which the receiver accepts.
    uint32_t seq = ++streamSeqOut_[viewId];
    return Post(Msg(MsgKind::Stream, {I(viewId), I(seq), std::move(values)}), Channel::Unreliable);
}

void Client::LoadLevel(const std::string& scene) {
    if (room_ && IsMasterClient() && !leaving_) {
        room_->scene = scene;
        Post(Msg(MsgKind::LoadLevel, {scene}));
    }
    // The queue stays paused while the scene loads; the loaded scene runs it again.
    if (room_) queueRunning_ = false;
    // Called after the pause, so a loader that finishes within this call can start the queue again
    // without being overruled.
    if (settings_.loadScene) settings_.loadScene(scene);
}

void Client::SendRawForTest(std::vector<uint8_t> bytes, Channel ch) {
    outbox_.emplace_back(std::move(bytes), ch);
}

// ---- plumbing --------------------------------------------------------------------------------

bool Client::Post(const Message& m, Channel ch) {
    if (!transport_) return false;
    auto bytes = Encode(m, kSendLimits);
    if (bytes.empty()) return false;
    outbox_.emplace_back(std::move(bytes), ch);
    return true;
}

// Without a transport the outbox is emptied, so a later connection does not start with old
// messages. Otherwise the batch is moved out first, and anything posted while it is being sent
// waits for the next flush.
void Client::Flush() {
    if (!transport_) {
        outbox_.clear();
        return;
    }
    auto out = std::move(outbox_);
    outbox_.clear();
    for (auto& [bytes, ch] : out) {
        if (!transport_) break;
        transport_->Send(bytes, ch);
    }
    if (transport_) transport_->Flush();
}

void Client::Queue(Event e) {
    queue_.push_back(std::move(e));
}

void Client::DropRoomEvents() {
    queue_.erase(
        std::remove_if(queue_.begin(), queue_.end(), [](const Event& e) { return e.room; }),
        queue_.end());
    // These slots belong to the queued stream events just removed. Left behind, a slot would take
    // the next packet for its view with no event to deliver it.
    streamSlots_.clear();
}

void Client::ResetRoom() {
    room_.reset();
    views_.clear();
    // Sequence numbers start over in each room. With an old 500 kept for a view, the packets 1 to
    // 500 of a new room would be dropped as late.
    streamSeqIn_.clear();
    streamSeqOut_.clear();
    streamSlots_.clear();
    actor_ = 0;
    slot_ = 0;
    nextView_ = 1;
}

void Client::Poll() {
    if (transport_) {
        std::vector<TransportEvent> evs;
        transport_->Poll(evs);
        for (auto& e : evs) {
            // OnClosed releases the transport; the rest of the batch then belongs to a finished
            // connection and is skipped.
            if (!transport_) break;
            switch (e.kind) {
                case TransportEvent::Kind::Connected:
                    Post(Msg(MsgKind::Hello, {I(kProtocolVersion), gameVersion_, nick_}));
                    Flush();
                    break;
                case TransportEvent::Kind::Received: {
                    DecodeResult r = Decode(e.data, Direction::ToClient, settings_.limits);
                    if (!r.msg) {
                        // A server we cannot understand is dropped like a broken link.
                        if (settings_.log)
                            settings_.log(std::string("dropping the server: ") +
                                          DecodeErrorName(r.error) + " (" + r.detail + ")");
                        transport_->Close();
                        OnClosed(Cause::InternalReceiveException);
                        break;
                    }
                    OnReceive(*r.msg);
                    break;
                }
                case TransportEvent::Kind::Closed:
                    OnClosed(e.cause);
                    break;
            }
        }
    }
    // Runs without a transport too: the closing events are delivered here, and delivering them
    // brings the state back to Disconnected.
    Deliver();
}

void Client::OnClosed(Cause cause) {
    // A cause the server sent before closing wins over the transport's own: after Dropped with
    // TooManyBytes, the listeners hear TooManyBytes and not the cause of the closed link.
    if (dropCause_ != Cause::None) cause = dropCause_;
    transport_.reset();
    outbox_.clear();
    DropRoomEvents();
    ResetRoom();
    inLobby_ = false;
    joining_ = leaving_ = false;
    state_ = ConnectionState::Disconnecting;
    if (!welcomed_) {
        // A connect that never got through reports only "failed to connect".
        Queue(Event{Ev::FailedToConnect, false, cause, {}, {}});
        return;
    }
    welcomed_ = false;
    // A lost connection is always followed by "disconnected".
    Queue(Event{Ev::ConnectionLost, false, cause, {}, {}});
    Queue(Event{Ev::Disconnected, false, Cause::None, {}, {}});
}

// Connection messages and the join itself take effect here. Other room messages fall to the
// default case, which queues them whole for ApplyRoomEvent, so the room changes in step with the
// callbacks and stands still while the queue is paused.
void Client::OnReceive(const Message& m) {
    switch (m.kind) {
        case MsgKind::Welcome:
            welcomed_ = true;
            state_ = ConnectionState::Connected;
            // A new server is a new clock: the never-back rule starts again from it.
            timeOffset_ = msg::Welcome{m}.serverTime() - Local();
            lastTime_ = 0;
            // The offset above ignores the time Welcome spent on the way. The reply to this
            // request brings the sending time back, which lets the TimeReply case correct it.
            Post(Msg(MsgKind::TimeRequest, {Local()}));
            Queue(Event{Ev::Connected, false, Cause::None, {}, {}});
            Queue(Event{Ev::ConnectedToMaster, false, Cause::None, {}, {}});
            return;
        case MsgKind::Refused:
            if (settings_.log) {
                const msg::Refused refused{m};
                const KindDef* k = FindKind(refused.refusedKind());
                settings_.log(std::string("the server refused ") + (k ? k->name : "a message") +
                              ": " + CauseName(Cause(refused.cause())));
            }
            return;
        case MsgKind::ConnectRefused:
        case MsgKind::Dropped:
            dropCause_ = Cause(m.I(0));  // both start with their cause
            return;
        case MsgKind::TimeReply: {
            const msg::TimeReply reply{m};
            double now = Local();
            double rtt = std::max(0.0, now - reply.sentAt());
            // Takes half the round trip as the way back. Sent at 10.0, answered with 500.0 and
            // received at 10.2, the offset is 500.0 + 0.1 - 10.2 = 489.9, so the server time now
            // is 500.1.
            double offset = reply.serverTime() + rtt / 2 - now;
            // Only ever moves the clock forward, so reads never go back.
            if (offset > timeOffset_) timeOffset_ = offset;
            return;
        }
        case MsgKind::LobbyJoined:
            inLobby_ = true;
            Queue(Event{Ev::JoinedLobby, false, Cause::None, {}, {}});
            return;
        case MsgKind::RoomList:
            // The list is current whenever it is read, paused queue or not.
            roomList_.clear();
            for (const auto& record : m.records) {
                const msg::RoomEntry entry{record};
                RoomInfo info;
                info.name = entry.name();
                info.playerCount = entry.playerCount();
                info.maxPlayers = entry.maxPlayers();
                info.isOpen = entry.open();
                info.customProperties = entry.lobbyProps();
                roomList_.push_back(std::move(info));
            }
            Queue(Event{Ev::RoomListUpdate, false, Cause::None, {}, {}});
            return;
        case MsgKind::Joined: {
            // The room is readable at once; the joined event waits for a running queue.
            const msg::Joined joined{m};
            Room r;
            bool created = joined.created();
            // Has to be set before the players are read, since isLocal compares against it.
            actor_ = joined.actor();
            slot_ = joined.slot();
            r.name = joined.name();
            r.maxPlayers = joined.maxPlayers();
            r.isOpen = joined.open();
            r.isVisible = joined.visible();
            r.scene = joined.scene();
            r.masterClientId = joined.master();
            r.customProperties = joined.props();
            for (const auto& record : m.records) {
                const msg::PlayerEntry entry{record};
                Player p;
                p.actorNumber = entry.actor();
                p.nickName = entry.nickname();
                p.customProperties = entry.props();
                p.isLocal = p.actorNumber == actor_;
                r.players.push_back(std::move(p));
            }
            room_ = std::move(r);
            views_.clear();
            joining_ = false;
            inLobby_ = false;
            // The creator hears "created" before "joined".
            if (created) Queue(Event{Ev::CreatedRoom, true, Cause::None, {}, {}});
            Queue(Event{Ev::JoinedRoom, true, Cause::None, {}, {}});
            if (automaticallySyncScene && !room_->scene.empty() && settings_.activeScene &&
                settings_.activeScene() != room_->scene) {
                // The joined events are already queued and marked as room events, so they wait
                // with the rest until the queue runs again.
                queueRunning_ = false;
                if (settings_.loadScene) settings_.loadScene(room_->scene);
            }
            return;
        }
        case MsgKind::JoinFailed: {
            const msg::JoinFailed failed{m};
            joining_ = false;
            Queue(Event{failed.wasCreate() ? Ev::CreateRoomFailed : Ev::JoinRoomFailed,
                        false,
                        Cause(failed.cause()),
                        {},
                        {}});
            return;
        }
        case MsgKind::Left:
            // Held room traffic belongs to the room just left.
            DropRoomEvents();
            // Not marked as a room event, so it gets through a paused queue. room_ is kept until
            // this event is delivered.
            Queue(Event{Ev::LeftRoom, false, Cause::None, {}, {}});
            return;
        case MsgKind::StreamEvent: {
            const msg::StreamEvent stream{m};
            int view = stream.view();
            uint32_t seq = stream.sequence();
            // Sequenced: an older packet than one already seen is dropped; of several that
            // wait in the queue only the newest is delivered.
            uint32_t& last = streamSeqIn_[view];
            // A new view starts at 0. With packet 5 still waiting, 7 overwrites its values in
            // place and a late 6 is dropped, so the listeners hear once, with the values of 7.
            if (seq <= last) return;
            last = seq;
            auto it = streamSlots_.find(view);
            if (it != streamSlots_.end()) {
                it->second->sender = stream.sender();
                it->second->values = stream.values();
                return;
            }
            auto slot =
                std::make_shared<StreamSlot>(StreamSlot{stream.sender(), view, stream.values()});
            streamSlots_[view] = slot;
            Queue(Event{Ev::Stream, true, Cause::None, {}, slot});
            return;
        }
        default:
            Queue(Event{Ev::RoomMessage, true, Cause::None, m, {}});
            return;
    }
}

// Hands out events oldest first, passing over room events while the queue is paused: with a room
// message ahead of a room list update, the update goes out and the message stays. The guard keeps
// a listener that calls Poll from starting a nested delivery in the middle of this one.
void Client::Deliver() {
    if (delivering_) return;
    ++delivering_;
    size_t i = 0;
    while (i < queue_.size()) {
        if (queue_[i].room && !queueRunning_) {
            ++i;
            continue;
        }
        Event e = std::move(queue_[i]);
        queue_.erase(queue_.begin() + long(i));
        i = 0;  // a handler may have changed the queue
        switch (e.kind) {
            case Ev::Connected:
                Each([](ClientListener& l) { l.OnConnected(); });
                break;
            case Ev::FailedToConnect:
                // Set before the callbacks so that a listener can call Connect from within them.
                state_ = ConnectionState::Disconnected;
                Each([&](ClientListener& l) { l.OnFailedToConnect(e.cause); });
                break;
            case Ev::ConnectedToMaster:
                // A listener may have disconnected in OnConnected; this event is not a room event,
                // so it would still be in the queue.
                if (state_ != ConnectionState::Connected) break;
                Each([](ClientListener& l) { l.OnConnectedToMaster(); });
                if (autoJoinLobby) JoinLobby();
                break;
            case Ev::ConnectionLost:
                Each([&](ClientListener& l) { l.OnConnectionLost(e.cause); });
                break;
            case Ev::Disconnected:
                state_ = ConnectionState::Disconnected;
                Each([](ClientListener& l) { l.OnDisconnected(); });
                break;
            case Ev::JoinedLobby:
                Each([](ClientListener& l) { l.OnJoinedLobby(); });
                break;
            case Ev::RoomListUpdate:
                Each([](ClientListener& l) { l.OnRoomListUpdate(); });
                break;
            case Ev::JoinRoomFailed:
                Each([&](ClientListener& l) { l.OnJoinRoomFailed(e.cause); });
                break;
            case Ev::CreateRoomFailed:
                Each([&](ClientListener& l) { l.OnCreateRoomFailed(e.cause); });
                break;
            case Ev::LeftRoom:
                // Reset before the callbacks, so a listener sees no room and may join the next one
                // from OnLeftRoom.
                ResetRoom();
                leaving_ = false;
                joining_ = false;
                // Player properties belong to the room: the next room starts them empty.
                Each([](ClientListener& l) { l.OnLeftRoom(); });
                if (state_ == ConnectionState::Connected) {
                    Each([](ClientListener& l) { l.OnConnectedToMaster(); });
                    if (autoJoinLobby) JoinLobby();
                }
                break;
            case Ev::CreatedRoom:
                if (room_) Each([](ClientListener& l) { l.OnCreatedRoom(); });
                break;
            case Ev::JoinedRoom:
                if (room_) Each([](ClientListener& l) { l.OnJoinedRoom(); });
                break;
            case Ev::Stream:
                if (room_ && e.slot) {
                    auto it = streamSlots_.find(e.slot->view);
                    // The slot leaves the map before the listeners run, so a later packet starts a
                    // new event. The comparison keeps a newer slot of the same view in place.
                    if (it != streamSlots_.end() && it->second == e.slot) streamSlots_.erase(it);
                    Each([&](ClientListener& l) {
                        l.OnStream(e.slot->sender, e.slot->view, e.slot->values);
                    });
                }
                break;
            case Ev::RoomMessage:
                if (room_) ApplyRoomEvent(e);
                break;
        }
    }
    --delivering_;
}

// Updates the room before telling the listeners, so they read the new state. A listener may
// disconnect and so destroy the room, which leaves r dangling; code that goes on after a callback
// therefore checks room_ again.
void Client::ApplyRoomEvent(const Event& e) {
    const Message& m = e.msg;
    Room& r = *room_;
    switch (m.kind) {
        case MsgKind::PlayerJoined: {
            const msg::PlayerJoined joined{m};
            Player p;
            p.actorNumber = joined.actor();
            p.nickName = joined.nickname();
            p.customProperties = joined.props();
            r.players.push_back(p);
            Each([&](ClientListener& l) { l.OnPlayerEnteredRoom(p); });
            return;
        }
        case MsgKind::PlayerLeft: {
            const msg::PlayerLeft left{m};
            int actor = left.actor();
            // The service removes every copy of a leaving player's objects.
            for (int id : ViewsOf(actor)) {
                views_.erase(id);
                Each([&](ClientListener& l) { l.OnDestroy(id, actor); });
                if (!room_) return;
            }
            // Stays a default Player if the actor is not in the list; the callback runs either
            // way. A copy is needed because the entry is erased before the listeners are told.
            Player gone;
            auto it = std::find_if(r.players.begin(), r.players.end(),
                                   [&](const Player& p) { return p.actorNumber == actor; });
            if (it != r.players.end()) {
                gone = *it;
                r.players.erase(it);
            }
            int oldMaster = r.masterClientId;
            // Set before OnPlayerLeftRoom, so listeners already see the new master there;
            // OnMasterClientSwitched follows only if it differs from the old one.
            r.masterClientId = left.master();
            Each([&](ClientListener& l) { l.OnPlayerLeftRoom(gone); });
            if (room_ && oldMaster != room_->masterClientId) {
                int nm = room_->masterClientId;
                Each([&](ClientListener& l) { l.OnMasterClientSwitched(nm); });
            }
            return;
        }
        case MsgKind::MasterChanged: {
            r.masterClientId = msg::MasterChanged{m}.master();
            int nm = r.masterClientId;
            Each([&](ClientListener& l) { l.OnMasterClientSwitched(nm); });
            return;
        }
        case MsgKind::RoomProps: {
            const msg::RoomProps update{m};
            r.customProperties.Merge(update.props());
            Each([&](ClientListener& l) {
                l.OnRoomPropertiesUpdate(update.props(), update.sender());
            });
            return;
        }
        case MsgKind::PlayerProps: {
            const msg::PlayerProps update{m};
            int actor = update.actor();
            for (auto& p : r.players)
                if (p.actorNumber == actor) p.customProperties.Merge(update.props());
            Each([&](ClientListener& l) {
                l.OnPlayerPropertiesUpdate(actor, update.props(), update.sender());
            });
            return;
        }
        case MsgKind::PropsRejected: {
            const msg::PropsRejected rejected{m};
            int actor = rejected.actor();
            // Actor 0 stands for the room itself. Merging the current values takes back what
            // SetRoomProperties or SetPlayerProperties changed ahead of the answer.
            if (actor == 0) {
                r.customProperties.Merge(rejected.current());
            } else {
                for (auto& p : r.players)
                    if (p.actorNumber == actor) p.customProperties.Merge(rejected.current());
            }
            Each([&](ClientListener& l) { l.OnPropertiesRejected(actor, rejected.current()); });
            return;
        }
        case MsgKind::RoomFlags:
            r.isOpen = msg::RoomFlags{m}.open();
            r.isVisible = msg::RoomFlags{m}.visible();
            return;
        case MsgKind::NicknameChanged: {
            const msg::NicknameChanged changed{m};
            for (auto& p : r.players)
                if (p.actorNumber == changed.actor()) p.nickName = changed.nickname();
            return;
        }
        case MsgKind::RpcEvent: {
            const msg::RpcEvent call{m};
            RpcMessage rpc{call.sender(), call.view(), call.name(), call.args(), call.role()};
            Each([&](ClientListener& l) { l.OnRpc(rpc); });
            return;
        }
        case MsgKind::InstantiateEvent: {
            const msg::InstantiateEvent made{m};
            InstantiateMessage im{made.owner(), made.view(), made.templateName(), made.position(),
                                  made.rotation()};
            // Recorded before the callback, so ViewOwner already answers for the new view inside
            // OnInstantiate.
            views_[im.viewId] = {im.owner, im.templateName};
            Each([&](ClientListener& l) { l.OnInstantiate(im); });
            return;
        }
        case MsgKind::DestroyEvent: {
            const msg::DestroyEvent destroyed{m};
            int id = destroyed.view();
            views_.erase(id);
            Each([&](ClientListener& l) { l.OnDestroy(id, destroyed.sender()); });
            return;
        }
        case MsgKind::SceneChanged:
            r.scene = msg::SceneChanged{m}.scene();
            if (automaticallySyncScene && settings_.activeScene &&
                settings_.activeScene() != r.scene) {
                // Deliver checks this flag before each event, so room events behind this one wait
                // until the queue runs again.
                queueRunning_ = false;
                if (settings_.loadScene) settings_.loadScene(r.scene);
            }
            return;
        default:
            return;
    }
}

}  // namespace net
