/*
 * Links clients to a room server in the same process through plain function calls, and parses the
 * address text that selects a server. A transport's Open finds the server by name and attaches;
 * its Send runs the service inside the call, and whatever the service sends back waits in the
 * transport's inbox until Poll. Server and transport hold raw pointers to each other, so whichever
 * side ends the link clears both.
 */
#include "platform/net/transport.h"

#include <cctype>
#include <charconv>
#include <chrono>

namespace net {

namespace {
// Both live until the process ends, never destroyed at exit: clients made by other
// libraries' statics may still be attached to the default server then.
std::map<std::string, LoopbackServer*>& Registry() {
    static auto* r = new std::map<std::string, LoopbackServer*>();
    return *r;
}
std::unique_ptr<LoopbackServer>& DefaultSlot() {
    static auto* s = new std::unique_ptr<LoopbackServer>();
    return *s;
}
// Counts seconds from the moment this function is called, so the result is unaffected by changes
// to the system time.
RoomService::Clock SteadyClock() {
    auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}
}  // namespace

LoopbackServer::LoopbackServer(std::string name, RoomService::Clock clock, ServiceLimits limits)
    : name_(std::move(name)) {
    service_ = std::make_unique<RoomService>(*this, clock ? clock : SteadyClock(), limits,
                                             [this](const std::string& s) { log_.push_back(s); });
    // A second server with the same name takes over the entry; the first still serves its attached
    // peers, but Find no longer returns it.
    Registry()[name_] = this;
}

LoopbackServer::~LoopbackServer() {
    auto peers = peers_;
    for (auto& [id, t] : peers) t->Detached(Cause::DisconnectByServer);
    peers_.clear();
    auto it = Registry().find(name_);
    // The entry may by now belong to a later server of the same name, which must stay registered.
    if (it != Registry().end() && it->second == this) Registry().erase(it);
}

LoopbackServer* LoopbackServer::Find(const std::string& name) {
    auto it = Registry().find(name);
    if (it != Registry().end()) return it->second;
    if (name.empty()) return &Default();
    return nullptr;
}

LoopbackServer& LoopbackServer::Default(RoomService::Clock clock) {
    auto& s = DefaultSlot();
    if (!s) s = std::make_unique<LoopbackServer>("", std::move(clock));
    return *s;
}

void LoopbackServer::ResetDefault() {
    DefaultSlot().reset();
}

void LoopbackServer::Send(PeerId peer, std::span<const uint8_t> bytes, Channel ch) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Received;
    e.data.assign(bytes.begin(), bytes.end());
    e.channel = ch;
    it->second->Push(std::move(e));
}

void LoopbackServer::Drop(PeerId peer, Cause cause) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    LoopbackTransport* t = it->second;
    // Once the id is gone, Send, Deliver and Detach ignore it, so no message can follow the Closed
    // event queued by Detached.
    peers_.erase(it);
    t->Detached(cause);
}

PeerId LoopbackServer::Attach(LoopbackTransport* t) {
    PeerId id = next_++;
    // Must be in the map before the service hears of the peer, because Send discards data for an
    // unknown id.
    peers_[id] = t;
    service_->OnPeerConnected(id);
    return id;
}

void LoopbackServer::Detach(PeerId peer) {
    if (peers_.erase(peer)) {
        service_->OnPeerDisconnected(peer);
        service_->Tick();
    }
}

void LoopbackServer::Deliver(PeerId peer, std::span<const uint8_t> bytes, Channel ch) {
    if (!peers_.count(peer)) return;
    service_->OnPeerMessage(peer, bytes, ch);
    service_->Tick();
}

bool LoopbackTransport::Open() {
    server_ = LoopbackServer::Find(serverName_);
    if (!server_) return false;
    id_ = server_->Attach(this);
    Push(TransportEvent{TransportEvent::Kind::Connected, {}, Channel::Reliable, Cause::None});
    return true;
}

void LoopbackTransport::Send(std::span<const uint8_t> bytes, Channel ch) {
    if (server_) server_->Deliver(id_, bytes, ch);
}

void LoopbackTransport::Close() {
    if (!server_) return;
    LoopbackServer* s = server_;
    // Cleared before Detach, so a second Close, such as the destructor's, returns early. A close
    // from this side queues no Closed event.
    server_ = nullptr;
    s->Detach(id_);
}

void LoopbackTransport::Detached(Cause cause) {
    server_ = nullptr;
    Push(TransportEvent{TransportEvent::Kind::Closed, {}, Channel::Reliable, cause});
}

void LoopbackTransport::Poll(std::vector<TransportEvent>& out) {
    while (!inbox_.empty()) {
        out.push_back(std::move(inbox_.front()));
        inbox_.pop_front();
    }
}

bool ParseAddress(const std::string& text, Address& out) {
    out = Address{};
    static const std::string kLoop = "loopback:";
    if (text.rfind(kLoop, 0) == 0) {
        out.loopback = true;
        out.host = text.substr(kLoop.size());
        return true;
    }
    // Splits at the last colon: "lan-1:5060" gives lan-1 and 5060, while "a:b:80" leaves host a:b,
    // which the character check refuses.
    auto colon = text.rfind(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    if (host.empty()) return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    out.host = host;
    if (colon != std::string::npos) {
        std::string p = text.substr(colon + 1);
        unsigned v = 0;
        auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
        // The whole port text must be one number from 1 to 65535: "80x" stops before the end, and
        // "70000" is out of range.
        if (p.empty() || ec != std::errc() || ptr != p.data() + p.size() || v == 0 || v > 65535)
            return false;
        out.port = uint16_t(v);
    }
    return true;
}

}  // namespace net
