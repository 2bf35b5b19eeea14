// The main menu's tournament screens: the prize check and its offers, claims, the boards
// filled from the web API and their countdowns.
#include "menus/CreateScrollList.h"
#include "menus/MonthlyPlayerRow.h"
#include "rewards/PrizeController.h"
#include "tests/menus/main_menu_fixture.h"

namespace menutest {
namespace {

// Dereferences the parse result unchecked, so the text has to be a well-formed date such as
// "2026-12-31 19:00:00".
DateTime At(const std::string& text) {
    return *DateTime::Parse(text);
}

// The boards are read by child position: the tests below use child 2 for the countdown, 5 for the
// waiting sign and 8 for the player's own score. The child must carry a Text, because the
// component is dereferenced without a check.
std::string TextAt(engine::GameObject* board, int child) {
    return board->transform().GetChild(child)->gameObject().GetComponent<ui::Text>()->text;
}

// The monthly and weekly scores are separate fields, so weekly tests pass 0 for the monthly one
// and a reply read from the wrong field shows up as a wrong number.
Users Row(const std::string& name, const std::string& id, int monthly, int weekly = 0) {
    Users u;
    u.username = name;
    u.fbId = id;
    u.MonthlyPoints = monthly;
    u.WeeklyPoints = weekly;
    return u;
}

TEST(MainMenuCountdown, MonthlyAndWeeklyTextsCountToTheirEnd) {
    struct Case {
        const char* now;
        int day, hour;  // weekly end day (-1: the monthly board) and end hour
        const char* text;
    };
    // The end hour itself still counts: hour 20 ends at 20:59:59, so 19:00:00 leaves 1H 59M and
    // 21:00:00 gives an empty text. The first of January already counts to the 31st at 20:59:59,
    // which is 30D 20H 59M. Hour 24 stops at 23:59:59 of the last day, so February 10 at 10:00
    // leaves 18D 13H 59M. The weekly text starts over on the day after its end day, here with 6D
    // 20H 59M 59S.
    const Case cases[] = {
        {"2026-12-31 19:00:00", -1, 20, "<color=white>Season Ends In:</color> 0D 1H 59M"},
        {"2026-12-31 20:59:59", -1, 20, "<color=white>Season Ends In:</color> 0D 0H 0M"},
        {"2026-12-31 21:00:00", -1, 20, ""},
        {"2027-01-01 00:00:00", -1, 20, "<color=white>Season Ends In:</color> 30D 20H 59M"},
        {"2026-02-10 10:00:00", -1, 24, "<color=white>Season Ends In:</color> 18D 13H 59M"},
        // 2026-12-28 is a Monday, 2026-12-29 a Tuesday.
        {"2026-12-28 20:00:00", 1, 20, "<color=white>Time Left :</color> 0D 0H 59M 59S"},
        {"2026-12-28 21:00:00", 1, 20, ""},
        {"2026-12-29 00:00:00", 1, 20, "<color=white>Time Left :</color> 6D 20H 59M 59S"},
        {"2026-12-27 12:30:15", 1, 20, "<color=white>Time Left :</color> 1D 8H 29M 44S"},
    };
    for (const Case& c : cases) {
        const std::string text =
            c.day < 0 ? MainMenuController::MonthlyCountdownText(At(c.now), c.hour)
                      : MainMenuController::WeeklyCountdownText(At(c.now), c.day, c.hour);
        EXPECT_EQ(text, c.text) << c.now;
    }
}

class Tournament : public MainMenuTest {
protected:
    // Profile fields that the prize check reads have to be set before this call, since the check
    // has already run when it returns.
    void Open() {
        OpenMenu();
        world.StepSeconds(1.1f);  // the prize check runs a second after the entry
    }
};

TEST_F(Tournament, APendingMonthlyPrizeOpensItsPanelAndNoOffer) {
    // The reward text holds coins, gems and place in that order: 500 coins, 20 gems, third place.
    IC::m_PlayerData->m_MonthlyReward = "500,20,3";
    Open();
    PrizeController* panel = menu->m_MonthlyPrizeController.Get();
    ASSERT_TRUE(panel->gameObject().ActiveInHierarchy());
    EXPECT_EQ(panel->m_MaxCoins, 500);
    EXPECT_EQ(panel->m_MaxGems, 20);
    // The third part of the text is the place, so it must not end up as XP.
    EXPECT_EQ(panel->m_MaxXP, 0);
    EXPECT_NE(panel->m_Rank->text.find("3RD"), std::string::npos);
    // A waiting prize comes before both offers, so neither may open on top of it or beside it.
    EXPECT_FALSE(Shown(menu->m_TutorialPanel));
    EXPECT_FALSE(Shown(menu->m_FreeLootOfferPanel));
}

TEST_F(Tournament, APrizeWithoutAPlaceShowsNoPlace) {
    // With only two parts there is no place to read. A missing place must not be taken as 0 and
    // printed as "0TH".
    IC::m_PlayerData->m_MonthlyReward = "500,20";
    Open();
    EXPECT_EQ(menu->m_MonthlyPrizeController->m_Rank->text.find("0TH"), std::string::npos);
}

TEST_F(Tournament, WithoutAPrizeTheTutorialThenTheFreeBoxIsOffered) {
    struct Case {
        bool played;
        int freeLoot;
        bool tutorial, loot;
    };
    // The first case qualifies for both offers and shows that the tutorial wins. The second has
    // the tutorial behind it and gets the box, and the third has nothing left to offer.
    for (const Case c :
         {Case{false, 1, true, false}, Case{true, 1, false, true}, Case{true, 0, false, false}}) {
        // Each round starts from a fresh default profile, so nothing set by the case before it
        // decides the result.
        IC::LoadDefaultPlayer();
        IC::m_PlayerData->m_HasPlayedTutorial = c.played;
        IC::m_PlayerData->m_FreeLootOffer = c.freeLoot;
        Open();
        EXPECT_EQ(Shown(menu->m_TutorialPanel), c.tutorial) << c.played << c.freeLoot;
        EXPECT_EQ(Shown(menu->m_FreeLootOfferPanel), c.loot) << c.played << c.freeLoot;
    }
}

TEST_F(Tournament, AClaimPaysOnceAndKeepsThePrizeClearedWhenItComesBack) {
    SignIn("alice");
    // The claim's request to clear the prize on the server is made to fail, which leaves the
    // server still holding the reward.
    fake.Route("POST", "/api/QV_ClearMonthlyPoints").NetworkError();
    IC::m_PlayerData->m_MonthlyReward = "500,20,3";
    IC::m_PlayerData->m_MonthlyPoints = 9;  // earned in the new season, not posted yet
    const int coins = IC::CoinBalance, gems = IC::GemBalance;
    Open();
    ASSERT_TRUE(Press("GetPrize"));
    EXPECT_EQ(IC::CoinBalance, coins + 500);
    EXPECT_EQ(IC::GemBalance, gems + 20);
    EXPECT_TRUE(IC::m_PlayerData->m_MonthlyReward.empty());
    EXPECT_EQ(IC::m_PlayerData->m_MonthlyPoints, 9) << "last season's prize leaves these";
    // Index 0 is the monthly prize and 1 the weekly one. The reward text is already empty here, so
    // this call finds nothing to pay and the balance stays at 500 above the start.
    menu->GetTournamentPrize(0);  // a queued second click
    EXPECT_EQ(IC::CoinBalance, coins + 500);
    // A few frames let the failed post come back before the remembered prize is checked.
    world.Step(5);
    // The clear's post failed: the paid prize stays remembered, so when the next import
    // brings it back it is not paid again.
    EXPECT_EQ(store::Prefs::GetString(Users::kMonthlyClearKey), "500,20,3");
}

TEST_F(Tournament, WithoutAStoredIdTheClaimStillClearsThePrizeLocally) {
    // No SignIn in this test, so the claim has no stored id to work with. First place pays 300
    // coins and 5 gems.
    IC::m_PlayerData->m_WeeklyReward = "300,5,1";
    Open();
    menu->CheckForWeeklyPrize();
    const int coins = IC::CoinBalance;
    menu->GetTournamentPrize(1);
    EXPECT_EQ(IC::CoinBalance, coins + 300);
    EXPECT_TRUE(IC::m_PlayerData->m_WeeklyReward.empty());
    // The menu is built again from the same profile. The weekly check is then run by hand and must
    // find the cleared reward.
    OpenMenu();
    menu->CheckForWeeklyPrize();
    EXPECT_FALSE(menu->m_WeeklyPrizeController->IsOpen()) << "nothing to pay a second time";
}

TEST_F(Tournament, TheBoardListsOthersAndThePlayersOwnScore) {
    SignIn("me");
    // The date is stored with its quotes and the "T" between day and time, and the countdown has
    // to cope with both. The next line records when it was received, as the running clock needs a
    // starting point.
    IC::m_PlayerData->m_CurrentDate = "\"2026-12-31T19:00:00\"";
    users->m_CurrentDateReceivedAt = engine::Time::RealtimeSinceStartup();
    // False ranks the monthly board by points and gives the "Your Points:" label; true gives "Your
    // Kills:", as the last test here shows.
    IC::m_IsKillsOrPointsForMT = false;
    Open();
    menu->OpenMonthlyLeaderboard();
    engine::GameObject* board = menu->m_MonthlyBoard.Get();
    ASSERT_TRUE(board->ActiveSelf());
    EXPECT_TRUE(board->transform().GetChild(5)->gameObject().ActiveSelf()) << "waiting";
    // The last entry of a reply is the player's own score and is not listed; the entries before it
    // become rows. Three entries therefore give two rows, Ann and Me, and the 40 under the board
    // comes from the third.
    menu->ShowMonthlyUsers(
        {Row("<b>Ann</b>", "ann", 90), Row("Me", "me", 40), Row("Me", "me", 40)});
    EXPECT_FALSE(board->transform().GetChild(5)->gameObject().ActiveSelf());
    EXPECT_EQ(TextAt(board, 8), "<color=white>Your Points:</color> 40");
    world.Step();
    // At 19:00 on the last day 1:59:59 is left. The few seconds spent opening the menu do not
    // change the text, because it stops at minutes.
    EXPECT_EQ(TextAt(board, 2), "<color=white>Season Ends In:</color> 0D 1H 59M");
    CreateScrollList* list = menu->m_MonthlyLeaderboardList.Get();
    ASSERT_EQ(list->RowCount(), 2);
    engine::Transform* content = &list->m_ContentPanel->transform();
    auto* first = content->GetChild(0)->gameObject().GetComponent<MonthlyPlayerRow>();
    auto* own = content->GetChild(1)->gameObject().GetComponent<MonthlyPlayerRow>();
    EXPECT_EQ(first->m_PlayerName->text, "<b>Ann</b>");
    // Rich text is off for names, so the tags a player typed appear as plain characters instead of
    // styling the row.
    EXPECT_FALSE(first->m_PlayerName->richText);
    // The row's id matches the signed-in "me", which is what earns it the highlight colour.
    EXPECT_EQ(own->m_PlayerName->color, MonthlyPlayerRow::kCurrentPlayerColor);
    EXPECT_NE(first->m_PlayerName->color, MonthlyPlayerRow::kCurrentPlayerColor);

    // Closing empties everything for the next opening.
    menu->CloseMonthlyLeaderboard();
    world.Step();
    EXPECT_FALSE(board->ActiveSelf());
    EXPECT_EQ(TextAt(board, 8), "");
    EXPECT_EQ(TextAt(board, 2), "");
    EXPECT_EQ(content->ChildCount(), 0);
    EXPECT_TRUE(board->transform().GetChild(5)->gameObject().ActiveSelf());
    menu->ShowMonthlyUsers({Row("Late", "x", 1), Row("Me", "me", 40)});
    EXPECT_EQ(content->ChildCount(), 0) << "a reply to a closed board is dropped";
}

TEST_F(Tournament, ALateReplyOfAnEarlierOpeningIsIgnored) {
    SignIn("me");
    Open();
    menu->OpenWeeklyLeaderboard();
    menu->CloseWeeklyLeaderboard();
    menu->OpenWeeklyLeaderboard();
    menu->OpenWeeklyLeaderboard();  // a double tap asks once
    // Replies carry no mark of the opening they belong to, so they are matched by order. Two asks
    // are out: the first reply belongs to the closed opening and is dropped, the second fills the
    // board. If the double tap had asked again, the "New" reply would be dropped too.
    menu->ShowWeeklyUsers({Row("Old", "o", 0, 9), Row("Me", "me", 0, 3)});  // the first ask
    world.Step();
    EXPECT_EQ(menu->m_WeeklyLeaderboardList->RowCount(), 0);
    menu->ShowWeeklyUsers({Row("New", "n", 0, 9), Row("Me", "me", 0, 4)});
    world.Step();
    EXPECT_EQ(menu->m_WeeklyLeaderboardList->RowCount(), 1);
    // The weekly board takes its number from WeeklyPoints, 4 here, and not from the monthly 0.
    EXPECT_EQ(TextAt(menu->m_WeeklyBoard.Get(), 8), "<color=white>Your Kills:</color> 4");
}

TEST_F(Tournament, WithoutASocialIdTheBoardShowsTheLoginPromptsAndTheRows) {
    Open();
    menu->OpenMonthlyLeaderboard();
    // Without an id the closing own-score entry is blank. It still takes the last position, so Ann
    // and Bob both remain as rows.
    menu->ShowMonthlyUsers({Row("Ann", "ann", 90), Row("Bob", "bob", 50), Row("", "", 0)});
    engine::GameObject* board = menu->m_MonthlyBoard.Get();
    // The two login prompts are the last children of the board, so they are found by counting from
    // the end.
    const int n = board->transform().ChildCount();
    EXPECT_TRUE(board->transform().GetChild(n - 1)->gameObject().ActiveSelf());
    EXPECT_TRUE(board->transform().GetChild(n - 2)->gameObject().ActiveSelf());
    EXPECT_EQ(TextAt(board, 8), "");
    world.Step(2);
    EXPECT_EQ(TextAt(board, 2), "") << "no countdown";
    EXPECT_EQ(menu->m_MonthlyLeaderboardList->RowCount(), 2);
}

TEST_F(Tournament, AnEmptyReplyOrDateLeavesTheBoardWaitingWithoutHarm) {
    SignIn("me");
    IC::m_PlayerData->m_CurrentDate = "";
    // An end hour beyond the day and an empty date together: opening, ticking and closing must get
    // through both.
    IC::m_MonthlyTournamentEndHour = 30;
    IC::m_IsKillsOrPointsForMT = true;
    Open();
    menu->OpenMonthlyLeaderboard();
    menu->ShowMonthlyUsers({});
    EXPECT_TRUE(engine::Log::Contains("List Is Empty"));
    engine::GameObject* board = menu->m_MonthlyBoard.Get();
    EXPECT_TRUE(board->transform().GetChild(5)->gameObject().ActiveSelf());
    // The empty reply has used up the first ask, so the board is closed and opened again to ask
    // for the next one.
    menu->CloseMonthlyLeaderboard();
    menu->OpenMonthlyLeaderboard();
    menu->ShowMonthlyUsers({Row("Me", "me", 7)});  // only the player: no rows
    world.Step(2);
    EXPECT_EQ(menu->m_MonthlyLeaderboardList->RowCount(), 0);
    EXPECT_EQ(TextAt(board, 8), "<color=white>Your Kills:</color> 7");
}

}  // namespace
}  // namespace menutest
