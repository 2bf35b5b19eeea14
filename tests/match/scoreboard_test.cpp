// The kill-sorted lists and the scoreboard they fill.
#include <algorithm>
#include <set>
#include <string>

#include "core/GameProps.h"
#include "core/UiLayout.h"
#include "match/KDPlayer.h"
#include "match/ScoreboardPanel.h"
#include "tests/match/match_fixture.h"
#include "tests/support/readable_layout.h"

namespace matchtest {
namespace {

// Players here are real networked objects whose kills, points and side are set as player
// properties, the way a match shares them. The boards are built on a canvas of their own, so the
// lists can be checked cell by cell.
class Scoreboard : public MatchTest {
protected:
    // A networked player of `peer` with its counters and side.
    void Player(net::ScriptedPeer& peer, int kills, int points, int team) {
        // The object is made before its counters are set, and SyncFrom comes last so that it
        // covers both.
        peer.Net().Instantiate("NetPlayer", {}, {});
        peer.Net().SetPlayerProperties(peer.Net().LocalActor(),
                                       {{"KillCount", net::Value(int32_t(kills))},
                                        {"PointCount", net::Value(int32_t(points))},
                                        {"Team", net::Value(int32_t(team))}});
        SyncFrom(peer);
    }
    void OwnPlayer(int kills, int points, int team) {
        net::Network::Instantiate("NetPlayer", {}, {});
        Game().SetPlayerProperties(Game().LocalPlayer()->actorNumber,
                                   {{"KillCount", net::Value(int32_t(kills))},
                                    {"PointCount", net::Value(int32_t(points))},
                                    {"Team", net::Value(int32_t(team))}});
        Step();
    }
    engine::GameObject* MakePanel() {
        engine::GameObject* canvas = uilayout::MakeCanvas("ScoreCanvas");
        engine::GameObject* panel = uilayout::Box("Panel", canvas, {0, 0}, {900, 520});
        match::BuildScoreboard(panel);
        return panel;
    }
    // The board is the panel's first child. Its children are, in order, the blue header, the red
    // header, the red rows, the blue rows and the rows of the list without teams.
    static engine::Transform* List(engine::GameObject* panel, int child) {
        return panel->transform().GetChild(0)->GetChild(child);
    }
    // Within a row, child 0 is the mark of the own player, followed by name, kills and points as
    // 1, 2 and 3.
    static std::string Cell(engine::Transform* list, int row, int cell) {
        return list->GetChild(row)->GetChild(cell)->gameObject().GetComponent<ui::Text>()->text;
    }
    static bool Mine(engine::Transform* list, int row) {
        return list->GetChild(row)->GetChild(0)->gameObject().ActiveSelf();
    }
};

TEST_F(Scoreboard, ElevenPlayersInADeathmatchShowTheTenWithTheMostKills) {
    ToLobby();
    // Twelve places, so that the own player and ten peers all fit.
    connector->CreateRoom("R", "Arena", 1, 300, 12, false, false);
    ASSERT_TRUE(StepUntil([&] { return Scene() == "Arena" && net::Network::InRoom(); }));
    Step(2);
    OwnPlayer(5, 40, 2);
    // Gives the peers 0, 2, 4, 7, 9 and so on up to 19 kills. No two are equal and none has the
    // own player's 5, so the order is fixed: 19 down to 7, then 5, 4 and 2, which makes ten rows.
    for (int i = 0; i < 10; ++i) Player(PeerJoin("P" + std::to_string(i)), i * 2 + (i > 2), i, 2);
    // Kills: 0 1... the peer with 0 kills is the eleventh.
    engine::GameObject* panel = MakePanel();
    GameProps::ShowLeaderBoardForTeamPlay(panel);
    engine::Transform* rows = List(panel, 4);
    std::set<std::string> names;
    // Larger than any count used here, so the first row passes the comparison.
    int last = 1 << 30;
    for (int r = 0; r < 10; ++r) {
        const int kills = std::stoi(Cell(rows, r, 2));
        EXPECT_LE(kills, last);
        last = kills;
        names.insert(Cell(rows, r, 1));
        // No peer has 5 kills, so the own mark may light up on that row and on no other.
        EXPECT_EQ(Mine(rows, r), kills == 5) << "row " << r;
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(names.count("P0"), 0u);  // 0 kills: not shown
    EXPECT_EQ(Cell(rows, 0, 1), "P9");
    EXPECT_EQ(Cell(rows, 0, 3), "9");
}

// Side 0 is red, 1 is blue, and 2 reads back as Team::None. The own player has side 2 and must
// still be listed, in this case on blue below B0.
TEST_F(Scoreboard, TeamListsShowFiveASideAndPlayersWithoutASideOnBlue) {
    Host("Italy", 2);
    OwnPlayer(0, 0, 2);  // joined, no side yet
    for (int i = 0; i < 6; ++i) Player(PeerJoin("R" + std::to_string(i)), 10 + i, 0, 0);
    Player(PeerJoin("B0"), 3, 0, 1);
    Game().SetRoomProperties({{RoomProperty::RedScore, net::Value(int32_t(7))},
                              {RoomProperty::BlueScore, net::Value(int32_t(2))}});
    Step();

    std::vector<KDPlayer> red, blue;
    GameProps::GetKDSortedPlayersWithTeam(red, blue);
    // The sorted list keeps all six reds. The limit of five applies only when the rows are filled.
    EXPECT_EQ(red.size(), 6u);
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_EQ(blue[0].m_KillCount, 3);
    EXPECT_EQ(blue[1].m_Team, Team::None);

    engine::GameObject* panel = MakePanel();
    GameProps::ShowLeaderBoardForTeamPlay(panel);
    engine::Transform* redRows = List(panel, 2);
    // The kills are 10 to 15, so the rows run from R5 down to R1, and R0 is the one left out.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(Cell(redRows, r, 1), "R" + std::to_string(5 - r));
    engine::Transform* blueRows = List(panel, 3);
    EXPECT_EQ(Cell(blueRows, 0, 1), "B0");
    EXPECT_TRUE(Mine(blueRows, 1));
    // Blue has two players, so the third row is past the end of the list and must be blank.
    EXPECT_EQ(Cell(blueRows, 2, 1), "");
    auto score = [&](int header) {
        return List(panel, header)->GetChild(5)->gameObject().GetComponent<ui::Text>()->text;
    };
    EXPECT_EQ(score(0), "2");  // blue header first
    EXPECT_EQ(score(1), "7");
}

TEST_F(Scoreboard, AVanishedPlayerLeavesItsRowEmptyAndTheRowsBelowStayFilled) {
    Host("Arena", 1);
    net::ScriptedPeer& a = PeerJoin("A");
    Player(a, 9, 1, 2);
    net::ScriptedPeer& b = PeerJoin("B");
    Player(b, 5, 1, 2);
    net::ScriptedPeer& c = PeerJoin("C");
    Player(c, 1, 1, 2);
    std::vector<KDPlayer> list = GameProps::GetKDSortedPlayersNoTeam();
    ASSERT_EQ(list.size(), 3u);
    engine::Object::Destroy(list[1].m_Object.Get());  // B goes between building and filling
    Step();
    // The entry stays in the list with its counters, but it no longer leads to a player. Whoever
    // fills rows from it has to check for null.
    EXPECT_EQ(list[1].View(), nullptr);

    engine::GameObject* panel = MakePanel();
    match::FillScoreboardRows(List(panel, 4), list, match::kFreeForAllRows);
    EXPECT_EQ(Cell(List(panel, 4), 0, 1), "A");
    // The row keeps its place and is blanked. C stays on row 2 instead of moving up, since rows go
    // by position in the list.
    EXPECT_EQ(Cell(List(panel, 4), 1, 1), "");
    EXPECT_EQ(Cell(List(panel, 4), 2, 1), "C");
}

TEST_F(Scoreboard, APanelWithFewerRowsGetsOnlyThoseAndTiesSortSafely) {
    Host("Arena", 1);
    // Four players with one kill and four with none, so most comparisons are ties. A sort order
    // that called equal players smaller than each other would break std::sort's rules.
    for (int i = 0; i < 8; ++i) Player(PeerJoin("T" + std::to_string(i)), i % 2, 0, 2);
    std::vector<KDPlayer> list = GameProps::GetKDSortedPlayersNoTeam();
    ASSERT_EQ(list.size(), 8u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const KDPlayer& x, const KDPlayer& y) {
        return x.m_KillCount > y.m_KillCount;
    }));
    // A board of three rows.
    engine::GameObject* canvas = uilayout::MakeCanvas("Small");
    engine::GameObject* rows = uilayout::UiObject("Rows", canvas);
    // Built by hand with the same order of children as a real row, so that Cell can read it.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* row = uilayout::UiObject(std::to_string(i), rows);
        uilayout::UiObject("Mine", row);
        for (const char* cell : {"Name", "Kills", "Points"})
            uilayout::UiObject(cell, row)->AddComponent<ui::Text>()->text = "old";
        uilayout::UiObject("Flag", row)->AddComponent<ui::RawImage>();
    }
    // More rows are asked for than the board has. Filling must stop at its three children and
    // neither add rows nor reach past the last one.
    match::FillScoreboardRows(&rows->transform(), list, match::kFreeForAllRows);
    EXPECT_EQ(rows->transform().ChildCount(), 3);
    EXPECT_EQ(Cell(&rows->transform(), 0, 2), "1");
    // The starting text "old" shows whether a row was written at all; the third and last one must
    // be as well.
    EXPECT_NE(Cell(&rows->transform(), 2, 1), "old");
}

TEST_F(Scoreboard, BothLayoutsAreReadableAtEachScreenSize) {
    engine::GameObject* panel = MakePanel();
    // Names are put into each row so that the readability check has text to measure.
    for (engine::Transform* list : {List(panel, 2), List(panel, 3), List(panel, 4)})
        for (int r = 0; r < list->ChildCount(); ++r)
            list->GetChild(r)->GetChild(1)->gameObject().GetComponent<ui::Text>()->text = "Name";
    for (bool teams : {false, true})
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
            SCOPED_TRACE(testing::Message() << (teams ? "teams " : "all ") << w << "x" << h);
            // The screen size is set before the layout is shown, so that it is checked at that
            // size.
            engine::Application::SetScreenSize(w, h);
            match::ShowScoreboardLayout(panel, teams);
            testlayout::ExpectReadable(*panel);
            // The last row ends inside the panel.
            engine::Transform* list = List(panel, teams ? 2 : 4);
            auto* last = list->GetChild(list->ChildCount() - 1)
                             ->gameObject()
                             .GetComponent<ui::RectTransform>();
            // Screen y grows upwards, so a rect's y is its lower edge. The last row may not lie
            // below the panel's, with half a pixel allowed for rounding.
            EXPECT_GE(last->ScreenRect().y,
                      panel->GetComponent<ui::RectTransform>()->ScreenRect().y - 0.5f);
        }
}

}  // namespace
}  // namespace matchtest
