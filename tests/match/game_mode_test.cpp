// The round clock, the master's round reset, side scores and the mode selection.
#include <cmath>

#include "core/GameProps.h"
#include "match/GM_CTF.h"
#include "match/GM_DM.h"
#include "match/GM_PUBG.h"
#include "match/GM_Psycho.h"
#include "match/GM_TDM.h"
#include "match/RoomProps.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

using engine::Log;
using engine::LogLevel;

// Checks the round clock, the reset at its end, the side scores and the choice of mode against a
// hosted or joined room. The state lives in the room's property table: set-up writes the start
// stamp and zeroes the scores, the running time is network time minus that stamp, and the master
// writes -1 once the time is up. Each mode class keeps the round length in its own static field,
// copied from the room at set-up. Tests therefore move the clock by stepping the world or by
// writing the stamp, and read the result from the local table or a peer's copy.
class GameModes : public MatchTest {
protected:
    static void SetStart(double start) {
        Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(start)}});
    }
    // The optional is dereferenced unchecked, so the client must be in a room whose stamp is
    // present and a double. A result of -1 means that no round has started.
    static double Start() { return *Props().GetAs<double>(RoomProperty::StartTime); }
};

// Records the flag calls the round reset sends.
struct FlagProbe : net::NetworkBehaviour {
    // Static, so that both flags write to one list and their order can be checked. It outlives a
    // test and has to be cleared before use.
    static std::vector<std::pair<int, engine::Vector3>> drops;
    // The name must match the one the reset sends, otherwise the call would not reach the probe.
    void BindRpcs(net::RpcTable& t) override { t.Add("OnDrop", &FlagProbe::OnDrop); }
    void OnDrop(engine::Vector3 pos) { drops.push_back({networkView()->viewID(), pos}); }
};
std::vector<std::pair<int, engine::Vector3>> FlagProbe::drops;

TEST_F(GameModes, TheManagerSelectsTheRoomsMode) {
    // The last two arguments are the weekly flag and the battle royale flag, here true and false,
    // so swapping them would fail the checks below.
    Host("Italy", 2, 300, true, false);
    GameModeManager* m = GameModeManager::Instance;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SelectedGameType, GameType::TeamFight);
    EXPECT_EQ(m->m_RoomName, "R");
    EXPECT_TRUE(m->m_IsWeeklyRoom);
    EXPECT_FALSE(m->m_IsPUBGMode);
    ASSERT_NE(GameModeManager::CurrentGamemode(), nullptr);
    EXPECT_EQ(GameModeManager::CurrentGamemode()->GetGamemodeType(), GameType::TeamFight);
    EXPECT_TRUE(GameModeManager::CurrentGamemode()->IsUsingTeams());
    EXPECT_EQ(GameProps::m_LastMapName, "Italy");
    EXPECT_TRUE(net::Network::IsMessageQueueRunning());
}

TEST_F(GameModes, AMapEnteredWithoutARoomHasNoModeAndEveryRoundIsOver) {
    engine::SceneManager::LoadScene("Port");
    Step();
    // Count serves as the value for "no mode", and the manager then has no current mode to return.
    // A single mode can still be fetched by type.
    EXPECT_EQ(GameModeManager::Instance->SelectedGameType, GameType::Count);
    EXPECT_EQ(GameModeManager::CurrentGamemode(), nullptr);
    GameMode* dm = GameModeManager::Instance->GetGamemode(GameType::Deathmatch);
    EXPECT_TRUE(dm->IsRoundFinished());
    EXPECT_FALSE(dm->HasRoundStarted());
    EXPECT_EQ(dm->GetTeamScore(Team::Red), 0);
    // 42 is an arbitrary mark: if set-up wrote a length without a room, the value would change.
    GM_DM::TotalRoundTime = 42;
    dm->OnSetup();  // nothing outside a room
    EXPECT_EQ(GM_DM::TotalRoundTime, 42);
}

TEST_F(GameModes, TheTimedRule) {
    Host("Arena", 1);
    GameMode* dm = GameModeManager::CurrentGamemode();
    GM_DM::TotalRoundTime = 20;
    // The stamp is set to the present time minus d, with d up to 50. Without this head start the
    // result could be negative and be read as "no round".
    world.StepSeconds(60.0f);  // a network time well past 0
    struct Case {
        const char* name;
        double d;  // network time - "ST"
        bool finished;
    };
    // With a length of 20 a round runs for 0 < d < 20. Both ends count as finished, and so does a
    // negative d, which is a stamp in the future.
    const std::vector<Case> cases = {
        {"just started", 0.5, false}, {"running", 10, false},   {"last moment", 19.9, false},
        {"d = length", 20, true},     {"d > length", 50, true}, {"d = 0", 0, true},
        {"d negative", -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame runs between writing the stamp and the checks, so the time stands still and the
        // master's own check in the frame cannot reset the stamp first.
        SetStart(net::Network::Time() - c.d);
        EXPECT_TRUE(dm->HasRoundStarted());
        EXPECT_EQ(dm->IsRoundFinished(), c.finished);
    }
    // Finished is also true without a stamp, so a caller needs HasRoundStarted() as well to tell a
    // round that is over from one that has not begun.
    SetStart(-1.0);
    EXPECT_FALSE(dm->HasRoundStarted());
    EXPECT_TRUE(dm->IsRoundFinished()) << "no stamp: no round";
}

TEST_F(GameModes, AStartOfAnotherTypeIsAnError) {
    Host("Arena", 1);
    GameMode* dm = GameModeManager::CurrentGamemode();
    Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(int32_t(5))}});
    // The readers throw instead of converting the int 5 to 5.0. In the frame below the same error
    // ends up in the log and does not stop the game.
    EXPECT_THROW(dm->HasRoundStarted(), RoomPropertyTypeError);
    EXPECT_THROW(dm->IsRoundFinished(), RoomPropertyTypeError);
    Log::ClearCaptured();
    Step();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "room property \"ST\" is int"))
        << "the frame's check ends with the error";
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::StartTime), 5) << "nothing reset";
}

TEST_F(GameModes, SetUpCopiesTheRoundLengthAndStartsTheClockOnce) {
    Host("Arena", 1, 600);
    net::ScriptedPeer& peer = PeerJoin("P");
    // Non-zero scores, so that the zeroing by the set-up can be seen.
    Game().SetRoomProperties({{RoomProperty::RedScore, net::Value(int32_t(4))},
                              {RoomProperty::BlueScore, net::Value(int32_t(6))}});
    GameModeManager::Instance->InitiateSelectedGamemode();
    EXPECT_EQ(GM_DM::TotalRoundTime, 600);
    EXPECT_EQ(GM_CTF::TotalRoundTime, 300) << "one clock per class";
    EXPECT_NEAR(Start(), net::Network::Time(), 1e-9) << "visible to the writer at once";
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::RedScore), 0);
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::BlueScore), 0);
    EXPECT_TRUE(GameModeManager::CurrentGamemode()->Enabled());

    const double first = Start();
    // Lets network time move on, so that a second stamp would differ from the first.
    Step(10);
    GameModeManager::Instance->InitiateSelectedGamemode();
    EXPECT_EQ(Start(), first) << "a running round keeps its stamp";
    // The peer's copy is updated by messages, so the value is waited for and the optional tested
    // before it is read.
    ASSERT_TRUE(StepUntil([&] {
        auto st = peer.Net().CurrentRoom()->customProperties.GetAs<double>("ST");
        return st && *st == first;
    }));

    // The length outlives the room.
    Game().LeaveRoom();
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }));
    EXPECT_EQ(GM_DM::TotalRoundTime, 600);
}

TEST_F(GameModes, ARoundLengthThatIsNotFiniteOrOutOfRangeIsIgnored) {
    Host("Arena", 1, 600);
    GameModeManager::Instance->InitiateSelectedGamemode();
    ASSERT_EQ(GM_DM::TotalRoundTime, 600);
    // NaN and the infinities are not finite, -5 and 0 are not positive, and 1e9 is finite but too
    // long. Each leaves the last accepted length of 600 in place.
    for (float bad : {std::nanf(""), INFINITY, -INFINITY, -5.0f, 0.0f, 1.0e9f}) {
        Log::ClearCaptured();
        Game().SetRoomProperties({{RoomProperty::RoundTime, net::Value(bad)}});
        GameModeManager::Instance->InitiateSelectedGamemode();
        EXPECT_EQ(GM_DM::TotalRoundTime, 600) << bad;
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Ignoring the room's round length")) << bad;
    }
    Game().SetRoomProperties({{RoomProperty::RoundTime, net::Value(120.0f)}});
    // The round is already running since the first set-up, yet the length is copied again: set-up
    // guards the stamp, not the length.
    GameModeManager::Instance->InitiateSelectedGamemode();
    EXPECT_EQ(GM_DM::TotalRoundTime, 120);
}

TEST_F(GameModes, TheMasterResetsOnceWhenTheTimeRunsOut) {
    Host("Arena", 1, 60);
    net::ScriptedPeer& peer = PeerJoin("P");
    const int me = Game().LocalActor();
    GameModeManager::Instance->InitiateSelectedGamemode();
    // Written after the set-up, which would have zeroed the score. The reset must turn level 7
    // into -1 but leave the 3 points alone.
    Game().SetRoomProperties({{RoomProperty::RedScore, net::Value(int32_t(3))},
                              {RoomProperty::RoomLevel, net::Value(7.0f)}});
    Step(2);
    EXPECT_GT(Start(), 0);
    // 59 s is just short of the length of 60 and the next step goes past it, so the reset is
    // pinned to the end of the round.
    world.StepSeconds(59.0f);
    EXPECT_GT(Start(), 0) << "still running";
    world.StepSeconds(2.0f);
    EXPECT_EQ(Start(), -1.0);
    // Thirty more frames with the stamp at -1, which also counts as finished. A master that did
    // not check for a started round would write again and raise the count below.
    Step(30);
    SyncFrom(peer);
    Step(3);
    EXPECT_EQ(WritesSeen(peer, RoomProperty::StartTime, me), 2u) << "the start and one reset";
    const net::Hashtable& seen = peer.Net().CurrentRoom()->customProperties;
    EXPECT_EQ(seen.GetAs<double>("ST"), -1.0);
    EXPECT_EQ(seen.GetAs<float>("RL"), -1.0f);
    EXPECT_EQ(seen.GetAs<std::string>("MN"), "Arena") << "map, mode and length stay";
    EXPECT_EQ(seen.GetAs<int32_t>("MD"), 1);
    EXPECT_EQ(seen.GetAs<float>("WT"), 60.0f);
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::RedScore), 3)
        << "scores wait for the next round";
    EXPECT_EQ(Scene(), "Arena") << "no scene load";
}

TEST_F(GameModes, AStampInTheFutureIsResetAtOnce) {
    Host("Arena", 3);
    net::ScriptedPeer& peer = PeerJoin("P");
    // With the stamp 100 s ahead, d is -100, which the timed rule counts as finished. A peer that
    // is not the master can write it, but the reset comes from this client.
    peer.Net().SetRoomProperties({{"ST", net::Value(net::Network::Time() + 100.0)}});
    ASSERT_TRUE(StepUntil([] { return Start() == -1.0; }, 10));
}

TEST_F(GameModes, OnlyTheMasterResets) {
    net::ScriptedPeer& host = PeerHost("R", RoomTable("Arena", 1, 60), "Arena");
    ToLobby();
    connector->CreateRoom("R", "Arena", 1, 60, 10, false, false);
    ASSERT_TRUE(StepUntil([] { return Log::Contains("Current Room Map is : Arena"); }));
    ASSERT_FALSE(net::Network::IsMasterClient());
    const int me = Game().LocalActor();
    GameModeManager::Instance->InitiateSelectedGamemode();
    const double start = Start();
    EXPECT_GT(start, 0) << "any client starts the clock";
    // Past the length of 60, so the round is both started and finished: the state in which a
    // master would reset. The master here is a scripted peer that leaves the stamp alone.
    world.StepSeconds(65.0f);
    GameMode* dm = GameModeManager::CurrentGamemode();
    EXPECT_TRUE(dm->IsRoundFinished());
    EXPECT_TRUE(dm->HasRoundStarted());
    // Called directly, so the test covers the method's own master check and not just the caller's.
    dm->LoadNextMap();
    EXPECT_EQ(Start(), start) << "a client that is not the master returns at once";
    Step(5);
    EXPECT_EQ(WritesSeen(host, RoomProperty::StartTime, me), 1u) << "only the start";
}

TEST_F(GameModes, SideScores) {
    // A room without "BS": the first blue point writes 1.
    net::Hashtable props = RoomTable("Arena", 2);
    props.Remove(RoomProperty::BlueScore);
    PeerHost("R", props, "Arena");
    ToLobby();
    connector->CreateRoom("R", "Arena", 2, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([] { return Log::Contains("Current Room Map is : Arena"); }));
    GameMode* tdm = GameModeManager::CurrentGamemode();
    // A missing score reads as 0, so the first point computes 0 + 1 and creates the property.
    EXPECT_EQ(tdm->GetTeamScore(Team::Blue), 0);
    tdm->IncreaseTeamScore(Team::Blue);
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::BlueScore), 1);
    tdm->IncreaseTeamScore(Team::Red);
    tdm->IncreaseTeamScore(Team::Red);
    // Team::None has no score property: the call must change neither side nor add a key, and its
    // score reads as 0.
    tdm->IncreaseTeamScore(Team::None);
    EXPECT_EQ(tdm->GetTeamScore(Team::Red), 2);
    EXPECT_EQ(tdm->GetTeamScore(Team::Blue), 1);
    EXPECT_EQ(tdm->GetTeamScore(Team::None), 0);
    EXPECT_FALSE(Props().Contains("None"));
}

TEST_F(GameModes, TheCaptureTheFlagResetSendsBothFlagsHome) {
    FlagProbe::drops.clear();
    Host("Desert", 0, 30);
    net::ScriptedPeer& peer = PeerJoin("P");
    std::vector<engine::Vector3> homes;
    for (const char* base : {MapScenes::kRedFlagBase, MapScenes::kBlueFlagBase}) {
        engine::Transform* flag =
            engine::GameObject::Find(base)->transform().Find(MapScenes::kFlag);
        // The home position is saved before the flag is moved, since the reset is expected to send
        // this value and not the place where the flag was dropped.
        homes.push_back(flag->Position());
        flag->gameObject().AddComponent<FlagProbe>();
        flag->SetPosition(flag->Position() + engine::Vector3(5, 0, 5));  // carried away
    }
    GameModeManager::Instance->InitiateSelectedGamemode();
    world.StepSeconds(31.0f);
    ASSERT_EQ(Start(), -1.0);
    // One call for each flag, red first. The order is part of the check, because the entries are
    // matched by index with the saved homes.
    ASSERT_EQ(FlagProbe::drops.size(), 2u);
    EXPECT_EQ(FlagProbe::drops[0].first, MapScenes::kRedFlagViewId);
    EXPECT_EQ(FlagProbe::drops[1].first, MapScenes::kBlueFlagViewId);
    for (size_t i = 0; i < 2; ++i) {
        // The flags stood 5 units away in x and z, so a reset that sent the current position would
        // miss by far more than the tolerance. Height is not compared.
        EXPECT_NEAR(FlagProbe::drops[i].second.x, homes[i].x, 1e-4);
        EXPECT_NEAR(FlagProbe::drops[i].second.z, homes[i].z, 1e-4);
    }
    ASSERT_TRUE(StepUntil([&] { return peer.Calls("OnDrop").size() == 2; }));
    EXPECT_EQ(peer.Calls("OnDrop")[0].args,
              (net::ValueList{net::Value(FlagProbe::drops[0].second)}));
}

TEST_F(GameModes, TheBattleRoyaleIsSelectedAndItsSetUpStampsTheRound) {
    Host("Rizaza", 4, 45, false, true);
    GameMode* mode = GameModeManager::CurrentGamemode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetGamemodeType(), GameType::PUBG);
    EXPECT_TRUE(GameModeManager::Instance->m_IsPUBGMode);
    EXPECT_FALSE(mode->HasRoundStarted());
    GameModeManager::Instance->InitiateSelectedGamemode();
    // The set-up stamps the round, but the fight is a later phase of its own, so IsFightStarted()
    // is still false afterwards.
    EXPECT_TRUE(mode->HasRoundStarted());
    EXPECT_FLOAT_EQ(GM_PUBG::TotalRoundTime, 45);
    EXPECT_FALSE(mode->IsFightStarted());
    EXPECT_NE(mode->GetSpawnPoint(Team::None), nullptr);
}

TEST_F(GameModes, RoomPropertyReaders) {
    net::Hashtable t = RoomTable("Town", 3, 300, true, false);
    std::optional<std::string> map;
    int mode = -1;
    // The starting values are the opposite of what the table holds, and mode starts at -1, so each
    // output is shown to be written.
    bool weekly = false, pubg = true;
    RoomProps::GetValueFromHashTable(t, map, mode, weekly, pubg);
    EXPECT_EQ(map, "Town");
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(weekly);
    EXPECT_FALSE(pubg);

    net::Hashtable empty;
    // The variables still hold Town and 3 from the first call. Missing keys must overwrite them
    // with "nothing" and Count instead of leaving old values behind.
    RoomProps::GetValueFromHashTable(empty, map, mode);
    EXPECT_EQ(map, std::nullopt);
    EXPECT_EQ(mode, static_cast<int>(GameType::Count));
    EXPECT_FALSE(RoomProps::IsWeeklyRoom(empty));
    EXPECT_FALSE(RoomProps::IsPUBG(empty));

    // Both keys exist with the wrong type: an int 1 is not taken as true, and an int is no map
    // name. A missing key gives a default, a wrong type throws.
    net::Hashtable wrong{{"PU", net::Value(int32_t(1))}, {"MN", net::Value(int32_t(3))}};
    EXPECT_THROW(RoomProps::IsPUBG(wrong), RoomPropertyTypeError);
    EXPECT_THROW(RoomProps::GetValueFromHashTable(wrong, map, mode), RoomPropertyTypeError);
}

}  // namespace
}  // namespace matchtest
