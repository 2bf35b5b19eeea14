#pragma once
// Client-side transports. A transport moves whole messages; the client decodes them.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/cause.h"
#include "platform/net/room_service.h"

namespace net {

struct TransportEvent {
    enum class Kind : uint8_t { Connected, Received, Closed };
    Kind kind = Kind::Received;
    std::vector<uint8_t> data;
    Channel channel = Channel::Reliable;
    Cause cause = Cause::None;
};

class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts connecting; false when that fails at once.
    virtual bool Open() = 0;
    virtual void Send(std::span<const uint8_t> bytes, Channel ch) = 0;
    virtual void Close() = 0;
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
    // Pushes what Send queued onto the wire.
    virtual void Flush() {}
};

class LoopbackTransport;

// An in-process room server: the core behind direct calls. Clients reach it with the
// address "loopback:<name>"; "loopback:" is the process's default server, made on first use.
class LoopbackServer : public ServiceHost {
public:
    explicit LoopbackServer(std::string name = "", RoomService::Clock clock = {},
                            ServiceLimits limits = {});
    ~LoopbackServer() override;

    static LoopbackServer* Find(const std::string& name);
    // The clock is used only when the default server is made by this call.
    static LoopbackServer& Default(RoomService::Clock clock = {});
    static void ResetDefault();

    RoomService& Service() { return *service_; }
    const std::vector<std::string>& LogLines() const { return log_; }

    // ServiceHost
    void Send(PeerId peer, std::span<const uint8_t> bytes, Channel ch) override;
    void Drop(PeerId peer, Cause cause) override;

    // Used by LoopbackTransport.
    PeerId Attach(LoopbackTransport* t);
    void Detach(PeerId peer);
    void Deliver(PeerId peer, std::span<const uint8_t> bytes, Channel ch);

private:
    std::string name_;
    std::vector<std::string> log_;
    std::unique_ptr<RoomService> service_;
    std::map<PeerId, LoopbackTransport*> peers_;
    PeerId next_ = 1;
};

class LoopbackTransport : public ClientTransport {
public:
    explicit LoopbackTransport(std::string serverName) : serverName_(std::move(serverName)) {}
    ~LoopbackTransport() override { Close(); }
    bool Open() override;
    void Send(std::span<const uint8_t> bytes, Channel ch) override;
    void Close() override;
    void Poll(std::vector<TransportEvent>& out) override;

    // Called by the server.
    void Push(TransportEvent e) { inbox_.push_back(std::move(e)); }
    void Detached(Cause cause);

private:
    std::string serverName_;
    LoopbackServer* server_ = nullptr;
    PeerId id_ = 0;
    std::deque<TransportEvent> inbox_;
};

// ENet client transport (reliable ordered channel 0, unreliable sequenced channel 1).
std::unique_ptr<ClientTransport> MakeEnetTransport(const std::string& host, uint16_t port);

// Parses "loopback:<name>", "host:port" or "host" (port 5055). False on a malformed address.
struct Address {
    bool loopback = false;
    std::string host;  // or the loopback server's name
    uint16_t port = 5055;
};
bool ParseAddress(const std::string& text, Address& out);

}  // namespace net
