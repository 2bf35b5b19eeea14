/*
 * Runs a RoomService over ENet and supplies the matching client transport. On the server, Listen
 * creates the host, then Service pumps ENet events into Handle, which gives each admitted peer an
 * id and passes its traffic to the service. The service answers through Send, Broadcast,
 * SendShared and Drop, which look the id up in peers_ and ignore unknown ones. Both ends use
 * channel 0 for reliable messages and channel 1 for the rest.
 */
#include "platform/net/enet_server.h"

#include <enet/enet.h>

#include <atomic>
#include <chrono>

#include "platform/net/transport.h"

namespace net {

namespace {
// Counts the live EnetLibrary objects of servers and clients together, so that ENet starts with
// the first and shuts down with the last.
std::atomic<int> g_enetUsers{0};

// The data pointer holds the id itself, not an address; a cleared pointer reads back as 0.
PeerId PeerIdOf(ENetPeer* p) {
    return PeerId(reinterpret_cast<uintptr_t>(p->data));
}

// ENet copies the bytes here, so the caller's buffer may go away as soon as this returns.
ENetPacket* MakePacket(std::span<const uint8_t> bytes, Channel ch) {
    return enet_packet_create(bytes.data(), bytes.size(),
                              ch == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}
}  // namespace

EnetLibrary::EnetLibrary() {
    if (g_enetUsers.fetch_add(1) == 0)
        ok_ = enet_initialize() == 0;
    else
        ok_ = true;
}

EnetLibrary::~EnetLibrary() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last user.
    if (g_enetUsers.fetch_sub(1) == 1) enet_deinitialize();
}

EnetRoomServer::EnetRoomServer(RoomService::Logger log, ServiceLimits limits, size_t maxPeers)
    : limits_(limits), log_(std::move(log)), maxPeers_(maxPeers) {
    // The service's clock counts seconds from construction and is monotonic, so wall clock changes
    // do not disturb it.
    auto start = std::chrono::steady_clock::now();
    service_ = std::make_unique<RoomService>(
        *this,
        [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        limits, log_);
}

EnetRoomServer::~EnetRoomServer() {
    if (host_) {
        // The cause travels as ENet's disconnect data, from which the client's Poll recovers it.
        for (auto& [id, p] : peers_)
            enet_peer_disconnect_now(p, uint32_t(Cause::DisconnectByServer));
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
}

bool EnetRoomServer::Listen(const std::string& host, uint16_t port) {
    if (!lib_.Ok()) return false;
    ENetAddress addr;
    if (enet_address_set_host(&addr, host.c_str()) != 0) return false;
    addr.port = port;
    host_ = enet_host_create(&addr, maxPeers_, 2, 0, 0);
    if (!host_) return false;
    // Read back from the host, so that a request for port 0 yields the port the system picked.
    port_ = host_->address.port;
    // ENet's own defaults let every peer start a 32 MB packet. A peer may send one message
    // of ours at a time and keep no more waiting than its byte burst.
    host_->maximumPacketSize = limits_.wire.maxMessage;
    host_->maximumWaitingData = size_t(2 * limits_.bytesPerSecond);
    // One more than our cap reaches the connect event and hears why it is refused; more
    // at once ENet turns away before they take a slot.
    host_->duplicatePeers = limits_.maxPeersPerAddress + 1;
    // Room for bursts between two service calls (the kernel caps it at rmem_max).
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
    return true;
}

// Takes a peer out of both maps. The address comes from the ENet peer, so the count must be
// lowered before the peers_ entry is erased. Counts that reach zero are removed, which keeps
// perAddress_ from growing with every address ever seen.
void EnetRoomServer::Forget(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    auto a = perAddress_.find(it->second->address.host);
    if (a != perAddress_.end() && --a->second == 0) perAddress_.erase(a);
    peers_.erase(it);
}

void EnetRoomServer::Handle(ENetEvent& ev) {
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            // The lookup creates a zero entry for a new address. With a cap of 4 and four peers
            // connected, n is 4 and the fifth is refused without an id, so the service never hears
            // of it.
            uint32_t& n = perAddress_[ev.peer->address.host];
            if (n >= limits_.maxPeersPerAddress) {
                // Reached only with a cap of 0, where the lookup above has just made an entry
                // nobody would remove.
                if (n == 0) perAddress_.erase(ev.peer->address.host);
                ev.peer->data = nullptr;
                enet_peer_disconnect_now(ev.peer, uint32_t(Cause::TooManyConnections));
                return;
            }
            ++n;
            PeerId id = next_++;
            ev.peer->data = reinterpret_cast<void*>(uintptr_t(id));
            // The id is registered before the service is told, so the service can already send to
            // or drop the peer inside OnPeerConnected.
            peers_[id] = ev.peer;
            service_->OnPeerConnected(id);
            return;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            PeerId id = PeerIdOf(ev.peer);
            // A dropped peer is no longer in peers_, so its late messages are discarded, but the
            // packet must still be freed. The span is valid only during the call.
            if (peers_.count(id)) {
                Channel ch = ev.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
                service_->OnPeerMessage(
                    id, std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength), ch);
            }
            enet_packet_destroy(ev.packet);
            return;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            PeerId id = PeerIdOf(ev.peer);
            if (peers_.count(id)) {
                // Forgotten first, so anything the service sends to this id from
                // OnPeerDisconnected goes nowhere.
                Forget(id);
                if (log_) log_("peer " + std::to_string(id) + " disconnected");
                service_->OnPeerDisconnected(id);
            }
            // ENet reuses peer slots, so the old id must not linger in this one.
            ev.peer->data = nullptr;
            return;
        }
        default:
            return;
    }
}

void EnetRoomServer::Service(uint32_t timeoutMs) {
    if (!host_) return;
    ENetEvent ev;
    // Each enet_host_service reads what the socket holds (up to 256 datagrams); go again
    // until it is empty, so nothing waits in the kernel's queue to be dropped.
    int r = enet_host_service(host_, &ev, timeoutMs);
    // The cap of 64 rounds lets Tick run even when data keeps arriving. Only the first service
    // call may wait for timeoutMs.
    for (int rounds = 0; r > 0 && rounds < 64; ++rounds) {
        while (r > 0) {
            Handle(ev);
            r = enet_host_check_events(host_, &ev);
        }
        r = enet_host_service(host_, &ev, 0);
    }
    // If the cap ended the loop, ev still holds an unhandled event. This handles it and the others
    // already queued, without reading the socket again.
    while (r > 0) {
        Handle(ev);
        r = enet_host_check_events(host_, &ev);
    }
    service_->Tick();
    enet_host_flush(host_);
}

// ENet applies maximumPacketSize to sending as well as receiving, and Listen set it for incoming
// messages. With a limit of 4096, a 10000-byte packet raises it to 10000 for this one call. On
// failure the packet still belongs to the caller.
int EnetRoomServer::SendPacket(ENetPeer* p, uint8_t channel, ENetPacket* packet) {
    const size_t limit = host_->maximumPacketSize;
    if (packet->dataLength > limit) host_->maximumPacketSize = packet->dataLength;
    int r = enet_peer_send(p, channel, packet);
    host_->maximumPacketSize = limit;
    return r;
}

void EnetRoomServer::Send(PeerId peer, std::span<const uint8_t> bytes, Channel ch) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    ENetPacket* packet = MakePacket(bytes, ch);
    if (SendPacket(it->second, ch == Channel::Reliable ? 0 : 1, packet) != 0)
        enet_packet_destroy(packet);
}

void EnetRoomServer::Broadcast(const std::vector<PeerId>& peers, std::span<const uint8_t> bytes,
                               Channel ch) {
    // One packet shared by every receiver; ENet frees it after the last send.
    ENetPacket* packet = nullptr;
    for (PeerId id : peers) {
        auto it = peers_.find(id);
        if (it == peers_.end()) continue;
        if (!packet) packet = MakePacket(bytes, ch);
        SendPacket(it->second, ch == Channel::Reliable ? 0 : 1, packet);
    }
    // Each accepted send raises the reference count. If two of three peers accept, it is 2 and
    // ENet frees the packet later; at 0 nobody took it and it must be freed here.
    if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetRoomServer::SendShared(PeerId peer,
                                const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                                Channel ch) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // The packet points into the kept bytes and holds them until ENet is done with it.
    ENetPacket* packet = enet_packet_create(
        bytes->data(), bytes->size(),
        ENET_PACKET_FLAG_NO_ALLOCATE | (ch == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    if (!packet) return;
    // The heap-held shared_ptr copy keeps the bytes alive. It is attached before sending, so
    // destroying the packet releases it whether the send fails or completes.
    packet->userData = new std::shared_ptr<const std::vector<uint8_t>>(bytes);
    packet->freeCallback = [](ENetPacket* p) {
        delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(p->userData);
    };
    if (SendPacket(it->second, ch == Channel::Reliable ? 0 : 1, packet) != 0)
        enet_packet_destroy(packet);
}

// Forgetting the peer at once means later sends to it are ignored and its disconnect event does
// not reach OnPeerDisconnected.
void EnetRoomServer::Drop(PeerId peer, Cause cause) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    ENetPeer* p = it->second;
    Forget(peer);
    // Later: the Dropped notice queued before still goes out.
    enet_peer_disconnect_later(p, uint32_t(cause));
}

// ---- client ---------------------------------------------------------------------------------

namespace {
// Client end with a single peer. Open starts the connection, and its progress, data and end come
// out of Poll as TransportEvents.
class EnetTransport : public ClientTransport {
public:
    EnetTransport(std::string host, uint16_t port) : hostName_(std::move(host)), port_(port) {}
    ~EnetTransport() override {
        Close();
        if (host_) enet_host_destroy(host_);
    }
    // True means only that the attempt has started; the Connected event follows from Poll.
    // Resolving a host name can block here. An existing host is reused on a second Open.
    bool Open() override {
        if (!lib_.Ok()) return false;
        if (!host_) host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!host_) return false;
        ENetAddress addr;
        if (enet_address_set_host(&addr, hostName_.c_str()) != 0) return false;
        addr.port = port_;
        peer_ = enet_host_connect(host_, &addr, 2, 0);
        if (!peer_) return false;
        // Give up on a silent server after 5 s, and on a lost one after 10 s.
        enet_peer_timeout(peer_, 0, 5000, 10000);
        return true;
    }
    void Send(std::span<const uint8_t> bytes, Channel ch) override {
        // Messages sent before the Connected event are discarded, not queued.
        if (!peer_ || !connected_) return;
        enet_peer_send(peer_, ch == Channel::Reliable ? 0 : 1, MakePacket(bytes, ch));
    }
    void Flush() override {
        if (host_) enet_host_flush(host_);
    }
    // An immediate disconnect raises no ENet event on this side, so Poll reports no Closed event
    // for it. The host stays for another Open.
    void Close() override {
        if (peer_) {
            enet_peer_disconnect_now(peer_, 0);
            enet_host_flush(host_);
            peer_ = nullptr;
        }
        connected_ = false;
    }
    void Poll(std::vector<TransportEvent>& out) override {
        if (!host_) return;
        ENetEvent ev;
        int r = enet_host_service(host_, &ev, 0);
        while (r > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    connected_ = true;
                    out.push_back(
                        {TransportEvent::Kind::Connected, {}, Channel::Reliable, Cause::None});
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    out.push_back({TransportEvent::Kind::Received,
                                   std::vector<uint8_t>(ev.packet->data,
                                                        ev.packet->data + ev.packet->dataLength),
                                   ev.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                                   Cause::None});
                    enet_packet_destroy(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT: {
                    // Must read connected_ before it is reset. Without a finished handshake the
                    // cause is ConnectTimeout; afterwards nonzero data is the server's Cause, and
                    // 0 is taken as ServerTimeout.
                    Cause c = connected_ ? (ev.data ? Cause(ev.data) : Cause::ServerTimeout)
                                         : Cause::ConnectTimeout;
                    connected_ = false;
                    peer_ = nullptr;
                    out.push_back({TransportEvent::Kind::Closed, {}, Channel::Reliable, c});
                    break;
                }
                default:
                    break;
            }
            if (!host_) break;
            r = enet_host_check_events(host_, &ev);
        }
    }

private:
    // Destroyed after the destructor body has destroyed the host, so ENet is still initialised at
    // that point.
    EnetLibrary lib_;
    std::string hostName_;
    uint16_t port_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
};
}  // namespace

// The transport is returned unopened; the caller has to call Open.
std::unique_ptr<ClientTransport> MakeEnetTransport(const std::string& host, uint16_t port) {
    return std::make_unique<EnetTransport>(host, port);
}

}  // namespace net
