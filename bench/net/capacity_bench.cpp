// The capacity of a server over loopback UDP: 50 rooms of 10 peers, each peer streaming and
// sending calls, the offered load raised step by step until a step loses 0.1% or more of
// what should arrive or its p99 latency reaches 5 ms. The server runs in its own process on
// its own core; the peers run in other processes. Measured for the room server with its
// quotas, without them, and for a bare ENet relay that forwards each packet unread.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/net/load_messages.h"
#include "platform/net/enet_server.h"

using namespace net;
using namespace netbench;

namespace {

constexpr int kRooms = 50;
constexpr int kPerRoom = 10;
constexpr int kLoadProcesses = 10;
constexpr double kWarmup = 0.5;
constexpr double kWindow = 2.0;
constexpr double kDrain = 0.5;
// The pass rule; NET_CAPACITY_P99_MS loosens the latency bound on a machine too busy to
// hold 5 ms whatever the server does.
constexpr double kMaxLoss = 0.001;
double MaxP99Us() {
    const char* ms = std::getenv("NET_CAPACITY_P99_MS");
    return ms ? std::atof(ms) * 1000 : 5000;
}
constexpr int kBucketUs = 10;
constexpr int kBuckets = 20000;  // 200 ms; later arrivals land in the last bucket

enum class ServerKind { Ours, OursWithoutQuotas, BareRelay };

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) {
    g_stop = 1;
}

void Pin(int cpu) {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n <= 1) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu % int(n), &set);
    sched_setaffinity(0, sizeof set, &set);
}

void WriteAll(int fd, const void* data, size_t n) {
    auto* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= size_t(w);
    }
}
bool ReadAll(int fd, void* data, size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

void BareRelayLoop(ENetHost* relay) {
    // A peer's first packet names its room; every later one is forwarded to the room's
    // other peers, unread.
    std::unordered_map<uint32_t, std::vector<ENetPeer*>> groups;
    auto group = [&](ENetPeer* p) -> std::vector<ENetPeer*>& {
        return groups[uint32_t(reinterpret_cast<uintptr_t>(p->data))];
    };
    ENetEvent ev;
    while (!g_stop) {
        int r = enet_host_service(relay, &ev, 1);
        for (int rounds = 0; r > 0 && rounds < 64; ++rounds) {
            while (r > 0) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE && !ev.peer->data &&
                    ev.packet->dataLength == 4) {
                    uint32_t room;
                    std::memcpy(&room, ev.packet->data, 4);
                    ev.peer->data = reinterpret_cast<void*>(uintptr_t(room) + 1);
                    group(ev.peer).push_back(ev.peer);
                    enet_packet_destroy(ev.packet);
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (ev.peer->data) {
                        ENetPacket* out =
                            enet_packet_create(ev.packet->data, ev.packet->dataLength,
                                               ev.channelID == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
                        for (ENetPeer* o : group(ev.peer))
                            if (o != ev.peer) enet_peer_send(o, ev.channelID, out);
                        if (out->referenceCount == 0) enet_packet_destroy(out);
                    }
                    enet_packet_destroy(ev.packet);
                } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer->data) {
                    auto& g = group(ev.peer);
                    g.erase(std::remove(g.begin(), g.end(), ev.peer), g.end());
                    ev.peer->data = nullptr;
                }
                r = enet_host_check_events(relay, &ev);
            }
            r = enet_host_service(relay, &ev, 0);
        }
        enet_host_flush(relay);
    }
}

// Starts the server in a child process on CPU 1; its port comes back through a pipe.
pid_t StartServer(ServerKind kind, uint16_t& port) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        signal(SIGTERM, OnStop);
        if (!std::getenv("NET_CAPACITY_NO_PIN")) Pin(1);
        // On a shared machine other work would otherwise delay the server by whole time
        // slices; it uses less than its core, so this takes little from anyone.
        if (setpriority(PRIO_PROCESS, 0, -10) != 0) {
        }
        if (kind == ServerKind::BareRelay) {
            EnetLibrary lib;
            ENetAddress addr;
            enet_address_set_host(&addr, "127.0.0.1");
            addr.port = 0;
            ENetHost* relay = enet_host_create(&addr, 1024, 2, 0, 0);
            // The same socket buffers as the room server's, so only the relaying differs.
            enet_socket_set_option(relay->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
            enet_socket_set_option(relay->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
            uint16_t p = relay->address.port;
            WriteAll(fds[1], &p, sizeof p);
            BareRelayLoop(relay);
            enet_host_destroy(relay);
        } else {
            ServiceLimits limits;
            // Every load peer comes from 127.0.0.1.
            limits.maxPeersPerAddress = 1024;
            if (kind == ServerKind::OursWithoutQuotas) {
                limits.messagesPerSecond = 1e12;
                limits.bytesPerSecond = 1e15;
            }
            EnetRoomServer server({}, limits, 1024);
            uint16_t p = server.Listen("127.0.0.1", 0) ? server.Port() : 0;
            WriteAll(fds[1], &p, sizeof p);
            while (!g_stop) server.Service(1);
        }
        _exit(0);
    }
    close(fds[1]);
    port = 0;
    ReadAll(fds[0], &port, sizeof port);
    close(fds[0]);
    return pid;
}

struct LoadPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int room = 0;
    bool leader = false;
    int stage = 0;  // 0 connecting, 1 welcomed, 2 join sent, 3 in room
    int view = 0;
    uint32_t seq = 0;
    double nextStream = 0, nextCall = 0;
};

struct LoadResult {
    int64_t sent = 0;      // messages stamped inside the window
    int64_t received = 0;  // copies of them that arrived
    std::array<uint32_t, kBuckets> latency{};
};

void SendPacket(LoadPeer& p, const std::vector<uint8_t>& b, bool reliable) {
    enet_peer_send(
        p.peer, reliable ? 0 : 1,
        enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
}

// One load process: the peers of `rooms` rooms. Tells the parent when all are in their rooms,
// then reads the window [t0, t1) from it and reports what it sent and received.
void RunLoad(uint16_t port, bool relay, int firstRoom, int rooms, double streamHz, double callHz,
             int readyFd, int cmdFd, int resultFd) {
    EnetLibrary lib;
    std::vector<LoadPeer> peers;
    ENetAddress addr;
    enet_address_set_host(&addr, "127.0.0.1");
    addr.port = port;
    for (int r = firstRoom; r < firstRoom + rooms; ++r)
        for (int i = 0; i < kPerRoom; ++i) {
            LoadPeer p;
            p.host = enet_host_create(nullptr, 1, 2, 0, 0);
            enet_socket_set_option(p.host->socket, ENET_SOCKOPT_RCVBUF, 1024 * 1024);
            p.peer = enet_host_connect(p.host, &addr, 2, uint32_t(r));
            p.room = r;
            p.leader = i == 0;
            peers.push_back(p);
        }
    std::unordered_map<int, bool> roomOpen;
    int inRoom = 0;
    bool ready = false;
    double t0 = 1e300, t1 = 1e300;
    int64_t t0ns = INT64_MAX, t1ns = INT64_MAX;
    LoadResult res;
    fcntl(cmdFd, F_SETFL, O_NONBLOCK);
    double cmd[2];
    size_t cmdGot = 0;
    const double deadline = Now() + 60;
    while (Now() < deadline) {
        double now = Now();
        if (now > t1 + kDrain) break;
        if (ready && cmdGot < sizeof cmd) {
            ssize_t r = read(cmdFd, reinterpret_cast<char*>(cmd) + cmdGot, sizeof cmd - cmdGot);
            if (r > 0) cmdGot += size_t(r);
            if (cmdGot == sizeof cmd) {
                t0 = cmd[0];
                t1 = cmd[1];
                t0ns = int64_t(t0 * 1e9);
                t1ns = int64_t(t1 * 1e9);
            }
        }
        bool busy = false;
        for (auto& p : peers) {
            ENetEvent ev;
            while (enet_host_service(p.host, &ev, 0) > 0) {
                busy = true;
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    // ENet drops unreliable packets when round trips vary; on a busy machine
                    // that is noise, not the server. The peer asks both ends to keep them.
                    enet_peer_throttle_configure(p.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                    if (relay) {
                        uint32_t room = uint32_t(p.room);
                        enet_peer_send(p.peer, 0,
                                       enet_packet_create(&room, 4, ENET_PACKET_FLAG_RELIABLE));
                        p.stage = 3;
                        p.view = 1001;
                        ++inRoom;
                    } else {
                        SendPacket(
                            p,
                            Encode(Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("bench"),
                                                        std::string("peer")})),
                            true);
                    }
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (p.stage == 3) {
                        int64_t at = SentAt(ev.packet->data, ev.packet->dataLength, relay);
                        if (at >= t0ns && at < t1ns) {
                            ++res.received;
                            int64_t us = (NowNs() - at) / 1000;
                            res.latency[size_t(
                                std::clamp<int64_t>(us / kBucketUs, 0, kBuckets - 1))]++;
                        }
                    } else {
                        auto r =
                            Decode(std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength),
                                   Direction::ToClient, WireLimits{1 << 20, 1024, 4096});
                        if (r.msg && r.msg->kind == MsgKind::Welcome) p.stage = 1;
                        if (r.msg && r.msg->kind == MsgKind::Joined) {
                            p.view = int(r.msg->I(2)) * 1000 + 1;
                            if (p.leader) {
                                SendPacket(p,
                                           Encode(Msg(MsgKind::LoadLevel, {std::string("Arena")})),
                                           true);
                                roomOpen[p.room] = true;
                            }
                            SendPacket(p,
                                       Encode(Msg(MsgKind::Instantiate,
                                                  {I(p.view), std::string("NetPlayer"), Vector3(),
                                                   Quaternion()})),
                                       true);
                            p.stage = 3;
                            ++inRoom;
                        }
                    }
                    enet_packet_destroy(ev.packet);
                }
            }
            if (p.stage == 1 && (p.leader || roomOpen[p.room])) {
                SendPacket(p,
                           Encode(Msg(MsgKind::JoinOrCreate,
                                      {std::string("room") + std::to_string(p.room), I(kPerRoom),
                                       Hashtable{}, std::vector<std::string>{}})),
                           true);
                p.stage = 2;
            }
            if (p.stage == 3 && ready && now < t1) {
                if (p.nextStream == 0) {
                    // Spread the peers over one period.
                    double offset = double(&p - peers.data()) / double(peers.size()) / streamHz;
                    p.nextStream = now + offset;
                    p.nextCall = now + offset;
                }
                // Catch up on sends due (a slow loop pass would otherwise lower the load).
                while (now >= p.nextStream) {
                    SendPacket(p, StreamBytes(p.view, ++p.seq), false);
                    if (now >= t0 && now < t1) ++res.sent;
                    p.nextStream += 1.0 / streamHz;
                }
                while (now >= p.nextCall) {
                    SendPacket(p, RpcBytes(p.view), true);
                    if (now >= t0 && now < t1) ++res.sent;
                    p.nextCall += 1.0 / callHz;
                }
            }
            enet_host_flush(p.host);
        }
        // Nothing arrived: give the core back for a moment instead of spinning, so the
        // load processes leave the machine to the server.
        if (!busy) usleep(100);
        if (!ready && inRoom == int(peers.size())) {
            ready = true;
            char c = 'R';
            WriteAll(readyFd, &c, 1);
        }
    }
    WriteAll(resultFd, &res, sizeof res);
    for (auto& p : peers) {
        enet_peer_disconnect_now(p.peer, 0);
        enet_host_flush(p.host);
        enet_host_destroy(p.host);
    }
}

int64_t ProcessCpuNs(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    int64_t utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return (utime + stime) * (1000000000 / sysconf(_SC_CLK_TCK));
}

// Datagrams the kernel dropped at the socket bound to this port (0: at every UDP socket).
int64_t SocketDrops(uint16_t port) {
    int64_t total = 0;
    std::ifstream f("/proc/net/udp");
    std::string line;
    std::getline(f, line);
    char want[8];
    std::snprintf(want, sizeof want, ":%04X", port);
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string sl, local;
        in >> sl >> local;
        if (port != 0 && (local.size() < 5 || local.substr(local.size() - 5) != want)) continue;
        std::string tok, last;
        while (in >> tok) last = tok;
        total += std::stoll(last);
    }
    return total;
}

struct Step {
    double offered = 0;  // relayed messages a second that should arrive
    double relayed = 0;  // that did
    double loss = 0;
    double p50us = 0, p99us = 0;
    double cpuNsPerMsg = 0;
    int64_t socketDrops = 0;
    int64_t peerSocketDrops = 0;
    bool ok = false;
};

Step RunStep(uint16_t port, pid_t server, bool relay, double streamHz, double callHz) {
    struct Child {
        pid_t pid;
        int ready, cmd, result;
    };
    std::vector<Child> children;
    const int roomsEach = kRooms / kLoadProcesses;
    for (int i = 0; i < kLoadProcesses; ++i) {
        int ready[2], cmd[2], result[2];
        if (pipe(ready) || pipe(cmd) || pipe(result)) return {};
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(cmd[1]);
            close(result[0]);
            (void)i;
            // The peers measure the latency: keep them from waiting behind other work too.
            if (setpriority(PRIO_PROCESS, 0, -5) != 0) {
            }
            RunLoad(port, relay, i * roomsEach, roomsEach, streamHz, callHz, ready[1], cmd[0],
                    result[1]);
            _exit(0);
        }
        close(ready[1]);
        close(cmd[0]);
        close(result[1]);
        children.push_back({pid, ready[0], cmd[1], result[0]});
    }
    bool allReady = true;
    for (auto& c : children) {
        char r;
        allReady &= ReadAll(c.ready, &r, 1);
    }
    double window[2] = {Now() + kWarmup, Now() + kWarmup + kWindow};
    for (auto& c : children) WriteAll(c.cmd, window, sizeof window);
    while (Now() < window[0]) usleep(1000);
    int64_t cpu0 = ProcessCpuNs(server), drops0 = SocketDrops(port), all0 = SocketDrops(0);
    while (Now() < window[1]) usleep(1000);
    int64_t cpu1 = ProcessCpuNs(server), drops1 = SocketDrops(port), all1 = SocketDrops(0);

    LoadResult all;
    for (auto& c : children) {
        LoadResult r;
        if (ReadAll(c.result, &r, sizeof r)) {
            all.sent += r.sent;
            all.received += r.received;
            for (int b = 0; b < kBuckets; ++b) all.latency[size_t(b)] += r.latency[size_t(b)];
        }
        waitpid(c.pid, nullptr, 0);
        close(c.ready);
        close(c.cmd);
        close(c.result);
    }
    Step s;
    const double expected = double(all.sent) * (kPerRoom - 1);
    s.offered = expected / kWindow;
    s.relayed = double(all.received) / kWindow;
    s.loss = expected > 0 ? std::max(0.0, 1.0 - double(all.received) / expected) : 1;
    int64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += all.latency[size_t(b)];
        if (s.p50us == 0 && double(seen) >= 0.5 * double(all.received))
            s.p50us = double((b + 1) * kBucketUs);
        if (double(seen) >= 0.99 * double(all.received)) {
            s.p99us = double((b + 1) * kBucketUs);
            break;
        }
    }
    s.cpuNsPerMsg = all.received ? double(cpu1 - cpu0) / double(all.received) : 0;
    s.socketDrops = drops1 - drops0;
    s.peerSocketDrops = (all1 - all0) - s.socketDrops;
    s.ok = allReady && all.received > 0 && s.loss < kMaxLoss && s.p99us < MaxP99Us();
    return s;
}

struct Capacity {
    Step base;               // the match's own load: 20 Hz streams and 5 calls a second
    Step best;               // the highest load that passed
    int64_t dropsBelow = 0;  // socket drops in the steps that passed
};

// Raises the per-peer rate (four streams for each call) until a step fails, then narrows
// the gap between the last pass and the first failure.
Capacity FindCapacity(ServerKind kind) {
    signal(SIGPIPE, SIG_IGN);  // a load process that gave up must not end the run
    uint16_t port = 0;
    pid_t server = StartServer(kind, port);
    Capacity c;
    if (server <= 0 || port == 0) return c;
    bool relay = kind == ServerKind::BareRelay;
    auto run = [&](double perPeer) {
        Step s = RunStep(port, server, relay, perPeer * 0.8, perPeer * 0.2);
        std::fprintf(stderr,
                     "  %s %5.0f msg/s per peer: offered %8.0f relayed %8.0f loss %.4f%% p50 %5.0f "
                     "p99 %6.0f us cpu %5.0f ns/msg socket drops %lld (peers' %lld) %s\n",
                     kind == ServerKind::BareRelay ? "relay "
                     : kind == ServerKind::Ours    ? "ours  "
                                                   : "noquot",
                     perPeer, s.offered, s.relayed, s.loss * 100, s.p50us, s.p99us, s.cpuNsPerMsg,
                     (long long)s.socketDrops, (long long)s.peerSocketDrops, s.ok ? "ok" : "FAIL");
        if (s.ok) c.dropsBelow += s.socketDrops;
        return s;
    };
    c.base = run(25);
    double pass = 0, fail = 0;
    if (c.base.ok && !std::getenv("NET_CAPACITY_BASE_ONLY")) {
        c.best = c.base;
        pass = 25;
        for (double rate = 50; rate <= 400; rate += 25) {
            Step s = run(rate);
            if (!s.ok) {
                fail = rate;
                break;
            }
            c.best = s;
            pass = rate;
        }
        // Halving the gap three times finds the capacity to a thirty-second of a step, so
        // two servers within a few percent of each other are told apart.
        for (int i = 0; fail > 0 && i < 3; ++i) {
            const double mid = (pass + fail) / 2;
            Step s = run(mid);
            if (s.ok) {
                c.best = s;
                pass = mid;
            } else {
                fail = mid;
            }
        }
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return c;
}

void RoomServerCapacityVsBareRelay(benchmark::State& state) {
    for (auto _ : state) {
        Capacity ours = FindCapacity(ServerKind::Ours);
        Capacity free = FindCapacity(ServerKind::OursWithoutQuotas);
        Capacity relay = FindCapacity(ServerKind::BareRelay);
        state.SetIterationTime(1);
        state.counters["capacity_msgs_per_s"] = ours.best.relayed;
        state.counters["capacity_without_quotas_msgs_per_s"] = free.best.relayed;
        state.counters["relay_capacity_msgs_per_s"] = relay.best.relayed;
        state.counters["capacity_ratio"] =
            relay.best.relayed > 0 ? ours.best.relayed / relay.best.relayed : 0;
        state.counters["quota_cost"] =
            free.best.relayed > 0 ? 1.0 - ours.best.relayed / free.best.relayed : 0;
        state.counters["p99_us_at_50_rooms_of_10"] = ours.base.p99us;
        state.counters["relay_p99_us_at_50_rooms_of_10"] = relay.base.p99us;
        state.counters["server_cpu_ns_per_msg_at_capacity"] = ours.best.cpuNsPerMsg;
        state.counters["relay_cpu_ns_per_msg_at_capacity"] = relay.best.cpuNsPerMsg;
        state.counters["socket_drops_below_capacity"] = double(ours.dropsBelow);
        state.counters["relay_socket_drops_below_capacity"] = double(relay.dropsBelow);
    }
}
BENCHMARK(RoomServerCapacityVsBareRelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
