// The room browser against rooms made by scripted peers on the in-process service.
#include <algorithm>
#include <set>

#include "core/InventoryController.h"
#include "match/GM_DM.h"
#include "match/GM_TDM.h"
#include "match/MultiplayerConnector.h"
#include "match/RoomController.h"
#include "match/ServerListButton.h"
#include "menus/CreateScrollList.h"
#include "tests/match/match_fixture.h"

namespace {

using namespace matchtest;

// Fixture that starts in the lobby with rc on the scene's RoomController. Rooms are made by
// scripted peers, so what the controller reads is the room list the service gives the game client.
// rc is a plain pointer into the scene: a test that leaves a room or loads the scene again has to
// look the controller up anew before using it.
class RoomBrowser : public MatchTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use rc without
    // checking it first.
    void SetUp() override {
        MatchTest::SetUp();
        ToLobby();
        Step();
        rc = engine::Object::FindObjectOfType<RoomController>();
        ASSERT_NE(rc, nullptr);
    }

    // A peer's room, seen in the game client's room list.
    net::ScriptedPeer& Room(const std::string& name, const net::Hashtable& props,
                            int maxPlayers = 10) {
        net::ScriptedPeer& p = Peer(name);
        // EXPECT and not ASSERT, since a fatal gtest assertion may only stand in a function that
        // returns void. A failure is recorded and the test carries on with the peer.
        EXPECT_TRUE(p.JoinOrCreate(name, maxPlayers, props, {"MN", "MD", "RL", "PU", "IW"}));
        EXPECT_TRUE(StepUntil([&] { return p.Count("CreatedRoom") > 0; }));
        // On its map, so joiners are let in.
        if (auto map = RoomProperty::Map.Read(props)) p.Net().LoadLevel(*map);
        p.Net().SetMessageQueueRunning(true);
        // Creation on the peer's side is not enough: the tests query right after this, so the room
        // must have reached the game client's own list.
        EXPECT_TRUE(StepUntil([&] { return Listed(name); }));
        return p;
    }
    // Asks the client's room list, not the rows drawn from it, so a room the filters hide still
    // counts as listed.
    static bool Listed(const std::string& name) {
        for (const auto& r : Game().RoomList())
            if (r.name == name) return true;
        return false;
    }
    // Copies every entry except the level and then writes the given one. With nullopt the key is
    // absent altogether, which is a different case from a level of some default value.
    static net::Hashtable WithLevel(net::Hashtable t, std::optional<float> level) {
        net::Hashtable out;
        for (const auto& [k, v] : t)
            if (k != RoomProperty::RoomLevel.Name()) out.Set(k, v);
        if (level) RoomProperty::RoomLevel.Write(out, *level);
        return out;
    }
    // Names of the rows the list shows.
    std::vector<std::string> Rows() const {
        std::vector<std::string> names;
        engine::GameObject* content = rc->m_ServerList->m_ContentPanel.Get();
        // Destroyed rows remain children until the frame ends, so they are skipped here. A child
        // without a ServerListButton is passed over as well.
        for (engine::Transform* row : content->transform().Children())
            if (!row->gameObject().IsDestroyed())
                if (auto* b = row->gameObject().GetComponent<ServerListButton>())
                    names.push_back(b->m_ServerName->text);
        // Sorting makes the comparison independent of the order in which the service lists rooms,
        // so expected names have to be written in sorted order too.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Steps the world until the game client is in the room of that name. InRoom is tested first
    // because CurrentRoom is dereferenced right after it.
    bool InRoom(const std::string& name) {
        return StepUntil(
            [&] { return net::Network::InRoom() && net::Network::CurrentRoom()->name == name; });
    }

    RoomController* rc = nullptr;
};

TEST_F(RoomBrowser, QuickPlayWithNoRoomMakesOneOfADrawnTimedModeASecondLater) {
    GM_TDM::TotalRoundTime = GM_DM::TotalRoundTime = 600;  // left by an earlier custom room
    engine::Log::ClearCaptured();
    rc->OfferBoost(true);
    EXPECT_TRUE(engine::Log::Contains("No Rooms Found Creating One"));
    EXPECT_TRUE(rc->IsJoinPending());
    EXPECT_TRUE(rc->m_LoadingPanel->ActiveSelf());
    // Stops just short of the one second wait: at 0.9 seconds there must be no room yet, and the
    // StepUntil below carries the world past it.
    world.StepSeconds(0.9f);
    EXPECT_FALSE(net::Network::InRoom());
    ASSERT_TRUE(StepUntil([] { return net::Network::InRoom(); }));
    const net::Room& room = *net::Network::CurrentRoom();
    EXPECT_EQ(room.maxPlayers, 10);
    // A '#' and twelve more characters, the same length as a battle royale name such as
    // #000000000001.
    EXPECT_EQ(room.name.size(), 13u);
    EXPECT_EQ(room.name[0], '#');
    const int mode = *room.customProperties.GetAs<int32_t>("MD");
    EXPECT_GE(mode, 0);
    EXPECT_LE(mode, 3);
    EXPECT_TRUE(GameProps::IsMapName(*room.customProperties.GetAs<std::string>("MN")));
    // The mode is drawn, so the expected time is looked up for the mode the room really got.
    EXPECT_EQ(*room.customProperties.GetAs<float>("WT"), RoomController::RoundTimeOf(mode));
    EXPECT_FALSE(*room.customProperties.GetAs<bool>("IW"));
}

// The decoys are made before the wanted room, and each fails on its own ground: the weekly flag,
// the mode, the map or the space. Picking the first listed room, or leaving out one of these
// checks, could therefore end in the wrong one.
TEST_F(RoomBrowser, PlayJoinsOnlyAnOpenRoomWithSpaceOfTheChosenMapAndModeNeverAWeeklyOne) {
    Room("weekly", RoomTable("Port", 2, 300, true));
    Room("other mode", RoomTable("Port", 1));
    Room("other map", RoomTable("Arena", 2));
    // The limit of 1 is used up by the peer that makes the room, so it is full from the start.
    Room("full", RoomTable("Port", 2), 1);
    Room("match", RoomTable("Port", 2));
    rc->SelectGameType(2);
    rc->SwitchMap(2);
    // Ties index 2 to the name the peers used. If the map table is reordered, the test stops here
    // instead of failing later for an unclear reason.
    ASSERT_EQ(GameProps::m_MapNames[2], "Port");
    rc->OfferBoost(false);
    EXPECT_TRUE(InRoom("match"));
}

// With no tab chosen, OfferBoost(true) draws a mode from 0 to 3. With mode 4 selected the same
// call must give the fixed battle royale set instead: its own map, a time of 45, the "PU" flag and
// 16 places.
TEST_F(RoomBrowser, TheBattleRoyaleTabMakesABattleRoyaleRoomInstead) {
    rc->SelectGameType(4);
    rc->OfferBoost(true);
    ASSERT_TRUE(StepUntil([] { return net::Network::InRoom(); }));
    const net::Hashtable& p = net::Network::CurrentRoom()->customProperties;
    EXPECT_EQ(*p.GetAs<std::string>("MN"), "Rizaza");
    EXPECT_EQ(*p.GetAs<int32_t>("MD"), 4);
    EXPECT_EQ(*p.GetAs<float>("WT"), 45.0f);
    EXPECT_TRUE(*p.GetAs<bool>("PU"));
    EXPECT_EQ(net::Network::CurrentRoom()->maxPlayers, 16);
}

// The name depends only on the rooms and refused names passed in, so this needs neither a world
// nor a connection.
TEST(BattleRoyaleRoomName, JoinsAnOpenRoomElseTakesTheFirstUnlistedNameOfTheSeries) {
    auto room = [](std::string name, net::Hashtable props, int players = 1, bool open = true) {
        net::RoomInfo r;
        r.name = std::move(name);
        r.playerCount = players;
        r.maxPlayers = 16;
        r.isOpen = open;
        r.customProperties = std::move(props);
        return r;
    };
    const net::Hashtable royale = RoomTable("Rizaza", 4, 45, false, true);
    // Holds an int under a key that is read as a bool, which makes RoomProperty's Read throw. Such
    // a room cannot be recognised as battle royale, but it still occupies its name.
    const net::Hashtable broken = [] {
        net::Hashtable t;
        t.Set(RoomProperty::IsPUBG, net::Value(int32_t(1)));
        return t;
    }();
    struct Case {
        const char* what;
        std::vector<net::RoomInfo> rooms;
        std::string name;
    };
    // In the second case #000000000001 is full at 16 of 16, while #555 has 3 players and is joined
    // although it is outside the series. In the third, numbers 1 to 4 are full, ordinary, closed
    // and unreadable in turn, so 5 is the first free one. In the last only 2 is listed, and it is
    // closed, so the search from the start finds 1 free.
    const std::vector<Case> cases = {
        {"nothing listed", {}, "#000000000001"},
        {"an open one with space",
         {room("#000000000001", royale, 16), room("#555", royale, 3)},
         "#555"},
        {"closed, full or other rooms on the series",
         {room("#000000000003", royale, 2, false), room("#000000000001", royale, 16),
          room("#000000000002", RoomTable("Port", 2)), room("#000000000004", broken)},
         "#000000000005"},
        {"a gap in the series", {room("#000000000002", royale, 1, false)}, "#000000000001"},
    };
    // A name the service refused is passed over too; an open room is still joined.
    EXPECT_EQ(RoomController::BattleRoyaleRoomName({}, {"#000000000001"}), "#000000000002");
    EXPECT_EQ(RoomController::BattleRoyaleRoomName(cases[1].rooms, {"#555"}), "#555");
    for (const Case& c : cases) {
        EXPECT_EQ(RoomController::BattleRoyaleRoomName(c.rooms), c.name) << c.what;
        // The list's order plays no part: every client with these rooms picks the same.
        const std::vector<net::RoomInfo> reversed(c.rooms.rbegin(), c.rooms.rend());
        EXPECT_EQ(RoomController::BattleRoyaleRoomName(reversed), c.name) << c.what;
    }
}

// Both sides work out #000000000001 from an empty list. As the name is the same, the later
// join-or-create lands in the earlier player's room, and the count of 2 proves that no second room
// was made.
TEST_F(RoomBrowser, TwoBattleRoyaleEntriesThatSawNoRoomMeetInOne) {
    rc->OpenPUBGTournament(true);
    // Another player who saw the same empty list makes the room first.
    net::ScriptedPeer& other = Peer("Other");
    ASSERT_TRUE(other.JoinOrCreate(RoomController::BattleRoyaleRoomName({}), 16,
                                   RoomTable("Rizaza", 4, 45, false, true), {"MN", "MD", "PU"}));
    ASSERT_TRUE(StepUntil([&] { return other.Count("CreatedRoom") > 0; }));
    other.Net().LoadLevel("Rizaza");
    other.Net().SetMessageQueueRunning(true);
    ASSERT_TRUE(InRoom(RoomController::BattleRoyaleRoomName({})));
    EXPECT_EQ(net::Network::CurrentRoom()->PlayerCount(), 2);
}

TEST_F(RoomBrowser, ABattleRoyaleNameTheServiceRefusedIsPassedOverTheNextTime) {
    // A closed room of the series' first name that the list leaves out.
    const std::string first = RoomController::BattleRoyaleRoomName({});
    net::ScriptedPeer& hidden = Peer("Hidden");
    ASSERT_TRUE(hidden.JoinOrCreate(first, 16, RoomTable("Rizaza", 4, 45, false, true)));
    ASSERT_TRUE(StepUntil([&] { return hidden.Count("CreatedRoom") > 0; }));
    hidden.Net().LoadLevel("Rizaza");
    hidden.Net().SetMessageQueueRunning(true);
    // Both settings are needed. A room that was only closed would still be listed, and its name
    // passed over at once; one that was only hidden would let the player in. Closed and hidden
    // together, the name looks free and the join is then refused.
    hidden.Net().SetRoomOpen(false);
    hidden.Net().SetRoomVisible(false);
    Step(5);
    ASSERT_FALSE(Listed(first));
    engine::Log::ClearCaptured();
    rc->OpenPUBGTournament(true);
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("OnJoinRoomFailed: GameClosed"); }));
    // The refusal is remembered by the connector and not by the RoomController, which is looked up
    // again below. That is how the next entry can know of it.
    EXPECT_EQ(MultiplayerConnector::Instance()->RefusedRooms(), std::set<std::string>{first});
    // Back in the room browser, the next entry makes the series' next room.
    Step(5);
    rc = engine::Object::FindObjectOfType<RoomController>();
    ASSERT_NE(rc, nullptr);
    // A failed join has to clear the pending state, or the next entry would be ignored like any
    // second way in.
    ASSERT_FALSE(rc->IsJoinPending());
    rc->OpenPUBGTournament(true);
    EXPECT_TRUE(InRoom("#000000000002"));
}

// The first call sets the pending state and the four after it must return without effect. Each
// would leave a trace: a drawn mode, a custom room, a battle royale or a weekly room, or the
// logged join error.
TEST_F(RoomBrowser, ASecondWayInWhilePendingDoesNothing) {
    engine::Log::ClearCaptured();
    rc->OfferBoost(false);
    rc->OfferBoost(true);
    rc->CreateCustomRoom();
    rc->OpenPUBGTournament(true);
    rc->OpenWeeklyTournament();
    ASSERT_TRUE(StepUntil([] { return net::Network::InRoom(); }));
    // Leaves time for a second request that was merely delayed to show itself before the log is
    // read.
    Step(90);
    EXPECT_FALSE(engine::Log::Contains("Error Join Or Create !!!"));
    EXPECT_TRUE(net::Network::InRoom());
    // The chosen pair (Team Fight on the first map), not a drawn one nor a custom room.
    const net::Hashtable& p = net::Network::CurrentRoom()->customProperties;
    EXPECT_EQ(*p.GetAs<int32_t>("MD"), 2);
    EXPECT_EQ(*p.GetAs<std::string>("MN"), GameProps::m_MapNames[0]);
}

TEST_F(RoomBrowser, TheListKeepsOpenOrdinaryRoomsThatPassTheFilters) {
    // Fixes the player's level, from which the levels of the rooms below are counted.
    InventoryController::XPBalance = 0;
    const int level = InventoryController::GetPlayerLevel();
    Room("port dm", RoomTable("Port", 1));
    Room("port tf", RoomTable("Port", 2));
    Room("arena tf", RoomTable("Arena", 2));
    Room("weekly", RoomTable("Port", 1, 300, true));
    Room("royale", RoomTable("Rizaza", 4, 45, false, true));
    // The ranked limit is tested on both sides of its edge: ten levels above the player is still
    // shown, eleven is not.
    Room("near", WithLevel(RoomTable("Oasis", 1), float(level + 10)));
    Room("far", WithLevel(RoomTable("Oasis", 1), float(level + 11)));
    // This room has no "RL" key at all. It is listed in the unranked cases; the ranked one leaves
    // it out and logs it.
    Room("no level", WithLevel(RoomTable("Oasis", 1), std::nullopt));
    struct Case {
        const char* name;
        int map, mode;
        bool ranked;
        std::vector<std::string> rows;
    };
    // Entry 0 of either dropdown means no filter, so the entries lie one above the game's own
    // numbers: map 2, Port, is entry 3, and mode 2, TeamFight, is entry 3. The weekly and battle
    // royale rooms appear in none of the cases, not even the unfiltered one.
    const Case cases[] = {
        {"everything", 0, 0, false, {"arena tf", "far", "near", "no level", "port dm", "port tf"}},
        {"map entry 3 is Port", 3, 0, false, {"port dm", "port tf"}},
        {"mode entry 3 is TeamFight", 0, 3, false, {"arena tf", "port tf"}},
        {"both", 3, 3, false, {"port tf"}},
        {"ranked: no level recorded or within ten",
         0,
         0,
         true,
         {"arena tf", "near", "port dm", "port tf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set without notifying, so that no change handler runs between the three settings and the
        // one query below sees them all together.
        rc->m_MapsDrowp->SetValueWithoutNotify(c.map);
        rc->m_ModesDrowp->SetValueWithoutNotify(c.mode);
        rc->m_RankedToggle->SetIsOnWithoutNotify(c.ranked);
        engine::Log::ClearCaptured();
        rc->QueryServers();
        Step();  // the rows of the last query go at the end of the frame
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(engine::Log::Contains("no level"), c.ranked) << "a room without \"RL\" is logged";
    }
}

TEST_F(RoomBrowser, ARowShowsPeerTextsPlainAndAnUnknownModeAsItsNumber) {
    Room("<b>loud</b>", RoomTable("Port", 7));
    rc->QueryServers();
    engine::GameObject* content = rc->m_ServerList->m_ContentPanel.Get();
    ASSERT_EQ(content->transform().ChildCount(), 1);
    auto* row = content->transform().GetChild(0)->gameObject().GetComponent<ServerListButton>();
    EXPECT_EQ(row->m_ServerName->text, "<b>loud</b>");
    // If the tags were taken as markup, the plain text would be "loud". Equal texts show that a
    // room name is drawn letter by letter, whatever a peer puts in it.
    EXPECT_EQ(row->m_ServerName->PlainText(), "<b>loud</b>");
    // Mode 7 has no name, so the row falls back to the number itself, as GameTypeName does for -1
    // below.
    EXPECT_EQ(row->m_GameType->text, "7");
    EXPECT_EQ(row->m_PeopleCount->text, "1/10");
    EXPECT_EQ(ServerListButton::GameTypeName(-1), "-1");
    EXPECT_EQ(ServerListButton::GameTypeName(2), "TeamFight");
}

TEST_F(RoomBrowser, AFullRowDoesNothingAndAClickedRowSticksForQuickPlay) {
    Room("full", RoomTable("Port", 2), 1);
    Room("free", RoomTable("Arena", 1));
    rc->QueryServers();
    engine::GameObject* content = rc->m_ServerList->m_ContentPanel.Get();
    ServerListButton* full = nullptr;
    for (engine::Transform* t : content->transform().Children()) {
        auto* b = t->gameObject().GetComponent<ServerListButton>();
        if (b->m_ServerName->text == "full") full = b;
    }
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_PeopleCount->text, "1/1");
    // The click must neither select the full room nor start a join; a selection left behind would
    // steer the next quick play towards it.
    full->ButtonClicked();
    EXPECT_TRUE(rc->m_SelectedRoomName.empty());
    EXPECT_FALSE(rc->IsJoinPending());

    rc->m_SelectedRoomName = "free";  // as a click on its row leaves it
    // A selected room comes before the draw: with "free" chosen, OfferBoost(true) joins it
    // whatever its map and mode, and makes no room.
    rc->OfferBoost(true);
    EXPECT_TRUE(InRoom("free"));
}

// No peer hosts this name, so the call must not start a join or make the room. It shows the server
// list instead and stays free of the pending state, so the player can pick again.
TEST_F(RoomBrowser, AChosenRoomThatIsGoneRefreshesTheList) {
    rc->StartGameInSelecetedRoom("gone", "TeamFight");
    EXPECT_FALSE(rc->IsJoinPending());
    EXPECT_TRUE(rc->m_ServerListPanel->ActiveSelf());
    EXPECT_EQ(rc->m_SelectedRoomName, "gone");
}

TEST_F(RoomBrowser, ACustomRoomTakesTheFormsMinutesAndPlayerLimit) {
    rc->OpenCustomPanel();
    rc->m_CustomRoomName->SetText("Mine");
    // The form counts minutes and the room property seconds: the entry "5" ends as 300 in "WT".
    // SetValue takes the entry's index, not the number it shows.
    rc->m_CreateTimeDrop->SetValue(0);    // "5"
    rc->m_CreatePlayerDrop->SetValue(3);  // "6"
    rc->m_CreateModesDrop->SetValue(3);   // Rambo
    rc->CreateCustomRoom();
    ASSERT_TRUE(InRoom("Mine"));
    const net::Room& room = *net::Network::CurrentRoom();
    EXPECT_EQ(room.maxPlayers, 6);
    EXPECT_EQ(*room.customProperties.GetAs<float>("WT"), 300.0f);
    EXPECT_EQ(*room.customProperties.GetAs<int32_t>("MD"), 3);
}

// The entries are replaced by hand to feed in values the form does not offer. "99" and "0" go to
// the nearest limit, while "many" is no number and falls back to 10 players.
TEST_F(RoomBrowser, ACustomPlayerLimitOrModeOutOfRangeIsClamped) {
    struct Case {
        const char* players;
        int mode;
        int wantPlayers, wantMode;
    };
    const Case cases[] = {{"99", 4, RoomController::kMaxRoomPlayers, 3},
                          {"0", -2, RoomController::kMinRoomPlayers, 0},
                          {"many", 1, 10, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        if (!rc) rc = engine::Object::FindObjectOfType<RoomController>();
        ASSERT_NE(rc, nullptr);
        rc->m_CreatePlayerDrop->options = {{c.players, ""}};
        rc->m_CreatePlayerDrop->SetValueWithoutNotify(0);
        // Five entries, so that index 4 can be selected. It lies one above the highest custom
        // mode, 3, and has to come out as 3.
        rc->m_CreateModesDrop->options = {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}};
        rc->m_CreateModesDrop->SetValueWithoutNotify(std::clamp(c.mode, 0, 4));
        // A new name for each round, because a name that is still listed would bring up the notice
        // and make no room.
        const std::string name = "clamp" + std::to_string(n++);
        rc->m_CustomRoomName->SetText(name);
        rc->CreateCustomRoom();
        ASSERT_TRUE(InRoom(name));
        EXPECT_EQ(net::Network::CurrentRoom()->maxPlayers, c.wantPlayers);
        EXPECT_EQ(*net::Network::CurrentRoom()->customProperties.GetAs<int32_t>("MD"),
                  std::max(c.wantMode, 0));
        Game().LeaveRoom();
        // Both are awaited: the scene holds the new controller, and the lobby is needed before
        // another room can be made. The controller of the previous round must not be used after
        // this.
        ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser" && Game().InLobby(); }));
        Step(2);
        rc = engine::Object::FindObjectOfType<RoomController>();
    }
}

TEST_F(RoomBrowser, ATakenCustomNameShowsTheNoticeForTwoSecondsAndMakesNoRoom) {
    Room("Taken", RoomTable("Port", 2));
    rc->m_CustomRoomName->SetText("taken");  // case matters: not taken
    rc->m_CustomRoomName->SetText("Taken");
    rc->CreateCustomRoom();
    EXPECT_TRUE(rc->m_RoomExists->ActiveSelf());
    EXPECT_FALSE(rc->IsJoinPending());
    // Just past the two seconds for which the notice stays up.
    world.StepSeconds(2.1f);
    EXPECT_FALSE(rc->m_RoomExists->ActiveSelf());
    EXPECT_FALSE(net::Network::InRoom());
}

TEST_F(RoomBrowser, AWeeklyMapThatIsNoneOfOursMakesNoRoom) {
    InventoryController::m_WeeklyMapName = "../../etc";
    engine::Log::ClearCaptured();
    rc->OpenWeeklyTournament();
    EXPECT_FALSE(rc->IsJoinPending());
    EXPECT_TRUE(engine::Log::Contains("is not one of our maps"));
    // The refusal must not leave the controller pending: the same one now accepts a known map and
    // makes the weekly room, with mode 1 and 180 seconds.
    InventoryController::m_WeeklyMapName = "Port";
    rc->OpenWeeklyTournament();
    ASSERT_TRUE(StepUntil([] { return net::Network::InRoom(); }));
    const net::Hashtable& p = net::Network::CurrentRoom()->customProperties;
    EXPECT_EQ(*p.GetAs<std::string>("MN"), "Port");
    EXPECT_EQ(*p.GetAs<int32_t>("MD"), 1);
    EXPECT_EQ(*p.GetAs<float>("WT"), 180.0f);
    EXPECT_TRUE(*p.GetAs<bool>("IW"));
}

TEST_F(RoomBrowser, BackDisconnectsAndLoadsTheMainMenu) {
    rc->GoToMainMenu();
    EXPECT_TRUE(rc->m_LoadingPanel->ActiveSelf());
    // The scene load and the disconnect are awaited in one condition, so the test does not depend
    // on which of them finishes first.
    ASSERT_TRUE(StepUntil([] {
        return Scene() == "MainMenu" &&
               net::Network::NetworkClientState() == net::ConnectionState::Disconnected;
    }));
}

TEST_F(RoomBrowser, TheTooFewPlayersNoticeShowsOnceAfterALoneBattleRoyale) {
    // Set before the scene is loaded, because the browser reads it as it starts. It then puts the
    // value back to -1, so a later visit does not show the notice again.
    GameProps::m_EnoughPlayer = 0;
    engine::SceneManager::LoadScene("RoomBrowser");
    Step(2);
    rc = engine::Object::FindObjectOfType<RoomController>();
    EXPECT_TRUE(rc->m_InfoPanelForPUBG->ActiveSelf());
    EXPECT_EQ(GameProps::m_EnoughPlayer, -1);
    rc->CloseInfoPanel();
    EXPECT_FALSE(rc->m_InfoPanelForPUBG->ActiveSelf());
}

}  // namespace
