// The room service core alone: its relay rate without sockets, and its memory per room and
// per peer. The servers' capacity over UDP is in capacity_bench.cpp.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <malloc.h>

#include <algorithm>

#include "bench/net/load_messages.h"
#include "platform/net/room_service.h"
#include "platform/net/wire.h"

using namespace net;

namespace {

// Measures RoomService with no network in between: encoded wire messages go straight into
// OnPeerMessage, and a host that only counts takes whatever the service sends. Populate brings
// peers in through the same messages a client would use, and the relay benchmark then replays
// prepared messages from those peers in turn. The memory benchmark fills its own core in two
// stages and reads the heap before and after each. Both depend on the order connect, hello, join
// for every peer.
constexpr int kRooms = 50;
constexpr int kPerRoom = 10;
using netbench::RpcBytes;
using netbench::StreamBytes;

// ---- the core alone ---------------------------------------------------------------------------

class CountingHost : public ServiceHost {
public:
    // The counter holds deliveries rather than calls: a Send adds one and a Broadcast to nine
    // peers adds nine.
    void Send(PeerId, std::span<const uint8_t>, Channel) override { ++sent; }
    void Broadcast(const std::vector<PeerId>& peers, std::span<const uint8_t>, Channel) override {
        sent += int64_t(peers.size());
    }
    // A drop is only noted here; the relay benchmark checks the count at its end.
    void Drop(PeerId, Cause) override { ++dropped; }
    int64_t sent = 0;
    int64_t dropped = 0;
};

// Fills the core with rooms of peers through its front door.
void Populate(RoomService& core, int rooms, int perRoom, bool withProps) {
    // Ids start at 1 and run on across rooms, so with ten per room the second room holds 11 to 20.
    // The relay loop works out a peer's slot from its id and relies on this.
    PeerId id = 1;
    Hashtable props;
    if (withProps)
        props = {{"MN", Value("Oasis")},    {"MD", Value(int32_t(1))}, {"RS", Value(int32_t(0))},
                 {"BS", Value(int32_t(0))}, {"ST", Value(-1.0)},       {"WT", Value(300.0f)},
                 {"RL", Value(-1.0f)},      {"IW", Value(false)},      {"PU", Value(false)}};
    auto hello = Encode(
        Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("bench"), std::string("peer")}));
    for (int r = 0; r < rooms; ++r) {
        // One encoded join serves the whole room, since every peer in it asks for the same name.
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
            // Slot 1 instantiates view 1001 and slot 10 view 10001, and the numbers repeat in each
            // room. The relay benchmark builds its messages with the same formula, so they must
            // change together.
            int slot = i + 1;
            core.OnPeerMessage(
                id,
                Encode(Msg(MsgKind::Instantiate, {I(slot * 1000 + 1), std::string("NetPlayer"),
                                                  Vector3(), Quaternion()})),
                Channel::Reliable);
        }
    }
}

// Argument 1: with the per-peer quotas; 0: without (their cost is the difference).
void LoopbackCoreRelay(benchmark::State& state) {
    CountingHost host;
    double clock = 0;
    ServiceLimits limits;
    if (state.range(0) == 0) {
        limits.messagesPerSecond = 1e12;
        limits.bytesPerSecond = 1e15;
    }
    // The clock is captured by reference, so the core sees each advance made in the loop. It has
    // to be declared before the core to outlive it.
    RoomService core(host, [&] { return clock; }, limits);
    Populate(core, kRooms, kPerRoom, true);
    std::vector<std::vector<uint8_t>> streams, calls;
    // The messages are encoded once per slot ahead of the loop, which keeps encoding out of the
    // measured time. Their send times and sequence number therefore stay fixed.
    for (int i = 0; i < kPerRoom; ++i) {
        streams.push_back(StreamBytes((i + 1) * 1000 + 1, 1));
        calls.push_back(RpcBytes((i + 1) * 1000 + 1));
    }
    // Taken after Populate, so the joins' own traffic is left out of the rate.
    int64_t before = host.sent;
    PeerId n = 0;
    for (auto _ : state) {
        // Peers take turns and wrap after 500. For n = 514 the peer is 15, in the second room with
        // slot 4, and 514 % 5 = 4 makes it a call.
        PeerId peer = 1 + (n % (kRooms * kPerRoom));
        int slot = int((peer - 1) % kPerRoom);
        // Four streams for every call, as in a match.
        clock += 20e-6;  // 50k messages a second over 500 peers: inside their quotas
        if (n % 5 == 4)
            core.OnPeerMessage(peer, calls[size_t(slot)], Channel::Reliable);
        else
            core.OnPeerMessage(peer, streams[size_t(slot)], Channel::Unreliable);
        ++n;
    }
    // Items are deliveries to receivers, not messages handed in, so the rate grows with the room
    // size.
    state.SetItemsProcessed(host.sent - before);
    state.counters["relayed_msgs_per_s"] =
        benchmark::Counter(double(host.sent - before), benchmark::Counter::kIsRate);
    // A dropped peer would change how many receivers each message has, so the run is reported as
    // failed instead of giving a misleading rate.
    if (host.dropped) state.SkipWithError("a peer was dropped");
}
BENCHMARK(LoopbackCoreRelay)->Arg(1)->Arg(0);

void CoreMemoryPerRoomAndPeer(benchmark::State& state) {
    for (auto _ : state) {
        CountingHost host;
        double clock = 0;
        // The core is built before the first heap reading, so its fixed size is not charged to the
        // peers.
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
        // Every peer names a different room, giving 1000 rooms with one member each. The second
        // difference thus includes what joining adds for that member.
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
// One pass is enough because the results are heap differences, not times.
BENCHMARK(CoreMemoryPerRoomAndPeer)->Iterations(1);

}  // namespace
