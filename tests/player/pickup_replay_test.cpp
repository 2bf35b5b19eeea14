// Takings that race or outlive their taker: two touches of one flag at nearly the same time,
// and an "OnPickup" naming a player who has left, live and replayed to a joiner. Only the
// latest taking stays buffered, so it has to name what the others ended with.
#include "match/MapScenes.h"
#include "match/PickupFlag.h"
#include "match/TimedPickup.h"
#include "platform/physics/physics.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Vector3;

class PickupReplay : public PlayerTest {
protected:
    static PickupFlag* Red() { return PickupFlag::GetFlag(Team::Red); }
    static bool Shown(const PickupBase* p) {
        return p->gameObject().GetComponent<engine::Renderer>()->Enabled();
    }
    // A peer's player on a side, its body shown.
    NetPlayer* Player(net::ScriptedPeer& p, Team team, Vector3 at) {
        NetPlayer* other = PeerPlayer(p, at);
        p.Net().SetPlayerProperties(p.Net().LocalActor(), {{"Team", Value(int32_t(team))}});
        Send(p, ViewOf(other), "ShowTPSMesh", Look(1, 1, -1, -1, -1));
        return other;
    }
    static void Touch(net::ScriptedPeer& by, int pickupView, int playerView) {
        by.Net().Rpc(pickupView, "OnPickup", net::RpcTarget::AllBufferedLatest,
                     {Value(int16_t(playerView))});
    }
    // The player views named by the "OnPickup" calls a peer saw on that view, in order.
    static std::vector<int> Named(const net::ScriptedPeer& p, int view) {
        std::vector<int> out;
        for (const auto& r : p.Calls("OnPickup"))
            if (const int16_t* v = r.args.at(0).Get<int16_t>(); v && r.viewId == view)
                out.push_back(*v);
        return out;
    }
    static TimedPickup* Box() {
        net::NetworkView* v = net::Network::FindView(MapScenes::kFirstPickupViewId);
        return v ? v->gameObject().GetComponent<TimedPickup>() : nullptr;
    }
    // A peer joins, makes its player, and leaves: the view id of a player who has left.
    int LeaverView() {
        net::ScriptedPeer& gone = PeerJoin("Gone");
        const int view = PeerPlayer(gone)->networkView()->viewID();
        gone.Net().LeaveRoom();
        EXPECT_TRUE(StepUntil([&] { return !net::Network::FindView(view); }));
        return view;
    }
    size_t Taken() const {
        size_t n = 0;
        for (const auto& e : Of("flag")) n += e["state"] == "taken";
        return n;
    }
};

TEST_F(PickupReplay, OfTwoTouchesTheFirstTakesTheFlagAndAJoinerReplaysThatCarrier) {
    Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    net::ScriptedPeer& q = PeerJoin("Q");
    NetPlayer* a = Player(p, Team::Blue, {3, 0, 3});
    NetPlayer* b = Player(q, Team::Blue, {-3, 0, 3});
    // Both arrive before a late update could move the flag off its base.
    Touch(p, MapScenes::kRedFlagViewId, ViewOf(a));
    Touch(q, MapScenes::kRedFlagViewId, ViewOf(b));
    SyncFrom(p);
    SyncFrom(q);
    Step(2);
    EXPECT_TRUE(Red()->IsCarried());
    EXPECT_EQ(Red()->m_CarryingPlayer.Get(), a) << "the second touch found it carried";
    EXPECT_EQ(Taken(), 1u);
    EXPECT_EQ(Named(q, MapScenes::kRedFlagViewId).back(), ViewOf(a))
        << "the master states the carrier after the refused touch";
    net::ScriptedPeer& late = PeerJoin("Late");
    SyncFrom(late);
    EXPECT_EQ(Named(late, MapScenes::kRedFlagViewId), std::vector<int>{ViewOf(a)});
}

TEST_F(PickupReplay, AClientThatLetTheOtherTouchWinFollowsTheMastersCarrier) {
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Arena", kFlags), "Arena");
    net::ScriptedPeer& p = PeerJoin("P");
    net::ScriptedPeer& q = PeerJoin("Q");
    ToLobby();
    connector->CreateRoom("R", "Arena", kFlags, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([] { return Red() != nullptr && net::Network::InRoom(); }));
    ASSERT_FALSE(net::Network::IsMasterClient());
    NetPlayer* a = Player(p, Team::Blue, {3, 0, 3});
    NetPlayer* b = Player(q, Team::Blue, {-3, 0, 3});
    Touch(p, MapScenes::kRedFlagViewId, ViewOf(a));
    SyncFrom(p);
    Touch(q, MapScenes::kRedFlagViewId, ViewOf(b));
    SyncFrom(q);
    ASSERT_EQ(Red()->m_CarryingPlayer.Get(), a);
    // The master ran B's touch first, and says so.
    Touch(host, MapScenes::kRedFlagViewId, ViewOf(b));
    SyncFrom(host);
    Step(2);
    EXPECT_EQ(Red()->m_CarryingPlayer.Get(), b);
    EXPECT_FALSE(Shown(Red()));
    EXPECT_NEAR(Vector3::Distance(Red()->transform().Position(), b->transform().Position()), 0,
                1e-3);
    ASSERT_NE(engine::GameObject::Find("CarriedFlag"), nullptr);
    EXPECT_TRUE(engine::GameObject::Find("CarriedFlag")
                    ->transform()
                    .IsChildOf(PC(b).m_ThirdPersonAnim->transform()))
        << "on the new carrier's back";
    EXPECT_EQ(engine::Object::FindObjectsOfType<PickupFlag>().size(), 2u);
    // Another client's word does not move it.
    Touch(p, MapScenes::kRedFlagViewId, ViewOf(a));
    SyncFrom(p);
    EXPECT_EQ(Red()->m_CarryingPlayer.Get(), b);
}

TEST_F(PickupReplay, ATakingByAPlayerWhoHasLeftHidesTheBoxAndLeavesTheFlagAtHome) {
    Play(kFlags, Team::Red);
    net::ScriptedPeer& q = PeerJoin("Q");
    const int gone = LeaverView();
    TimedPickup* box = Box();
    ASSERT_NE(box, nullptr);
    // Q saw the touch before it saw the leave.
    Touch(q, box->networkView()->viewID(), gone);
    Touch(q, MapScenes::kRedFlagViewId, gone);
    SyncFrom(q);
    EXPECT_TRUE(box->m_IsPickedUp);
    EXPECT_FALSE(Shown(box));
    ASSERT_EQ(Of("pickup").size(), 1u);
    EXPECT_EQ(Of("pickup")[0]["actor"], 0) << "nobody here to name";
    EXPECT_FALSE(Red()->IsCarried());
    EXPECT_TRUE(Red()->IsHome());
    EXPECT_TRUE(Shown(Red()));
    // Q ran its own call first and may have given the flag away: the master says where it is.
    Step(2);
    SyncFrom(q);
    const auto drops = q.Calls("OnDrop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].viewId, MapScenes::kRedFlagViewId);
    const net::Vector3* at = drops[0].args.at(0).Get<net::Vector3>();
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(Vector3::Distance(Vector3(*at), Red()->HomePosition()), 0, 1e-3);
}

TEST_F(PickupReplay, AJoinerReplayingATakingByAPlayerWhoHasLeftEndsWhereTheOthersAre) {
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Arena", kFlags), "Arena");
    net::ScriptedPeer& p = PeerJoin("P");
    const int player = p.Net().Instantiate(PlayerRig::kTemplateName, {2, 0, 2}, {});
    p.Net().SetPlayerProperties(p.Net().LocalActor(), {{"Team", Value(int32_t(1))}});
    host.Net().Rpc(MapScenes::kRedFlagViewId, "EnablFlag", net::RpcTarget::AllBufferedLatest,
                   {Value(uint8_t(1))});
    Touch(host, MapScenes::kFirstPickupViewId, player);
    Touch(host, MapScenes::kRedFlagViewId, player);
    Step(3);
    p.Net().LeaveRoom();
    // The host dropped the flag where its carrier was last seen.
    host.Net().Rpc(MapScenes::kRedFlagViewId, "OnDrop", net::RpcTarget::AllBufferedLatest,
                   {Value(net::Vector3(2, 0, 2))});
    Step(2);
    ToLobby();
    connector->CreateRoom("R", "Arena", kFlags, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([] { return Box() != nullptr && Red() != nullptr; }));
    Step(3);
    EXPECT_EQ(net::Network::FindView(player), nullptr);
    EXPECT_TRUE(Box()->m_IsPickedUp) << "as the others have it";
    EXPECT_FALSE(Shown(Box()));
    EXPECT_FALSE(Red()->IsCarried());
    EXPECT_TRUE(Shown(Red()));
    EXPECT_NEAR(Vector3::Distance(Red()->transform().Position(), {2, 0, 2}), 0, 1e-3);
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

TEST_F(PickupReplay, AReplayedReturnBeforeTheFlagsStartLeavesItOnItsBase) {
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Arena", kFlags), "Arena");
    // The master's first return, kept for joiners.
    host.Net().Rpc(MapScenes::kRedFlagViewId, "OnReturn", net::RpcTarget::AllBufferedLatest, {});
    const int player = host.Net().Instantiate(PlayerRig::kTemplateName, {}, {});
    host.Net().SetPlayerProperties(host.Net().LocalActor(), {{"Team", Value(int32_t(1))}});
    Step(2);
    ToLobby();
    connector->CreateRoom("R", "Arena", kFlags, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(player) != nullptr; }));
    Step(3);
    ASSERT_NE(Red(), nullptr);
    const Vector3 base = engine::GameObject::Find("RedFlagBase")->transform().Position();
    EXPECT_NEAR(Vector3::Distance(Red()->transform().Position(), base), 0.25f, 1e-3);
    EXPECT_NEAR(Vector3::Distance(Red()->HomePosition(), base), 0.25f, 1e-3);
    EXPECT_TRUE(Red()->IsHome());
    EXPECT_FALSE(Red()->IsCarried()) << "a body made at the origin finds no flag there";
}

}  // namespace
}  // namespace playertest
