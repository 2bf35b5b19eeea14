// The room's average level "RL": level reports, the once-a-second upkeep and the round-end
// clear, all on the master client.
#include <cmath>

#include "match/MatchMakerController.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

using engine::Log;
using engine::LogLevel;

// Hosts a room with the game client as master, lets scripted peers send level reports and compares
// the stored average with the list of recorded views. Report sends an RPC to the scene's
// MatchMakerController, which adds the view to m_PlayerLevelLinker and folds the level into the
// room property. The upkeep takes a level out again once its view is gone. Host must run before
// Player, since the peer joins the room it creates. The last test turns the roles round and makes
// a peer the master.
class MatchMaker : public MatchTest {
protected:
    static float RoomLevel() { return *Props().GetAs<float>(RoomProperty::RoomLevel); }
    static MatchMakerController& MM() { return *MatchMakerController::_Instance; }
    // No list and an empty list both give 0; where the difference matters, m_PlayerLevelLinker is
    // checked itself.
    static size_t Entries() {
        return MM().m_PlayerLevelLinker ? MM().m_PlayerLevelLinker->size() : 0;
    }
    // A peer in the room with its own networked player.
    std::pair<net::ScriptedPeer*, int> Player(const std::string& nick) {
        // The fixture's list owns the peer, so the returned pointer stays good when later joins
        // make that vector grow.
        net::ScriptedPeer& p = PeerJoin(nick);
        int id = p.Net().Instantiate("NetPlayer", {}, {});
        EXPECT_GT(id, 0);
        EXPECT_TRUE(StepUntil([&] { return net::Network::FindView(id) != nullptr; }));
        return {&p, id};
    }
    void Report(net::ScriptedPeer& from, int viewId, int level) {
        // The arguments must go out as int16 and uint8; with other types the call reaches no
        // handler.
        from.Net().Rpc(MapScenes::kMatchMakerViewId, "SetPlayerLevelToRoom",
                       net::RpcTarget::MasterClient,
                       {net::Value(int16_t(viewId)), net::Value(uint8_t(level))});
        SyncFrom(from);
    }
};

TEST_F(MatchMaker, ReportsAverageTheLevelsOfTheScenesPlayers) {
    Host("Arena", 1);
    ASSERT_NE(net::Network::Instantiate("NetPlayer", {}, {}), nullptr);
    auto [a, idA] = Player("A");
    auto [b, idB] = Player("B");

    // The divisor is the number of players in the scene, not of reports: (0 * 2 + 30) / 3 = 10.
    Report(*a, idA, 30);  // three players, no level yet: the -1 counts as 0
    EXPECT_FLOAT_EQ(RoomLevel(), 10.0f);
    Report(*a, idA, 30);
    EXPECT_EQ(Entries(), 1u) << "the same view counts once";
    EXPECT_FLOAT_EQ(RoomLevel(), 10.0f);

    Report(*b, idB, 20);
    EXPECT_EQ(Entries(), 2u);
    EXPECT_FLOAT_EQ(RoomLevel(), (10.0f * 2 + 20) / 3);

    // B leaves: the next upkeep takes its level out once.
    const float before = RoomLevel();
    b->Net().LeaveRoom();
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(idB) == nullptr; }));
    world.StepSeconds(1.1f);
    EXPECT_EQ(Entries(), 1u);
    // Two players are left, so 13.33 * 2 - 20 is divided by 2 - 1, which gives about 6.67.
    EXPECT_FLOAT_EQ(RoomLevel(), (before * 2 - 20) / 1);
    const float after = RoomLevel();
    world.StepSeconds(2.1f);
    EXPECT_FLOAT_EQ(RoomLevel(), after) << "taken out once";
}

TEST_F(MatchMaker, AReportIsAcceptedOnlyFromTheOwnerOfTheReportedView) {
    Host("Arena", 1);
    engine::GameObject* own = net::Network::Instantiate("NetPlayer", {}, {});
    const int ownId = own->GetComponent<net::NetworkView>()->viewID();
    auto [a, idA] = Player("A");
    auto [b, idB] = Player("B");
    (void)idA;
    // In turn: another peer's player, the master's player, an id that no view has, and a scene
    // object that is no player.
    for (int viewId : {idB, ownId, 4242, MapScenes::kGameModeViewId}) {
        SCOPED_TRACE(viewId);
        Log::ClearCaptured();
        Report(*a, viewId, 90);
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, "report ignored"));
        EXPECT_EQ(Entries(), 0u);
        EXPECT_FLOAT_EQ(RoomLevel(), -1.0f);
    }
    // A report of the wrong types reaches no handler at all.
    a->Net().Rpc(MapScenes::kMatchMakerViewId, "SetPlayerLevelToRoom", net::RpcTarget::MasterClient,
                 {net::Value(int32_t(idA)), net::Value(int32_t(90))});
    // Without this wait the list could be empty just because the call had not arrived yet.
    SyncFrom(*a);
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(MatchMaker, TheUpkeepNeverDividesByZeroNorWritesANaN) {
    Host("Arena", 1);
    ASSERT_NE(net::Network::Instantiate("NetPlayer", {}, {}), nullptr);
    auto [a, idA] = Player("A");
    Report(*a, idA, 40);
    EXPECT_FLOAT_EQ(RoomLevel(), 20.0f);
    // A leaves: one networked player is left while a recorded one is gone.
    a->Net().LeaveRoom();
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(idA) == nullptr; }));
    // With one player left the divisor would be 1 - 1 = 0, so the entry is dropped but the average
    // is not recomputed.
    world.StepSeconds(2.1f);
    EXPECT_EQ(Entries(), 0u);
    EXPECT_TRUE(std::isfinite(RoomLevel()));
    EXPECT_FLOAT_EQ(RoomLevel(), 20.0f) << "nothing to divide by: the average stays";

    // A stored NaN is never folded into a write.
    Game().SetRoomProperties({{RoomProperty::RoomLevel, net::Value(std::nanf(""))}});
    MM().m_PlayerLevelLinker = std::vector<PlayerLevelLinker>{{1, 5}};
    Log::ClearCaptured();
    world.StepSeconds(1.1f);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "UpdateRoomLevel"));
    EXPECT_TRUE(std::isnan(RoomLevel())) << "left as it was";
    // One player is in the scene, so (0 * 0 + 30) / 1 = 30. A NaN used as it is would survive even
    // the factor 0.
    MM().UpdateRoomProps(7, 30);
    EXPECT_FLOAT_EQ(RoomLevel(), 30.0f) << "an unreadable average counts as none";
}

TEST_F(MatchMaker, TheMastersOwnReportReachesItsOwnMatchMaker) {
    Host("Arena", 1);
    engine::GameObject* own = net::Network::Instantiate("NetPlayer", {}, {});
    const int id = own->GetComponent<net::NetworkView>()->viewID();
    net::NetworkView* mm = net::Network::FindView(MapScenes::kMatchMakerViewId);
    ASSERT_TRUE(
        mm->RPC("SetPlayerLevelToRoom", net::RpcTarget::MasterClient, int16_t(id), uint8_t(17)));
    ASSERT_TRUE(StepUntil([] { return Entries() == 1; }, 30));
    EXPECT_FLOAT_EQ(RoomLevel(), 17.0f);
}

TEST_F(MatchMaker, AReportWithNoPlayerInTheSceneWritesNothing) {
    Host("Arena", 1);
    // No player was instantiated, so the count to divide by is 0 and the call must end in an error
    // with the -1 untouched.
    MM().UpdateRoomProps(1001, 30);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "UpdateRoomProps"));
    EXPECT_FLOAT_EQ(RoomLevel(), -1.0f);
}

TEST_F(MatchMaker, TheUpkeepWritesOnlyWhenTheStoredValueIsNotTheWholeAverage) {
    Host("Arena", 1);
    engine::GameObject* own = net::Network::Instantiate("NetPlayer", {}, {});
    const int ownId = own->GetComponent<net::NetworkView>()->viewID();
    net::ScriptedPeer& watcher = PeerJoin("W");
    const int me = Game().LocalActor();
    // The recorded view exists, so the upkeep has nothing to take out and the stored value alone
    // decides whether it writes.
    MM().m_PlayerLevelLinker = std::vector<PlayerLevelLinker>{{ownId, 12}};

    auto seen = [&](float v) {
        return StepUntil(
            [&] { return watcher.Net().CurrentRoom()->customProperties.GetAs<float>("RL") == v; });
    };
    Game().SetRoomProperties({{RoomProperty::RoomLevel, net::Value(12.0f)}});
    ASSERT_TRUE(seen(12.0f));
    // The test's own write comes from the same actor and is counted too, so the watcher must have
    // seen it before the baseline is taken.
    const size_t base = WritesSeen(watcher, RoomProperty::RoomLevel, me);
    world.StepSeconds(3.0f);
    Step(3);
    EXPECT_EQ(WritesSeen(watcher, RoomProperty::RoomLevel, me), base) << "12.0: nothing";

    Game().SetRoomProperties({{RoomProperty::RoomLevel, net::Value(12.5f)}});
    ASSERT_TRUE(seen(12.5f));
    const size_t before = WritesSeen(watcher, RoomProperty::RoomLevel, me);
    world.StepSeconds(3.0f);
    Step(3);
    const size_t writes = WritesSeen(watcher, RoomProperty::RoomLevel, me) - before;
    // Three seconds hold three upkeeps; a fourth may fall into the window, depending on where the
    // timer stood and on the extra frames.
    EXPECT_GE(writes, 3u) << "12.5: written every second";
    EXPECT_LE(writes, 4u);
    EXPECT_FLOAT_EQ(RoomLevel(), 12.5f);
}

TEST_F(MatchMaker, ClearPlayerListWritesZeroAndDropsTheList) {
    Host("Arena", 1);
    ASSERT_NE(net::Network::Instantiate("NetPlayer", {}, {}), nullptr);
    auto [a, idA] = Player("A");
    a->Net().Rpc(MapScenes::kMatchMakerViewId, "ClearPlayerList", net::RpcTarget::MasterClient, {});
    SyncFrom(*a);
    EXPECT_FLOAT_EQ(RoomLevel(), -1.0f) << "no list: nothing";
    Report(*a, idA, 50);
    ASSERT_EQ(Entries(), 1u);
    a->Net().Rpc(MapScenes::kMatchMakerViewId, "ClearPlayerList", net::RpcTarget::MasterClient, {});
    SyncFrom(*a);
    EXPECT_FALSE(MM().m_PlayerLevelLinker.has_value());
    // A clear leaves 0 and not the -1 of a new room. Comparing the optional itself also fails if
    // the key is gone.
    EXPECT_EQ(Props().GetAs<float>(RoomProperty::RoomLevel), 0.0f);
    Report(*a, idA, 50);
    EXPECT_EQ(Entries(), 1u) << "the next report starts a new list";
}

TEST_F(MatchMaker, WeeklyAndBattleRoyaleRoomsRunNoUpkeep) {
    struct Case {
        const char* map;
        int mode;
        bool weekly, pubg, upkeep;
    };
    for (const Case& c : {Case{"Arena", 1, false, false, true}, Case{"Town", 1, true, false, false},
                          Case{"Rizaza", 4, false, true, false}}) {
        SCOPED_TRACE(c.map);
        // Each case needs a fresh engine, because Host connects from the start; SetUp then
        // registers the scenes and fetches the connector again.
        engine::Runtime::Get().Reset();
        SetUp();
        Host(c.map, c.mode, 300, c.weekly, c.pubg);
        EXPECT_EQ(MM().IsInvoking("UpdateRoomLevel"), c.upkeep);
    }
}

TEST_F(MatchMaker, OnlyTheMasterRecords) {
    // The peer creates "R" first and so is its master; the game client's CreateRoom with the same
    // name below ends up in that room as a plain member.
    PeerHost("R", RoomTable("Arena", 1), "Arena");
    ToLobby();
    connector->CreateRoom("R", "Arena", 1, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([] { return Log::Contains("Current Room Map is : Arena"); }));
    engine::GameObject* own = net::Network::Instantiate("NetPlayer", {}, {});
    const int id = own->GetComponent<net::NetworkView>()->viewID();
    // The sender is the owner of the reported view, so ownership cannot be the reason for a
    // refusal; what remains is that this client is not the master.
    net::MessageInfo info{Game().LocalActor(), net::Network::LocalPlayer(), nullptr};
    MM().SetPlayerLevelToRoom(int16_t(id), 10, info);
    MM().UpdateRoomProps(id, 10);
    EXPECT_EQ(Entries(), 0u);
    EXPECT_FLOAT_EQ(RoomLevel(), -1.0f);
}

}  // namespace
}  // namespace matchtest
