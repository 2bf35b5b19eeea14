/*
 * Runs the rooms of the server: it takes decoded client messages, keeps the state of peers,
 * lobbies and rooms per game version, and relays events through the host. Messages enter at
 * OnPeerMessage, pass the rate quota and the decoder, and reach Handle, which changes a room and
 * sends the result to its members. Each room also keeps a buffer of instantiations and calls,
 * replayed in order to players who join later. Peers point into rooms owned by rooms_, so leaving,
 * closing and dropping must clear those pointers, and a dropped peer's object is destroyed during
 * the call. Tick must be called regularly, since handshake timeouts and lobby updates happen only
 * there.
 */
#include "platform/net/room_service.h"

#include <algorithm>
#include <list>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/net/messages.h"

namespace net {

namespace {
// What the server sends may be larger than what it accepts (a full room list).
const WireLimits kOut{256 * 1024, 1024, 4096};

// Scene views are 1..999; an actor's views are slot * 1000 + 1..999 for slots 1..31.
bool ViewIdInRange(int view) {
    // With 1000 ids per slot, 2005 passes as slot 2, while 2000 fails because its remainder is 0.
    // An accepted id also fits the uint16_t used as the key of a room's views.
    if (view <= 0) return false;
    if (view < kViewsPerSlot) return true;
    return view / kViewsPerSlot <= kMaxSlots && view % kViewsPerSlot != 0;
}

// Estimates the size of a table for the property limits without encoding it. A key "map" with the
// text "dust" counts (3 + 3) + (4 + 2) = 12; a value that is not text, bytes or ints counts a flat
// 16.
size_t TableBytes(const Hashtable& t) {
    size_t n = 0;
    for (const auto& [k, v] : t) {
        n += k.size() + 3;
        if (auto* s = v.Get<std::string>())
            n += s->size() + 2;
        else if (auto* b = v.Get<ByteArray>())
            n += b->size() + 2;
        else if (auto* a = v.Get<IntArray>())
            n += a->size() * 4 + 2;
        else
            n += 16;
    }
    return n;
}
}  // namespace

// What the server knows of one connection. The room and pending pointers do not own anything, and
// at most one of them is set at a time.
struct RoomService::Peer {
    PeerId id = 0;
    // Until this is set, a message other than Hello drops the peer.
    bool hello = false;
    // rate quota: tokens refill per second up to twice the rate
    double messageTokens = 0;
    // Starts at twice the byte rate, so a message larger than that can never be paid for.
    double byteTokens = 0;
    double refilledAt = 0;
    // Grows by one with each refusal and drains over time; past maxRefusals the peer is dropped.
    double refusals = 0;
    // Far in the past, so the first refusal is always answered with a notice.
    double lastNotice = -1e300;
    std::string version;
    std::string nick;
    bool inLobby = false;
    // Null outside a room; LeaveRoom clears it before the room can be closed.
    Room* room = nullptr;
    Room* pending = nullptr;  // waiting for the room's scene to be set
    // The peer's number in its current room, 0 when it has none.
    int actor = 0;
};

namespace {
// One player's membership in one room. It is made by Admit and goes when the player leaves, so its
// properties and buffer counts do not follow the peer to the next room.
struct Actor {
    int number = 0;
    PeerId peer = 0;
    // Decides which view ids the player may instantiate. A slot is free again once its holder
    // leaves, unlike the actor number.
    int slot = 0;
    int nextView = 1;
    std::string nick;
    Hashtable props;
    // Counts this player's calls still in the room's buffer; instantiations are not charged to it.
    uint32_t bufferedCalls = 0;
    size_t bufferedBytes = 0;
};

}  // namespace

// One event kept for late joiners: either an instantiation or a remote call.
struct RoomService::Buffered {
    uint16_t view = 0;
    int actor = 0;  // who sent it
    bool isInstantiate = false;
    // Set for a call that a later call of the same view and name replaces.
    bool latest = false;
    std::string name;
    // The event exactly as first relayed, sender included; joiners are sent these bytes
    // themselves, not a copy each.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// A room and what a late joiner needs to catch up with it. The objects are held by unique_ptr, so
// their addresses stay valid for the peers pointing at them until CloseRoom.
struct RoomService::Room {
    std::string version;
    std::string name;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    Hashtable props;
    std::vector<std::string> lobbyKeys;
    // Empty until the master's first LoadLevel; joiners are held in pending while it is.
    std::string scene;
    std::vector<Actor> actors;  // join order
    int master = 0;
    // Only counts up, so a number is not given twice in one room and a late message about a
    // departed player cannot hit a newer one.
    int nextActor = 1;
    // Scene views are never entered here, which is why calls on them are checked against the
    // master instead.
    std::unordered_map<uint16_t, int> views;  // instantiated view -> owner actor
    // A list, because the latest map holds iterators into it that must survive adding and erasing
    // other entries.
    std::list<Buffered> buffer;
    // The replaceable calls in the buffer, by view and name.
    std::map<std::pair<uint16_t, std::string>, std::list<Buffered>::iterator> latest;
    // The sum of the sizes of all buffered events, instantiations included. Buffer and Forget keep
    // it in step with the server-wide bufferedBytes_.
    size_t bufferedBytes = 0;
    std::vector<PeerId> pending;
    std::vector<PeerId> peerList;  // cached broadcast list
    bool trimLogged = false;

    // The pointer goes into the actors vector, so it must not be kept across a join or a leave.
    Actor* Find(int a) {
        for (auto& x : actors)
            if (x.number == a) return &x;
        return nullptr;
    }
    // Must follow each change to actors, or broadcasts go to the old membership.
    void RebuildPeers() {
        peerList.clear();
        for (auto& a : actors) peerList.push_back(a.peer);
    }
};

RoomService::RoomService(ServiceHost& host, Clock clock, ServiceLimits limits, Logger log)
    : host_(host), clock_(std::move(clock)), limits_(limits), log_(std::move(log)) {}

RoomService::~RoomService() = default;

// Counts a version once even when it has both rooms and lobby members. It relies on empty entries
// being erased from both maps.
size_t RoomService::VersionCount() const {
    std::set<std::string> versions;
    for (const auto& [v, rooms] : rooms_) versions.insert(v);
    for (const auto& [v, members] : lobbies_) versions.insert(v);
    return versions.size();
}

size_t RoomService::BufferedCount(const std::string& gameVersion, const std::string& room) const {
    auto v = rooms_.find(gameVersion);
    if (v == rooms_.end()) return 0;
    auto r = v->second.find(room);
    return r == v->second.end() ? 0 : r->second->buffer.size();
}

// A new peer starts with full quotas, so its first burst of messages can pass, and with a deadline
// by which Tick expects its handshake.
void RoomService::OnPeerConnected(PeerId peer) {
    auto p = std::make_unique<Peer>();
    p->id = peer;
    p->refilledAt = Now();
    p->messageTokens = 2 * limits_.messagesPerSecond;
    p->byteTokens = 2 * limits_.bytesPerSecond;
    peers_[peer] = std::move(p);
    handshakes_.emplace_back(Now() + limits_.handshakeSeconds, peer);
}

// Removes the version's entry with its last member, so versions nobody uses do not pile up.
// Calling it for a peer outside the lobby does nothing.
void RoomService::LeaveLobby(Peer& p) {
    if (!p.inLobby) return;
    p.inLobby = false;
    auto it = lobbies_.find(p.version);
    if (it == lobbies_.end()) return;
    it->second.erase(p.id);
    if (it->second.empty()) lobbies_.erase(it);
}

// A token bucket for messages and one for bytes; a message must be covered by both, and a refused
// one costs no tokens. At 100 messages per second the bucket holds 200, and 0.25 s after running
// dry it has 25 again.
bool RoomService::WithinRate(Peer& p, size_t bytes, MsgKind kind) {
    const double now = Now();
    // A clock that steps back counts as no time passed, so it cannot take tokens away.
    const double dt = std::max(0.0, now - p.refilledAt);
    p.refilledAt = now;
    p.messageTokens =
        std::min(2 * limits_.messagesPerSecond, p.messageTokens + dt * limits_.messagesPerSecond);
    p.byteTokens = std::min(2 * limits_.bytesPerSecond, p.byteTokens + dt * limits_.bytesPerSecond);
    // Refusals are forgiven at a tenth of the message rate: at 100 messages per second, ten per
    // second. A peer that only now and then goes over stays connected.
    p.refusals = std::max(0.0, p.refusals - dt * limits_.messagesPerSecond / 10);
    if (p.messageTokens >= 1 && p.byteTokens >= double(bytes)) {
        p.messageTokens -= 1;
        p.byteTokens -= double(bytes);
        return true;
    }
    // When both buckets are short, the message quota is the one named.
    Refuse(p, p.messageTokens < 1 ? Cause::TooManyMessages : Cause::TooManyBytes, kind);
    return false;
}

// The peer may be gone when this returns: callers return at once.
void RoomService::Refuse(Peer& p, Cause cause, MsgKind kind) {
    p.refusals += 1;
    if (p.refusals > limits_.maxRefusals)
        return DropPeer(p.id, cause, std::string("kept on over its quota: ") + CauseName(cause));
    // One notice now and then, so a flood is not answered in kind.
    const double now = Now();
    // At most four notices a second per peer. The refusals between them are still counted above.
    if (now - p.lastNotice < 0.25) return;
    p.lastNotice = now;
    Send(p.id, Msg(MsgKind::Refused, {I(int64_t(cause)), I(int64_t(uint8_t(kind)))}));
}

// Also reached through DropPeer, so a second call for the same peer finds nothing and returns. The
// room and lobby are left first because both steps still use the Peer that the erase destroys.
void RoomService::OnPeerDisconnected(PeerId peer) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    Peer& p = *it->second;
    if (p.room) LeaveRoom(p, false);
    if (p.pending) {
        // Without this the room would keep counting the absent peer as a waiting joiner when it
        // checks for free places.
        auto& pend = p.pending->pending;
        pend.erase(std::remove(pend.begin(), pend.end(), peer), pend.end());
    }
    LeaveLobby(p);
    peers_.erase(it);
}

// The reason is sent while the peer can still be reached, then its state is removed, and the host
// closes the link last. References to the Peer are dead afterwards, so callers must return without
// using them.
void RoomService::DropPeer(PeerId id, Cause cause, const std::string& reason) {
    Log("peer " + std::to_string(id) + " dropped: " + reason);
    Send(id, Msg(MsgKind::Dropped, {I(int64_t(cause)), reason.substr(0, 256)}));
    OnPeerDisconnected(id);
    host_.Drop(id, cause);
}

// Encodes with the larger outgoing limits. A message that does not fit is logged and not sent, and
// the peer stays connected.
void RoomService::Send(PeerId id, const Message& m, Channel ch) {
    auto bytes = Encode(m, kOut);
    if (bytes.empty()) {
        Log(std::string("could not encode ") + FindKind(m.kind)->name);
        return;
    }
    host_.Send(id, bytes, ch);
}

void RoomService::SendRaw(PeerId id, const std::vector<uint8_t>& b, Channel ch) {
    host_.Send(id, b, ch);
}

// Peer id 0 stands for "leave nobody out" and takes the room's cached list as it is. The other
// case builds a filtered list.
void RoomService::ToRoom(Room& r, const std::vector<uint8_t>& b, PeerId except, Channel ch) {
    if (except == 0) {
        host_.Broadcast(r.peerList, b, ch);
        return;
    }
    // Kept between calls so that its memory is reused; it is cleared first, since it still holds
    // the last call's peers.
    static thread_local std::vector<PeerId> to;
    to.clear();
    for (PeerId p : r.peerList)
        if (p != except) to.push_back(p);
    host_.Broadcast(to, b, ch);
}

// The quota is charged before decoding, so a malformed message is paid for too. An empty message
// has no first byte to read, hence the zero kind.
void RoomService::OnPeerMessage(PeerId peer, std::span<const uint8_t> bytes, Channel ch) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    if (!WithinRate(*it->second, bytes.size(), bytes.empty() ? MsgKind{} : MsgKind(bytes[0])))
        return;
    DecodeResult res = Decode(bytes, Direction::ToServer, limits_.wire);
    if (!res.msg) {
        DropPeer(peer, Cause::MalformedMessage,
                 std::string(DecodeErrorName(res.error)) + " (" + res.detail + ")");
        return;
    }
    Peer& p = *it->second;
    if (!p.hello && res.msg->kind != MsgKind::Hello) {
        DropPeer(peer, Cause::MalformedMessage, "message before the handshake");
        return;
    }
    Handle(p, *res.msg, bytes, ch);
}

// Handles a message in two stages: the first switch serves peers in or out of a room, the second
// only members of one. The raw bytes are passed along so that calls and streams can be relayed
// without encoding them again.
void RoomService::Handle(Peer& p, const Message& m, std::span<const uint8_t> raw, Channel ch) {
    // Streams are the only traffic allowed on the unreliable channel.
    if ((ch == Channel::Unreliable) != (m.kind == MsgKind::Stream)) {
        DropPeer(p.id, Cause::MalformedMessage, "message on the wrong channel");
        return;
    }
    Room* r = p.room;
    Actor* self = r ? r->Find(p.actor) : nullptr;
    switch (m.kind) {
        case MsgKind::Hello: {
            if (p.hello) return DropPeer(p.id, Cause::MalformedMessage, "second handshake");
            const msg::Hello hello{m};
            if (hello.protocol() != kProtocolVersion) {
                // Sent before the drop so the client learns that the protocol version is the
                // cause.
                Send(p.id, Msg(MsgKind::ConnectRefused, {I(int64_t(Cause::ProtocolMismatch))}));
                return DropPeer(p.id, Cause::ProtocolMismatch,
                                "protocol " + std::to_string(hello.protocol()));
            }
            p.hello = true;
            p.version = hello.version();
            p.nick = hello.nickname();
            // Carries the server's time, so the client has it from the start.
            Send(p.id, Msg(MsgKind::Welcome, {Now()}));
            return;
        }
        case MsgKind::TimeRequest:
            // Returns the client's own timestamp beside the server's time, so the client can match
            // the reply to its request.
            Send(p.id, Msg(MsgKind::TimeReply, {msg::TimeRequest{m}.sentAt(), Now()}));
            return;
        case MsgKind::JoinLobby:
            // Ignored, not punished, when the peer is in a room or waiting for one.
            if (r || p.pending) return;
            p.inLobby = true;
            lobbies_[p.version].insert(p.id);
            Send(p.id, Msg(MsgKind::LobbyJoined));
            SendRoomList(p.version, {p.id});
            return;
        case MsgKind::JoinOrCreate:
            if (r || p.pending)
                return DropPeer(p.id, Cause::MalformedMessage, "join while in a room");
            return JoinOrCreate(p, m);
        case MsgKind::LeaveRoom:
            // A waiting peer is not an actor yet, so it is only taken off the waiting list and the
            // room's members hear nothing.
            if (p.pending) {
                auto& pend = p.pending->pending;
                pend.erase(std::remove(pend.begin(), pend.end(), p.id), pend.end());
                p.pending = nullptr;
                Send(p.id, Msg(MsgKind::Left));
                return;
            }
            if (r) LeaveRoom(p, true);
            return;
        case MsgKind::SetNickname:
            // Kept on the peer as well as on the actor, because Admit copies it into the next room
            // the peer joins.
            p.nick = msg::SetNickname{m}.nickname();
            if (self) {
                self->nick = p.nick;
                ToRoom(*r, Encode(Msg(MsgKind::NicknameChanged, {I(p.actor), p.nick})), p.id,
                       Channel::Reliable);
            }
            return;
        default:
            break;
    }
    // Everything below is room traffic; after a leave, late packets are ignored.
    if (!r || !self) return;
    switch (m.kind) {
        case MsgKind::SetRoomProps: {
            const msg::SetRoomProps set{m};
            return SetProps(p, 0, set.props(), set.expected());
        }
        case MsgKind::SetPlayerProps: {
            const msg::SetPlayerProps set{m};
            return SetProps(p, set.actor(), set.props(), set.expected());
        }
        case MsgKind::SetRoomFlags: {
            const msg::SetRoomFlags flags{m};
            // The mask says which flags to change and the values say to what; bit 1 is open and
            // bit 2 is visible. Mask 3 with values 2 closes the room but keeps it listed, while
            // mask 1 leaves visibility alone.
            int mask = flags.mask(), vals = flags.values();
            if (mask & 1) r->open = (vals & 1) != 0;
            if (mask & 2) r->visible = (vals & 2) != 0;
            ToRoom(*r, Encode(Msg(MsgKind::RoomFlags, {I(p.actor), I(r->open), I(r->visible)})), 0,
                   Channel::Reliable);
            dirtyLobbies_.insert(r->version);
            return;
        }
        case MsgKind::Rpc: {
            const msg::Rpc call{m};
            int view = call.view();
            int target = call.target();
            if (target > int(RpcTarget::AllBufferedLatest))
                return DropPeer(p.id, Cause::MalformedMessage, "unknown call target");
            if (!ViewIdInRange(view))
                return DropPeer(p.id, Cause::MalformedMessage,
                                "call on view " + std::to_string(view) + ", outside every range");
            // A call on an instantiated view that is gone raced its destroy: drop the call.
            uint8_t role = r->master == p.actor ? kSenderWasMaster : 0;
            if (view >= kViewsPerSlot) {
                auto owner = r->views.find(uint16_t(view));
                if (owner == r->views.end()) return;
                if (owner->second == p.actor) role |= kSenderOwnsView;
            } else if (r->master == p.actor) {
                role |= kSenderOwnsView;  // scene views count as the master's
            }
            // The relayed call is the sender's bytes with the sender and its role at this
            // moment stamped in front. A buffered call keeps these bytes, so a replay is
            // judged by what its sender was when it sent it, even after a master change.
            std::vector<uint8_t> out;
            // The relayed event is five bytes longer than the call: four for the sender and one
            // for its role. The kind byte is replaced, not added.
            out.reserve(raw.size() + 5);
            out.push_back(uint8_t(MsgKind::RpcEvent));
            uint32_t s = uint32_t(p.actor);
            // Lowest byte first, so actor 258 is written as 2, 1, 0, 0.
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(s >> (8 * i)));
            out.push_back(role);
            out.insert(out.end(), raw.begin() + 1, raw.end());
            if (target == int(RpcTarget::MasterClient)) {
                // Sent even when the sender is itself the master, unlike the broadcasts below,
                // which leave the sender out.
                if (Actor* ma = r->Find(r->master)) SendRaw(ma->peer, out);
                return;
            }
            if (target == int(RpcTarget::AllBuffered) ||
                target == int(RpcTarget::AllBufferedLatest)) {
                // One shared block serves both the broadcast now and the later replays; out is
                // empty after the move.
                auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(out));
                const bool latest = target == int(RpcTarget::AllBufferedLatest);
                // A refusal can drop the sender and even close the room, so nothing of r or p may
                // be touched after it returns false.
                if (!Buffer(*r, p, uint16_t(view), false, kept, latest ? &call.name() : nullptr))
                    return;
                ToRoom(*r, *kept, p.id, Channel::Reliable);
                return;
            }
            // The sender ran its own copy at once.
            ToRoom(*r, out, p.id, Channel::Reliable);
            return;
        }
        case MsgKind::Instantiate: {
            const msg::Instantiate made{m};
            int view = made.view();
            // Slot 3 may use 3001 to 3999. Because slots differ between the players in a room,
            // clients can choose ids themselves without clashing.
            if (view / kViewsPerSlot != self->slot || view % kViewsPerSlot == 0)
                return DropPeer(p.id, Cause::MalformedMessage,
                                "view id outside the sender's range");
            if (r->views.count(uint16_t(view)))
                return DropPeer(p.id, Cause::MalformedMessage, "view id already in use");
            r->views[uint16_t(view)] = p.actor;
            auto out = std::make_shared<const std::vector<uint8_t>>(
                Encode(Msg(MsgKind::InstantiateEvent, {I(p.actor), I(view), made.templateName(),
                                                       made.position(), made.rotation()})));
            // The result needs no check: instantiations are exempt from the quotas that refuse a
            // call, and the sender is known to be in the room.
            Buffer(*r, p, uint16_t(view), true, out);
            ToRoom(*r, *out, p.id, Channel::Reliable);
            return;
        }
        case MsgKind::Destroy: {
            const uint16_t view = msg::Destroy{m}.view();
            auto v = r->views.find(view);
            if (v == r->views.end()) return;
            if (v->second != p.actor && r->master != p.actor) {
                Log("actor " + std::to_string(p.actor) + " may not destroy view " +
                    std::to_string(view));
                return;
            }
            // Unlike an instantiation, the destroy event goes back to its sender too.
            DestroyView(*r, view, p.actor);
            return;
        }
        case MsgKind::DestroyPlayerObjects: {
            int actor = msg::DestroyPlayerObjects{m}.actor();
            if (actor != p.actor && r->master != p.actor) return;
            // The ids are collected first because DestroyView erases from the map being walked.
            std::vector<uint16_t> owned;
            for (auto& [view, owner] : r->views)
                if (owner == actor) owned.push_back(view);
            // The map has no fixed order; sorting makes the destroy events go out by ascending id.
            std::sort(owned.begin(), owned.end());
            for (uint16_t view : owned) DestroyView(*r, view, p.actor);
            return;
        }
        case MsgKind::LoadLevel:
            if (r->master != p.actor) return;
            // The scene must be set before ReleasePending, since the Joined message of each
            // released peer carries it.
            r->scene = msg::LoadLevel{m}.scene();
            ToRoom(*r, Encode(Msg(MsgKind::SceneChanged, {r->scene})), p.id, Channel::Reliable);
            ReleasePending(*r);
            return;
        case MsgKind::Stream: {
            auto v = r->views.find(msg::Stream{m}.view());
            // Only the owner of an instantiated view may stream it. A late packet for a destroyed
            // view ends here quietly.
            if (v == r->views.end() || v->second != p.actor) return;
            std::vector<uint8_t> out;
            out.reserve(raw.size() + 4);
            out.push_back(uint8_t(MsgKind::StreamEvent));
            uint32_t s = uint32_t(p.actor);
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(s >> (8 * i)));
            out.insert(out.end(), raw.begin() + 1, raw.end());
            ToRoom(*r, out, p.id, Channel::Unreliable);
            return;
        }
        default:
            return DropPeer(p.id, Cause::MalformedMessage, "unexpected message");
    }
}

// Joins the named room of the peer's version or opens it. Names are separate per version, so two
// versions can each have a room of the same name.
void RoomService::JoinOrCreate(Peer& p, const Message& m) {
    const msg::JoinOrCreate ask{m};
    const std::string& name = ask.name();
    // The second value tells the client whether the failure came from creating the room (1) or
    // from joining one (0).
    auto refuse = [&](Cause c, bool create) {
        Send(p.id, Msg(MsgKind::JoinFailed, {I(int64_t(c)), I(create ? 1 : 0)}));
    };
    if (name.empty()) return refuse(Cause::InvalidOperation, false);
    auto version = rooms_.find(p.version);
    if (version != rooms_.end() && version->second.count(name)) {
        Room& r = *version->second.at(name);
        if (!r.open) return refuse(Cause::GameClosed, false);
        // Waiting peers count as taken places. With maxPlayers 4, three players and one waiting,
        // the next peer is refused.
        if (int(r.actors.size() + r.pending.size()) >= r.maxPlayers)
            return refuse(Cause::GameFull, false);
        // Joiners wait until the creator's scene load has set the room's scene, so none is
        // told "joined" while the room has no map yet.
        if (r.scene.empty()) {
            r.pending.push_back(p.id);
            p.pending = &r;
            return;
        }
        return Admit(p, r, false);
    }
    int maxPlayers = ask.maxPlayers();
    // Zero asks for the largest room; higher requests are cut to the number of slots, so Admit
    // always finds one free.
    if (maxPlayers == 0 || maxPlayers > kMaxSlots) maxPlayers = kMaxSlots;
    if (RoomCount() >= limits_.maxRooms) return refuse(Cause::ServerFull, true);
    if (ask.props().Size() > limits_.maxPropsPerTable ||
        TableBytes(ask.props()) > limits_.maxTableBytes)
        return refuse(Cause::InvalidOperation, true);
    auto room = std::make_unique<Room>();
    room->version = p.version;
    room->name = name;
    room->maxPlayers = maxPlayers;
    room->props = ask.props();
    room->lobbyKeys = ask.lobbyKeys();
    Room& r = *room;
    rooms_[p.version].emplace(name, std::move(room));
    ++roomCount_;
    Log("room opened: " + name + " (" + p.version + ")");
    // The creator is admitted although the scene is still empty, because as master it is the one
    // who will set it.
    Admit(p, r, true);
}

// Makes the peer an actor of the room, tells it the room's state, tells the others, and replays
// the buffer. The caller has already checked that there is room.
void RoomService::Admit(Peer& p, Room& r, bool created) {
    Actor a;
    a.number = r.nextActor++;
    a.peer = p.id;
    a.nick = p.nick;
    // Takes the lowest free slot: with 1 and 3 in use, the new player gets 2.
    for (int s = 1; s <= kMaxSlots; ++s) {
        bool used = false;
        for (auto& o : r.actors) used |= o.slot == s;
        if (!used) {
            a.slot = s;
            break;
        }
    }
    // The first to enter becomes master.
    if (r.actors.empty()) r.master = a.number;
    r.actors.push_back(a);
    r.RebuildPeers();
    p.room = &r;
    p.pending = nullptr;
    p.actor = a.number;
    // A player in a room is out of the lobby; it joins it again after leaving.
    LeaveLobby(p);

    Message j = Msg(MsgKind::Joined, {I(created), I(a.number), I(a.slot), r.name, I(r.maxPlayers),
                                      I(r.open), I(r.visible), r.scene, I(r.master), r.props});
    // The new player is in its own list, since it was added to actors above.
    for (auto& o : r.actors) j.records.push_back(Record{I(o.number), o.nick, o.props});
    Send(p.id, j);
    ToRoom(r, Encode(Msg(MsgKind::PlayerJoined, {I(a.number), a.nick, Hashtable{}})), p.id,
           Channel::Reliable);
    // Late joiners replay the room's instantiations and buffered calls in their first order.
    for (auto& b : r.buffer) host_.SendShared(p.id, b.bytes, Channel::Reliable);
    dirtyLobbies_.insert(r.version);
}

// Takes the peer out of its room, which may close it: r must not be used after CloseRoom. tellPeer
// is false when the connection itself is going away.
void RoomService::LeaveRoom(Peer& p, bool tellPeer) {
    Room& r = *p.room;
    int actor = p.actor;
    // The leaver's objects go everywhere, with their buffered calls; calls it buffered on
    // scene views stay, so late joiners still see the flags and layout it set.
    std::vector<uint16_t> owned;
    for (auto& [view, owner] : r.views)
        if (owner == actor) owned.push_back(view);
    for (uint16_t v : owned) r.views.erase(v);
    if (!owned.empty()) {
        std::set<uint16_t> gone(owned.begin(), owned.end());
        // Runs while the leaver is still an actor. Calls that other players buffered on these
        // views go too, and are credited back to their senders.
        Unbuffer(r, [&](uint16_t view) { return gone.count(view) != 0; });
    }
    r.actors.erase(std::remove_if(r.actors.begin(), r.actors.end(),
                                  [&](const Actor& a) { return a.number == actor; }),
                   r.actors.end());
    r.RebuildPeers();
    p.room = nullptr;
    p.actor = 0;
    if (tellPeer) Send(p.id, Msg(MsgKind::Left));
    if (r.actors.empty()) return CloseRoom(r);
    // The new master is the longest-present player.
    if (r.master == actor) r.master = r.actors.front().number;
    // The event always names the current master, so the others learn of the leave and of a master
    // change in one message.
    ToRoom(r, Encode(Msg(MsgKind::PlayerLeft, {I(actor), I(r.master)})), 0, Channel::Reliable);
    dirtyLobbies_.insert(r.version);
}

// Called once the last actor has left. Peers still waiting for the scene are told that the room is
// gone, and their pointers to it are cleared before it is destroyed.
void RoomService::CloseRoom(Room& r) {
    for (PeerId id : r.pending) {
        auto it = peers_.find(id);
        if (it == peers_.end()) continue;
        it->second->pending = nullptr;
        Send(id, Msg(MsgKind::JoinFailed, {I(int64_t(Cause::GameDoesNotExist)), I(0)}));
    }
    Log("room closed: " + r.name + " (" + r.version + ")");
    // Copied because the erase below destroys the room that holds the originals, and both are
    // still needed around it.
    std::string version = r.version, name = r.name;
    const size_t held = r.bufferedBytes;
    // The buffer goes with the room without passing through Forget, so its share of the
    // server-wide total is taken off here in one step.
    bufferedBytes_ -= held;
    dirtyLobbies_.insert(version);
    auto v = rooms_.find(version);
    v->second.erase(name);  // destroys r
    --roomCount_;
    if (v->second.empty()) rooms_.erase(v);
#if defined(__GLIBC__)
    // A big buffer is many small blocks the allocator would keep: give them back.
    if (held > (1u << 20)) malloc_trim(0);
#endif
}

// Admits the peers that waited for the scene, in the order they asked.
void RoomService::ReleasePending(Room& r) {
    std::vector<PeerId> pend;
    // The list is emptied first, so the places held for waiting peers are not counted beside the
    // players they become.
    pend.swap(r.pending);
    for (PeerId id : pend) {
        auto it = peers_.find(id);
        if (it == peers_.end()) continue;
        Peer& p = *it->second;
        p.pending = nullptr;
        // Checked again for each peer, since the room may have been closed to joiners while they
        // waited and each admission takes a place.
        if (!r.open || int(r.actors.size()) >= r.maxPlayers) {
            Send(id, Msg(MsgKind::JoinFailed,
                         {I(int64_t(r.open ? Cause::GameFull : Cause::GameClosed)), I(0)}));
            continue;
        }
        Admit(p, r, false);
    }
}

// Writes properties of the room (actor 0) or of one player. The limits are checked on the merged
// result before anything is changed, so a rejected write leaves the table as it was.
void RoomService::SetProps(Peer& p, int actor, const Hashtable& props, const Hashtable& expected) {
    Room& r = *p.room;
    Hashtable* target = &r.props;
    if (actor != 0) {
        Actor* a = r.Find(actor);
        if (!a) return;  // the player left meanwhile
        target = &a->props;
    }
    // Merged into a copy; the live table is still needed for the comparison with the expected
    // values.
    Hashtable merged = *target;
    merged.Merge(props);
    if (merged.Size() > limits_.maxPropsPerTable)
        return DropPeer(p.id, Cause::MalformedMessage, "too many properties");
    if (TableBytes(merged) > limits_.maxTableBytes)
        return DropPeer(p.id, Cause::MalformedMessage, "properties over their size limit");
    for (const auto& [k, v] : expected) {
        const Value* cur = target->Find(k);
        // A key that is absent counts as a mismatch too. If a writer expects "owner" to be 2 but
        // it is already 5, nothing is written and it gets 5 back.
        if (!cur || *cur != v) {
            // Compare-and-set lost: give the writer the values that won.
            Hashtable now;
            for (const auto& [k2, v2] : props)
                if (const Value* c = target->Find(k2)) now.Set(k2, *c);
            for (const auto& [k2, v2] : expected)
                if (const Value* c = target->Find(k2)) now.Set(k2, *c);
            Send(p.id, Msg(MsgKind::PropsRejected, {I(actor), now}));
            return;
        }
    }
    *target = std::move(merged);
    // Everyone, the writer included, applies writes in the server's order, so all copies end
    // on the last writer's value.
    if (actor == 0) {
        ToRoom(r, Encode(Msg(MsgKind::RoomProps, {I(p.actor), props})), 0, Channel::Reliable);
        // The room list shows only the lobby keys, so other properties do not cause a new one.
        for (const auto& [k, v] : props)
            if (std::find(r.lobbyKeys.begin(), r.lobbyKeys.end(), k) != r.lobbyKeys.end())
                dirtyLobbies_.insert(r.version);
    } else {
        ToRoom(r, Encode(Msg(MsgKind::PlayerProps, {I(p.actor), I(actor), props})), 0,
               Channel::Reliable);
    }
}

// Scene views' buffered calls live as long as the room, so a long match could grow the
// buffer without end: past the room's quota the oldest buffered calls go (instantiations
// stay, or late joiners would miss players). Later calls carry the newer state. A peer's
// own quota and the server's refuse the new call instead, so one peer cannot push out
// everyone else's.
bool RoomService::Buffer(Room& r, Peer& p, uint16_t view, bool isInstantiate,
                         std::shared_ptr<const std::vector<uint8_t>> bytes,
                         const std::string* replaces) {
    const size_t n = bytes->size();
    Actor* a = r.Find(p.actor);
    if (!a) return false;
    // The call it replaces goes first, so it does not count against the quotas below.
    if (replaces) {
        auto old = r.latest.find({view, *replaces});
        if (old != r.latest.end()) {
            auto it = old->second;
            // Forget reads the entry and removes its iterator from latest, so it must run before
            // the erase.
            Forget(r, *it);
            r.buffer.erase(it);
        }
    }
    // These limits apply to calls only. An instantiation is always taken, because a late joiner
    // could not do without the object.
    if (!isInstantiate && (a->bufferedCalls >= limits_.maxBufferedPerPeer ||
                           a->bufferedBytes + n > limits_.maxBufferedBytesPerPeer ||
                           bufferedBytes_ + n > limits_.maxBufferedBytes)) {
        Refuse(p, Cause::BufferFull, MsgKind::Rpc);
        return false;
    }
    // Drops from the oldest end until the new event fits, stepping over instantiations. With a
    // limit of 3 and the buffer holding an instantiation, call A and call B, a new call C pushes
    // out A and leaves the instantiation, B and C.
    auto it = r.buffer.begin();
    while ((r.buffer.size() >= limits_.maxBufferedPerRoom ||
            r.bufferedBytes + n > limits_.maxBufferedBytesPerRoom) &&
           it != r.buffer.end()) {
        if (it->isInstantiate) {
            ++it;
            continue;
        }
        if (!r.trimLogged) Log("room " + r.name + ": call buffer full, oldest calls dropped");
        r.trimLogged = true;
        Forget(r, *it);
        it = r.buffer.erase(it);
    }
    r.buffer.push_back(Buffered{view, p.actor, isInstantiate, replaces != nullptr,
                                replaces ? *replaces : std::string(), std::move(bytes)});
    // Must come after the push, as it records the place of the entry just added for the next call
    // of this view and name to replace.
    if (replaces) r.latest[{view, *replaces}] = std::prev(r.buffer.end());
    r.bufferedBytes += n;
    bufferedBytes_ += n;
    if (!isInstantiate) {
        a->bufferedCalls += 1;
        a->bufferedBytes += n;
    }
    return true;
}

// Undoes the accounting of one entry but leaves it in the list: the caller erases it afterwards.
// Skipping either half puts the totals out of step or leaves a dead iterator in latest.
void RoomService::Forget(Room& r, const Buffered& b) {
    if (b.latest) r.latest.erase({b.view, b.name});
    const size_t n = b.bytes->size();
    r.bufferedBytes -= n;
    bufferedBytes_ -= n;
    if (b.isInstantiate) return;
    // The sender may have left while its call on a scene view stayed; then there is no count to
    // give back.
    if (Actor* a = r.Find(b.actor)) {
        a->bufferedCalls -= 1;
        a->bufferedBytes -= n;
    }
}

// The iterator moves on through the erase's return value, since the erased position can no longer
// be advanced.
void RoomService::Unbuffer(Room& r, const std::function<bool(uint16_t view)>& gone) {
    for (auto it = r.buffer.begin(); it != r.buffer.end();) {
        if (gone(it->view)) {
            Forget(r, *it);
            it = r.buffer.erase(it);
        } else {
            ++it;
        }
    }
}

// The buffered instantiation and calls go with the view, so late joiners neither create the object
// nor receive calls for it.
void RoomService::DestroyView(Room& r, uint16_t view, int sender) {
    r.views.erase(view);
    Unbuffer(r, [&](uint16_t v) { return v == view; });
    ToRoom(r, Encode(Msg(MsgKind::DestroyEvent, {I(sender), I(view)})), 0, Channel::Reliable);
}

// Sends one encoded list of a version's visible rooms to the given peers. A version without rooms
// gives an empty list, which clears what the lobby showed before.
void RoomService::SendRoomList(const std::string& version, const std::vector<PeerId>& to) {
    if (to.empty()) return;
    Message m = Msg(MsgKind::RoomList);
    static const std::map<std::string, std::unique_ptr<Room>> kNone;
    auto v = rooms_.find(version);
    for (auto& [name, room] : v == rooms_.end() ? kNone : v->second) {
        if (!room->visible) continue;
        // Hidden rooms were skipped above and do not use up the limit. Rooms are walked in name
        // order, so the last names are the ones cut.
        if (m.records.size() >= limits_.maxRoomsListed) break;
        Hashtable lobby;
        // Only the properties named as lobby keys are shown outside the room; a key without a
        // value is left out.
        for (const auto& k : room->lobbyKeys)
            if (const Value* v = room->props.Find(k)) lobby.Set(k, *v);
        m.records.push_back(Record{name, I(int64_t(room->actors.size())), I(room->maxPlayers),
                                   I(room->open), lobby});
    }
    auto bytes = Encode(m, kOut);
    if (bytes.empty()) {
        Log("room list does not fit one message");
        return;
    }
    host_.Broadcast(to, bytes, Channel::Reliable);
}

void RoomService::Tick() {
    const double now = Now();
    // The same delay is added for each peer, so the queue is in deadline order and the walk can
    // stop at the first one not yet due. Peers that greeted in time or have left are simply taken
    // off.
    while (!handshakes_.empty() && handshakes_.front().first <= now) {
        PeerId id = handshakes_.front().second;
        handshakes_.pop_front();
        auto it = peers_.find(id);
        if (it != peers_.end() && !it->second->hello)
            DropPeer(id, Cause::HandshakeTimeout, "no handshake in time");
    }
    std::set<std::string> dirty;
    // However often a version's rooms changed since the last tick, its lobby gets one list.
    // Changes caused by the drops above are included.
    dirty.swap(dirtyLobbies_);
    for (const auto& v : dirty) {
        auto members = lobbies_.find(v);
        if (members == lobbies_.end()) continue;
        SendRoomList(v, std::vector<PeerId>(members->second.begin(), members->second.end()));
    }
}

}  // namespace net
