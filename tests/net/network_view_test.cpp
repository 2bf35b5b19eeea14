// Network views inside the engine: instantiation, dispatch by name and exact types, the
// 20 Hz stream and scene synchronisation, against scripted peers on the in-process server.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/net/network_transform.h"
#include "platform/net/scripted_peer.h"
#include "tests/support/test_world.h"

using namespace net;

namespace {

// What the component handlers below write down and the tests read back. It lives outside the
// components, so it outlasts a destroyed object and gathers calls from every copy in the scene.
// SetUp replaces it with a fresh one for each test.
struct Calls {
    std::vector<std::string> names;
    std::vector<int> senders;
    int streamInt = 0;
    uint8_t streamByte = 0;
    // Raised only after both values of a stream were read. A zero here beside a changed streamInt
    // means the read broke off in between.
    int streamsRead = 0;
    // Stays -1 until some Probe's Awake has run.
    int awakeViewId = -1;
    bool awakeMine = false;
};
Calls g;

// The component under test. Its handlers write their name and argument into g as one string, such
// as "TakeByte:5", so one comparison checks both that the call arrived and what it carried.
class Probe : public NetworkBehaviour {
public:
    // Reads the view during Awake itself, because a look at the view after Instantiate returns
    // could not tell whether the id was set in time. Each new Probe overwrites the last values.
    void Awake() override {
        g.awakeViewId = networkView()->viewID();
        g.awakeMine = networkView()->IsMine();
    }
    // The string is the name a caller sends, and the handler's parameters fix the argument types
    // that match. A third argument limits who may send the call; without one, a call from any peer
    // runs.
    void BindRpcs(RpcTable& t) override {
        t.Add("TakeByte", &Probe::TakeByte);
        t.Add("Empty", &Probe::Empty);
        t.Add("WithInfo", &Probe::WithInfo);
        t.Add("OnPickup", &Probe::OnPickup);
        t.Add("OwnerOnly", &Probe::OwnerOnly, SentBy::Owner);
        t.Add("MasterOnly", &Probe::MasterOnly, SentBy::MasterClient);
    }
    // One method serves both directions, so the two branches must keep the same order and the same
    // types: an int32_t, then a uint8_t.
    void OnSerializeView(Stream& s, const MessageInfo&) override {
        if (s.IsWriting()) {
            s.SendNext(int32_t(42));
            s.SendNext(uint8_t(7));
        } else {
            g.streamInt = s.ReceiveNext<int32_t>();
            g.streamByte = s.ReceiveNext<uint8_t>();
            ++g.streamsRead;
        }
    }
    void TakeByte(uint8_t b) { g.names.push_back("TakeByte:" + std::to_string(b)); }
    void Empty() { g.names.push_back("Empty"); }
    // The MessageInfo is not an argument of the call. A caller sends only the int32_t, and the
    // receiving side supplies the sender.
    void WithInfo(int32_t, const MessageInfo& info) {
        g.names.push_back("WithInfo");
        g.senders.push_back(info.senderActor);
    }
    void OnPickup(int16_t id) { g.names.push_back("OnPickup:" + std::to_string(id)); }
    void OwnerOnly(int32_t v) { g.names.push_back("OwnerOnly:" + std::to_string(v)); }
    void MasterOnly(int32_t v, const MessageInfo& info) {
        g.names.push_back("MasterOnly:" + std::to_string(v));
        g.senders.push_back(info.senderActor);
    }
};

// A scene object whose call only the master client may send.
class Flag : public NetworkBehaviour {
public:
    void BindRpcs(RpcTable& t) override { t.Add("Capture", &Flag::Capture, SentBy::MasterClient); }
    void Capture(int32_t v, const MessageInfo& info) {
        g.names.push_back("Capture:" + std::to_string(v));
        g.senders.push_back(info.senderActor);
    }
};

class DerivedProbe : public Probe {
public:
    void BindRpcs(RpcTable& t) override {
        // The base's names are bound by this call. Without it the table would hold Extra alone,
        // and calls such as TakeByte would find no handler.
        Probe::BindRpcs(t);
        t.Add("Extra", &DerivedProbe::Extra);
    }
    void Extra() { g.names.push_back("Extra"); }
};

// Runs the game client in a test world beside scripted peers that join the same room. HostRoom
// makes the game client the room's first member, Join adds peers, and Step moves everything
// forward.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        // g is global, so calls recorded by an earlier test would still be in it without this.
        g = Calls{};
        engine::SceneManager::Register("Lobby", [] {});
        engine::SceneManager::Register("Map", [] {});
        engine::Templates::Register("NetPlayer", [] {
            auto* go = engine::GameObject::Create("NetPlayer");
            auto* v = go->AddComponent<NetworkView>();
            // Observing the component puts its OnSerializeView into the view's stream. Calls do
            // not need it: the Flag component further down is never observed and still receives
            // its own.
            v->Observe(go->AddComponent<DerivedProbe>());
            return go;
        });
        engine::Templates::Register("Mover", [] {
            auto* go = engine::GameObject::Create("Mover");
            auto* v = go->AddComponent<NetworkView>();
            v->Observe(go->AddComponent<NetworkTransform>());
            return go;
        });
        engine::SceneManager::LoadScene("Lobby");
        world.Step();
    }
    // Each round runs one frame of the game and then lets every peer pump once. A request and its
    // answer may need several rounds, so callers step more than once after most actions.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.Step();
            for (auto* p : peers) p->Pump();
        }
    }
    // The game client creates room "R" on the map "Map".
    void HostRoom() {
        Network::SetAutoJoinLobby(false);
        // In a helper, a failed ASSERT returns from the helper only; the test that called HostRoom
        // carries on after it.
        ASSERT_TRUE(Network::ConnectUsingSettings("1.0"));
        Step(2);
        ASSERT_TRUE(Network::IsConnectedAndReady());
        RoomOptions o;
        o.maxPlayers = 10;
        ASSERT_TRUE(Network::GetClient().JoinOrCreateRoom("R", o));
        Step(2);
        ASSERT_TRUE(Network::InRoom());
        Network::LoadLevel("Map");
        Step(2);
        // Set by hand because the "Map" scene registered in SetUp has an empty body. Tests where
        // the game client follows a peer's scene do this in a scene-loaded callback instead.
        Network::SetMessageQueueRunning(true);
        Step();
        ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "Map");
    }
    // Connects a peer, enters it into room "R" and returns it ready to send. The checks are EXPECT
    // because ASSERT needs a function that returns void. The reference stays valid when more peers
    // join, since the vector moves only the owning pointers, not the peers.
    ScriptedPeer& Join(const std::string& nick) {
        owned.push_back(std::make_unique<ScriptedPeer>(nick));
        auto& p = *owned.back();
        peers.push_back(&p);
        EXPECT_TRUE(p.Connect("loopback:", "1.0"));
        Step(2);
        EXPECT_TRUE(p.JoinOrCreate("R"));
        Step(3);
        EXPECT_TRUE(p.Net().InRoom());
        return p;
    }

    // Declared before the peers, so it is destroyed after them.
    TestWorld world;
    std::vector<std::unique_ptr<ScriptedPeer>> owned;
    // The peers that Step pumps. A peer that is only in owned would stay alive but never be
    // pumped.
    std::vector<ScriptedPeer*> peers;
};

TEST_F(Binding, InstantiateSetsTheViewBeforeAwakeAndReachesEveryone) {
    HostRoom();
    engine::GameObject* go = Network::Instantiate("NetPlayer", {1, 0, 0}, {});
    ASSERT_NE(go, nullptr);
    auto* view = go->GetComponent<NetworkView>();
    EXPECT_EQ(g.awakeViewId, view->viewID()) << "the id is known inside Awake";
    EXPECT_TRUE(g.awakeMine);
    EXPECT_EQ(view->viewID(), 1001);
    EXPECT_EQ(Network::FindView(view->viewID()), view);
    // P joins after the object was made, so the Instantiate it receives must be one delivered to
    // late joiners.
    auto& p = Join("P");
    Step();
    ASSERT_NE(p.Last("Instantiate"), nullptr);
    EXPECT_EQ(p.Last("Instantiate")->name, "NetPlayer");
    EXPECT_EQ(p.Last("Instantiate")->viewId, view->viewID());
}

TEST_F(Binding, CallsReachHandlersOnlyOnAnExactNameAndTypeMatch) {
    HostRoom();
    auto* view = Network::Instantiate("NetPlayer", {}, {})->GetComponent<NetworkView>();
    auto& p = Join("P");
    int id = view->viewID();
    struct Case {
        const char* name;
        ValueList args;
        const char* expect;  // nullptr: must not arrive
    };
    // Good and bad calls stand side by side: the same name with the same number, first in the
    // declared type and then in a wider one. The value 1002 fits an int16_t, so only the type can
    // be the reason for refusing the int32_t.
    std::vector<Case> cases = {
        {"TakeByte", {Value(uint8_t(5))}, "TakeByte:5"},
        {"TakeByte", {Value(int32_t(5))}, nullptr},  // an int where a byte is declared
        {"Empty", {}, "Empty"},
        {"Empty", {Value(true)}, nullptr},
        {"OnPickup", {Value(int16_t(1002))}, "OnPickup:1002"},
        {"OnPickup", {Value(int32_t(1002))}, nullptr},
        {"Extra", {}, "Extra"},  // the derived class's own, beside its base's
        {"Missing", {}, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each case, otherwise the error logged by one refused call would satisfy the
        // check of the next.
        g.names.clear();
        engine::Log::ClearCaptured();
        p.Net().Rpc(id, c.name, RpcTarget::All, c.args);
        Step(2);
        if (c.expect) {
            EXPECT_EQ(g.names, std::vector<std::string>{c.expect}) << c.name;
        } else {
            EXPECT_TRUE(g.names.empty()) << c.name;
            EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "No handler for call"));
        }
    }
    p.Net().Rpc(id, "WithInfo", RpcTarget::All, {Value(int32_t(1))});
    Step(2);
    // None of the cases above calls WithInfo, so this sender is the only one recorded.
    EXPECT_EQ(g.senders, std::vector<int>{p.Net().LocalActor()}) << "the stamped sender";
}

TEST_F(Binding, SenderRulesDropOtherSendersCallsBeforeTheirHandler) {
    HostRoom();  // the game client is master and owns its player
    auto* view = Network::Instantiate("NetPlayer", {}, {})->GetComponent<NetworkView>();
    auto& p = Join("P");
    // Now each side owns one view, while the game client alone is master. That keeps the two rules
    // apart: P can be owner without being master, and the game client can be master without being
    // owner.
    int pView = p.Net().Instantiate("NetPlayer", {}, {});
    Step(2);
    ASSERT_NE(Network::FindView(pView), nullptr);
    struct Case {
        bool fromPeer;
        int view;
        const char* name;
        const char* expect;  // nullptr: dropped
    };
    const std::vector<Case> cases = {
        {true, view->viewID(), "OwnerOnly", nullptr},  // not P's view
        {true, view->viewID(), "MasterOnly", nullptr},
        {true, pView, "OwnerOnly", "OwnerOnly:1"},
        {true, pView, "MasterOnly", nullptr},  // P owns it but is not master
        {false, view->viewID(), "OwnerOnly", "OwnerOnly:1"},
        {false, pView, "OwnerOnly", nullptr},
        {false, pView, "MasterOnly", "MasterOnly:1"},
    };
    for (const auto& c : cases) {
        g.names.clear();
        engine::Log::ClearCaptured();
        // Both routes send the same int32_t of 1, so an accepted call reads "OwnerOnly:1" or
        // "MasterOnly:1" whichever side sent it.
        if (c.fromPeer)
            p.Net().Rpc(c.view, c.name, RpcTarget::All, {Value(int32_t(1))});
        else
            Network::FindView(c.view)->RPC(c.name, RpcTarget::All, int32_t(1));
        Step(2);
        std::string what = std::string(c.name) + (c.fromPeer ? " from the peer" : " from here");
        if (c.expect) {
            EXPECT_EQ(g.names, std::vector<std::string>{c.expect}) << what;
        } else {
            EXPECT_TRUE(g.names.empty()) << what;
            // A call dropped by its sender rule did find its handler. This tells such a drop apart
            // from a failed lookup, which would leave g.names just as empty.
            EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Error, "No handler")) << what;
        }
    }
    // A peer that keeps sending is logged once per call name.
    engine::Log::ClearCaptured();
    // The first case of the table already logged P's OwnerOnly, and that line has just been
    // cleared. Any warning found now would be a second one for the same sender and name.
    g.names.clear();
    for (int i = 0; i < 5; ++i)
        p.Net().Rpc(view->viewID(), "OwnerOnly", RpcTarget::All, {Value(int32_t(2))});
    Step(2);
    EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Warning, "Dropped call"))
        << "already logged for this sender and name";
    auto& q = Join("Q");
    q.Net().Rpc(view->viewID(), "OwnerOnly", RpcTarget::All, {Value(int32_t(2))});
    Step(2);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Dropped call \"OwnerOnly\""))
        << "another sender is logged again";
    // Covers all six calls since the last clear, five from P and one from Q: the silent drops are
    // drops as well.
    EXPECT_TRUE(g.names.empty());
}

TEST_F(Binding, BufferedCallsAreJudgedByWhatTheirSenderWasWhenSent) {
    engine::SceneManager::Register("FlagMap", [] {
        auto* go = engine::GameObject::Create("Flag");
        // A fixed id, unlike that of an instantiated object, so the peers can address the flag as
        // 5 without being told.
        go->AddComponent<NetworkView>()->SetViewID(5);
        go->AddComponent<Flag>();
    });
    // Unlike Join, this does not wait until the peer is in the room; the caller steps and checks
    // for itself.
    auto peer = [&](const std::string& nick) -> ScriptedPeer& {
        owned.push_back(std::make_unique<ScriptedPeer>(nick));
        peers.push_back(owned.back().get());
        EXPECT_TRUE(owned.back()->Connect("loopback:", "1.0"));
        Step(2);
        EXPECT_TRUE(owned.back()->JoinOrCreate("R"));
        return *owned.back();
    };
    // First into the room, so it is the master until it leaves.
    auto& host = peer("Host");
    Step(2);
    host.Net().LoadLevel("FlagMap");
    host.Net().SetMessageQueueRunning(true);
    Step();
    auto& b = peer("B");
    Step(3);
    ASSERT_TRUE(b.Net().InRoom());
    // Taken while both are in the room, since the host is gone by the time the senders are
    // compared.
    int hostActor = host.Net().LocalActor(), bActor = b.Net().LocalActor();
    // The values 1, 2 and 3 tell the three buffered calls apart in the final check. The game
    // client is not connected yet, so it can learn of them only from the buffer.
    host.Net().Rpc(5, "Capture", RpcTarget::AllBuffered, {Value(int32_t(1))});
    b.Net().Rpc(5, "Capture", RpcTarget::AllBuffered, {Value(int32_t(2))});  // not master
    Step(2);
    host.Net().LeaveRoom();  // B becomes master
    Step(3);
    ASSERT_TRUE(b.Net().IsMasterClient());
    // The same peer and the same call as the refused one, but sent as master, so this one counts.
    b.Net().Rpc(5, "Capture", RpcTarget::AllBuffered, {Value(int32_t(3))});
    Step(2);

    // The game client joins late and replays the buffer.
    engine::SceneManager::AddSceneLoaded([](const std::string& s, engine::LoadSceneMode) {
        if (s != "Lobby") Network::SetMessageQueueRunning(true);
    });
    Network::SetAutoJoinLobby(false);
    // Makes the game client load the room's scene by itself. The flag with id 5 exists only there,
    // so the buffered calls have nothing to run on before that scene is loaded.
    Network::SetAutomaticallySyncScene(true);
    ASSERT_TRUE(Network::ConnectUsingSettings("1.0"));
    Step(2);
    ASSERT_TRUE(Network::GetClient().JoinOrCreateRoom("R", {}));
    Step(6);
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "FlagMap");
    // When the buffer is replayed B is master and the host has left. Judging by the present roles
    // would give "Capture:2" and "Capture:3" instead.
    EXPECT_EQ(g.names, (std::vector<std::string>{"Capture:1", "Capture:3"}))
        << "the first master's call stays valid after it left; B's early one never was";
    EXPECT_EQ(g.senders, (std::vector<int>{hostActor, bActor})) << "original senders kept";
}

TEST_F(Binding, CallsToAllRunOnTheSenderAtOnce) {
    HostRoom();
    auto* view = Network::Instantiate("NetPlayer", {}, {})->GetComponent<NetworkView>();
    ASSERT_TRUE(view->RPC("TakeByte", RpcTarget::All, uint8_t(9)));
    // There is no Step between the call and this check, so the handler must have run inside RPC
    // itself.
    EXPECT_EQ(g.names, std::vector<std::string>{"TakeByte:9"});
    ASSERT_TRUE(view->RPC("WithInfo", RpcTarget::AllBuffered, int32_t(3)));
    EXPECT_EQ(g.senders, std::vector<int>{Network::LocalPlayer()->actorNumber});
}

TEST_F(Binding, RemoteObjectsFollowTheirOwnerAndGoWhenItLeaves) {
    HostRoom();
    auto& p = Join("P");
    int id = p.Net().Instantiate("NetPlayer", {0, 2, 0}, {});
    ASSERT_GT(id, 0);
    Step(2);
    NetworkView* v = Network::FindView(id);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->IsMine());
    ASSERT_NE(v->Owner(), nullptr);
    EXPECT_EQ(v->Owner()->actorNumber, p.Net().LocalActor());
    EXPECT_FLOAT_EQ(v->gameObject().transform().Position().y, 2.0f);
    engine::GameObject* go = &v->gameObject();
    // A Ref turns false once its object is destroyed, which the raw pointer could not show.
    engine::Ref<engine::GameObject> ref(go);
    p.Net().LeaveRoom();
    Step(3);
    EXPECT_EQ(Network::FindView(id), nullptr);
    EXPECT_FALSE(ref) << "the copy is destroyed";
}

TEST_F(Binding, OwnStreamsGoOutAtTwentyHertzWhateverTheFrameRate) {
    HostRoom();
    Network::Instantiate("NetPlayer", {}, {});
    auto& p = Join("P");
    // Drops what arrived while joining, so that only the streams of the measured second are
    // counted.
    p.ClearLog();
    Step(60);  // one second at 60 frames a second
    size_t at60 = p.Count("Stream");
    // Twenty are due in one second; one either way allows for where the second starts within a
    // send interval.
    EXPECT_GE(at60, 19u);
    EXPECT_LE(at60, 21u);
    ASSERT_NE(p.Last("Stream"), nullptr);
    // With a single observed component the values stand alone. With two, as in the Soldier test
    // below, part lengths come first.
    EXPECT_EQ(p.Last("Stream")->args, (ValueList{Value(int32_t(42)), Value(uint8_t(7))}));
    p.ClearLog();
    for (int i = 0; i < 144; ++i) {  // one second at 144 frames a second
        // Calls the frame directly, because Step runs the world at its own frame length of a
        // sixtieth of a second. The peer must then be pumped by hand.
        engine::Runtime::Get().Frame(1.0f / 144.0f);
        p.Pump();
    }
    EXPECT_GE(p.Count("Stream"), 19u);
    EXPECT_LE(p.Count("Stream"), 21u);
}

TEST_F(Binding, ARemoteStreamOfTheWrongTypeStopsAtTheBadValue) {
    HostRoom();
    auto& p = Join("P");
    int id = p.Net().Instantiate("NetPlayer", {}, {});
    Step(2);
    ASSERT_NE(Network::FindView(id), nullptr);
    engine::Log::ClearCaptured();
    // The int32_t 11 matches the first read and is stored. The second read wants a uint8_t and
    // fails, so the line that raises streamsRead is never reached.
    p.Net().SendStream(id, {Value(int32_t(11)), Value(int32_t(7))});
    Step(2);
    EXPECT_EQ(g.streamInt, 11) << "read before the bad value, kept";
    EXPECT_EQ(g.streamsRead, 0);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "InvalidCast"));
    // A correct stream afterwards is read in full, so one bad packet does not shut the view off.
    p.Net().SendStream(id, {Value(int32_t(12)), Value(uint8_t(3))});
    Step(2);
    EXPECT_EQ(g.streamsRead, 1);
    EXPECT_EQ(g.streamByte, 3);
}

TEST_F(Binding, AJoinerLoadsTheRoomsMapBeforeItsJoinedEvent) {
    // A peer hosts; the game client joins and follows the room's scene.
    owned.push_back(std::make_unique<ScriptedPeer>("Host"));
    auto& host = *owned.back();
    peers.push_back(&host);
    ASSERT_TRUE(host.Connect("loopback:", "1.0"));
    Step(2);
    host.JoinOrCreate("R");
    Step(2);
    // The room has its map before the game client connects, so the client meets it on joining
    // rather than as a later change.
    host.Net().LoadLevel("Map");
    host.Net().SetMessageQueueRunning(true);
    Step();

    // Notes which scene is active at the moment of the event. Looking after the steps would show
    // "Map" even if the event had come first.
    struct Joined : ClientListener {
        std::string sceneAtJoin;
        void OnJoinedRoom() override { sceneAtJoin = engine::SceneManager::ActiveSceneName(); }
    } joined;
    Network::AddCallbackTarget(&joined);
    // As the game does: a loaded map runs the queue again.
    engine::SceneManager::AddSceneLoaded([](const std::string& s, engine::LoadSceneMode) {
        if (s != "Lobby") Network::SetMessageQueueRunning(true);
    });
    Network::SetAutoJoinLobby(false);
    Network::SetAutomaticallySyncScene(true);
    ASSERT_TRUE(Network::ConnectUsingSettings("1.0"));
    Step(2);
    ASSERT_TRUE(Network::GetClient().JoinOrCreateRoom("R", {}));
    Step(4);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Map");
    EXPECT_EQ(joined.sceneAtJoin, "Map");
    // The listener is a local variable, so it must be taken off the list before it goes out of
    // scope.
    Network::RemoveCallbackTarget(&joined);
}

TEST_F(Binding, TransformSyncPlacesThenInterpolatesRemoteCopies) {
    HostRoom();
    auto& p = Join("P");
    // The owner's side: its stream carries the object's placement and its teleport count.
    engine::GameObject* mine = Network::Instantiate("Mover", {3, 0, 0}, {});
    ASSERT_NE(mine, nullptr);
    p.ClearLog();
    Step(6);
    ASSERT_NE(p.Last("Stream"), nullptr);
    EXPECT_EQ(p.Last("Stream")->args,
              (ValueList{Value(Vector3(3, 0, 0)), Value(Quaternion()), Value(uint8_t(0))}));
    // The count in the stream goes from 0 to 1. A receiver sees a teleport as a change of this
    // number, not as a flag that is on or off.
    mine->GetComponent<NetworkTransform>()->Teleport();
    Step(4);
    EXPECT_EQ(p.Last("Stream")->args[2], Value(uint8_t(1)));

    // A remote copy: the first packet places it at once.
    int id = p.Net().Instantiate("Mover", {}, {});
    Step(2);
    NetworkView* v = Network::FindView(id);
    ASSERT_NE(v, nullptr);
    auto x = [&] { return v->gameObject().transform().Position().x; };
    // Only x and the teleport count vary between packets. Rotation, y and z stay fixed, so x alone
    // tells how the copy moves.
    auto send = [&](float px, uint8_t teleports) {
        p.Net().SendStream(id, {Value(Vector3(px, 1, 2)), Value(Quaternion()), Value(teleports)});
    };
    send(5, 0);
    Step(2);
    EXPECT_FLOAT_EQ(x(), 5.0f);

    // A walk at 20 Hz is played back a little late, smoothly, never past the newest.
    float last = x(), newest = 5;
    bool lagged = false;
    // Ten packets 0.1 apart take x from 5 to 6. Three frames at 60 a second follow each one, which
    // is the 50 ms between packets at 20 Hz.
    for (int i = 1; i <= 10; ++i) {
        newest = 5 + 0.1f * float(i);
        send(newest, 0);
        for (int f = 0; f < 3; ++f) {
            Step();
            EXPECT_GE(x(), last - 1e-5f) << "never back";
            EXPECT_LE(x(), newest + 1e-5f) << "never ahead of what arrived";
            // 0.05 is half the distance between two packets. One frame that trails by more is
            // enough to show that the copy does not simply jump to each new placement.
            lagged |= x() < newest - 0.05f;
            last = x();
        }
    }
    EXPECT_TRUE(lagged) << "shown behind the newest placement";
    EXPECT_GT(x(), 5.3f) << "but following it";
    // Half a second without new packets lets the copy reach the last placement and rest there.
    Step(30);
    EXPECT_NEAR(x(), 6.0f, 1e-4);

    // A jump beyond the snap distance is placed at once; so is a small move that comes with
    // a teleport, while the same move without one is walked.
    struct Case {
        float to;
        uint8_t teleports;
        bool atOnce;
    };
    // The walk ended at 6 with a count of 0. Going to 60 is a jump of 54 and snaps. Going to 61 is
    // one unit, but the count changes to 1, so it is placed at once. Going to 62 is one unit again
    // with the count still 1, so it is walked and must be below 61.5 after two frames.
    for (const Case& c : {Case{60, 0, true}, Case{61, 1, true}, Case{62, 1, false}}) {
        send(c.to, c.teleports);
        Step(2);
        if (c.atOnce)
            EXPECT_FLOAT_EQ(x(), c.to) << c.to;
        else
            EXPECT_LT(x(), c.to - 0.5f) << c.to;
        // Settles each case, so the next one starts from a copy at rest at a known place.
        Step(30);
        EXPECT_NEAR(x(), c.to, 1e-4);
    }
}

TEST_F(Binding, AWrongTypeInGameStateLeavesThePositionReadOfTheSameView) {
    engine::Templates::Register("Soldier", [] {
        auto* go = engine::GameObject::Create("Soldier");
        auto* v = go->AddComponent<NetworkView>();
        v->Observe(go->AddComponent<DerivedProbe>());
        // Observed second, so its values follow the Probe's in the stream.
        v->Observe(go->AddComponent<NetworkTransform>());
        return go;
    });
    HostRoom();
    auto& p = Join("P");
    Network::Instantiate("Soldier", {2, 0, 0}, {});
    p.ClearLog();
    // Four frames last longer than the 50 ms between streams, so at least one has gone out.
    Step(4);
    ASSERT_NE(p.Last("Stream"), nullptr);
    EXPECT_EQ(p.Last("Stream")->args,
              (ValueList{Value(ByteArray{2, 3}), Value(int32_t(42)), Value(uint8_t(7)),
                         Value(Vector3(2, 0, 0)), Value(Quaternion()), Value(uint8_t(0))}))
        << "each component's part length in front";

    int id = p.Net().Instantiate("Soldier", {}, {});
    Step(2);
    NetworkView* v = Network::FindView(id);
    ASSERT_NE(v, nullptr);
    engine::Log::ClearCaptured();
    // The game state's second value is an int where a byte is read.
    p.Net().SendStream(id, {Value(ByteArray{2, 3}), Value(int32_t(11)), Value(int32_t(7)),
                            Value(Vector3(4, 0, 0)), Value(Quaternion()), Value(uint8_t(0))});
    Step(2);
    EXPECT_EQ(g.streamInt, 11) << "read before the bad value, kept";
    EXPECT_EQ(g.streamsRead, 0);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "InvalidCast"));
    // The lengths {2, 3} give the Probe two values and the transform the three after them. The
    // transform's part therefore starts at the same place even though the Probe stopped halfway
    // through its own.
    EXPECT_FLOAT_EQ(v->gameObject().transform().Position().x, 4.0f) << "the position still read";
}

}  // namespace
