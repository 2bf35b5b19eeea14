#pragma once
// The room service core: lobbies, rooms, actors, master client, properties, buffered calls
// and server time. No I/O: a transport feeds it bytes and carries out what it sends, so the
// same core runs in-process (loopback) and inside roomserver (ENet).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/cause.h"
#include "platform/net/wire.h"

namespace net {

using PeerId = uint32_t;

// What one peer and one room may cost the server. Over a rate or buffer quota a message is
// refused with a coded notice; a peer that keeps going past maxRefusals is dropped. With
// these the server's memory stays bounded whatever peers send: about maxRooms rooms of at
// most maxBufferedBytesPerRoom, within maxBufferedBytes in all.
struct ServiceLimits {
    WireLimits wire;
    uint32_t maxRooms = 2000;
    uint32_t maxPropsPerTable = 64;  // keys a room or player table may hold in all
    uint32_t maxTableBytes = 8192;   // and their size, keys and values together
    uint32_t maxRoomsListed = 500;   // rooms sent in one room list
    uint32_t maxBufferedPerRoom = 20000;
    // Per peer, refilled each second, with bursts of twice that. Honest play stays far
    // below: a few 20 Hz streams, a shotgun's burst of five hits with their effects.
    double messagesPerSecond = 400;
    double bytesPerSecond = 128 * 1024;
    // Refusals a peer may collect before it is dropped; they wear off at a tenth of the
    // message rate, so a burst that briefly overshoots is forgiven.
    double maxRefusals = 200;
    // Buffered calls (replayed to every joiner) per peer and per room; over the room's
    // quota the oldest calls go, over a peer's or the server's its new call is refused.
    uint32_t maxBufferedPerPeer = 1024;
    size_t maxBufferedBytesPerPeer = 512 * 1024;
    size_t maxBufferedBytesPerRoom = 4 * 1024 * 1024;
    size_t maxBufferedBytes = 256 * 1024 * 1024;
    // Seconds a connected peer has to send its handshake.
    double handshakeSeconds = 5;
    // Connections one address may hold (the transport enforces it).
    uint32_t maxPeersPerAddress = 32;
};

// What the core asks of its transport.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    virtual void Send(PeerId peer, std::span<const uint8_t> bytes, Channel ch) = 0;
    virtual void Broadcast(const std::vector<PeerId>& peers, std::span<const uint8_t> bytes,
                           Channel ch) {
        for (PeerId p : peers) Send(p, bytes, ch);
    }
    // Sends bytes the core keeps (a buffered call replayed to a joiner): a transport that
    // can should send them without a copy per peer.
    virtual void SendShared(PeerId peer, const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                            Channel ch) {
        Send(peer, *bytes, ch);
    }
    // Closes the peer's connection; the core has already forgotten it.
    virtual void Drop(PeerId peer, Cause cause) = 0;
};

class RoomService {
public:
    using Clock = std::function<double()>;
    using Logger = std::function<void(const std::string&)>;

    RoomService(ServiceHost& host, Clock clock, ServiceLimits limits = {}, Logger log = {});
    ~RoomService();

    void OnPeerConnected(PeerId peer);
    void OnPeerMessage(PeerId peer, std::span<const uint8_t> bytes, Channel ch);
    void OnPeerDisconnected(PeerId peer);
    // Sends the room lists that changed since the last tick.
    void Tick();

    double Now() const { return clock_(); }
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    size_t RoomCount() const { return roomCount_; }
    size_t PeerCount() const { return peers_.size(); }
    size_t BufferedCount(const std::string& gameVersion, const std::string& room) const;
    size_t BufferedBytes() const { return bufferedBytes_; }
    // Game versions with rooms or lobby members; the state of the others is freed.
    size_t VersionCount() const;
    const ServiceLimits& Limits() const { return limits_; }

    struct Room;
    struct Peer;
    struct Buffered;

private:
    void Handle(Peer& p, const Message& m, std::span<const uint8_t> raw, Channel ch);
    // False (and the message refused, or the peer dropped) when over its rate quota.
    bool WithinRate(Peer& p, size_t bytes, MsgKind kind);
    void Refuse(Peer& p, Cause cause, MsgKind kind);
    // `replaces`: the name of a call that replaces the earlier one of its view and name.
    bool Buffer(Room& r, Peer& p, uint16_t view, bool isInstantiate,
                std::shared_ptr<const std::vector<uint8_t>> bytes,
                const std::string* replaces = nullptr);
    void Forget(Room& r, const Buffered& b);
    void Unbuffer(Room& r, const std::function<bool(uint16_t view)>& gone);
    void LeaveLobby(Peer& p);
    void DropPeer(PeerId id, Cause cause, const std::string& reason);
    void Send(PeerId id, const Message& m, Channel ch = Channel::Reliable);
    void SendRaw(PeerId id, const std::vector<uint8_t>& b, Channel ch = Channel::Reliable);
    void ToRoom(Room& r, const std::vector<uint8_t>& b, PeerId except, Channel ch);

    void JoinOrCreate(Peer& p, const Message& m);
    void Admit(Peer& p, Room& r, bool created);
    void LeaveRoom(Peer& p, bool tellPeer);
    void CloseRoom(Room& r);
    void SetProps(Peer& p, int actor, const Hashtable& props, const Hashtable& expected);
    void DestroyView(Room& r, uint16_t view, int sender);
    void ReleasePending(Room& r);
    void SendRoomList(const std::string& version, const std::vector<PeerId>& to);
    void Log(const std::string& s) {
        if (log_) log_(s);
    }

    ServiceHost& host_;
    Clock clock_;
    ServiceLimits limits_;
    Logger log_;
    std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;
    // game version -> room name -> room: clients of different versions never meet
    std::map<std::string, std::map<std::string, std::unique_ptr<Room>>> rooms_;
    std::map<std::string, std::set<PeerId>> lobbies_;
    std::set<std::string> dirtyLobbies_;
    size_t roomCount_ = 0;
    size_t bufferedBytes_ = 0;
    // Connected peers in their order of arrival, each with its handshake deadline.
    std::deque<std::pair<double, PeerId>> handshakes_;
};

}  // namespace net
