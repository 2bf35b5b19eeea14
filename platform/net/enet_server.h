#pragma once
// The room service core behind ENet: one UDP host, channel 0 reliable ordered (events,
// calls, properties), channel 1 unreliable sequenced (streams).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/room_service.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;
typedef struct _ENetPacket ENetPacket;

namespace net {

// Keeps ENet initialised while any user exists.
class EnetLibrary {
public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

class EnetRoomServer : public ServiceHost {
public:
    EnetRoomServer(RoomService::Logger log = {}, ServiceLimits limits = {}, size_t maxPeers = 4000);
    ~EnetRoomServer() override;

    // Binds host:port (port 0 picks a free one). False when the address cannot be bound.
    bool Listen(const std::string& host, uint16_t port);
    uint16_t Port() const { return port_; }
    // Handles what arrived, waiting at most timeoutMs for the first event; then flushes.
    void Service(uint32_t timeoutMs);
    RoomService& Core() { return *service_; }
    size_t PeerCount() const { return peers_.size(); }

    void Send(PeerId peer, std::span<const uint8_t> bytes, Channel ch) override;
    void Broadcast(const std::vector<PeerId>& peers, std::span<const uint8_t> bytes,
                   Channel ch) override;
    void SendShared(PeerId peer, const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                    Channel ch) override;
    void Drop(PeerId peer, Cause cause) override;

private:
    void Handle(ENetEvent& ev);
    void Forget(PeerId id);
    // ENet holds one packet size limit for both ways; what peers may send is far smaller
    // than what the server sends (a full room list), so the limit is raised per send.
    int SendPacket(ENetPeer* p, uint8_t channel, ENetPacket* packet);

    EnetLibrary lib_;
    ServiceLimits limits_;
    RoomService::Logger log_;
    std::unique_ptr<RoomService> service_;
    ENetHost* host_ = nullptr;
    size_t maxPeers_;
    uint16_t port_ = 0;
    std::unordered_map<PeerId, ENetPeer*> peers_;
    std::unordered_map<uint32_t, uint32_t> perAddress_;  // IPv4 host -> connected peers
    PeerId next_ = 1;
};

}  // namespace net
