// Room service load: one server on loopback UDP with 50 rooms of 10 peers, each peer
// streaming at 20 Hz and sending 5 calls a second; then the same load through a bare ENet
// relay that forwards without decoding. Also the core alone, and its memory per room and
// per peer.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "platform/net/enet_server.h"
#include "platform/net/room_service.h"
#include "platform/net/wire.h"

using namespace net;

namespace {

constexpr int kRooms = 50;
constexpr int kPerRoom = 10;
constexpr int kThreads = 5;
constexpr double kWarmup = 1.0;
constexpr double kWindow = 3.0;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t ThreadCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::vector<uint8_t> StreamBytes(int view, uint32_t seq) {
    // The player's seven stream values, with the send time in front.
    return Encode(
        Msg(MsgKind::Stream, {I(view), I(seq),
                              ValueList{Value(int64_t(NowNs())), Value(int32_t(350)),
                                        Value(int32_t(-1200)), Value(uint8_t(4)), Value(false),
                                        Value(true), Value(int32_t(100)), Value(int32_t(0))}}));
}
std::vector<uint8_t> RpcBytes(int view) {
    return Encode(
        Msg(MsgKind::Rpc, {I(view), std::string("TakeDamage"), I(0),
                           ValueList{Value(int64_t(NowNs())), Value(int32_t(2500)),
                                     Value(int32_t(1001)), Value(uint8_t(3)), Value(uint8_t(0))}}));
}

// The send time carried by a relayed message, or -1.
int64_t SentAt(const uint8_t* data, size_t len, bool relayFormat) {
    auto r = Decode(std::span<const uint8_t>(data, len),
                    relayFormat ? Direction::ToServer : Direction::ToClient,
                    WireLimits{1 << 20, 1024, 4096});
    if (!r.msg) return -1;
    const Message& m = *r.msg;
    const ValueList* vs = nullptr;
    if (m.kind == MsgKind::Stream)
        vs = &m.V(2);
    else if (m.kind == MsgKind::Rpc)
        vs = &m.V(3);
    else if (m.kind == MsgKind::StreamEvent)
        vs = &m.V(3);
    else if (m.kind == MsgKind::RpcEvent)
        vs = &m.V(5);
    if (!vs || vs->empty() || !(*vs)[0].Is<int64_t>()) return -1;
    return *(*vs)[0].Get<int64_t>();
}

struct Peer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int room = 0;
    bool leader = false;
    int stage = 0;  // 0 connecting, 1 welcomed, 2 join sent, 3 in room
    int view = 0;
    uint32_t seq = 0;
    double nextStream = 0, nextRpc = 0;
};

struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    std::atomic<int> ready{0};
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> sent{0};
};

void Send(Peer& p, const std::vector<uint8_t>& b, bool reliable) {
    enet_peer_send(
        p.peer, reliable ? 0 : 1,
        enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
}

// One thread drives the peers of kRooms / kThreads rooms.
void DrivePeers(int firstRoom, int rooms, uint16_t port, bool relay, Shared& sh,
                std::vector<int64_t>& latencies) {
    std::vector<Peer> peers;
    ENetAddress addr;
    enet_address_set_host(&addr, "127.0.0.1");
    addr.port = port;
    for (int r = firstRoom; r < firstRoom + rooms; ++r)
        for (int i = 0; i < kPerRoom; ++i) {
            Peer p;
            p.host = enet_host_create(nullptr, 1, 2, 0, 0);
            p.peer = enet_host_connect(p.host, &addr, 2, uint32_t(r));
            p.room = r;
            p.leader = i == 0;
            peers.push_back(p);
        }
    std::vector<bool> roomOpen(size_t(firstRoom + rooms), false);
    int inRoom = 0;
    bool counted = false;
    uint64_t tick = 0;
    while (!sh.stop.load(std::memory_order_relaxed)) {
        double now = Now();
        bool measuring = sh.measuring.load(std::memory_order_relaxed);
        for (auto& p : peers) {
            ENetEvent ev;
            while (enet_host_service(p.host, &ev, 0) > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    if (relay) {
                        p.stage = 3;
                        p.view = 1001;
                        ++inRoom;
                    } else {
                        Send(p,
                             Encode(Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("bench"),
                                                         std::string("peer")})),
                             true);
                    }
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (p.stage == 3) {
                        int64_t at = SentAt(ev.packet->data, ev.packet->dataLength, relay);
                        if (at > 0 && measuring) {
                            sh.received.fetch_add(1, std::memory_order_relaxed);
                            if ((tick++ & 7) == 0) latencies.push_back(NowNs() - at);
                        }
                    } else {
                        auto r =
                            Decode(std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength),
                                   Direction::ToClient, WireLimits{1 << 20, 1024, 4096});
                        if (r.msg && r.msg->kind == MsgKind::Welcome) p.stage = 1;
                        if (r.msg && r.msg->kind == MsgKind::Joined) {
                            int slot = int(r.msg->I(2));
                            p.view = slot * 1000 + 1;
                            if (p.leader) {
                                Send(p, Encode(Msg(MsgKind::LoadLevel, {std::string("Arena")})),
                                     true);
                                roomOpen[size_t(p.room)] = true;
                            }
                            Send(p,
                                 Encode(
                                     Msg(MsgKind::Instantiate, {I(p.view), std::string("NetPlayer"),
                                                                Vector3(), Quaternion()})),
                                 true);
                            p.stage = 3;
                            ++inRoom;
                        }
                    }
                    enet_packet_destroy(ev.packet);
                }
            }
            if (p.stage == 1 && (p.leader || roomOpen[size_t(p.room)])) {
                Send(p,
                     Encode(Msg(MsgKind::JoinOrCreate,
                                {std::string("room") + std::to_string(p.room), I(kPerRoom),
                                 Hashtable{}, std::vector<std::string>{}})),
                     true);
                p.stage = 2;
            }
            if (p.stage == 3 && counted) {
                if (p.nextStream == 0) {
                    // Spread the peers over the tick.
                    p.nextStream = now + double(&p - peers.data()) * 0.05 / double(peers.size());
                    p.nextRpc = p.nextStream;
                }
                if (now >= p.nextStream) {
                    Send(p, StreamBytes(p.view, ++p.seq), false);
                    p.nextStream += 0.05;
                    if (measuring) sh.sent.fetch_add(1, std::memory_order_relaxed);
                }
                if (now >= p.nextRpc) {
                    Send(p, RpcBytes(p.view), true);
                    p.nextRpc += 0.2;
                    if (measuring) sh.sent.fetch_add(1, std::memory_order_relaxed);
                }
            }
            enet_host_flush(p.host);
        }
        if (!counted && inRoom == int(peers.size())) {
            counted = true;
            sh.ready.fetch_add(1);
        }
    }
    for (auto& p : peers) {
        enet_peer_disconnect_now(p.peer, 0);
        enet_host_flush(p.host);
        enet_host_destroy(p.host);
    }
}

struct LoadResult {
    double msgsPerSec = 0;
    double serverCpuNsPerMsg = 0;
    double p50us = 0, p99us = 0;
    double sentPerSec = 0;
};

template <class ServerLoop>
LoadResult RunLoad(uint16_t port, bool relay, ServerLoop&& serverLoop) {
    Shared sh;
    std::atomic<int64_t> serverCpu{0};
    std::thread server([&] { serverLoop(sh, serverCpu); });
    std::vector<std::vector<int64_t>> lat(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            DrivePeers(t * (kRooms / kThreads), kRooms / kThreads, port, relay, sh, lat[size_t(t)]);
        });
    double deadline = Now() + 30;
    while (sh.ready.load() < kThreads && Now() < deadline) std::this_thread::yield();
    double warm = Now() + kWarmup;
    while (Now() < warm) std::this_thread::yield();
    int64_t cpu0 = serverCpu.load();
    double t0 = Now();
    sh.measuring = true;
    while (Now() < t0 + kWindow) std::this_thread::yield();
    sh.measuring = false;
    double t1 = Now();
    int64_t cpu1 = serverCpu.load();
    sh.stop = true;
    for (auto& t : threads) t.join();
    server.join();

    LoadResult r;
    double secs = t1 - t0;
    r.msgsPerSec = double(sh.received.load()) / secs;
    r.sentPerSec = double(sh.sent.load()) / secs;
    r.serverCpuNsPerMsg = sh.received.load() ? double(cpu1 - cpu0) / double(sh.received.load()) : 0;
    std::vector<int64_t> all;
    for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        r.p50us = double(all[all.size() / 2]) / 1000.0;
        r.p99us = double(all[all.size() * 99 / 100]) / 1000.0;
    }
    return r;
}

void RoomServerVsBareRelay(benchmark::State& state) {
    EnetLibrary lib;
    for (auto _ : state) {
        // Our server.
        EnetRoomServer ours({}, {}, 1024);
        if (!ours.Listen("127.0.0.1", 0)) {
            state.SkipWithError("cannot bind");
            return;
        }
        LoadResult a = RunLoad(ours.Port(), false, [&](Shared& sh, std::atomic<int64_t>& cpu) {
            while (!sh.stop.load(std::memory_order_relaxed)) {
                ours.Service(1);
                cpu.store(ThreadCpuNs(), std::memory_order_relaxed);
            }
        });

        // The bare relay: forwards every packet to the other peers of its group, unread.
        ENetAddress addr;
        enet_address_set_host(&addr, "127.0.0.1");
        addr.port = 0;
        ENetHost* relay = enet_host_create(&addr, 1024, 2, 0, 0);
        LoadResult b =
            RunLoad(relay->address.port, true, [&](Shared& sh, std::atomic<int64_t>& cpu) {
                std::unordered_map<uint32_t, std::vector<ENetPeer*>> groups;
                while (!sh.stop.load(std::memory_order_relaxed)) {
                    ENetEvent ev;
                    int r = enet_host_service(relay, &ev, 1);
                    while (r > 0) {
                        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                            ev.peer->data = reinterpret_cast<void*>(uintptr_t(ev.data));
                            groups[ev.data].push_back(ev.peer);
                        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                            auto& g = groups[uint32_t(reinterpret_cast<uintptr_t>(ev.peer->data))];
                            ENetPacket* out = enet_packet_create(
                                ev.packet->data, ev.packet->dataLength,
                                ev.channelID == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
                            for (ENetPeer* o : g)
                                if (o != ev.peer) enet_peer_send(o, ev.channelID, out);
                            if (out->referenceCount == 0) enet_packet_destroy(out);
                            enet_packet_destroy(ev.packet);
                        }
                        r = enet_host_check_events(relay, &ev);
                    }
                    enet_host_flush(relay);
                    cpu.store(ThreadCpuNs(), std::memory_order_relaxed);
                }
            });
        enet_host_destroy(relay);

        state.SetIterationTime(kWindow);
        state.counters["relayed_msgs_per_s"] = a.msgsPerSec;
        state.counters["offered_msgs_per_s"] = a.sentPerSec;
        state.counters["server_cpu_ns_per_msg"] = a.serverCpuNsPerMsg;
        state.counters["p50_latency_us"] = a.p50us;
        state.counters["p99_latency_us"] = a.p99us;
        state.counters["relay_msgs_per_s"] = b.msgsPerSec;
        state.counters["relay_cpu_ns_per_msg"] = b.serverCpuNsPerMsg;
        state.counters["relay_p50_latency_us"] = b.p50us;
        state.counters["relay_p99_latency_us"] = b.p99us;
        state.counters["throughput_ratio"] = b.msgsPerSec > 0 ? a.msgsPerSec / b.msgsPerSec : 0;
    }
}
BENCHMARK(RoomServerVsBareRelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- the core alone ---------------------------------------------------------------------------

class CountingHost : public ServiceHost {
public:
    void Send(PeerId, std::span<const uint8_t>, Channel) override { ++sent; }
    void Broadcast(const std::vector<PeerId>& peers, std::span<const uint8_t>, Channel) override {
        sent += int64_t(peers.size());
    }
    void Drop(PeerId, Cause) override { ++dropped; }
    int64_t sent = 0;
    int64_t dropped = 0;
};

// Fills the core with rooms of peers through its front door.
void Populate(RoomService& core, int rooms, int perRoom, bool withProps) {
    PeerId id = 1;
    Hashtable props;
    if (withProps)
        props = {{"MN", Value("Oasis")},    {"MD", Value(int32_t(1))}, {"RS", Value(int32_t(0))},
                 {"BS", Value(int32_t(0))}, {"ST", Value(-1.0)},       {"WT", Value(300.0f)},
                 {"RL", Value(-1.0f)},      {"IW", Value(false)},      {"PU", Value(false)}};
    auto hello = Encode(
        Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("bench"), std::string("peer")}));
    for (int r = 0; r < rooms; ++r) {
        auto join = Encode(
            Msg(MsgKind::JoinOrCreate, {std::string("room") + std::to_string(r), I(perRoom), props,
                                        std::vector<std::string>{"MN", "MD", "RL", "PU", "IW"}}));
        for (int i = 0; i < perRoom; ++i, ++id) {
            core.OnPeerConnected(id);
            core.OnPeerMessage(id, hello, Channel::Reliable);
            core.OnPeerMessage(id, join, Channel::Reliable);
            if (i == 0)
                core.OnPeerMessage(id, Encode(Msg(MsgKind::LoadLevel, {std::string("Oasis")})),
                                   Channel::Reliable);
            int slot = i + 1;
            core.OnPeerMessage(
                id,
                Encode(Msg(MsgKind::Instantiate, {I(slot * 1000 + 1), std::string("NetPlayer"),
                                                  Vector3(), Quaternion()})),
                Channel::Reliable);
        }
    }
}

void LoopbackCoreRelay(benchmark::State& state) {
    CountingHost host;
    double clock = 0;
    RoomService core(host, [&] { return clock; });
    Populate(core, kRooms, kPerRoom, true);
    std::vector<std::vector<uint8_t>> streams, calls;
    for (int i = 0; i < kPerRoom; ++i) {
        streams.push_back(StreamBytes((i + 1) * 1000 + 1, 1));
        calls.push_back(RpcBytes((i + 1) * 1000 + 1));
    }
    int64_t before = host.sent;
    PeerId n = 0;
    for (auto _ : state) {
        PeerId peer = 1 + (n % (kRooms * kPerRoom));
        int slot = int((peer - 1) % kPerRoom);
        // Four streams for every call, as in a match.
        if (n % 5 == 4)
            core.OnPeerMessage(peer, calls[size_t(slot)], Channel::Reliable);
        else
            core.OnPeerMessage(peer, streams[size_t(slot)], Channel::Unreliable);
        ++n;
    }
    state.SetItemsProcessed(host.sent - before);
    state.counters["relayed_msgs_per_s"] =
        benchmark::Counter(double(host.sent - before), benchmark::Counter::kIsRate);
    if (host.dropped) state.SkipWithError("a peer was dropped");
}
BENCHMARK(LoopbackCoreRelay);

void CoreMemoryPerRoomAndPeer(benchmark::State& state) {
    for (auto _ : state) {
        CountingHost host;
        double clock = 0;
        auto core = std::make_unique<RoomService>(host, [&] { return clock; });
        const int n = 1000;
        size_t m0 = mallinfo2().uordblks;
        auto hello = Encode(
            Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("bench"), std::string("peer")}));
        for (int i = 1; i <= n; ++i) {
            core->OnPeerConnected(PeerId(i));
            core->OnPeerMessage(PeerId(i), hello, Channel::Reliable);
        }
        size_t m1 = mallinfo2().uordblks;
        // Each peer opens one idle room with the game's nine properties.
        Hashtable props{
            {"MN", Value("Oasis")},    {"MD", Value(int32_t(1))}, {"RS", Value(int32_t(0))},
            {"BS", Value(int32_t(0))}, {"ST", Value(-1.0)},       {"WT", Value(300.0f)},
            {"RL", Value(-1.0f)},      {"IW", Value(false)},      {"PU", Value(false)}};
        for (int i = 1; i <= n; ++i) {
            core->OnPeerMessage(
                PeerId(i),
                Encode(Msg(MsgKind::JoinOrCreate,
                           {std::string("room") + std::to_string(i), I(10), props,
                            std::vector<std::string>{"MN", "MD", "RL", "PU", "IW"}})),
                Channel::Reliable);
        }
        size_t m2 = mallinfo2().uordblks;
        state.counters["bytes_per_peer"] = double(m1 - m0) / n;
        state.counters["bytes_per_idle_room"] = double(m2 - m1) / n;
        // ENet's own per-peer state in the server host (preallocated per slot).
        state.counters["enet_bytes_per_peer_slot"] =
            double(sizeof(ENetPeer) + 2 * sizeof(ENetChannel));
        benchmark::DoNotOptimize(core);
    }
}
BENCHMARK(CoreMemoryPerRoomAndPeer)->Iterations(1);

}  // namespace
