// The server clock: time and status polls, boost and income-booster upkeep, and the
// notifications of a pause.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/GameProps.h"
#include "core/LocalNotificationController.h"
#include "tests/core/account_fixture.h"
#include "tests/core/startup_fixture.h"

namespace startup_test {
namespace {

using IC = InventoryController;
using N = ELocalNotification;

// The server time of these tests. Ages and delays below are worked out from 15:00 on this day.
constexpr const char* kNow = "2026-12-26 15:00:00";

class ClockTest : public ::testing::Test {
protected:
    // A later Route call for the same path replaces the answer set here, so a test changes the
    // server's behaviour by routing again before it calls Init.
    ClockTest() : fake(http::UseFakeServer()) {
        store::Prefs::OpenInMemory();
        services::LocalNotifications::Initialize();
        engine::SceneManager::Register("Connection", [] {});
        engine::SceneManager::Register("MainMenu", [] {});
        engine::SceneManager::Register("Desert", [] {});
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        fake.Route("GET", "/GetTime.php").Respond(200, kNow);
        fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "");
        // The match hooks are static and lead back to this fixture: a test sets inRoom to pretend
        // a match is on, and reads disconnects to see how often the clock left one.
        TimeBaseItemsController::m_Match.inRoom = [this] { return inRoom; };
        TimeBaseItemsController::m_Match.disconnect = [this] { ++disconnects; };
        account_test::LoadCatalogues();
        // Six slots with a duration of 1.0, which is counted in hours: BoostExpiryTest sees a
        // boost end at 3600 seconds and not at 3599.
        IC::m_Boosts.assign(6, Boost{});
        for (Boost& b : IC::m_Boosts) b.m_BoostDuration = 1.0f;
        // The power depends on the time left. With a duration of 60 minutes each step lasts 3600
        // seconds, so the last hour gives 100, the hour before it 200 and the one before that 300.
        IC::m_IncomeBoosterPower = {100, 200, 300};
        IC::m_IncomeBoosterDuration = 60;
        // Two videos use up a menu's allowance, so VideoAds{2, ...} is used up and VideoAds{1,
        // ...} is not.
        IC::m_AdShowCount = 2;
        IC::LoadDefaultPlayer();
    }

    TimeBaseItemsController& Clock() { return *TimeBaseItemsController::Instance(); }
    const std::string& Scene() const { return engine::SceneManager::ActiveSceneName(); }

    // Server time = kNow shifted by `seconds`.
    static std::string At(std::int64_t seconds) {
        // A negative shift gives a time in the past: At(-3600) is 14:00:00 on the same day. The
        // parse result is used unchecked, so kNow must stay in a format that DateTime reads.
        return DateTime::Parse(kNow)->AddSeconds(seconds).Format();
    }

    // The account client, signed in, so account updates are sent.
    void SignIn() {
        store::Prefs::SetString(UsersController::kFBIDKey, "alice");
        UsersController::RegisterTemplate();
        engine::Object::Instantiate(UsersController::kTemplateName);
        fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "");
    }
    // Counts requests that have reached the server, so tests step the world after CheckTime before
    // they read it.
    std::size_t AccountPosts() const { return fake.CountOf("POST", "/api/QV_UpdateUser"); }

    // Keyed by id, so walking the result gives the ids in ascending order. Two notifications with
    // one id would leave a single entry, the later one.
    static std::map<int, services::Notification> Scheduled() {
        std::map<int, services::Notification> out;
        for (const auto& n : services::LocalNotifications::Scheduled()) out[n.id] = n;
        return out;
    }

    // Declared before fake, and so constructed first: the constructor's initialiser then asks for
    // the server inside a world that already exists.
    TestWorld world;
    http::FakeServer& fake;
    bool inRoom = false;
    int disconnects = 0;
};

TEST_F(ClockTest, InstanceIsOneNamedObject) {
    TimeBaseItemsController* a = TimeBaseItemsController::Instance();
    TimeBaseItemsController* b = TimeBaseItemsController::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->gameObject().Name(), "TimeBaseItemsController");
    // Equal pointers alone would not rule out a stray second component in the scene, so the live
    // objects are counted as well.
    EXPECT_EQ(engine::Object::FindObjectsOfType<TimeBaseItemsController>().size(), 1u);
}

TEST_F(ClockTest, InstanceSurvivesASceneLoadInTheFrameItIsMade) {
    // Start-up makes it in the same frame the account step loads "MainMenu".
    TimeBaseItemsController::Instance();
    engine::SceneManager::LoadScene("MainMenu");
    world.Step(2);
    ASSERT_NE(TimeBaseItemsController::instance, nullptr);
    // Looks the object up through the engine too, because the static pointer by itself does not
    // show that the object is still there under its name.
    EXPECT_NE(engine::GameObject::Find("TimeBaseItemsController"), nullptr);
}

TEST_F(ClockTest, TimePollStoresServerTimeEveryTenSeconds) {
    Clock().Init();
    world.Step(3);
    EXPECT_EQ(Clock().m_ServerTime, kNow);
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 1u);
    // Half a second more than the ten-second period leaves room for one repetition but not for
    // two.
    world.StepSeconds(10.5f);
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 2u);
    EXPECT_EQ(fake.CountOf("GET", "/Vask/Scripts/Status"), 2u);
}

TEST_F(ClockTest, InitRestartsPollsWithoutDoubling) {
    Clock().Init();
    world.Step(3);
    // The second Init has to end the polls of the first. If both sets lived on, the time page
    // would be asked four times: two starts and two repetitions.
    Clock().Init();
    world.Step(3);
    world.StepSeconds(10.5f);
    // Two starts, then one repetition of the surviving poll.
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 3u);
}

TEST_F(ClockTest, TimePollFailureOutsideConnectionRestartsThere) {
    fake.Route("GET", "/GetTime.php").NetworkError();
    Clock().Init();
    world.Step(4);
    EXPECT_EQ(Scene(), "Connection");
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Error occured: "));
    // Longer than the ten-second period, so a status poll that was still running would have sent
    // its second request by now.
    world.StepSeconds(12);
    EXPECT_EQ(fake.CountOf("GET", "/Vask/Scripts/Status"), 1u);  // both polls ended
}

// The same network error as in the test above, but with "Connection" already active. There is
// nothing to go back to, so no match is left and the poll just stops after its one request.
TEST_F(ClockTest, TimePollFailureInConnectionOnlyEnds) {
    engine::Runtime::Get().LoadSceneNow("Connection");
    fake.Route("GET", "/GetTime.php").NetworkError();
    Clock().Init();
    world.Step(4);
    world.StepSeconds(12);
    EXPECT_EQ(Scene(), "Connection");
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 1u);
}

// A status page with text is a notice to the player. It ends the time poll as well and leaves the
// match, but unlike a failed time poll it keeps the current scene. The text stays readable until
// the next Init.
TEST_F(ClockTest, StatusNoticeStopsPollsAndIsKept) {
    fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "Maintenance at noon");
    Clock().Init();
    world.Step(4);
    EXPECT_EQ(Clock().m_ServerStatus, "Maintenance at noon");
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(Scene(), "MainMenu");
    world.StepSeconds(12);
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 1u);
    Clock().Init();
    // Checked without a step in between: Init clears the old notice itself and does not wait for a
    // new answer.
    EXPECT_EQ(Clock().m_ServerStatus, "");
}

// A lost status page is no reason to interrupt play: the time poll still makes its second request
// and no match is left.
TEST_F(ClockTest, StatusPollFailureOnlyEndsThatPoll) {
    fake.Route("GET", "/Vask/Scripts/Status").NetworkError();
    Clock().Init();
    world.Step(4);
    world.StepSeconds(10.5f);
    EXPECT_EQ(fake.CountOf("GET", "/Vask/Scripts/Status"), 1u);
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 2u);
    EXPECT_EQ(disconnects, 0);
}

struct BoostCase {
    std::int64_t activatedAgo;  // seconds before the server time
    bool cleared;
};

class BoostExpiryTest : public ClockTest, public ::testing::WithParamInterface<BoostCase> {};

// Sets the server time by hand and calls CheckTime directly, so the outcome depends on neither a
// poll nor a frame.
TEST_P(BoostExpiryTest, BoostEndsAfterItsDuration) {
    std::vector<std::string>& slots = IC::m_PlayerData->GetBoostActivateTime();
    slots[2] = At(-GetParam().activatedAgo);
    Clock().m_ServerTime = kNow;
    Clock().CheckTime();
    EXPECT_EQ(IC::m_PlayerData->GetBoostActivateTime()[2].empty(), GetParam().cleared);
}

// The end is inclusive: with a duration of one hour, 3599 seconds keeps the boost and exactly 3600
// clears it. An age of 0 covers a boost activated at the very moment of the reading.
INSTANTIATE_TEST_SUITE_P(Ages, BoostExpiryTest,
                         ::testing::Values(BoostCase{3599, false}, BoostCase{3600, true},
                                           BoostCase{7200, true}, BoostCase{0, false}));

// Text that does not parse as a time is neither treated as expired nor cleared; the slot keeps
// what it held.
TEST_F(ClockTest, UnreadableBoostTimeIsSkipped) {
    IC::m_PlayerData->GetBoostActivateTime()[0] = "yesterday";
    Clock().m_ServerTime = kNow;
    Clock().CheckTime();
    EXPECT_EQ(IC::m_PlayerData->GetBoostActivateTime()[0], "yesterday");
}

TEST_F(ClockTest, IncomeBoosterStepsDownOnceAndPostsOnce) {
    SignIn();
    // 6300 seconds is more than one step of 3600 and less than two, so the middle power, 200,
    // applies and the stored 300 has to drop.
    IC::m_PlayerData->m_IncomeBoosterTime = At(6300);  // 1 h 45 min left
    IC::m_BoosterMP = 300;
    Clock().m_ServerTime = kNow;
    Clock().CheckTime();
    EXPECT_EQ(IC::m_BoosterMP, 200);
    world.Step(2);
    EXPECT_EQ(AccountPosts(), 1u);
    // The power already matches the time left, so this second check changes nothing and must not
    // send another account update.
    Clock().CheckTime();
    world.Step(2);
    EXPECT_EQ(AccountPosts(), 1u);
    // The new power must reach the saved profile too, not just the static in memory.
    EXPECT_NE(store::Prefs::GetString(IC::kSaveKey).find("\"m_BoosterMP\":200"), std::string::npos);
}

TEST_F(ClockTest, IncomeBoosterBeyondThreeStepsIsLeftAlone) {
    // Three steps of 30 minutes cover 5400 seconds. The 6300 seconds left lie beyond them, so no
    // step matches and the power stays at 300.
    IC::m_IncomeBoosterDuration = 30;
    IC::m_PlayerData->m_IncomeBoosterTime = At(6300);  // above 180 D = 5400 s
    IC::m_BoosterMP = 300;
    Clock().m_ServerTime = kNow;
    Clock().CheckTime();
    EXPECT_EQ(IC::m_BoosterMP, 300);
}

TEST_F(ClockTest, ExpiredIncomeBoosterIsCleared) {
    SignIn();
    // One second past its end is enough. Both the power and the end time are reset, and the
    // account is told once.
    IC::m_PlayerData->m_IncomeBoosterTime = At(-1);
    IC::m_BoosterMP = 100;
    Clock().m_ServerTime = kNow;
    Clock().CheckTime();
    EXPECT_EQ(IC::m_BoosterMP, 0);
    EXPECT_EQ(IC::m_PlayerData->m_IncomeBoosterTime, "");
    world.Step(2);
    EXPECT_EQ(AccountPosts(), 1u);
}

TEST_F(ClockTest, CheckTimeWithoutProfileDoesNothing) {
    // The fixture has loaded a default profile, so it is removed here to reach the state before
    // any profile exists.
    IC::m_PlayerData.reset();
    Clock().m_ServerTime = kNow;
    Clock().CheckTime();  // must not crash
    SUCCEED();
}

TEST_F(ClockTest, PauseSchedulesLoyaltyFreeCoinAndDailyNotifications) {
    // Main-menu videos used up in a window that began at 10:00; now 15:00.
    IC::m_PlayerData->m_VideoAdMainMenu = VideoAds{2, At(-5 * 3600)};
    IC::m_PlayerData->m_VideoAdShopMenu = VideoAds{1, At(-5 * 3600)};  // not used up
    // Last played 20 hours ago: the twelve-hour reminder, id 11, is already past and is left out,
    // while the 24-hour one is due in 4 hours.
    GameProps::m_LastPlayedDate = DateTime::Parse(At(-20 * 3600));
    Clock().m_ServerTime = kNow;

    engine::Runtime::Get().SetApplicationPaused(true);

    const auto s = Scheduled();
    std::vector<int> ids;
    for (const auto& [id, n] : s) ids.push_back(id);
    // Id 1 is the free coin box, 6 to 10 are the five loyalty messages and 12 is the daily reward.
    // The shop menu adds nothing because its videos are not used up.
    const std::vector<int> expected = {1, 6, 7, 8, 9, 10, 12};
    EXPECT_EQ(ids, expected);

    // The delays are whole days in seconds, counted from the pause: day2 is 2 * 86400 = 172800.
    struct Loyal {
        N id;
        double delay;
        const char* text;
        const char* event;
    };
    for (const Loyal& l :
         {Loyal{N::day2, 172800, "Lets Rock !!!", "day2"},
          Loyal{N::day7, 604800, "You just unlocked 100 coins of gold!", "day7"},
          Loyal{N::day20, 1728000, "You just unlocked 250 coins of gold!", "day20"},
          Loyal{N::day30, 2592000, "You just unlocked 500 coins of gold!", "day30"},
          Loyal{N::day45, 3888000, "You just unlocked 750 coins of gold!", "day45"}}) {
        // at() throws for an id that is not there, so a missing notification fails the test here
        // instead of comparing against an empty one.
        const services::Notification& n = s.at(static_cast<int>(l.id));
        EXPECT_DOUBLE_EQ(n.delaySeconds, l.delay);
        EXPECT_EQ(n.title, "Vuzizud");
        EXPECT_EQ(n.text, l.text);
        EXPECT_EQ(n.badge, 1);
        EXPECT_EQ(n.profile, "vask");
        EXPECT_EQ(n.userData.at("event_type"), l.event);
    }
    const services::Notification& free = s.at(1);
    EXPECT_DOUBLE_EQ(free.delaySeconds, 3 * 3600);
    EXPECT_EQ(free.text, "You've Just Unlocked Free Coins Box!");
    EXPECT_EQ(free.userData.at("event_type"), "FreeCoinMainMenu");

    const services::Notification& daily = s.at(12);
    EXPECT_DOUBLE_EQ(daily.delaySeconds, 4 * 3600);
    // After the first showing the reminder comes back each day; 86400 seconds is 24 hours.
    EXPECT_DOUBLE_EQ(daily.repeatSeconds, 86400);
    EXPECT_EQ(daily.title, "Daily Rewards");
    EXPECT_EQ(daily.text, "Your daily Rewards is waiting");
    EXPECT_EQ(daily.badge, -1);
    EXPECT_TRUE(daily.userData.empty());
}

TEST_F(ClockTest, PauseEarlyInTheDayAlsoRemindsAtTwelveHours) {
    // Begun at 07:00, the eight-hour window has just run out at 15:00. No time is left to wait
    // for, so notification 1 is not scheduled.
    IC::m_PlayerData->m_VideoAdMainMenu = VideoAds{2, At(-8 * 3600)};  // window over at 18:00
    // Two hours after the last play both daily reminders are still ahead: 12 - 2 = 10 hours for id
    // 11 and 24 - 2 = 22 hours for id 12.
    GameProps::m_LastPlayedDate = DateTime::Parse(At(-2 * 3600));
    Clock().m_ServerTime = kNow;

    engine::Runtime::Get().SetApplicationPaused(true);

    const auto s = Scheduled();
    EXPECT_EQ(s.count(1), 0u);
    ASSERT_EQ(s.count(11), 1u);
    EXPECT_DOUBLE_EQ(s.at(11).delaySeconds, 10 * 3600);
    EXPECT_EQ(s.at(11).text, "Dont forget to check your daily Rewards");
    EXPECT_EQ(s.at(11).badge, -1);
    EXPECT_DOUBLE_EQ(s.at(12).delaySeconds, 22 * 3600);
}

// The free coin and daily delays are differences from the server time, so without a reading they
// are left out even though their other conditions hold. The five loyalty delays start at the pause
// itself and need no clock.
TEST_F(ClockTest, PauseWithoutServerTimeSchedulesOnlyLoyalty) {
    IC::m_PlayerData->m_VideoAdMainMenu = VideoAds{2, At(-3600)};
    GameProps::m_LastPlayedDate = DateTime::Parse(At(-3600));
    // The call is needed although its result is dropped: it creates the component that receives
    // the pause.
    Clock();  // no reading yet
    engine::Runtime::Get().SetApplicationPaused(true);
    EXPECT_EQ(Scheduled().size(), 5u);
}

TEST_F(ClockTest, ResumeCancelsEveryNotification) {
    Clock();
    engine::Runtime::Get().SetApplicationPaused(true);
    ASSERT_FALSE(services::LocalNotifications::Scheduled().empty());
    engine::Runtime::Get().SetApplicationPaused(false);
    EXPECT_TRUE(services::LocalNotifications::Scheduled().empty());
    // The list of cancelled notifications shows that resuming cancelled day45 by id, and that the
    // schedule was not merely empty for some other reason.
    const auto& cancelled = services::LocalNotifications::Cancelled();
    EXPECT_TRUE(std::any_of(cancelled.begin(), cancelled.end(),
                            [](const auto& n) { return n.id == static_cast<int>(N::day45); }));

    engine::Runtime::Get().SetApplicationPaused(true);
    EXPECT_EQ(Scheduled().size(), 5u);  // scheduled again from this pause
}

TEST_F(ClockTest, PauseSavesTheProfile) {
    Clock();
    // An unusual number, so that finding it in the saved text can only come from this balance.
    // Nothing but the pause triggers the save.
    IC::CoinBalance = 31337;
    engine::Runtime::Get().SetApplicationPaused(true);
    EXPECT_NE(store::Prefs::GetString(IC::kSaveKey).find("31337"), std::string::npos);
}

// With inRoom set, a pause leaves the match and asks for "Connection". The scene is checked after
// one step, which gives the requested load a frame to happen.
TEST_F(ClockTest, PauseInAMatchLeavesItForConnection) {
    engine::Runtime::Get().LoadSceneNow("Desert");
    Clock();
    inRoom = true;
    engine::Runtime::Get().SetApplicationPaused(true);
    world.Step(1);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(Scene(), "Connection");
}

// The counterpart of the test above: with inRoom false the pause neither disconnects nor changes
// the scene.
TEST_F(ClockTest, PauseInTheMenuKeepsTheScene) {
    Clock();
    engine::Runtime::Get().SetApplicationPaused(true);
    world.Step(1);
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST(ServerClockTest, AdvanceWritesBackWhatReadReads) {
    // Without a second argument the clock moves by one second, here across the end of the day,
    // month and year. value_or turns a failed read into an empty text, which then shows up as a
    // plain mismatch.
    EXPECT_EQ(ServerClock::Advance("2026-12-31 23:59:59").value_or(""), "2027-01-01 00:00:00");
    EXPECT_EQ(ServerClock::Advance(" 2026-02-28 10:00:00\n", 3600).value_or(""),
              "2026-02-28 11:00:00");
    // A date in another order and without a time is refused with an empty result, not guessed at.
    EXPECT_FALSE(ServerClock::Advance("26/12/2026").has_value());
}

// Uses no ClockTest fixture, because that one initialises the scheduler in its constructor and the
// refusal could not be seen.
TEST(LocalNotificationTest, RefusedBeforeTheSchedulerIsReady) {
    TestWorld world;
    EXPECT_FALSE(LocalNotificationController::SendNotification(N::day2, 10, "t", "m", {}));
    services::LocalNotifications::Initialize();
    EXPECT_TRUE(LocalNotificationController::SendNotification(N::day2, 10, "t", "m", {}));
    LocalNotificationController::CancelNotification(N::day2);
    EXPECT_TRUE(services::LocalNotifications::Scheduled().empty());
}

}  // namespace
}  // namespace startup_test
