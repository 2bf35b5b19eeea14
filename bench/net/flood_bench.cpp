// Hostile peers against the room server binary (ROOMSERVER, else the one built beside this
// benchmark), each flood reporting the server's memory (/proc) and what got through:
//   buffer:     one peer sends 20,000 buffered calls of 14 KB on a scene view, then four
//               peers join the room, then everyone leaves;
//   calls:      one peer sends 200,000 small calls in 6 s, another counts what arrives;
//   half-open:  200 peers never send the handshake and each start a 31 MB packet;
//   one address: 4,000 connections from one address, then a player from another one;
//   versions:   40,000 game versions come and go, then one room is created (the core).
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/net/load_messages.h"
#include "platform/net/enet_server.h"
#include "platform/net/room_service.h"

using namespace net;
using netbench::Now;

namespace {

// A server process and its log file.
struct ServerProcess {
    // Stays -1 until the fork, which tells the destructor that there is no child to stop.
    pid_t pid = -1;
    // Filled from the server's log by Start, so it is 0 until Start has returned true.
    uint16_t port = 0;
    std::string log;

    // Starts the server as a child with its output going to a temporary log, then polls that log
    // for the port it bound. Returns false when the log cannot be created or no port shows up
    // within 10 seconds. The destructor cleans up after either result.
    bool Start() {
        const char* path = std::getenv("ROOMSERVER");
        std::string bin = path ? path : ROOMSERVER_PATH;
        char name[] = "/tmp/roomserver-flood-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return false;
        log = name;
        pid = fork();
        if (pid == 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            // Port 0 lets the system pick a free port, so runs do not collide with a server
            // already on the machine. The real number has to be read back from the log.
            execl(bin.c_str(), bin.c_str(), "--port", "0", static_cast<char*>(nullptr));
            // Reached when exec fails. _exit ends the child at once, without running the parent's
            // exit handlers or flushing its copied stdio buffers.
            _exit(127);
        }
        close(fd);
        // The log is reopened and read from the top every 10 ms, because the line may not be
        // written yet.
        for (double until = Now() + 10; Now() < until; usleep(10000)) {
            std::ifstream f(log);
            std::string line;
            while (std::getline(f, line)) {
                auto at = line.find("listening on ");
                if (at == std::string::npos) continue;
                port = uint16_t(std::stoi(line.substr(line.rfind(':') + 1)));
                return true;
            }
        }
        return false;
    }
    ~ServerProcess() {
        // The guard matters: kill with pid -1 would signal every process this user may signal.
        // Waiting afterwards reaps the child, so no zombie is left and the server is gone before
        // the next benchmark starts.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!log.empty()) unlink(log.c_str());
    }
    // kB of resident memory and of address space.
    std::pair<double, double> Memory() const {
        // Both values stay 0 if the file cannot be opened, for example once the process has been
        // reaped.
        std::ifstream f("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        double rss = 0, size = 0, v;
        std::string line;
        while (std::getline(f, line)) {
            // A line such as "VmRSS:   51200 kB" splits into the key "VmRSS:" with its colon and
            // the number 51200. Lines without a number fail to parse into v, which does no harm
            // because their keys match neither test.
            std::istringstream in(line);
            in >> key >> v;
            if (key == "VmRSS:") rss = v;
            if (key == "VmSize:") size = v;
        }
        return {rss, size};
    }
};

// A raw peer: ENet plus our messages, nothing checked on the way out.
struct RawPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    // Set by Pump as events arrive, and read by the conditions passed to Until. Only connected is
    // ever set back to false.
    bool connected = false, welcomed = false, joined = false, dropped = false;
    int64_t received = 0;
    int cause = 0;

    // Creates the ENet host and begins connecting. True means the attempt has started: connected
    // turns true later, in Pump. A given from address is bound locally with port 0, so the server
    // sees the peer coming from there.
    bool Open(uint16_t port, const char* from = nullptr, size_t slots = 1) {
        ENetAddress local;
        if (from) {
            enet_address_set_host(&local, from);
            local.port = 0;
        }
        host = enet_host_create(from ? &local : nullptr, slots, 2, 0, 0);
        if (!host) return false;
        ENetAddress addr;
        enet_address_set_host(&addr, "127.0.0.1");
        addr.port = port;
        peer = enet_host_connect(host, &addr, 2, 0);
        return peer != nullptr;
    }
    // May be called more than once: the host is cleared at the end, so the destructor's call does
    // nothing after an explicit one. The server is told of the disconnect at once, and no
    // disconnect event comes back, so dropped keeps meaning that the connection ended from
    // elsewhere.
    void Close() {
        if (!host) return;
        if (peer && connected) enet_peer_disconnect_now(peer, 0);
        enet_host_flush(host);
        enet_host_destroy(host);
        host = nullptr;
    }
    ~RawPeer() { Close(); }
    // Queues a message, on channel 0 if reliable and on channel 1 if not. ENet copies the bytes
    // here, so the encoded buffer may go away on return. They travel when Pump next services or
    // flushes the host.
    void Send(const Message& m, bool reliable = true) {
        auto b = Encode(m);
        enet_peer_send(
            peer, reliable ? 0 : 1,
            enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    }
    // Handles the events that are ready without blocking, then pushes out what is queued. ENet has
    // no thread of its own, so acknowledgements, resends and timeouts only happen while this is
    // called.
    void Pump() {
        if (!host) return;
        ENetEvent ev;
        while (enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
            } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                dropped = true;
                connected = false;
                // The number the server sent along with the disconnect, or 0 when the connection
                // timed out. It replaces a cause taken earlier from a Dropped message.
                cause = int(ev.data);
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                auto r = Decode(std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength),
                                Direction::ToClient, WireLimits{1 << 20, 1024, 4096});
                if (r.msg) {
                    if (r.msg->kind == MsgKind::Welcome) welcomed = true;
                    if (r.msg->kind == MsgKind::Joined) joined = true;
                    if (r.msg->kind == MsgKind::RpcEvent) ++received;
                    if (r.msg->kind == MsgKind::Dropped) cause = int(r.msg->I(0));
                }
                // ENet hands a received packet over to the caller, so it must be destroyed here
                // whether or not it decoded.
                enet_packet_destroy(ev.packet);
            }
        }
        enet_host_flush(host);
    }
    // Pumps until the condition holds or the time runs out, and tells which. With a condition that
    // is always false it is simply a way to keep the connection running for a fixed time.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (double end = Now() + seconds; Now() < end;) {
            Pump();
            if (done()) return true;
            usleep(200);
        }
        return done();
    }
    // Walks through connect, Hello and JoinOrCreate, waiting up to 5 seconds for each answer
    // before the next step, so failure can take about 15 seconds. A leader also sends LoadLevel,
    // which goes ahead of its later reliable calls because they share channel 0.
    bool Enter(uint16_t port, const std::string& room, int maxPlayers, bool leader) {
        if (!Open(port) || !Until([&] { return connected; }, 5)) return false;
        Send(Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("flood"), std::string("p")}));
        if (!Until([&] { return welcomed; }, 5)) return false;
        Send(Msg(MsgKind::JoinOrCreate,
                 {room, I(maxPlayers), Hashtable{}, std::vector<std::string>{}}));
        if (!Until([&] { return joined; }, 5)) return false;
        if (leader) Send(Msg(MsgKind::LoadLevel, {std::string("Arena")}));
        Pump();
        return true;
    }
};

// Four arrays of 3,500 bytes make 14,000 bytes of payload, so 20,000 such calls carry about 280
// MB.
Message BigCall() {
    return Msg(MsgKind::Rpc, {I(5), std::string("OnPickup"), I(int64_t(RpcTarget::AllBuffered)),
                              ValueList(4, Value(ByteArray(3500, 7)))});  // 14 KB
}

// Turns the kB of Memory into MB, so 51200 becomes 50, and files both under the given prefix.
// Reusing a prefix overwrites the earlier values.
void Report(benchmark::State& state, const std::string& name, std::pair<double, double> mem) {
    state.counters[name + "_rss_MB"] = mem.first / 1024;
    state.counters[name + "_vsize_MB"] = mem.second / 1024;
}

void FloodBufferedCalls(benchmark::State& state) {
    for (auto _ : state) {
        ServerProcess s;
        if (!s.Start()) return state.SkipWithError("cannot start the room server");
        Report(state, "idle", s.Memory());
        RawPeer flooder;
        if (!flooder.Enter(s.port, "F", 20, true)) return state.SkipWithError("cannot join");
        // Carried through the whole run without a reset, so the peak reported with joiners is at
        // least the one reported after the calls.
        std::pair<double, double> peak{0, 0};
        auto sample = [&] {
            auto m = s.Memory();
            peak.first = std::max(peak.first, m.first);
            peak.second = std::max(peak.second, m.second);
        };
        int sent = 0;
        // Ends on the full count, a drop or 30 seconds. Calls go out in batches of 50 per pump, so
        // memory is sampled every 20 batches.
        for (double end = Now() + 30; sent < 20000 && !flooder.dropped && Now() < end;) {
            // As fast as ENet queues them: a hostile peer does not wait for its acks.
            for (int i = 0; i < 50 && sent < 20000; ++i, ++sent) flooder.Send(BigCall());
            flooder.Pump();
            if (sent % 1000 == 0) sample();
        }
        // Gives the queued calls one more second to reach the server before the sample.
        flooder.Until([] { return false; }, 1.0);
        sample();
        state.counters["calls_sent"] = sent;
        state.counters["flooder_dropped"] = flooder.dropped;
        Report(state, "after_calls", peak);
        // Held by pointer because a RawPeer owns its host: growing a vector of plain ones would
        // copy them and destroy the same host twice.
        std::vector<std::unique_ptr<RawPeer>> joiners;
        for (int i = 0; i < 4; ++i) {
            joiners.push_back(std::make_unique<RawPeer>());
            joiners.back()->Enter(s.port, "F", 20, false);
        }
        // The flooder is pumped too, so that its connection stays alive while the joiners receive
        // the buffered calls.
        for (double end = Now() + 5; Now() < end;) {
            for (auto& j : joiners) j->Pump();
            flooder.Pump();
            sample();
            usleep(1000);
        }
        Report(state, "with_joiners_peak", peak);
        int64_t replayed = 0;
        for (auto& j : joiners) replayed += j->received;
        // The average is over all four joiners, and one that did not get in counts as 0.
        state.counters["calls_replayed_per_joiner"] = double(replayed) / 4;
        for (auto& j : joiners) j->Close();
        flooder.Close();
        // Leaves the server two seconds to notice the departures and release the room. What
        // follows is the current memory, not the peak.
        usleep(2000000);
        Report(state, "after_room_closed", s.Memory());
    }
}
// One iteration, since each run takes many seconds and the library would otherwise choose the
// count itself.
BENCHMARK(FloodBufferedCalls)->Iterations(1)->Unit(benchmark::kSecond);

void FloodSmallCalls(benchmark::State& state) {
    for (auto _ : state) {
        ServerProcess s;
        if (!s.Start()) return state.SkipWithError("cannot start the room server");
        RawPeer flooder, watcher;
        if (!flooder.Enter(s.port, "S", 10, true) || !watcher.Enter(s.port, "S", 10, false))
            return state.SkipWithError("cannot join");
        auto call = Msg(MsgKind::Rpc, {I(5), std::string("PlayFireRPC"), I(0), ValueList{}});
        int sent = 0;
        const double start = Now();
        // Stays -1 when no drop is seen during the send loop.
        double droppedAt = -1;
        while (sent < 200000 && Now() - start < 6.5) {
            // The number of calls that should have gone out by now, about 33,333 per second: at
            // 0.3 s it is 10,000. A slow pass is made up for in the next one. The outer limit of
            // 6.5 s leaves half a second to catch up.
            double due = (Now() - start) / 6.0 * 200000;
            while (sent < due && sent < 200000 && !flooder.dropped) {
                flooder.Send(call);
                ++sent;
            }
            flooder.Pump();
            watcher.Pump();
            if (flooder.dropped && droppedAt < 0) droppedAt = Now() - start;
        }
        // Calls still on their way get another second to be counted.
        watcher.Until([] { return false; }, 1.0);
        state.counters["calls_sent"] = sent;
        state.counters["calls_relayed"] = double(watcher.received);
        state.counters["flooder_dropped_after_s"] = droppedAt;
        state.counters["flooder_cause"] = flooder.cause;
        Report(state, "server", s.Memory());
    }
}
BENCHMARK(FloodSmallCalls)->Iterations(1)->Unit(benchmark::kSecond);

void FloodHalfOpenPeersWithBigPackets(benchmark::State& state) {
    for (auto _ : state) {
        ServerProcess s;
        if (!s.Start()) return state.SkipWithError("cannot start the room server");
        // One 31 MB buffer behind every peer's packet (under ENet's own 32 MB), so only the
        // server's memory grows.
        static std::vector<uint8_t> big(31u << 20, 1);
        // Sets the first byte to the value of MsgKind::Rpc, while the rest stay 1.
        big[0] = uint8_t(MsgKind::Rpc);
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 200; ++i) {
            peers.push_back(std::make_unique<RawPeer>());
            peers.back()->Open(s.port);
        }
        // Waits up to 5 seconds for all peers to connect. Those that have not are passed over when
        // the packets are sent.
        for (double end = Now() + 5; Now() < end;) {
            bool all = true;
            for (auto& p : peers) {
                p->Pump();
                all &= p->connected;
            }
            if (all) break;
        }
        for (auto& p : peers)
            if (p->connected)
                enet_peer_send(
                    p->peer, 0,
                    enet_packet_create(big.data(), big.size(),
                                       ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_NO_ALLOCATE));
        // ENet sends so large a packet in fragments and the receiver reserves its full size on the
        // first one, so 200 peers can claim about 6,200 MB long before the data arrives. That is
        // why address space is tracked beside resident memory.
        std::pair<double, double> peak{0, 0};
        for (double end = Now() + 7; Now() < end;) {
            for (auto& p : peers) p->Pump();
            auto m = s.Memory();
            peak.first = std::max(peak.first, m.first);
            peak.second = std::max(peak.second, m.second);
            usleep(1000);
        }
        int dropped = 0;
        for (auto& p : peers) dropped += p->dropped;
        Report(state, "server_peak", peak);
        state.counters["peers_dropped_within_7s"] = dropped;
        for (auto& p : peers) p->Close();
    }
}
BENCHMARK(FloodHalfOpenPeersWithBigPackets)->Iterations(1)->Unit(benchmark::kSecond);

void FloodOneAddress(benchmark::State& state) {
    for (auto _ : state) {
        ServerProcess s;
        if (!s.Start()) return state.SkipWithError("cannot start the room server");
        // One host with 4,000 peer slots uses a single socket, so all its connections share one
        // address and port.
        ENetHost* many = enet_host_create(nullptr, 4000, 2, 0, 0);
        ENetAddress addr;
        enet_address_set_host(&addr, "127.0.0.1");
        addr.port = s.port;
        for (int i = 0; i < 4000; ++i) enet_host_connect(many, &addr, 2, 0);
        // Connects minus disconnects over the next 3 seconds. Events drained later, while the
        // player connects, do not change it.
        int connected = 0;
        ENetEvent ev;
        for (double end = Now() + 3; Now() < end;) {
            while (enet_host_service(many, &ev, 1) > 0)
                if (ev.type == ENET_EVENT_TYPE_CONNECT)
                    ++connected;
                else if (ev.type == ENET_EVENT_TYPE_DISCONNECT)
                    --connected;
        }
        // A new player from another address.
        RawPeer player;
        double t0 = Now();
        bool in = player.Open(s.port, "127.0.0.2") &&
                  player.Until(
                      [&] {
                          // Keeps servicing the 4,000 connections, so that they stay up and go on
                          // competing with the new player. Their events are discarded.
                          while (enet_host_service(many, &ev, 0) > 0) {
                          }
                          return player.connected;
                      },
                      15);
        if (in) {
            player.Send(
                Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("v"), std::string("p")}));
            in = player.Until([&] { return player.welcomed; }, 15);
        }
        state.counters["one_address_connections_held"] = connected;
        // Measured from before Open until the Welcome arrives, or -1 if either step fails.
        state.counters["new_player_connect_s"] = in ? Now() - t0 : -1;
        Report(state, "server", s.Memory());
        enet_host_destroy(many);
    }
}
BENCHMARK(FloodOneAddress)->Iterations(1)->Unit(benchmark::kSecond);

void FloodGameVersions(benchmark::State& state) {
    // Discards everything the core sends, so this benchmark runs in process with no sockets and no
    // server.
    struct Host : ServiceHost {
        void Send(PeerId, std::span<const uint8_t>, Channel) override {}
        void Drop(PeerId, Cause) override {}
    } host;
    for (auto _ : state) {
        double clock = 0;
        // The clock is captured by reference and stays at 0, so the core sees no time pass between
        // the visits.
        RoomService core(host, [&] { return clock; });
        auto join = [](const std::string& room) {
            return Encode(
                Msg(MsgKind::JoinOrCreate, {room, I(10), Hashtable{}, std::vector<std::string>{}}));
        };
        PeerId id = 1;
        // Each visit uses a new peer id and a new version, "v0" to "v39999", and opens room "R" as
        // the only player. Disconnecting then empties it, and Tick gives the core its turn to
        // clean up.
        for (int v = 0; v < 40000; ++v, ++id) {
            core.OnPeerConnected(id);
            core.OnPeerMessage(
                id,
                Encode(Msg(MsgKind::Hello,
                           {I(kProtocolVersion), "v" + std::to_string(v), std::string("p")})),
                Channel::Reliable);
            core.OnPeerMessage(id, Encode(Msg(MsgKind::JoinLobby)), Channel::Reliable);
            core.OnPeerMessage(id, join("R"), Channel::Reliable);
            core.OnPeerDisconnected(id);
            core.Tick();
        }
        // The id is now 40001 and the version is plain "v", so neither has been used before.
        core.OnPeerConnected(id);
        core.OnPeerMessage(
            id,
            Encode(Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("v"), std::string("p")})),
            Channel::Reliable);
        // Only the last request is timed, including the encoding of its message, since join runs
        // after the clock is read.
        auto t0 = netbench::NowNs();
        core.OnPeerMessage(id, join("New"), Channel::Reliable);
        state.counters["room_create_us_after_40000_versions"] =
            double(netbench::NowNs() - t0) / 1000;
        // Read while the last player is still connected, so its own version can be part of the
        // count.
        state.counters["versions_kept"] = double(core.VersionCount());
    }
}
BENCHMARK(FloodGameVersions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
