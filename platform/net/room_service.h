#pragma once
// The room service core: lobbies, rooms, actors, master client, properties, buffered calls
// and server time. No I/O: a transport feeds it bytes and carries out what it sends, so the
// same core runs in-process (loopback) and inside roomserver (ENet).
#include <cstdint>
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

struct ServiceLimits {
    WireLimits wire;
    uint32_t maxRooms = 2000;
    uint32_t maxPropsPerTable = 64;  // keys a room or player table may hold in all
    uint32_t maxTableBytes = 8192;   // and their size, keys and values together
    uint32_t maxRoomsListed = 500;   // rooms sent in one room list
    uint32_t maxBufferedPerRoom = 20000;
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
    size_t RoomCount() const;
    size_t PeerCount() const { return peers_.size(); }
    size_t BufferedCount(const std::string& gameVersion, const std::string& room) const;
    const ServiceLimits& Limits() const { return limits_; }

    struct Room;
    struct Peer;

private:
    void Handle(Peer& p, const Message& m, std::span<const uint8_t> raw, Channel ch);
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
    void TrimBuffer(Room& r);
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
};

}  // namespace net
