// What one peer may cost the room server: message and byte rates, buffered calls, the
// handshake deadline, connections per address, and state kept per game version.
#include <gtest/gtest.h>

#include <string_view>

#include "harness.h"

using namespace net;
using nettest::Harness;

namespace {

// Finds the text anywhere within a line, so callers name only the part of the message they care
// about.
bool Logged(const std::vector<std::string>& lines, std::string_view text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// A peer in room "R" with a second one watching; the peer's client log is kept.
struct Pair {
    // Must stay the first member: members are built in the order they are declared, and a and b
    // refer to peers that h creates.
    Harness h;
    ScriptedPeer& a;
    ScriptedPeer& b;
    std::vector<std::string> aLog;
    explicit Pair(ServiceLimits limits) : h(false, limits), a(h.Peer("A")), b(h.Peer("B")) {
        // The logger keeps a pointer to this Pair, so the Pair must stay where it was built.
        a.Net().SetLogger([this](const std::string& s) { aLog.push_back(s); });
    }
    bool Enter() { return h.Enter(a, "R") && h.Enter(b, "R"); }
    // Queues n calls, flushes them together and steps the server once. The clock is not moved
    // here, so the whole burst is charged against the tokens available at one moment. The payload
    // size sets how many bytes each call carries.
    void Send(int n, RpcTarget target = RpcTarget::All, size_t payload = 0) {
        for (int i = 0; i < n; ++i) a.Net().Rpc(7, "Hit", target, {Value(ByteArray(payload, 1))});
        a.Net().Flush();
        h.Step();
    }
};

TEST(Quota, MessagesOverTheRateAreRefusedAndAPeerThatKeepsOnIsDropped) {
    ServiceLimits limits;
    limits.messagesPerSecond = 10;  // bursts of 20
    limits.maxRefusals = 5;
    Pair t(limits);
    ASSERT_TRUE(t.Enter());
    t.h.Now() += 10;  // the joins spent tokens: start full
    // The full allowance is 20, so 20 of the 23 calls pass and 3 are refused, below the limit of 5
    // refusals.
    t.Send(23);
    EXPECT_EQ(t.b.Calls("Hit").size(), 20u);
    EXPECT_TRUE(Logged(t.aLog, "the server refused Rpc: TooManyMessages"));
    EXPECT_TRUE(t.a.Net().InRoom()) << "three refusals are forgiven";
    // After this second there are 10 tokens, and the count of refusals is down from 3 to 2.
    t.h.Now() += 1.0;  // ten more tokens; the refusals wear off by one
    t.Send(10);
    EXPECT_EQ(t.b.Calls("Hit").size(), 30u);
    t.Send(10);  // no tokens left: 2 + 10 refusals
    ASSERT_EQ(t.a.Count("ConnectionLost"), 1u);
    EXPECT_EQ(t.a.Last("ConnectionLost")->cause, int(Cause::TooManyMessages));
    // Still 30: none of the last ten calls got through before the drop.
    EXPECT_EQ(t.b.Calls("Hit").size(), 30u);
}

TEST(Quota, BytesOverTheRateAreRefused) {
    ServiceLimits limits;
    limits.bytesPerSecond = 2000;  // bursts of 4000
    Pair t(limits);
    ASSERT_TRUE(t.Enter());
    t.h.Now() += 10;
    // The first call takes over 3000 of the 4000 bytes. The second needs as much again with less
    // than 1000 left, so it is refused.
    t.Send(1, RpcTarget::All, 3000);
    t.Send(1, RpcTarget::All, 3000);
    EXPECT_EQ(t.b.Calls("Hit").size(), 1u);
    EXPECT_TRUE(Logged(t.aLog, "TooManyBytes"));
    // Two seconds at 2000 bytes refill the full 4000, enough for one more call of this size.
    t.h.Now() += 2;
    t.Send(1, RpcTarget::All, 3000);
    EXPECT_EQ(t.b.Calls("Hit").size(), 2u);
}

TEST(Quota, HonestPlayIsNeverRefused) {
    // The limits are the defaults, so this test fails if they are ever set below what normal play
    // needs.
    Pair t(ServiceLimits{});
    ASSERT_TRUE(t.Enter());
    int v = t.a.Net().Instantiate("NetPlayer", {}, {});
    // Ten seconds of two 20 Hz streams (state and placement) while firing a shotgun ten times
    // a second: five hits, the shot and a projectile each time.
    for (int tick = 0; tick < 200; ++tick) {
        t.h.Now() += 0.05;
        t.a.Net().SendStream(v, {Value(int32_t(tick)), Value(uint8_t(3)), Value(true)});
        t.a.Net().SendStream(v, {Value(Vector3(1, 2, 3))});
        // Every second tick is ten times a second. Each of these sends 7 calls, so with the 40
        // stream packets the peer sends about 110 messages a second. Over 200 ticks that makes 100
        // shots of 5 hits, the 500 expected below.
        if (tick % 2 == 0) {
            for (int hit = 0; hit < 5; ++hit)
                t.a.Net().Rpc(v, "TakeDamage", RpcTarget::All,
                              {Value(int32_t(2500)), Value(int32_t(v)), Value(uint8_t(3)),
                               Value(uint8_t(0))});
            t.a.Net().Rpc(v, "PlayFireRPC", RpcTarget::All, {});
            t.a.Net().Rpc(
                v, "SpawnGranade", RpcTarget::All,
                {Value(Vector3()), Value(Vector3()), Value(Vector3()), Value(uint8_t(1))});
        }
        t.a.Net().Flush();
        t.h.Step();
    }
    EXPECT_EQ(t.b.Calls("TakeDamage").size(), 500u);
    EXPECT_FALSE(Logged(t.aLog, "refused"));
    EXPECT_TRUE(t.a.Net().InRoom());
}

TEST(Quota, BufferedCallsAreHeldToThePeersAndTheRoomsQuota) {
    ServiceLimits limits;
    limits.maxBufferedPerPeer = 3;
    limits.maxBufferedBytesPerRoom = 10 * 1024;
    Pair t(limits);
    ASSERT_TRUE(t.Enter());
    // Three calls fill the peer's quota. The other two are refused as a whole, so B does not see
    // them and the buffer does not hold them.
    t.Send(5, RpcTarget::AllBuffered);
    EXPECT_EQ(t.b.Calls("Hit").size(), 3u) << "refused calls are not relayed either";
    EXPECT_EQ(t.h.Core().BufferedCount(nettest::kVersion, "R"), 3u);
    EXPECT_TRUE(Logged(t.aLog, "BufferFull"));
    // Per-peer bytes are a quota too.
    ServiceLimits bytes;
    bytes.maxBufferedBytesPerPeer = 5000;
    Pair u(bytes);
    ASSERT_TRUE(u.Enter());
    // Two payloads of 2000 fit into 5000 bytes; a third would bring the total to more than 6000.
    u.Send(3, RpcTarget::AllBuffered, 2000);
    EXPECT_EQ(u.h.Core().BufferedCount(nettest::kVersion, "R"), 2u);
    // The room's bytes: the oldest calls go, others' quotas are untouched.
    t.b.Net().SetLogger([](const std::string&) {});
    // Three calls of 4000 bytes come to more than the room's 10240, yet their number stays within
    // B's own quota of three. So the room's limit is what acts here, and it trims the buffer
    // instead of refusing the call.
    for (int i = 0; i < 3; ++i)
        t.b.Net().Rpc(8, "Big", RpcTarget::AllBuffered, {Value(ByteArray(4000, 2))});
    t.b.Net().Flush();
    t.h.Step();
    EXPECT_LE(t.h.Core().BufferedBytes(), 10u * 1024);
    EXPECT_EQ(t.a.Calls("Big").size(), 3u) << "relayed; only the buffer is trimmed";
    EXPECT_TRUE(Logged(t.h.ServerLog(), "call buffer full"));
}

TEST(Quota, AFloodOfBigBufferedCallsKeepsTheServersMemoryBounded) {
    ServiceLimits limits;
    // With the rates this high no call is refused for speed, and the buffer quotas have to do all
    // the work.
    limits.messagesPerSecond = 1e9;  // only the buffer quotas hold the flood
    limits.bytesPerSecond = 1e12;
    Harness h(false, limits);
    std::vector<ScriptedPeer*> peers;
    for (int i = 0; i < 10; ++i) {
        peers.push_back(&h.Peer("P" + std::to_string(i)));
        peers.back()->Net().SetLogger([](const std::string&) {});
        ASSERT_TRUE(h.Enter(*peers.back(), "R"));
    }
    // 50 rounds of 10 peers with 10 calls of 14 KB offer about 70 MB in all. The limit is checked
    // after each round, so a peak in the middle cannot go unnoticed.
    for (int round = 0; round < 50; ++round) {
        for (auto* p : peers) {
            for (int i = 0; i < 10; ++i)
                p->Net().Rpc(5, "Spam", RpcTarget::AllBuffered,
                             ValueList(4, Value(ByteArray(3500, 3))));  // 14 KB
            p->Net().Flush();
        }
        h.Step();
        ASSERT_LE(h.Core().BufferedBytes(), limits.maxBufferedBytesPerRoom);
    }
    // Shows that the buffer really filled up. Without this, a server that buffered nothing would
    // pass the check above.
    EXPECT_GT(h.Core().BufferedBytes(), limits.maxBufferedBytesPerRoom / 2);
    for (auto* p : peers) p->Net().LeaveRoom();
    h.Step();
    h.Step();
    EXPECT_EQ(h.Core().RoomCount(), 0u);
    EXPECT_EQ(h.Core().BufferedBytes(), 0u) << "freed with the room";
}

// Joiners get the buffered bytes themselves, not a copy each.
TEST(Quota, JoinersShareTheBufferedBytes) {
    // A host that delivers nothing and only notes where the shared bytes lie in memory. Equal
    // addresses mean the same buffer, which comparing the contents could not prove.
    struct Host : ServiceHost {
        std::map<PeerId, std::vector<const uint8_t*>> shared;
        void Send(PeerId, std::span<const uint8_t>, Channel) override {}
        void SendShared(PeerId p, const std::shared_ptr<const std::vector<uint8_t>>& b,
                        Channel) override {
            shared[p].push_back(b->data());
        }
        void Drop(PeerId, Cause) override {}
    } host;
    RoomService core(host, [] { return 0.0; });
    auto hello =
        Encode(Msg(MsgKind::Hello, {I(kProtocolVersion), std::string("v"), std::string("p")}));
    auto join = Encode(Msg(MsgKind::JoinOrCreate,
                           {std::string("R"), I(10), Hashtable{}, std::vector<std::string>{}}));
    // Peer 1 opens the room, loads the level and leaves four calls in the buffer. Peers 2 and 3
    // only join, so whatever is shared with them comes from joining.
    for (PeerId id = 1; id <= 3; ++id) {
        core.OnPeerConnected(id);
        core.OnPeerMessage(id, hello, Channel::Reliable);
        if (id == 1) {
            core.OnPeerMessage(id, join, Channel::Reliable);
            core.OnPeerMessage(id, Encode(Msg(MsgKind::LoadLevel, {std::string("Arena")})),
                               Channel::Reliable);
            for (int i = 0; i < 4; ++i)
                core.OnPeerMessage(id,
                                   Encode(Msg(MsgKind::Rpc, {I(5), std::string("OnPickup"), I(1),
                                                             ValueList{Value(int16_t(i))}})),
                                   Channel::Reliable);
        } else {
            core.OnPeerMessage(id, join, Channel::Reliable);
        }
    }
    // Checked first, because two empty lists would also compare equal.
    ASSERT_EQ(host.shared[2].size(), 4u);
    EXPECT_EQ(host.shared[2], host.shared[3]);
}

TEST(Quota, APeerThatNeverShakesHandsIsDroppedAtTheDeadline) {
    Harness h(false);
    // A bare transport with no client above it: it opens a connection and never sends a Hello.
    struct Silent : LoopbackTransport {
        using LoopbackTransport::LoopbackTransport;
    };
    // Cuts off the nine characters of "loopback:", as the transport takes only the name after it.
    Silent t(h.Address().substr(9));
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(h.Core().PeerCount(), 1u);
    // 4.9 seconds is just inside the deadline and the next step to 5.1 just past it. The clock
    // alone drops nobody; the check is made in Tick.
    h.Now() += 4.9;
    h.Core().Tick();
    EXPECT_EQ(h.Core().PeerCount(), 1u);
    h.Now() += 0.2;
    h.Core().Tick();
    EXPECT_EQ(h.Core().PeerCount(), 0u);
    std::vector<TransportEvent> evs;
    t.Poll(evs);
    ASSERT_FALSE(evs.empty());
    EXPECT_EQ(evs.back().kind, TransportEvent::Kind::Closed);
    EXPECT_EQ(evs.back().cause, Cause::HandshakeTimeout);
    // A peer that shook hands is not affected.
    auto& a = h.Peer("A");
    ASSERT_TRUE(h.Connect(a));
    // Far beyond the deadline, so a peer still held to it would be gone.
    h.Now() += 100;
    h.Core().Tick();
    EXPECT_EQ(h.Core().PeerCount(), 1u);
}

TEST(Quota, OneAddressHoldsAtMostItsShareOfConnections) {
    ServiceLimits limits;
    limits.maxPeersPerAddress = 2;
    Harness h(true, limits);
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& c = h.Peer("C");
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(h.Connect(b));
    ASSERT_TRUE(c.Connect(h.Address(), nettest::kVersion));
    // The third connection from the same address is turned away with a cause the client can
    // report, not left to time out.
    ASSERT_TRUE(h.Until([&] { return c.Count("FailedToConnect") == 1; }));
    EXPECT_EQ(c.Last("FailedToConnect")->cause, int(Cause::TooManyConnections));
    // A slot that frees up can be taken again.
    a.Net().Disconnect();
    h.Step();
    auto& d = h.Peer("D");
    // One peer left means that A's slot is free and B still holds its own. D must wait for this,
    // or it could be refused like C.
    ASSERT_TRUE(h.Until([&] { return h.Core().PeerCount() == 1; }));
    ASSERT_TRUE(h.Connect(d));
}

TEST(Quota, StateOfAGameVersionGoesWithItsLastRoomAndPeer) {
    Harness h(false);
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    // Each peer uses a version of its own, so the room name "R" stands for 40 separate rooms.
    for (int i = 0; i < 40; ++i) {
        auto p = std::make_unique<ScriptedPeer>("P");
        ClientSettings s;
        ASSERT_TRUE(p->Connect(h.Address(), "v" + std::to_string(i)));
        // These peers are made here and not by the harness, so the test pumps them itself.
        for (int k = 0; k < 4; ++k) p->Pump();
        // Entering the lobby as well gives each version more state that has to go with it.
        p->Net().JoinLobby();
        p->JoinOrCreate("R");
        for (int k = 0; k < 4; ++k) p->Pump();
        peers.push_back(std::move(p));
    }
    EXPECT_EQ(h.Core().VersionCount(), 40u);
    EXPECT_EQ(h.Core().RoomCount(), 40u);
    for (auto& p : peers) p->Net().Disconnect();
    h.Core().Tick();
    EXPECT_EQ(h.Core().VersionCount(), 0u);
    EXPECT_EQ(h.Core().RoomCount(), 0u);
}

}  // namespace
