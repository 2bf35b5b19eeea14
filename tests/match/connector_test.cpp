// The connector: connection events and their scenes, room creation and joins, refused
// rooms, the pause kick and the message-queue pause of menu scenes.
#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/TimeBaseItemsController.h"
#include "platform/script/events.h"
#include "rewards/MissionsController.h"
#include "tests/match/match_fixture.h"

#include <nlohmann/json.hpp>

namespace matchtest {
namespace {

using engine::Log;
using engine::LogLevel;

// Runs the game's connector against a loopback network and checks what it does to the scene, the
// room and the captured log. A test brings the client into the lobby or a room, calls the
// connector or raises an event, then steps the world until the expected state appears, because
// most effects arrive frames later. Scripted peers play the other clients, so a test can read what
// really went over the network. The log, the scene manager and the network are reached through
// static calls and shared by the steps of a test, so stale entries are cleared before a wait that
// could match them.
class Connector : public MatchTest {};

TEST_F(Connector, ConnectReachesTheLobbyAndTheRoomBrowser) {
    connector->Connect();
    // Still connecting: a second call neither connects again nor warns.
    ASSERT_EQ(net::Network::NetworkClientState(), net::ConnectionState::Connecting);
    connector->Connect();
    EXPECT_FALSE(Log::Contains(LogLevel::Warning, "Couldn't connect to server"));
    EXPECT_TRUE(net::Network::AutomaticallySyncScene());
    EXPECT_FALSE(Game().autoJoinLobby);
    // The scene changes as an effect of the lobby-joined event, so this wait covers the
    // connection, the lobby join and the scene load together.
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }));
    EXPECT_TRUE(Game().InLobby());
    EXPECT_EQ(Game().GameVersion(), GameProps::m_AppVersion);
    EXPECT_EQ(net::Network::NickName(), "Player") << "the default profile name";
    EXPECT_TRUE(Log::Contains("OnConnectedToMaster"));
    EXPECT_TRUE(Log::Contains("OnJoinedLobby"));

    // Connected already: a second call does nothing, and the browser stays.
    Log::ClearCaptured();
    connector->Connect();
    Step(5);
    // This text is also part of "OnConnectedToMaster", which the first connect logged, so without
    // clearing the log above the check would fail on the old entry.
    EXPECT_FALSE(Log::Contains("OnConnected"));
    EXPECT_EQ(Scene(), "RoomBrowser");
}

TEST_F(Connector, AConnectCallThatFailsOnlyWarns) {
    // Must be set before Connect(), which reads the address for its attempt. The call then fails,
    // leaving the client disconnected in the menu.
    net::Network::Settings().serverAddress = "loopback:nowhere";
    connector->Connect();
    Step(5);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Couldn't connect to server"));
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
}

TEST_F(Connector, CreatingARoomLoadsItsMapWithTheWholePropertyTable) {
    Host("Arena", 2, 600);
    const net::Room* room = net::Network::CurrentRoom();
    EXPECT_EQ(room->maxPlayers, 10);
    EXPECT_EQ(room->scene, "Arena") << "joiners follow the room's scene";
    const std::vector<std::string> keys = {"MN", "MD", "RS", "BS", "ST", "WT", "RL", "IW", "PU"};
    std::vector<std::string> got;
    for (const auto& [k, v] : Props()) got.push_back(k);
    // The keys are compared unsorted, so the order in which the table yields them is checked as
    // well as their presence.
    EXPECT_EQ(got, keys);
    EXPECT_EQ(Props(), RoomTable("Arena", 2, 600)) << "values and exact types";
    EXPECT_TRUE(Log::Contains("Room Name is:R"));

    // The lobby sees the five listed keys only.
    net::ScriptedPeer& watcher = Peer("Watcher");
    // The room list is read as a lobby member, so the watcher joins the lobby first. The wait that
    // follows makes index 0 valid before it is used.
    ASSERT_TRUE(watcher.Net().JoinLobby());
    ASSERT_TRUE(StepUntil([&] { return !watcher.Net().RoomList().empty(); }));
    const net::Hashtable& listed = watcher.Net().RoomList()[0].customProperties;
    std::vector<std::string> lobbyKeys;
    for (const auto& [k, v] : listed) lobbyKeys.push_back(k);
    // Sorted because only the set of listed keys matters here, unlike the full table above. The
    // expected list is therefore written in alphabetical order.
    std::sort(lobbyKeys.begin(), lobbyKeys.end());
    EXPECT_EQ(lobbyKeys, (std::vector<std::string>{"IW", "MD", "MN", "PU", "RL"}));
}

TEST_F(Connector, AJoinerGetsTheRoomsOwnPropertiesAndItsJoinedEventAfterTheMap) {
    net::ScriptedPeer& host = PeerHost("R", RoomTable("Oasis", 1, 300), "Oasis");
    ToLobby();
    // The name "R" already exists, so this call joins instead of creating. Map, mode, length and
    // limit differ from the host's (Arena, 3, 900, 4 against Oasis, 1, 300, 10), so an argument
    // that leaked into the room would show in the checks below.
    connector->CreateRoom("R", "Arena", 3, 900, 4, false, false);
    ASSERT_TRUE(StepUntil([] { return Log::Contains("Current Room Map is : Oasis"); }));
    EXPECT_EQ(Scene(), "Oasis");
    EXPECT_TRUE(Log::Contains("Scene: Oasis")) << "the check ran with the map loaded";
    EXPECT_FALSE(Log::Contains("WTF we cant load the map !!!"));
    EXPECT_FALSE(net::Network::IsMasterClient());
    EXPECT_EQ(net::Network::CurrentRoom()->maxPlayers, 10) << "the passed limit is ignored";
    EXPECT_EQ(Props(), RoomTable("Oasis", 1, 300)) << "the passed options are ignored";
    // A few more frames give a late leave or a paused queue the chance to show up before the final
    // checks.
    Step(5);
    EXPECT_TRUE(net::Network::InRoom());
    EXPECT_TRUE(net::Network::IsMessageQueueRunning());
    EXPECT_EQ(host.Net().CurrentRoom()->PlayerCount(), 2);
}

TEST_F(Connector, AJoinerOutsideTheRoomsMapClosesAndHidesTheRoomAndLeaves) {
    // The room says Oasis but its scene is Arena: the joiner ends up on the wrong map.
    net::ScriptedPeer& host = PeerHost("R", RoomTable("Oasis", 1), "Arena");
    ToLobby();
    connector->CreateRoom("R", "Oasis", 1, 300, 10, false, false);
    // The waits follow the order of effects: the map check logs its error, then the client is out
    // of the room and back in the browser, then the closed flag reaches the host.
    ASSERT_TRUE(StepUntil([] { return Log::Contains("WTF we cant load the map !!!"); }));
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser" && !net::Network::InRoom(); }));
    // Read from the host's own copy of the room, which changes only when the joiner's write has
    // arrived. This proves that the room was closed for everyone in it, not just locally.
    ASSERT_TRUE(StepUntil([&] { return !host.Net().CurrentRoom()->isOpen; }));
    EXPECT_FALSE(host.Net().CurrentRoom()->isVisible);
    // The host is the one player left, so the joiner's departure has arrived too.
    EXPECT_EQ(host.Net().CurrentRoom()->PlayerCount(), 1);
}

// A room naming a scene that is not one of our maps, or a mode that is none of ours, is
// never loaded: the client leaves it.
TEST_F(Connector, ARoomWithAForeignMapOrModeIsLeftWithoutLoadingIt) {
    // The mode is a net::Value and not an int, so that a case can also carry a value of the wrong
    // type.
    struct Case {
        std::string map;
        net::Value mode;
        std::string scene;  // the room's scene, set by its creator
    };
    // Shop and Connection are real scenes but no maps. Modes 5 and -1 lie just outside the range 0
    // to 4 that the other tests use, and "1" is a string where an int is needed. The last case has
    // a path in the map name while the room's scene is a valid map.
    const std::vector<Case> cases = {
        {"Shop", net::Value(int32_t(1)), "Shop"},
        {"Connection", net::Value(int32_t(1)), "Connection"},
        {"Oasis", net::Value(int32_t(5)), "Oasis"},
        {"Oasis", net::Value(int32_t(-1)), "Oasis"},
        {"Oasis", net::Value(std::string("1")), "Oasis"},
        {"../Oasis", net::Value(int32_t(1)), "Oasis"},
    };
    ToLobby();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map + " / " + c.mode.ToString());
        // Each case gets a new name, because the host of the previous case stays in its room and a
        // reused name would join that one.
        const std::string room = "Bad" + std::to_string(n++);
        net::Hashtable props = RoomTable(c.map, 0);
        // Replaces the placeholder mode 0 given to RoomTable, so that the type of the case's value
        // is kept as it is.
        props.Set(RoomProperty::Mode, c.mode);
        net::ScriptedPeer& host = PeerHost(room, props, c.scene);
        std::vector<std::string> loaded;
        int id = engine::SceneManager::AddSceneLoaded(
            [&](const std::string& s, engine::LoadSceneMode) { loaded.push_back(s); });
        // The wait below looks for "Leaving room". Without clearing, the entry of the previous
        // case would satisfy it before this join had happened.
        Log::ClearCaptured();
        connector->CreateRoom(room, "Oasis", 1, 300, 10, false, false);
        ASSERT_TRUE(StepUntil([] { return Log::Contains(LogLevel::Error, "Leaving room"); }));
        ASSERT_TRUE(StepUntil([] { return Game().InLobby(); }));
        Step(3);
        // The handler holds a reference to this iteration's vector, so it has to be removed before
        // the vector goes out of scope. A later scene load would otherwise write to a destroyed
        // object.
        engine::SceneManager::RemoveSceneLoaded(id);
        // An empty list passes too: what counts is that neither the foreign scene nor the room's
        // own scene was loaded, not that the browser was loaded again.
        for (const auto& s : loaded) EXPECT_EQ(s, "RoomBrowser");
        EXPECT_EQ(Scene(), "RoomBrowser");
        EXPECT_FALSE(Log::Contains("WTF we cant load the map !!!"));
        EXPECT_TRUE(host.Net().CurrentRoom()->isOpen) << "leaving does not close the room";
        EXPECT_TRUE(net::Network::IsMessageQueueRunning());
    }
}

TEST_F(Connector, ACreatorNeverLoadsAForeignMapOrMode) {
    struct Case {
        std::string map;
        int mode;
    };
    ToLobby();
    int n = 0;
    // Two scenes that are no maps with a valid mode, then a valid map with a mode outside the
    // range, so each of the two checks is met on its own.
    for (const Case& c : {Case{"Shop", 1}, Case{"Tutorial", 1}, Case{"Arena", 7}}) {
        SCOPED_TRACE(c.map);
        Log::ClearCaptured();
        connector->CreateRoom("C" + std::to_string(n++), c.map, c.mode, 300, 10, false, false);
        ASSERT_TRUE(StepUntil([] { return Log::Contains(LogLevel::Error, "Leaving room"); }));
        ASSERT_TRUE(StepUntil([] { return Game().InLobby(); }));
        Step(3);
        EXPECT_EQ(Scene(), "RoomBrowser");
        EXPECT_TRUE(Game().CurrentRoom() == nullptr);
    }
}

TEST_F(Connector, ARefusedJoinOrCreateDisconnects) {
    ToLobby();
    connector->CreateRoom("R", "Arena", 1, 300, 99, false, false);  // more than the service holds
    // Checked without a step in between, so the refusal has to be logged within the CreateRoom
    // call itself. The disconnect comes later and is waited for.
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Error Join Or Create !!!"));
    ASSERT_TRUE(StepUntil([] { return Log::Contains("OnDisconnected"); }));
    Step(2);
    EXPECT_EQ(Scene(), "RoomBrowser") << "disconnected in the browser changes nothing";
}

TEST_F(Connector, PausingInAMapDestroysOwnObjectsAndLeaves) {
    Host("Arena", 1);
    net::ScriptedPeer& peer = PeerJoin("P");
    engine::GameObject* mine = net::Network::Instantiate("NetPlayer", {}, {});
    ASSERT_NE(mine, nullptr);
    // The id is read now because the pause destroys the object, after which the pointer must not
    // be used.
    const int id = mine->GetComponent<net::NetworkView>()->viewID();
    // The peer has to know the object first, so that the later Destroy message refers to something
    // it has seen.
    ASSERT_TRUE(StepUntil([&] { return peer.Count("Instantiate") > 0; }));

    // Paused and resumed without a frame in between, so the leave has to be triggered by the pause
    // call itself and not by a later update that finds the game paused.
    engine::Runtime::Get().SetApplicationPaused(true);
    engine::Runtime::Get().SetApplicationPaused(false);
    ASSERT_TRUE(StepUntil([&] { return peer.Count("PlayerLeft") > 0; }));
    // Guards the next line, which reads the message through the returned pointer.
    ASSERT_NE(peer.Last("Destroy"), nullptr);
    EXPECT_EQ(peer.Last("Destroy")->viewId, id);
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }))
        << "the lobby-joined event brings the player back";
    EXPECT_TRUE(Log::Contains("OnLeftRoom: Arena"));
}

TEST_F(Connector, PausingOutsideAMapDoesNothing) {
    ToLobby();
    engine::Runtime::Get().SetApplicationPaused(true);
    Step(3);
    EXPECT_TRUE(Game().InLobby());
    EXPECT_EQ(Scene(), "RoomBrowser");
}

TEST_F(Connector, MenuScenesPauseTheQueueHalfASecondLaterOtherScenesRunItAtOnce) {
    engine::SceneManager::LoadScene("Shop");
    Step();
    // The pause is scheduled by method name when the scene loads, so a pending call shows that it
    // is planned but not yet carried out.
    EXPECT_TRUE(connector->IsInvoking("StopMessageQueue"));
    // Steps to 0.45 s and then to 0.55 s, one check on each side of the half second. Both keep a
    // margin, since time advances in whole frames.
    world.StepSeconds(0.45f);
    EXPECT_TRUE(net::Network::IsMessageQueueRunning());
    world.StepSeconds(0.1f);
    EXPECT_FALSE(net::Network::IsMessageQueueRunning());
    EXPECT_FALSE(connector->IsInvoking("StopMessageQueue"));

    // Connection and lobby events pass the pause; the browser runs the queue again.
    connector->Connect();
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }));
    EXPECT_TRUE(net::Network::IsMessageQueueRunning());

    // A menu left within the half second does not pause the next scene.
    engine::SceneManager::LoadScene("MainMenu");
    Step();
    engine::SceneManager::LoadScene("RoomBrowser");
    Step();
    // One second is twice the delay, so a pause still pending from the menu would have fired by
    // now.
    world.StepSeconds(1.0f);
    EXPECT_TRUE(net::Network::IsMessageQueueRunning());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(Connector, ConnectionEventsChangeScenes) {
    struct Case {
        const char* name;
        std::string from;
        // The handler is called directly on the connector, without a real network event, so each
        // case tests the handler's decision alone.
        std::function<void(MultiplayerConnector&)> event;
        std::string to;
    };
    // Two things decide the target scene. For a lost connection it is the cause: ClientTimeout
    // goes to the menu, while InternalReceiveException and ServerTimeout leave the map in place.
    // For a disconnect it is the current scene: a map or the shop goes to Connection, while the
    // browser and the menu stay.
    const std::vector<Case> cases = {
        {"failed", "RoomBrowser", [](auto& c) { c.OnFailedToConnect(net::Cause::ConnectRefused); },
         "MainMenu"},
        {"lost", "Arena", [](auto& c) { c.OnConnectionLost(net::Cause::ClientTimeout); },
         "MainMenu"},
        {"lost 1039", "Arena",
         [](auto& c) { c.OnConnectionLost(net::Cause::InternalReceiveException); }, "Arena"},
        {"lost 1041", "Arena", [](auto& c) { c.OnConnectionLost(net::Cause::ServerTimeout); },
         "Arena"},
        {"disconnected in a map", "Arena", [](auto& c) { c.OnDisconnected(); }, "Connection"},
        {"disconnected in the shop", "Shop", [](auto& c) { c.OnDisconnected(); }, "Connection"},
        {"disconnected in the browser", "RoomBrowser", [](auto& c) { c.OnDisconnected(); },
         "RoomBrowser"},
        {"disconnected in the menu", "MainMenu", [](auto& c) { c.OnDisconnected(); }, "MainMenu"},
        {"lost, then disconnected", "Arena",
         [](auto& c) {
             // Both events arrive before the next frame. The menu asked for by the first must win,
             // although a disconnect in a map alone would lead to Connection.
             c.OnConnectionLost(net::Cause::ClientTimeout);
             c.OnDisconnected();
         },
         "MainMenu"},
        {"lobby joined", "MainMenu", [](auto& c) { c.OnJoinedLobby(); }, "RoomBrowser"},
        {"join failed", "RoomBrowser", [](auto& c) { c.OnJoinRoomFailed(net::Cause::GameFull); },
         "RoomBrowser"},
        {"create failed", "RoomBrowser",
         [](auto& c) { c.OnCreateRoomFailed(net::Cause::GameClosed); }, "MainMenu"},
    };
    // The events come from the test alone: the room browser's own connect at its start
    // finds no server.
    net::Network::Settings().serverAddress = "loopback:nowhere";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::LoadScene(c.from);
        Step();
        // If the starting scene had already changed, the event would be judged from the wrong
        // place and the case would prove nothing.
        ASSERT_EQ(Scene(), c.from);
        c.event(*connector);
        Step();
        EXPECT_EQ(Scene(), c.to);
    }
}

TEST_F(Connector, LosingTheConnectionWithServerTimeoutInAMapOnlyDisconnects) {
    // The table above raises this cause in a bare scene; here the client is really in a room.
    Host("Arena", 1);
    connector->OnConnectionLost(net::Cause::ServerTimeout);
    Step();
    EXPECT_EQ(Scene(), "Arena") << "the cause itself changes nothing";
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "OnConnectionLost: ServerTimeout"));
}

TEST_F(Connector, LeavingWithAServiceNoticeGoesToConnection) {
    // Set before leaving, since the target is chosen when the room is left. Without a notice the
    // same leave leads to the room browser.
    TimeBaseItemsController::Instance()->m_ServerStatus = "Maintenance";
    Host("Arena", 1);
    Game().LeaveRoom();
    ASSERT_TRUE(StepUntil([] { return Scene() == "Connection"; }));
    EXPECT_TRUE(Log::Contains("OnLeftRoom: Arena"));
}

TEST_F(Connector, JoiningAndLeavingARoomGoToTheEventLog) {
    std::vector<nlohmann::json> events;
    // The dump is parsed again to turn ordered JSON into the plain kind, so the comparison below
    // ignores key order. The handler refers to a local vector and is removed before the test ends.
    const int listener = script::Events::AddListener([&](const nlohmann::ordered_json& e) {
        if (e["ev"] == "room" || e["ev"] == "left")
            events.push_back(nlohmann::json::parse(e.dump()));
    });
    // Joining a room another player made: not the master.
    PeerHost("R", RoomTable("Oasis", 1, 300), "Oasis");
    ToLobby();
    connector->CreateRoom("R", "Arena", 3, 900, 4, false, false);
    ASSERT_TRUE(StepUntil([] { return Scene() == "Oasis" && net::Network::InRoom(); }));
    // Read while still in the room, because the number belongs to this stay and the comparison
    // happens after leaving.
    const int actor = net::Network::LocalPlayer()->actorNumber;
    Game().LeaveRoom();
    ASSERT_TRUE(StepUntil([] { return !net::Network::InRoom(); }));
    script::Events::RemoveListener(listener);
    ASSERT_EQ(events.size(), 2u);
    // The time "t" is copied from the event itself, so its value is not tested, only that no other
    // field is extra or missing. Map and mode must be the room's (Oasis, 1), not the arguments
    // (Arena, 3).
    EXPECT_EQ(events[0], (nlohmann::json{{"t", events[0]["t"]},
                                         {"ev", "room"},
                                         {"name", "R"},
                                         {"map", "Oasis"},
                                         {"mode", 1},
                                         {"actor", actor},
                                         {"master", false}}));
    EXPECT_EQ(events[1]["ev"], "left");
}

TEST_F(Connector, LeavingARoomMidRoundResetsUnfinishedSingleRoundMissions) {
    auto mission = [](bool singleRound) {
        Mission m;
        m.m_CompleteAmount = 5;
        m.m_IsSingleRound = singleRound;
        return m;
    };
    InventoryController::m_PlayerData = PlayerData{};
    auto& slots = InventoryController::m_PlayerData->m_DailyMission.emplace(3);
    // Each pair is the single-round flag and the progress towards 5. Leaving turns 4 of 5 into 0
    // for a single-round mission, keeps 5 of 5, and keeps 4 of 5 when the mission spans several
    // rounds.
    const std::pair<bool, float> held[] = {{true, 4}, {true, 5}, {false, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        slots[i].CurrentMission = mission(held[i].first);
        slots[i].m_CompleteAmount = held[i].second;
    }
    Host("Arena", 1);
    Game().LeaveRoom();
    ASSERT_TRUE(StepUntil([] { return !net::Network::InRoom(); }));
    EXPECT_EQ(slots[0].m_CompleteAmount, 0.0f);
    EXPECT_EQ(slots[1].m_CompleteAmount, 5.0f) << "complete: kept for its claim";
    EXPECT_EQ(slots[2].m_CompleteAmount, 4.0f);
}

TEST_F(Connector, TheInstanceSurvivesSceneLoads) {
    ToLobby();
    engine::SceneManager::LoadScene("Arena");
    Step(2);
    // Pointers are compared, so an equal object created anew by the scene load would not pass. The
    // lookup by name must find that same object as well.
    EXPECT_EQ(MultiplayerConnector::instance, connector);
    EXPECT_EQ(engine::GameObject::Find(MultiplayerConnector::kObjectName),
              &connector->gameObject());
}

}  // namespace
}  // namespace matchtest
