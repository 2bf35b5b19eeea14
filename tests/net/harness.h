/*
 * Gives network tests one interface over two kinds of server, so the same steps can run on either.
 * A test makes a harness, adds peers, connects them or enters a room, then steps until a condition
 * holds. The peers' logs carry the results, and the waiting helpers work by counting or searching
 * their entries. In-process runs share a clock that the test moves by hand, while UDP runs do not
 * use it.
 */
#pragma once
// Runs scripted peers against one room server, in-process (loopback) or over UDP on
// 127.0.0.1. Nothing sleeps: steps poll without waiting, up to a bounded count.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/enet_server.h"
#include "platform/net/scripted_peer.h"
#include "platform/net/transport.h"

namespace nettest {

inline constexpr const char* kVersion = "1.0.0";

class Harness {
public:
    explicit Harness(bool udp, net::ServiceLimits limits = {}) : udp_(udp) {
        // Shared by all harnesses in the program, so each in-process server gets a name of its
        // own: "test1", then "test2".
        static int counter = 0;
        if (udp_) {
            enet_ = std::make_unique<net::EnetRoomServer>(
                [this](const std::string& s) { log_.push_back(s); }, limits);
            // Port 0 lets the system pick a free port, so parallel runs do not collide. The
            // address must therefore be built afterwards, from the port actually bound.
            if (!enet_->Listen("127.0.0.1", 0)) throw std::runtime_error("cannot bind");
            address_ = "127.0.0.1:" + std::to_string(enet_->Port());
        } else {
            std::string name = "test" + std::to_string(++counter);
            loop_ = std::make_unique<net::LoopbackServer>(
                name, [this] { return now_; }, limits);
            address_ = "loopback:" + name;
        }
    }
    ~Harness() {
        // Peers go first, while the server still exists. The last service call then lets a UDP
        // server take in what their closing sent.
        peers_.clear();
        if (enet_) enet_->Service(0);
    }

    bool Udp() const { return udp_; }
    const std::string& Address() const { return address_; }
    // Returned by reference so that a test can move time itself. It affects only the in-process
    // server and its peers.
    double& Now() { return now_; }
    const std::vector<std::string>& ServerLog() const { return udp_ ? log_ : loop_->LogLines(); }
    net::RoomService& Core() { return udp_ ? enet_->Core() : loop_->Service(); }

    net::ScriptedPeer& Peer(const std::string& nick) {
        net::ClientSettings s;
        if (!udp_) s.clock = [this] { return now_; };
        // Each peer has its own allocation, so the reference handed out stays valid when later
        // peers make the vector grow.
        peers_.push_back(std::make_unique<net::ScriptedPeer>(nick, s));
        return *peers_.back();
    }

    void Step() {
        // The UDP server is serviced before the peers, so answers it sends can be picked up in the
        // same step. The in-process server has no call of its own here.
        if (enet_) enet_->Service(0);
        for (auto& p : peers_) p->Pump();
    }
    bool Until(const std::function<bool()>& done, int maxSteps = 200000) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            Step();
        }
        // Checks once more, because the last step may have brought about what was waited for.
        return done();
    }

    // Connected to the master server, nothing else.
    bool Connect(net::ScriptedPeer& p) {
        if (!p.Connect(address_, kVersion)) return false;
        return Until([&] { return p.Count("ConnectedToMaster") > 0; });
    }
    // Creates or joins `room`; a creator also sets the room's scene so joiners are let in.
    bool Enter(net::ScriptedPeer& p, const std::string& room, int maxPlayers = 10,
               net::Hashtable props = {}, std::vector<std::string> lobby = {}) {
        if (p.Net().State() != net::ConnectionState::Connected && !Connect(p)) return false;
        // A peer's log keeps growing, so earlier joins and failures are counted first and only a
        // rise counts as the answer to this request.
        size_t joined = p.Count("JoinedRoom");
        size_t failed = p.Count("JoinRoomFailed") + p.Count("CreateRoomFailed");
        if (!p.JoinOrCreate(room, maxPlayers, std::move(props), std::move(lobby))) return false;
        bool creating = false;
        if (!Until([&] {
                // Only a creator whose room has no scene yet gets in here, and the flag keeps it
                // to one time although the condition runs on each step.
                if (p.Net().InRoom() && p.Count("CreatedRoom") > 0 && !creating &&
                    p.Net().CurrentRoom()->scene.empty()) {
                    creating = true;
                    p.Net().LoadLevel("Arena");
                    // No scene is really loaded here, so the message queue is set running by hand
                    // straight after the level call.
                    p.Net().SetMessageQueueRunning(true);
                }
                return p.Count("JoinedRoom") > joined ||
                       p.Count("JoinRoomFailed") + p.Count("CreateRoomFailed") > failed;
            }))
            return false;
        // The wait also ends on a refusal, so the result has to be read from the join count alone.
        return p.Count("JoinedRoom") > joined;
    }
    // Sends a marker call from `from` on scene view 999 and waits until `to` has it: every
    // reliable message `from` sent before has then arrived too.
    bool Sync(net::ScriptedPeer& from, net::ScriptedPeer& to) {
        // A new number for each call, so a marker left in the log by an earlier sync cannot end
        // this wait.
        int id = ++marker_;
        from.Net().Rpc(999, "Marker", net::RpcTarget::All, {net::Value(int32_t(id))});
        return Until([&] {
            for (const auto& r : to.Log())
                if (r.what == "Rpc" && r.name == "Marker" && r.args.size() == 1 &&
                    *r.args[0].Get<int32_t>() == id)
                    return true;
            return false;
        });
    }

private:
    bool udp_;
    double now_ = 100.0;
    std::string address_;
    std::vector<std::string> log_;
    std::unique_ptr<net::LoopbackServer> loop_;
    std::unique_ptr<net::EnetRoomServer> enet_;
    std::vector<std::unique_ptr<net::ScriptedPeer>> peers_;
    int marker_ = 0;
};

// Removes every entry whose kind is in `drop`; the rest keep their order and their duplicates.
inline std::vector<std::string> Without(std::vector<std::string> kinds,
                                        const std::vector<std::string>& drop) {
    std::vector<std::string> out;
    for (auto& k : kinds)
        if (std::find(drop.begin(), drop.end(), k) == drop.end()) out.push_back(k);
    return out;
}

}  // namespace nettest
