// The client and room service together, run once in-process and once over UDP.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "harness.h"

using namespace net;
using nettest::Harness;
using nettest::Without;

namespace {

// Searches the whole server log kept so far for a line containing text. It looks once and does not
// wait, so call it after a step that proves the server has already handled the message in
// question.
bool ServerLogged(const Harness& h, std::string_view text) {
    const auto& lines = h.ServerLog();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The bool parameter picks the transport: false runs client and server in one process, true runs
// them over UDP. The test framework builds a fresh fixture for each test, so tests can reuse the
// room name "R" and count actor numbers from 1.
class Service : public ::testing::TestWithParam<bool> {
protected:
    // The framework sets the parameter before it constructs the fixture, which is why GetParam()
    // can be used in a member initialiser.
    Harness h{GetParam()};
    // Event kinds that the order checks drop through Without, since they depend on what other
    // peers and the lobby do in the meantime and would make an exact list unstable.
    const std::vector<std::string> noise{"RoomListUpdate", "Rpc", "PlayerEntered", "RoomProps"};
};

TEST_P(Service, ConnectThenLobbyInOrder) {
    auto& a = h.Peer("A");
    ASSERT_TRUE(a.Connect(h.Address(), nettest::kVersion));
    // Goes straight to the client while the first connect is still under way, since no step has
    // run yet. The call must return false and leave the first attempt to finish.
    EXPECT_FALSE(a.Net().Connect(h.Address(), nettest::kVersion)) << "only from disconnected";
    ASSERT_TRUE(h.Until([&] { return a.Count("ConnectedToMaster") == 1; }));
    EXPECT_TRUE(a.Net().IsConnected());
    ASSERT_TRUE(a.Net().JoinLobby());
    ASSERT_TRUE(h.Until([&] { return a.Count("RoomListUpdate") > 0; }));
    // The unfiltered list is compared, so a repeated event or an extra one between these four
    // fails the test too.
    EXPECT_EQ(a.Kinds(), (std::vector<std::string>{"Connected", "ConnectedToMaster", "JoinedLobby",
                                                   "RoomListUpdate"}));
}

TEST_P(Service, CreateThenJoinOrderAndOptionsOfAnExistingRoom) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    // The room does not exist yet, so A's limit of 10 and its WT of 300 become the room's options.
    // B later asks for 4 and 45, values different enough to show whose options were used.
    ASSERT_TRUE(h.Enter(a, "R", 10, {{"WT", Value(300.0f)}}));
    EXPECT_EQ(Without(a.Kinds(), noise), (std::vector<std::string>{"Connected", "ConnectedToMaster",
                                                                   "CreatedRoom", "JoinedRoom"}));
    EXPECT_TRUE(a.Net().IsMasterClient());
    // Actor numbers in a new room start at 1, and other tests here rely on that when they compare
    // a sender with a literal 1 or 2.
    EXPECT_EQ(a.Net().LocalActor(), 1);

    ASSERT_TRUE(h.Enter(b, "R", 4, {{"WT", Value(45.0f)}}));
    // Both peers call the same helper, and only the absence of this event shows that B joined the
    // existing room and did not make one.
    EXPECT_EQ(b.Count("CreatedRoom"), 0u);
    EXPECT_FALSE(b.Net().IsMasterClient());
    EXPECT_EQ(b.Net().LocalActor(), 2);
    // The room's own options hold; the joiner's are ignored.
    EXPECT_EQ(b.Net().CurrentRoom()->maxPlayers, 10);
    EXPECT_EQ(b.Net().CurrentRoom()->customProperties.GetAs<float>("WT"), 300.0f);
    EXPECT_EQ(b.Net().CurrentRoom()->PlayerCount(), 2);
    // B being inside does not mean A has heard of it yet. The notice travels to A separately, so
    // it has to be waited for.
    ASSERT_TRUE(h.Until([&] { return a.Count("PlayerEntered") == 1; }));
    EXPECT_EQ(a.Last("PlayerEntered")->sender, 2);
}

TEST_P(Service, LeaveGoesBackToTheMasterServer) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    // B already logged one ConnectedToMaster when it first connected. Without clearing, the wait
    // below would be met at once by that old entry.
    b.ClearLog();
    ASSERT_TRUE(b.Net().LeaveRoom());
    ASSERT_TRUE(h.Until([&] { return b.Count("ConnectedToMaster") == 1; }));
    ASSERT_TRUE(b.Net().JoinLobby());
    ASSERT_TRUE(h.Until([&] { return b.Count("JoinedLobby") == 1; }));
    // LeftRoom has to come before ConnectedToMaster, so a handler of the second event can take it
    // that the room is gone.
    EXPECT_EQ(Without(b.Kinds(), noise),
              (std::vector<std::string>{"LeftRoom", "ConnectedToMaster", "JoinedLobby"}));
    EXPECT_FALSE(b.Net().InRoom());
    ASSERT_TRUE(h.Until([&] { return a.Count("PlayerLeft") == 1; }));
    // A's own player list must have shrunk from 2 to 1 by the time its PlayerLeft is logged.
    EXPECT_EQ(a.Net().CurrentRoom()->PlayerCount(), 1);
}

TEST_P(Service, DisconnectInARoomReportsOnlyDisconnected) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    b.ClearLog();
    b.Net().Disconnect();
    // Disconnect only starts the change. The state stays at Disconnecting until the next step
    // delivers the event, so a caller gets no callback from inside its own call.
    EXPECT_EQ(b.Net().State(), ConnectionState::Disconnecting);
    h.Step();
    // Compared without the noise filter, so a LeftRoom or a ConnectedToMaster on the way out would
    // fail here.
    EXPECT_EQ(b.Kinds(), (std::vector<std::string>{"Disconnected"}));
    EXPECT_EQ(b.Net().State(), ConnectionState::Disconnected);
    ASSERT_TRUE(h.Until([&] { return a.Count("PlayerLeft") == 1; }));
    // The same client connects again and rejoins, with a new actor number.
    ASSERT_TRUE(h.Enter(b, "R"));
    // A kept the room alive and numbers 1 and 2 were handed out before, so the returning B gets 3.
    // A number is not reused while the room lives, which keeps old messages from being credited to
    // a new player.
    EXPECT_EQ(b.Net().LocalActor(), 3);
    // Coming back makes a new player, with no properties carried over from the earlier stay.
    EXPECT_TRUE(b.Net().LocalPlayer()->customProperties.Empty());
}

TEST_P(Service, AllRunsOnTheSenderAtOnceAndKeepsExactTypes) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    // One value of each kind a call is tested with, chosen to expose narrowing: 200 does not fit a
    // signed byte, 1 << 40 does not fit 32 bits, and the negative numbers show a lost sign.
    ValueList args{Value(true),
                   Value(uint8_t(200)),
                   Value(int16_t(-1)),
                   Value(int32_t(-5)),
                   Value(int64_t(1) << 40),
                   Value(1.5f),
                   Value(2.25),
                   Value("text"),
                   Value(ByteArray{65, 66}),
                   Value(IntArray{1, -2, 3}),
                   Value(Vector3(1, 2, 3)),
                   Value(Quaternion(0, 0, 0, 1))};
    // Counted relative to what is already logged, so calls logged while the peers entered the room
    // do not matter.
    size_t before = a.Count("Rpc");
    ASSERT_TRUE(a.Net().Rpc(7, "Everything", RpcTarget::All, args));
    // No step or pump stands between the call and this check, so the sender's copy can only have
    // run inside Rpc itself.
    ASSERT_EQ(a.Count("Rpc"), before + 1) << "ran before any poll";
    EXPECT_EQ(a.Last("Rpc")->sender, a.Net().LocalActor());
    ASSERT_TRUE(h.Until([&] { return !b.Calls("Everything").empty(); }));
    // Taken as a copy, so it stays valid whatever Calls hands back.
    const auto got = b.Calls("Everything").front();
    EXPECT_EQ(got.sender, 1);
    EXPECT_EQ(got.viewId, 7);
    ASSERT_EQ(got.args.size(), args.size());
    // Sizes are asserted equal first, so the index stays in range for both lists. The index is
    // printed to tell which type failed.
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(got.args[i], args[i]) << i;
    // A zero-argument call arrives with no arguments.
    a.Net().Rpc(7, "Empty", RpcTarget::All, {});
    ASSERT_TRUE(h.Until([&] { return !b.Calls("Empty").empty(); }));
    EXPECT_TRUE(b.Calls("Empty").front().args.empty());
}

TEST_P(Service, MasterClientCallsReachOnlyTheMaster) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& c = h.Peer("C");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Enter(c, "R"));
    b.Net().Rpc(3, "ToMaster", RpcTarget::MasterClient, {Value(int16_t(1001)), Value(uint8_t(7))});
    // Checked before any step, so this covers the local side only: B, not being master, must not
    // run the call on itself.
    EXPECT_TRUE(b.Calls("ToMaster").empty()) << "a non-master does not run it itself";
    ASSERT_TRUE(h.Until([&] { return a.Calls("ToMaster").size() == 1; }));
    EXPECT_EQ(a.Calls("ToMaster")[0].sender, 2);
    a.Net().Rpc(3, "FromMaster", RpcTarget::MasterClient, {});
    EXPECT_EQ(a.Calls("FromMaster").size(), 1u) << "the master runs its own at once";
    // A check that nothing arrived means little until the senders' earlier messages have had time
    // to arrive. Syncing both B and A with C makes sure C would have logged either call by now.
    ASSERT_TRUE(h.Sync(b, c));
    ASSERT_TRUE(h.Sync(a, c));
    EXPECT_TRUE(c.Calls("ToMaster").empty());
    EXPECT_TRUE(c.Calls("FromMaster").empty());
}

TEST_P(Service, OwnPropertyWritesShowAtOnceAndAllCopiesEndOnTheLastWrite) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R", 10, {{"ST", Value(-1.0)}}));
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(a.Net().SetRoomProperties({{"ST", Value(5.0)}}));
    // Read back before any flush or step, so the value comes from A's local copy and not from a
    // server reply.
    EXPECT_EQ(a.Net().CurrentRoom()->customProperties.GetAs<double>("ST"), 5.0);
    ASSERT_TRUE(b.Net().SetRoomProperties({{"ST", Value(7.0)}}));
    EXPECT_EQ(b.Net().CurrentRoom()->customProperties.GetAs<double>("ST"), 7.0);
    // The flush order decides the outcome. A's 5 goes out first and B's 7 second, so the server
    // applies 7 last and both copies must settle there, even though B may see A's older 5 arrive
    // after its own write.
    a.Net().Flush();
    b.Net().Flush();
    ASSERT_TRUE(h.Sync(a, b));
    ASSERT_TRUE(h.Sync(b, a));
    // GetAs yields an empty result when the key is missing or has another type. Comparing with 7.0
    // as well as with each other keeps two empty results from passing.
    auto av = a.Net().CurrentRoom()->customProperties.GetAs<double>("ST");
    auto bv = b.Net().CurrentRoom()->customProperties.GetAs<double>("ST");
    EXPECT_EQ(av, bv);
    EXPECT_EQ(av, 7.0) << "the server took A's write first, so B's is the last";
    // Player properties: another client may write them.
    int actorA = a.Net().LocalActor();
    // The write names the target by actor number, and the owner's own copy has to follow although
    // the owner wrote nothing.
    ASSERT_TRUE(b.Net().SetPlayerProperties(actorA, {{"KillCount", Value(int32_t(3))}}));
    ASSERT_TRUE(h.Until(
        [&] { return a.Net().LocalPlayer()->customProperties.GetAs<int32_t>("KillCount") == 3; }));
}

TEST_P(Service, CompareAndSetCountersLoseNoRaise) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R", 10, {{"RS", Value(int32_t(0))}}));
    ASSERT_TRUE(h.Enter(b, "R"));
    // Both raise from 0 in the same frame; the second write finds 1 and fails.
    auto raise = [](ScriptedPeer& p) {
        int v = *p.Net().CurrentRoom()->customProperties.GetAs<int32_t>("RS");
        // The second table holds the values the server must still find for the write to be
        // applied. Sending v there turns a plain write into a compare-and-set.
        p.Net().SetRoomProperties({{"RS", Value(int32_t(v + 1))}}, {{"RS", Value(int32_t(v))}});
    };
    // No step runs between the two raises, so B still reads 0 although A has already written 1 in
    // its own copy.
    raise(a);
    raise(b);
    a.Net().Flush();
    b.Net().Flush();
    ASSERT_TRUE(h.Until([&] { return b.Count("PropsRejected") == 1; }));
    EXPECT_EQ(a.Count("PropsRejected"), 0u);
    // The rejection carries the value the server holds, and B's room copy must follow it. The
    // retry below then reads 1 and writes 2 on the condition that 1 is still there.
    EXPECT_EQ(b.Last("PropsRejected")->props.GetAs<int32_t>("RS"), 1) << "the value that won";
    raise(b);  // retry from the fresh value
    ASSERT_TRUE(h.Sync(b, a));
    ASSERT_TRUE(h.Sync(a, b));
    // Two raises succeeded from 0, so both copies must show 2. A result of 1 would mean that one
    // raise had overwritten the other.
    EXPECT_EQ(a.Net().CurrentRoom()->customProperties.GetAs<int32_t>("RS"), 2);
    EXPECT_EQ(b.Net().CurrentRoom()->customProperties.GetAs<int32_t>("RS"), 2);
}

TEST_P(Service, LateJoinerReplaysInstantiationsAndBufferedCallsInOrder) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    int view = a.Net().Instantiate("NetPlayer", Vector3(1, 2, 3), Quaternion());
    // A valid view id is positive, so this stops the test before a failed instantiation is used as
    // a target.
    ASSERT_GT(view, 0);
    a.Net().Rpc(view, "ShowTPSMesh", RpcTarget::AllBuffered, {Value(uint8_t(1))});
    // Sent on scene view 12 between two calls on the player's view, so the replay has to keep one
    // order across views and not just within each view.
    a.Net().Rpc(12, "OnPickup", RpcTarget::AllBuffered, {Value(int16_t(view))});
    // Sent to All, not buffered. It must be missing from what B replays.
    a.Net().Rpc(view, "PlayJumpUp", RpcTarget::All, {});
    a.Net().Rpc(view, "ChangeWeapon", RpcTarget::AllBuffered, {Value(uint8_t(4))});
    // Pushes the calls out before B starts to enter, so that B gets them from the buffer and not
    // as live traffic.
    a.Net().Flush();
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Sync(a, b));
    std::vector<std::string> seen;
    // Instantiations and calls go into one list, because what matters is their order relative to
    // each other: a call on a view is of no use before the view exists. The harness's own Marker
    // calls are left out.
    for (const auto& r : b.Log()) {
        if (r.what == "Instantiate") seen.push_back("Instantiate:" + r.name);
        if (r.what == "Rpc" && r.name != "Marker") {
            seen.push_back(r.name);
            EXPECT_EQ(r.sender, 1) << "the sender is kept on replays";
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Instantiate:NetPlayer", "ShowTPSMesh", "OnPickup",
                                              "ChangeWeapon"}));
    // Ownership is rebuilt from the replay as well: the view belongs to actor 1, although B was
    // not present when it was made.
    EXPECT_EQ(b.Net().ViewOwner(view), 1);
    EXPECT_FALSE(b.Net().IsMine(view));
    EXPECT_TRUE(a.Net().IsMine(view));
}

TEST_P(Service, DestroyAndLeaveCleanTheBufferButSceneViewCallsStay) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& c = h.Peer("C");
    // B enters first here, so it is actor 1 and stays on as master when A, actor 2, leaves. That
    // keeps the room and its buffer alive.
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Enter(a, "R"));
    int v1 = a.Net().Instantiate("NetPlayer", {}, {});
    int v2 = a.Net().Instantiate("NetPlayer", {}, {});
    a.Net().Rpc(v1, "ChangeWeapon", RpcTarget::AllBuffered, {Value(uint8_t(1))});
    a.Net().Rpc(v2, "ChangeWeapon", RpcTarget::AllBuffered, {Value(uint8_t(2))});
    a.Net().Rpc(20, "EnablFlag", RpcTarget::AllBuffered, {Value(uint8_t(1))});
    // Takes v1's instantiation and its ChangeWeapon out of the buffer. Five entries were sent, so
    // three remain.
    ASSERT_TRUE(a.Net().Destroy(v1));
    a.Net().Flush();
    ASSERT_TRUE(h.Sync(a, b));
    EXPECT_EQ(h.Core().BufferedCount(nettest::kVersion, "R"), 3u) << "v2, its call, the flag";
    // A leaves: its last object goes on every client, the scene view's call stays.
    a.Net().LeaveRoom();
    ASSERT_TRUE(h.Until([&] { return b.Count("PlayerLeft") == 1; }));
    std::vector<int> destroyed;
    // Collects both removals in order: v1 from the explicit Destroy and v2 from A leaving the
    // room.
    for (const auto& r : b.Log())
        if (r.what == "Destroy") destroyed.push_back(r.viewId);
    EXPECT_EQ(destroyed, (std::vector<int>{v1, v2}));
    EXPECT_TRUE(b.Net().ViewsOf(a.Net().LocalActor()).empty());
    ASSERT_TRUE(h.Enter(c, "R"));
    ASSERT_TRUE(h.Sync(b, c));
    // C arrives after A has gone, so whatever it sees comes from the buffer. Nothing of A's
    // objects may be left there, while the call on scene view 20 must be.
    EXPECT_EQ(c.Count("Instantiate"), 0u);
    EXPECT_TRUE(c.Calls("ChangeWeapon").empty());
    ASSERT_EQ(c.Calls("EnablFlag").size(), 1u);
    EXPECT_EQ(c.Calls("EnablFlag")[0].sender, 2) << "sent by A, who has left";
}

TEST_P(Service, ALatestCallReplacesTheEarlierOneOfItsViewAndNameInTheBuffer) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& c = h.Peer("C");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    int view = a.Net().Instantiate("NetPlayer", {}, {});
    // Three calls with the same view and name, of which the buffer may keep only the last, with
    // argument 3.
    for (int id : {1, 2, 3})
        a.Net().Rpc(view, "ChangeWeapon", RpcTarget::AllBufferedLatest, {Value(uint8_t(id))});
    // The next calls vary one part of the key at a time: the same view with another name, then the
    // same name on view 21. None of them may replace another.
    a.Net().Rpc(20, "OnPickup", RpcTarget::AllBufferedLatest, {Value(int16_t(view))});
    a.Net().Rpc(20, "OnDrop", RpcTarget::AllBufferedLatest, {Value(Vector3(1, 2, 3))});
    a.Net().Rpc(21, "OnPickup", RpcTarget::AllBufferedLatest, {Value(int16_t(view))});
    // A plain buffered call keeps its own entry beside the latest-only ones on the same view.
    a.Net().Rpc(20, "Marked", RpcTarget::AllBuffered, {});
    a.Net().Flush();
    ASSERT_TRUE(h.Sync(a, b));
    // Another sender's call of the same view and name replaces it too, and moves to the end.
    b.Net().Rpc(20, "OnPickup", RpcTarget::AllBufferedLatest, {Value(int16_t(7))});
    b.Net().Flush();
    ASSERT_TRUE(h.Sync(b, a));
    // Live players see every call, as with AllBuffered.
    EXPECT_EQ(b.Calls("ChangeWeapon").size(), 3u);
    // Eight calls and one instantiation were sent. ChangeWeapon shrinks from three entries to one,
    // and B's OnPickup on view 20 takes the place of A's, which leaves six.
    EXPECT_EQ(h.Core().BufferedCount(nettest::kVersion, "R"), 6u)
        << "the player, its weapon, each pickup's and the flag's latest, the plain call";
    ASSERT_TRUE(h.Enter(c, "R"));
    ASSERT_TRUE(h.Sync(a, c));
    std::vector<std::string> seen;
    // Each entry is written as name@view/sender, so one comparison checks order, target and who is
    // credited with the call.
    for (const auto& r : c.Log())
        if (r.what == "Rpc" && r.name != "Marker")
            seen.push_back(r.name + "@" + std::to_string(r.viewId) + "/" +
                           std::to_string(r.sender));
    const std::string v = std::to_string(view), ai = std::to_string(a.Net().LocalActor()),
                      bi = std::to_string(b.Net().LocalActor());
    // OnPickup@20 is last and carries B's number because replacing removes the old entry and
    // appends the new one. It does not overwrite the old one in place.
    EXPECT_EQ(seen, (std::vector<std::string>{"ChangeWeapon@" + v + "/" + ai, "OnDrop@20/" + ai,
                                              "OnPickup@21/" + ai, "Marked@20/" + ai,
                                              "OnPickup@20/" + bi}));
    ASSERT_EQ(c.Calls("ChangeWeapon").size(), 1u);
    EXPECT_EQ(c.Calls("ChangeWeapon")[0].args, (ValueList{Value(uint8_t(3))}));
    // back() is the call on view 20, since the one on view 21 comes earlier in the replay. Its
    // argument 7 is B's.
    EXPECT_EQ(c.Calls("OnPickup").back().args, (ValueList{Value(int16_t(7))}));
    // The player's calls go with it.
    ASSERT_TRUE(a.Net().Destroy(view));
    a.Net().Flush();
    ASSERT_TRUE(h.Sync(a, c));
    // The instantiation and its ChangeWeapon go, so six become four. The OnPickup calls that only
    // mention the view in their argument stay, because cleaning goes by the view a call is
    // addressed to.
    EXPECT_EQ(h.Core().BufferedCount(nettest::kVersion, "R"), 4u);
}

TEST_P(Service, MasterHandsOverToTheLongestPresentPlayer) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& c = h.Peer("C");
    // The order of entry matters: A is master, then B has been present longer than C and is next
    // in line.
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Enter(c, "R"));
    a.Net().Disconnect();
    // Waits for both remaining clients, since each learns of the change from its own message and
    // they may get it in different steps.
    ASSERT_TRUE(
        h.Until([&] { return b.Count("MasterSwitched") == 1 && c.Count("MasterSwitched") == 1; }));
    EXPECT_TRUE(b.Net().IsMasterClient());
    EXPECT_FALSE(c.Net().IsMasterClient());
    // C must name the same new master as B does for itself, or calls to the master would go
    // astray.
    EXPECT_EQ(c.Net().CurrentRoom()->masterClientId, b.Net().LocalActor());
    // MasterClient calls follow the new master.
    c.Net().Rpc(3, "ToMaster", RpcTarget::MasterClient, {});
    ASSERT_TRUE(h.Until([&] { return b.Calls("ToMaster").size() == 1; }));
}

TEST_P(Service, AbruptlyGonePlayersObjectsAreRemovedEverywhere) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& c = h.Peer("C");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Enter(c, "R"));
    // B owns an object and then disconnects without destroying it or leaving the room, so the
    // cleanup has to come from the server.
    int v = b.Net().Instantiate("NetPlayer", {}, {});
    b.Net().Flush();
    // ViewOwner gives 0 for a view the client does not know. Waiting for a nonzero owner proves
    // that both had the object before it is taken away.
    ASSERT_TRUE(h.Until([&] { return a.Net().ViewOwner(v) != 0 && c.Net().ViewOwner(v) != 0; }));
    b.Net().Disconnect();
    ASSERT_TRUE(h.Until([&] { return a.Count("PlayerLeft") == 1 && c.Count("PlayerLeft") == 1; }));
    for (auto* p : {&a, &c}) {
        EXPECT_EQ(p->Net().ViewOwner(v), 0);
        // Last returns null when nothing of that kind was logged, so this guards the access on the
        // next line.
        ASSERT_NE(p->Last("Destroy"), nullptr);
        EXPECT_EQ(p->Last("Destroy")->viewId, v);
    }
}

TEST_P(Service, PausedQueueHoldsRoomTrafficOnly) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    // Pauses delivery on B only. A's messages still reach B's client, but must wait there.
    b.Net().SetMessageQueueRunning(false);
    a.Net().Rpc(5, "Held", RpcTarget::All, {});
    a.Net().SetRoomProperties({{"MD", Value(int32_t(2))}});
    a.Net().Flush();
    // The reliable channel keeps order, so once the server has relayed a later message from
    // A, the held ones sit in B's queue.
    for (int i = 0; i < 2000; ++i) h.Step();
    EXPECT_TRUE(b.Calls("Held").empty());
    // The property change is held along with its event. Room state must not run ahead of the
    // events that announce it.
    EXPECT_FALSE(b.Net().CurrentRoom()->customProperties.Contains("MD"));
    b.Net().SetMessageQueueRunning(true);
    ASSERT_TRUE(h.Until([&] { return b.Calls("Held").size() == 1 && b.Count("RoomProps") >= 1; }));
    EXPECT_EQ(b.Net().CurrentRoom()->customProperties.GetAs<int32_t>("MD"), 2);

    // Connection and lobby events pass a paused queue.
    auto& c = h.Peer("C");
    // Paused before connecting, so connecting and joining the lobby have to succeed with the queue
    // stopped from the very start.
    c.Net().SetMessageQueueRunning(false);
    ASSERT_TRUE(h.Connect(c));
    c.Net().JoinLobby();
    ASSERT_TRUE(h.Until([&] { return c.Count("JoinedLobby") == 1; }));
}

TEST_P(Service, StreamsArriveInOrderFromTheOwnerOnly) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    int v = a.Net().Instantiate("NetPlayer", {}, {});
    a.Net().Flush();
    // B needs to know the view and its owner before the streams start, because they are checked
    // against the owner.
    ASSERT_TRUE(h.Until([&] { return b.Net().ViewOwner(v) != 0; }));
    // The client refuses this itself and reports it through the return value.
    EXPECT_FALSE(b.Net().SendStream(v, {Value(int32_t(9))})) << "not B's view";
    for (int i = 1; i <= 20; ++i) {
        a.Net().SendStream(v, {Value(int32_t(i)), Value(uint8_t(3)), Value(true)});
        a.Net().Flush();
        h.Step();
    }
    // Waits for the value 20 and not for twenty events, since stream packets may be skipped when a
    // newer one is there. The null test comes first because no stream may have arrived yet.
    ASSERT_TRUE(h.Until([&] {
        auto* s = b.Last("Stream");
        return s && *s->args[0].Get<int32_t>() == 20;
    }));
    int last = 0;
    for (const auto& r : b.Log()) {
        if (r.what != "Stream") continue;
        int x = *r.args[0].Get<int32_t>();
        // Strictly greater, so a repeated packet fails as well as an old one. Starting last at 0
        // works because the values begin at 1.
        EXPECT_GT(x, last) << "never older than one already delivered";
        last = x;
        EXPECT_EQ(r.args[1].Type(), ValueType::Byte);
        EXPECT_EQ(r.sender, a.Net().LocalActor());
    }
}

TEST_P(Service, RoomListShowsVisibleRoomsWithLobbyKeysOnly) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& l = h.Peer("L");
    // The last list names the keys shown in the lobby. ST is a room property but not in that list,
    // so it must stay out of the room info.
    ASSERT_TRUE(h.Enter(a, "Open", 10,
                        {{"MN", Value("Oasis")}, {"MD", Value(int32_t(1))}, {"ST", Value(-1.0)}},
                        {"MN", "MD"}));
    ASSERT_TRUE(h.Enter(b, "Hidden", 10, {}, {}));
    b.Net().SetRoomVisible(false);
    b.Net().Flush();
    ASSERT_TRUE(h.Connect(l));
    l.Net().JoinLobby();
    // Waits for the settled list: exactly one room, named Open. Hidden being listed as well would
    // keep the condition false.
    ASSERT_TRUE(h.Until([&] {
        const auto& list = l.Net().RoomList();
        return list.size() == 1 && list[0].name == "Open";
    }));
    // Refers into the client's own list, so it is read before the next step can bring an update.
    const RoomInfo& info = l.Net().RoomList()[0];
    EXPECT_EQ(info.playerCount, 1);
    EXPECT_EQ(info.maxPlayers, 10);
    EXPECT_TRUE(info.isOpen);
    EXPECT_EQ(info.customProperties.GetAs<std::string>("MN"), "Oasis");
    EXPECT_FALSE(info.customProperties.Contains("ST"));
    // A lobby-visible change reaches the list; closing shows as closed.
    a.Net().SetRoomProperties({{"MD", Value(int32_t(3))}});
    a.Net().SetRoomOpen(false);
    a.Net().Flush();
    ASSERT_TRUE(h.Until([&] {
        const auto& list = l.Net().RoomList();
        return list.size() == 1 && list[0].customProperties.GetAs<int32_t>("MD") == 3 &&
               !list[0].isOpen;
    }));
    // A closed room refuses joiners.
    auto& c = h.Peer("C");
    ASSERT_TRUE(h.Connect(c));
    // Enter fails because the join is refused, and the cause tells a closed room apart from a full
    // one.
    ASSERT_FALSE(h.Enter(c, "Open"));
    EXPECT_EQ(c.Last("JoinRoomFailed")->cause, int(Cause::GameClosed));
}

TEST_P(Service, FullRoomRefusesAndGameVersionsNeverMeet) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    auto& old = h.Peer("Old");
    // With a limit of 1, the creator alone fills the room, so B is the first to be refused.
    ASSERT_TRUE(h.Enter(a, "R", 1));
    ASSERT_FALSE(h.Enter(b, "R"));
    EXPECT_EQ(b.Last("JoinRoomFailed")->cause, int(Cause::GameFull));
    // Uses another game version and the same room name "R". If versions shared rooms, this peer
    // would be refused as B was, since the existing "R" is full.
    ASSERT_TRUE(old.Connect(h.Address(), "0.9"));
    ASSERT_TRUE(h.Until([&] { return old.Count("ConnectedToMaster") == 1; }));
    ASSERT_TRUE(h.Enter(old, "R"));
    EXPECT_EQ(old.Count("CreatedRoom"), 1u) << "a room of its own version";
    // Two rooms named "R" exist side by side, one for each version.
    EXPECT_EQ(h.Core().RoomCount(), 2u);
}

TEST_P(Service, JoinerWaitsForTheRoomsSceneAndGetsJoinedAfterItsMapLoaded) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    // A goes through the steps by hand so that the room exists for a while with no scene set,
    // which is the state B has to wait in.
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(a.JoinOrCreate("R"));
    ASSERT_TRUE(h.Until([&] { return a.Count("CreatedRoom") == 1; }));
    std::string bScene = "RoomBrowser";
    std::vector<std::string> loads;
    // The first hook reports which scene the client is in, the second only records a requested
    // load. Both capture by reference, so changing bScene later is enough to act out a finished
    // load.
    b.Net().SetSceneHooks([&] { return bScene; },
                          [&](const std::string& s) { loads.push_back(s); });
    // Has to be set before joining, since it is what makes B follow the room's scene.
    b.Net().automaticallySyncScene = true;
    ASSERT_TRUE(h.Connect(b));
    ASSERT_TRUE(b.JoinOrCreate("R"));
    for (int i = 0; i < 2000; ++i) h.Step();
    EXPECT_FALSE(b.Net().InRoom()) << "held until the creator sets the room's scene";
    a.Net().LoadLevel("Oasis");
    a.Net().Flush();
    // The scene name reaches B, which now counts as in the room, but its JoinedRoom event is still
    // to come.
    ASSERT_TRUE(h.Until([&] { return b.Net().InRoom(); }));
    EXPECT_EQ(loads, (std::vector<std::string>{"Oasis"}));
    // Starting the load stops the queue, so that room events are not delivered into a scene about
    // to be replaced.
    EXPECT_FALSE(b.Net().IsMessageQueueRunning());
    EXPECT_EQ(b.Net().CurrentRoom()->name, "R") << "room state readable before the event";
    for (int i = 0; i < 100; ++i) h.Step();
    // However many steps run, the event waits until the queue is started again.
    EXPECT_EQ(b.Count("JoinedRoom"), 0u);
    bScene = "Oasis";  // the map has loaded; its start runs the queue again
    b.Net().SetMessageQueueRunning(true);
    h.Step();
    EXPECT_EQ(b.Count("JoinedRoom"), 1u);
}

TEST_P(Service, ViewIdsStayInAShortAsPlayersComeAndGo) {
    auto& host = h.Peer("Host");
    ASSERT_TRUE(h.Enter(host, "R"));
    // Both counts are high enough to matter. Ids built as actor number times 1000 plus 1 would
    // give 33001 at actor 33, already past a signed 16-bit value, so number ranges have to be
    // taken over from players who left.
    const int cycles = GetParam() ? 40 : 300;
    int maxId = 0;
    for (int i = 0; i < cycles; ++i) {
        auto& p = h.Peer("P" + std::to_string(i));
        ASSERT_TRUE(h.Enter(p, "R"));
        int v = p.Net().Instantiate("NetPlayer", {}, {});
        ASSERT_GT(v, 0);
        maxId = std::max(maxId, v);
        p.Net().Disconnect();
        // Polls this client alone, so its disconnect is carried through before the next player
        // comes in.
        p.Pump();
    }
    // View ids are passed as int16_t arguments in calls such as OnPickup, whose largest value is
    // 32767.
    EXPECT_LT(maxId, 32768);
    EXPECT_GE(h.Core().PeerCount(), 1u);
}

TEST_P(Service, ASenderCannotClaimAnotherPlayersViewIds) {
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    // B forges an instantiation in A's range (slot 1).
    b.Net().SendRawForTest(Encode(Msg(MsgKind::Instantiate, {I(1001), std::string("NetPlayer"),
                                                             Vector3(), Quaternion()})),
                           Channel::Reliable);
    b.Net().Flush();
    // Claiming an id outside its own range costs B the connection, and not merely the one message.
    ASSERT_TRUE(h.Until([&] { return b.Count("ConnectionLost") == 1; }));
    EXPECT_EQ(b.Last("ConnectionLost")->cause, int(Cause::MalformedMessage));
    EXPECT_EQ(a.Count("Instantiate"), 0u);
    EXPECT_TRUE(ServerLogged(h, "outside the sender's range"));
}

// What a forging peer sends on the raw wire, past the client's own checks: each must reach
// nobody and change nothing on the server.
TEST_P(Service, OnlyOwnersStreamAndDestroyAndOnlyTheMasterLoadsLevels) {
    auto& a = h.Peer("A");  // master, owns v
    auto& b = h.Peer("B");  // forger
    auto& c = h.Peer("C");  // watches
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Enter(c, "R"));
    int v = a.Net().Instantiate("NetPlayer", {}, {});
    a.Net().Flush();
    ASSERT_TRUE(h.Until([&] { return c.Net().ViewOwner(v) != 0 && b.Net().ViewOwner(v) != 0; }));
    // Sends a message as B without the client's checks. Each one is flushed on its own, so the
    // reliable ones reach the server in the order written.
    auto forge = [&](Message m, Channel ch = Channel::Reliable) {
        b.Net().SendRawForTest(Encode(m), ch);
        b.Net().Flush();
    };
    forge(Msg(MsgKind::Stream, {I(v), I(1), ValueList{Value(int32_t(666))}}), Channel::Unreliable);
    forge(Msg(MsgKind::Destroy, {I(v)}));
    // Names A as the player whose objects should go, while the sender is B.
    forge(Msg(MsgKind::DestroyPlayerObjects, {I(a.Net().LocalActor())}));
    forge(Msg(MsgKind::LoadLevel, {std::string("Elsewhere")}));
    // Gives the reliable forgeries time to show up at C. It also shows that B is still connected:
    // these messages are ignored, while a view id outside the sender's range would drop it.
    ASSERT_TRUE(h.Sync(b, c));
    a.Net().SendStream(v, {Value(int32_t(7))});
    a.Net().Flush();
    ASSERT_TRUE(h.Until([&] { return c.Count("Stream") > 0; }))
        << "the owner's stream still arrives";
    // The forged stream went over the unreliable channel, so it is ruled out by looking at each
    // stream C logged: 666 must not be among them.
    for (const auto& r : c.Log()) {
        if (r.what != "Stream") continue;
        EXPECT_EQ(*r.args[0].Get<int32_t>(), 7) << "only the owner's";
    }
    EXPECT_EQ(c.Count("Destroy"), 0u);
    EXPECT_EQ(c.Net().ViewOwner(v), a.Net().LocalActor());
    // "Arena" is the scene the room had before the forged LoadLevel, so the message changed
    // nothing.
    EXPECT_EQ(c.Net().CurrentRoom()->scene, "Arena");
    EXPECT_TRUE(ServerLogged(h, "may not destroy"));
    // The checks let the rightful sender through.
    a.Net().LoadLevel("Next");
    // Sent after LoadLevel on purpose: once C has seen the Destroy, the earlier scene change has
    // arrived too and can be checked without another wait.
    ASSERT_TRUE(a.Net().Destroy(v));
    a.Net().Flush();
    ASSERT_TRUE(h.Until([&] { return c.Count("Destroy") == 1; }));
    EXPECT_EQ(c.Net().CurrentRoom()->scene, "Next");
}

TEST_P(Service, CallsOnViewIdsOutsideEveryRangeDropTheSender) {
    auto& a = h.Peer("A");
    ASSERT_TRUE(h.Enter(a, "R"));
    // 1000 falls in the gap between the scene views, where 999 is still accepted below, and the
    // first player's range, which starts at 1001. 32001 and 40000 lie above the last range. A new
    // peer is needed each time because the previous one was dropped.
    for (int view : {1000, 32001, 40000}) {
        auto& b = h.Peer("B" + std::to_string(view));
        ASSERT_TRUE(h.Enter(b, "R"));
        b.Net().SendRawForTest(Encode(Msg(MsgKind::Rpc, {I(view), std::string("OnPickup"), I(1),
                                                         ValueList{Value(int16_t(1))}})),
                               Channel::Reliable);
        b.Net().Flush();
        ASSERT_TRUE(h.Until([&] { return b.Count("ConnectionLost") == 1; })) << view;
        EXPECT_EQ(b.Last("ConnectionLost")->cause, int(Cause::MalformedMessage));
    }
    EXPECT_TRUE(ServerLogged(h, "outside every range"));
    EXPECT_EQ(a.Calls("OnPickup").size(), 0u);
    // The refused calls must not be kept either, or a later joiner would be sent them.
    EXPECT_EQ(h.Core().BufferedCount(nettest::kVersion, "R"), 0u);
    // A scene view's call is relayed.
    auto& c = h.Peer("C");
    ASSERT_TRUE(h.Enter(c, "R"));
    c.Net().Rpc(999, "OnPickup", RpcTarget::All, {Value(int16_t(1))});
    c.Net().Flush();
    ASSERT_TRUE(h.Until([&] { return a.Calls("OnPickup").size() == 1; }));
}

// Runs each parameterised test twice and names the runs Loopback and Udp, so a failure shows at
// once which transport it belongs to.
INSTANTIATE_TEST_SUITE_P(Transports, Service, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Udp" : "Loopback"; });

// ---- loopback only: what needs a controlled clock or an exact delivery moment ----

TEST(ServiceLoopback, StreamPacketsWaitingTogetherDeliverOnlyTheLatest) {
    Harness h(false);
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    int v = a.Net().Instantiate("NetPlayer", {}, {});
    a.Net().Flush();
    // Lets B learn of the view before the streams are sent.
    h.Step();
    for (int i = 1; i <= 3; ++i) {
        a.Net().SendStream(v, {Value(int32_t(i))});
        a.Net().Flush();
    }
    // The first time B is polled since the three sends, so it finds 1, 2 and 3 waiting together.
    // It must deliver 3 alone, because the older states are already out of date.
    b.Pump();
    ASSERT_EQ(b.Count("Stream"), 1u);
    EXPECT_EQ(*b.Last("Stream")->args[0].Get<int32_t>(), 3);
}

TEST(ServiceLoopback, ServerTimeIsSharedAndNeverGoesBack) {
    Harness h(false);
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    // 1.0e9 seconds are 1.0e12 milliseconds, while an unsigned 32-bit counter ends near 4.3e9. A
    // time squeezed through such a counter would come out wrong.
    h.Now() = 1.0e9;  // far beyond any 32-bit millisecond counter
    ASSERT_TRUE(h.Enter(a, "R"));
    // B connects 3.5 seconds after A, so the equal times below show that the clock does not start
    // at each client's own connect.
    h.Now() += 3.5;
    ASSERT_TRUE(h.Enter(b, "R"));
    h.Now() += 0.25;
    EXPECT_DOUBLE_EQ(a.Net().ServerTime(), b.Net().ServerTime());
    EXPECT_DOUBLE_EQ(a.Net().ServerTime(), 1.0e9 + 3.75);
    double t = a.Net().ServerTime();
    // After the local clock moves back a second, the reported time may stand still but must not
    // fall below t, since callers measure durations with it.
    h.Now() -= 1.0;  // a local clock step back
    EXPECT_GE(a.Net().ServerTime(), t);
}

TEST(ServiceLoopback, ConnectFailuresAndBadAddresses) {
    // A bare client with no server behind it: the failures below come from Connect's own return
    // value, with no polling.
    Client c;
    EXPECT_FALSE(c.Connect("loopback:nobody-here", nettest::kVersion));
    EXPECT_FALSE(c.Connect("host:notaport", nettest::kVersion));
    // Ports are 16 bits wide, so 70000 is out of range although it is a number.
    EXPECT_FALSE(c.Connect("host:70000", nettest::kVersion));
    EXPECT_FALSE(c.Connect("bad host;rm:1", nettest::kVersion));
    // A refused address leaves the client as it was, ready for another attempt.
    EXPECT_EQ(c.State(), ConnectionState::Disconnected);
    Address a;
    // No port is given, so the default one is filled in.
    ASSERT_TRUE(ParseAddress("127.0.0.1", a));
    EXPECT_EQ(a.port, 5055);
    ASSERT_TRUE(ParseAddress("loopback:", a));
    EXPECT_TRUE(a.loopback);
}

TEST(ServiceLoopback, ProtocolMismatchFailsTheConnect) {
    Harness h(false);
    auto& a = h.Peer("A");
    // A transport that speaks an older protocol in its handshake.
    class OldTransport : public LoopbackTransport {
    public:
        using LoopbackTransport::LoopbackTransport;
        // Works on a copy because the incoming bytes are read-only. Only the Hello is altered, in
        // the byte after its kind; other messages pass through unchanged.
        void Send(std::span<const uint8_t> bytes, Channel ch) override {
            std::vector<uint8_t> b(bytes.begin(), bytes.end());
            if (!b.empty() && b[0] == uint8_t(MsgKind::Hello)) b[1] = 0x7F;
            LoopbackTransport::Send(b, ch);
        }
    };
    // substr(9) cuts off "loopback:", which is nine characters long, because the transport takes
    // the bare endpoint name.
    ASSERT_TRUE(a.Net().Connect(std::make_unique<OldTransport>(h.Address().substr(9)), "1"));
    ASSERT_TRUE(h.Until([&] { return a.Count("FailedToConnect") == 1; }));
    EXPECT_EQ(a.Last("FailedToConnect")->cause, int(Cause::ProtocolMismatch));
    // The refusal comes during the handshake, so the client must report a failed connect and not a
    // connection that was made and then lost.
    EXPECT_EQ(a.Count("Connected"), 0u);
    EXPECT_EQ(a.Net().State(), ConnectionState::Disconnected);
}

TEST(ServiceLoopback, AFullCallBufferDropsItsOldestCallsButKeepsInstantiations) {
    ServiceLimits limits;
    // Room for three entries. The instantiation takes one, calls 1 and 2 fill the rest, then call
    // 3 pushes out 1 and call 4 pushes out 2.
    limits.maxBufferedPerRoom = 3;
    Harness h(false, limits);
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    int v = a.Net().Instantiate("NetPlayer", {}, {});
    for (int i = 1; i <= 4; ++i)
        a.Net().Rpc(20, "OnPickup", RpcTarget::AllBuffered, {Value(int16_t(i))});
    a.Net().Flush();
    ASSERT_TRUE(h.Enter(b, "R"));
    h.Step();
    // The instantiation is the oldest entry, yet it survives. Dropping it would leave B without
    // the object.
    EXPECT_EQ(b.Net().ViewOwner(v), a.Net().LocalActor());
    std::vector<int> replayed;
    for (const auto& r : b.Calls("OnPickup")) replayed.push_back(*r.args[0].Get<int16_t>());
    EXPECT_EQ(replayed, (std::vector<int>{3, 4}));
    EXPECT_TRUE(a.Net().InRoom()) << "nobody is dropped for it";
}

TEST(ServiceLoopback, ReplacedCallsNeverFillAPeersBufferQuota) {
    ServiceLimits limits;
    // Just enough for the instantiation and one call, so a quota that also counted replaced calls
    // would be used up by the second of the fifty.
    limits.maxBufferedPerPeer = 2;
    Harness h(false, limits);
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    int v = a.Net().Instantiate("NetPlayer", {}, {});
    for (int i = 0; i < 50; ++i)
        a.Net().Rpc(v, "ChangeWeapon", RpcTarget::AllBufferedLatest, {Value(uint8_t(i % 9))});
    a.Net().Flush();
    ASSERT_TRUE(h.Enter(b, "R"));
    ASSERT_TRUE(h.Sync(a, b));
    EXPECT_EQ(h.Core().BufferedCount(nettest::kVersion, "R"), 2u) << "the player and one call";
    ASSERT_EQ(b.Calls("ChangeWeapon").size(), 1u);
    // The last call has i = 49, and 49 % 9 is 4, so the kept weapon is 4.
    EXPECT_EQ(b.Calls("ChangeWeapon")[0].args, (ValueList{Value(uint8_t(49 % 9))}));
}

TEST(ServiceLoopback, AnUnreadableServerMessageLosesTheConnection) {
    // A transport whose server answers the handshake, then sends garbage.
    class Scripted : public ClientTransport {
    public:
        bool Open() override { return true; }
        void Send(std::span<const uint8_t>, Channel) override {}
        void Close() override {}
        // Hands out one event per poll: the connection, the welcome, then a RoomList that breaks
        // off after its second byte. Later polls add nothing.
        void Poll(std::vector<TransportEvent>& out) override {
            if (step_ == 0)
                out.push_back(
                    {TransportEvent::Kind::Connected, {}, Channel::Reliable, Cause::None});
            if (step_ == 1)
                out.push_back({TransportEvent::Kind::Received, Encode(Msg(MsgKind::Welcome, {5.0})),
                               Channel::Reliable, Cause::None});
            if (step_ == 2)
                out.push_back({TransportEvent::Kind::Received,
                               {uint8_t(MsgKind::RoomList), 9},
                               Channel::Reliable,
                               Cause::None});
            ++step_;
        }

    private:
        int step_ = 0;
    };
    // Used without a harness, so nothing else drives this peer and each Pump below is exactly one
    // poll of the scripted transport.
    ScriptedPeer p("P");
    std::vector<std::string> log;
    p.Net().SetLogger([&](const std::string& s) { log.push_back(s); });
    ASSERT_TRUE(p.Net().Connect(std::make_unique<Scripted>(), "1"));
    // Three polls deliver the script, and the fourth gives the client a chance to report anything
    // further.
    for (int i = 0; i < 4; ++i) p.Pump();
    EXPECT_EQ(p.Kinds(), (std::vector<std::string>{"Connected", "ConnectedToMaster",
                                                   "ConnectionLost", "Disconnected"}));
    // This cause marks a message the client could not read. A message the server rejects shows up
    // as MalformedMessage instead.
    EXPECT_EQ(p.Last("ConnectionLost")->cause, int(Cause::InternalReceiveException));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("truncated"), std::string::npos);
}

TEST(ServiceLoopback, PropertyTablesAreHeldToTheirLimits) {
    Harness h(false);
    auto& a = h.Peer("A");
    auto& b = h.Peer("B");
    ASSERT_TRUE(h.Enter(a, "R"));
    ASSERT_TRUE(h.Enter(b, "R"));
    // Many small writes that together pass the size budget drop the writer.
    for (int i = 0; i < 40; ++i)
        b.Net().SetRoomProperties({{"k" + std::to_string(i), Value(std::string(300, 'x'))}});
    // 40 values of 300 characters make 12000 in total. Each write is small, so only a check on the
    // whole table can catch them.
    b.Net().Flush();
    h.Step();
    ASSERT_EQ(b.Count("ConnectionLost"), 1u);
    EXPECT_TRUE(ServerLogged(h, "over their size limit"));
    // A creation whose table is over the size budget is refused, not half made.
    auto& c = h.Peer("C");
    Hashtable big;
    // 60 values of 200 characters, again 12000, but this time within a single creation request.
    for (int i = 0; i < 60; ++i) big.Set("p" + std::to_string(i), Value(std::string(200, 'y')));
    ASSERT_FALSE(h.Enter(c, "Big", 10, big));
    ASSERT_NE(c.Last("CreateRoomFailed"), nullptr);
    EXPECT_EQ(c.Last("CreateRoomFailed")->cause, int(Cause::InvalidOperation));
    // Only "R" exists, so the refused creation left no room behind.
    EXPECT_EQ(h.Core().RoomCount(), 1u);
    // A shares the room with the dropped writer and must not be affected by it.
    EXPECT_TRUE(a.Net().InRoom());
}

}  // namespace
