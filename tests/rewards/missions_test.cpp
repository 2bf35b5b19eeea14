// Mission slots: drawing, counting per kind and sub-type, completion, round resets, and
// claims, skips and cooldowns on a fake server clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/DailyMission.h"
#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/UiLayout.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "menus/MenuWidgets.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "rewards/MissionsController.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;
using MC = MissionsController;
using audio::PlayLog;
using engine::Log;

// Takes the three mission slots through their life: drawn by class, counted up by events,
// completed for experience, claimed for coins or gems, then cooling down until a new mission is
// drawn. The slots live in the static player profile, which tests fill with Hold and read with
// SlotOf, while the controller keeps a clock that starts from a server reading and moves on with
// its ticks. Its screen hooks report back through a list of banners and a count of redraws. Claims
// and cooldowns depend on the clock, so their tests either start it first or set how the time
// route answers.
constexpr const char* kNow = "2026-12-26 15:00:00";

// A negative offset goes back in time: At(-3 * 3600) is three hours before kNow, noon of the same
// day.
std::string At(std::int64_t seconds) {
    return DateTime::Parse(kNow)->AddSeconds(seconds).Format();
}

// The class ties the mission to a slot and the kind to the events it counts. The cooldown of 2 is
// in hours, seen below as 7200 seconds, and the reward is 40 coins unless a test changes it.
Mission Make(int cls, int kind, float target, int type = 0, bool singleRound = false) {
    Mission m;
    m.m_Class = cls;
    m.ID = kind;
    m.m_CompleteAmount = target;
    m.Type = type;
    m.m_IsSingleRound = singleRound;
    m.m_CooldownTime = 2;
    m.m_RewardType = MoneyType::Coin;
    m.m_RewardAmount = 40;
    return m;
}

class MissionsTest : public ::testing::Test {
protected:
    MissionsTest() : fake(http::UseFakeServer()) {
        // The store is opened in memory for each test, so what StoredProfile finds was saved by
        // that test.
        store::Prefs::OpenInMemory();
        engine::SceneManager::Register("MainMenu", [] {});
        engine::SceneManager::Register("Arena", [] {});
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        fake.Route("GET", "/GetTime.php").Respond(200, kNow);
        IC::m_PlayerData = PlayerData{};
        IC::m_PlayerData->m_IsSFX = true;
        // Experience per slot, with three different amounts, so the balance tells which slots have
        // paid.
        IC::m_MissionRewardEXP = {10, 20, 30};
        IC::m_Missions = {Make(0, 0, 5), Make(1, 6, 3), Make(2, 7, 2)};
        SoundManager::RegisterTemplate();
        engine::Object::Instantiate(SoundManager::kTemplateName);
        world.Step();
        // Cleared after the sound manager's first frame, so that later counts hold the test's own
        // sounds.
        PlayLog::Clear();
        // The hooks stand in for the screens, so a test sees what a board would be told without
        // building one.
        MC::m_Screens.showBanner = [this](int slot) { banners.push_back(slot); };
        MC::m_Screens.redraw = [this] { ++redraws; };
        listener = script::Events::AddListener([this](const nlohmann::ordered_json& e) {
            // Events arrive as ordered JSON; writing one out and parsing it again turns it into
            // the plain type the list holds.
            if (e["ev"] == "mission") events.push_back(nlohmann::json::parse(e.dump()));
        });
    }
    // The listener captures this fixture, so it has to be removed before the fixture is gone.
    ~MissionsTest() override { script::Events::RemoveListener(listener); }

    MC& Missions() { return *MC::Instance(); }
    // Reads through two optionals, the profile and its mission list, so both must be filled before
    // this is called; Hold fills the list, and so does Init.
    static std::vector<DailyMission>& Slots() { return *IC::m_PlayerData->m_DailyMission; }
    static DailyMission& SlotOf(int i) { return Slots()[static_cast<std::size_t>(i)]; }
    // The three slots holding these missions, counts at 0, none claimed.
    static void Hold(const Mission& a, const Mission& b, const Mission& c) {
        IC::m_PlayerData->m_DailyMission = std::vector<DailyMission>(3);
        SlotOf(0).CurrentMission = a;
        SlotOf(1).CurrentMission = b;
        SlotOf(2).CurrentMission = c;
    }
    // Init, then the clock's first reading and tick.
    void StartWithClock() {
        Missions().Init();
        world.Step(3);
        ASSERT_FALSE(Missions().m_Time.empty());
    }
    static std::string StoredProfile() { return store::Prefs::GetString(IC::kSaveKey); }

    TestWorld world;
    http::FakeServer& fake;
    std::vector<int> banners;
    int redraws = 0;
    std::vector<nlohmann::json> events;
    int listener = 0;
};

TEST_F(MissionsTest, InstanceIsOneNamedObjectThatSurvivesSceneLoads) {
    MC* a = MC::Instance();
    EXPECT_EQ(MC::Instance(), a);
    EXPECT_EQ(a->gameObject().Name(), "MissionsController");
    engine::SceneManager::LoadScene("Arena");
    world.Step(2);
    EXPECT_EQ(MC::Instance(), a);
    // The count rules out a second controller made in the new scene, which comparing pointers
    // alone would not show.
    EXPECT_EQ(engine::Object::FindObjectsOfType<MC>().size(), 1u);
}

TEST_F(MissionsTest, InitFillsEachSlotWithAMissionOfItsClassAndSaves) {
    // Two candidates for each class give the draw a choice, so the checks below look at the class
    // and not at which mission came.
    IC::m_Missions = {Make(0, 0, 5),    Make(1, 6, 3),    Make(2, 7, 2),
                      Make(0, 1, 9, 7), Make(1, 2, 4, 1), Make(2, 3, 1, 2)};
    Missions().Init();
    ASSERT_EQ(Slots().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(SlotOf(i).CurrentMission) << "slot " << i;
        EXPECT_EQ(SlotOf(i).CurrentMission->m_Class, i);
        EXPECT_EQ(SlotOf(i).m_CompleteAmount, 0.0f);
        EXPECT_TRUE(SlotOf(i).m_CompleteTime.empty());
    }
    // Filling three slots still asks for a single redraw.
    EXPECT_EQ(redraws, 1);
    EXPECT_NE(StoredProfile().find("m_DailyMission"), std::string::npos);

    // A held mission is kept; a stored profile with fewer slots gets the missing ones.
    const DailyMission first = SlotOf(0);
    Slots().resize(2);
    Missions().Init();
    ASSERT_EQ(Slots().size(), 3u);
    EXPECT_EQ(SlotOf(0), first);
    ASSERT_TRUE(SlotOf(2).CurrentMission);
    EXPECT_EQ(SlotOf(2).CurrentMission->m_Class, 2);
}

TEST_F(MissionsTest, InitWithoutAProfileDoesNothing) {
    // These four calls must each cope with a missing profile, and none of them may create one.
    IC::m_PlayerData.reset();
    Missions().Init();
    Missions().UpdateMission(MC::kKill);
    Missions().CheckMissions();
    Missions().TakeReward(0);
    EXPECT_FALSE(IC::m_PlayerData);
    EXPECT_EQ(redraws, 0);
}

TEST_F(MissionsTest, AClassWithNoMissionStaysEmptyWithoutDrawingAgain) {
    IC::m_Missions = {Make(0, 0, 5), Make(1, 6, 3)};
    // A board asks for a draw when it finds an empty slot.
    MC::m_Screens.redraw = [this] {
        ++redraws;
        // Calls back into the draw from inside its own redraw. If that started another draw for
        // the class with no mission, the two would call each other without end; one log line and
        // one redraw show that it stops.
        Missions().SetMissions();
    };
    Log::StartCapture();
    Missions().Init();
    int noMission = 0;
    for (const engine::LogLine& l : Log::Captured())
        if (l.text == "No Missions for such class") ++noMission;
    Log::StopCapture();
    EXPECT_EQ(noMission, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(SlotOf(0).CurrentMission);
    EXPECT_TRUE(SlotOf(1).CurrentMission);
    EXPECT_FALSE(SlotOf(2).CurrentMission);
    EXPECT_NE(StoredProfile().find("m_DailyMission"), std::string::npos);
}

// An event: a kind and, when sent with one, a sub-type.
struct Event {
    int kind;
    std::optional<int> type;
};

TEST_F(MissionsTest, EventsCountIntoTheSlotsOfTheirKindAndSubType) {
    struct Case {
        const char* what;
        std::array<std::pair<int, int>, 3> slots;  // kind and sub-type of each slot
        std::vector<Event> events;
        std::array<float, 3> counts;
    };
    // In the first row the kill sends kind 0, kind 6, and kind 1 with sub-type 7. Slot {1, 7}
    // takes the last one, {1, 3} has another sub-type, and {0, 9} takes the first, since an event
    // sent without a sub-type matches by kind alone: 1, 0, 1.
    const Case cases[] = {
        {"a head-shot kill by weapon 7",
         {{{1, 7}, {1, 3}, {0, 9}}},
         {{0, {}}, {6, {}}, {1, 7}},
         {1, 0, 1}},
        {"head shots whatever their sub-type; kind 4, which nobody sends, never",
         {{{6, 4}, {4, 0}, {1, 7}}},
         {{0, {}}, {6, {}}, {1, 7}, {2, 0}, {3, 1}, {5, 0}, {7, {}}},
         {1, 0, 1}},
        {"streak steps: -1 takes every step, 2 only step 2",
         {{{5, -1}, {5, 2}, {5, 0}}},
         {{5, 0}, {5, 1}, {5, 2}},
         {3, 1, 1}},
        {"kill-drop pickups by kind of drop",
         {{{2, 0}, {2, 1}, {2, 2}}},
         {{2, 1}, {2, 1}, {2, 2}},
         {0, 2, 1}},
        {"round won by game type; 1 for a free-for-all",
         {{{3, 2}, {3, 0}, {3, 1}}},
         {{3, 1}},
         {0, 0, 1}},
        {"one-argument events ignore the sub-type",
         {{{0, -1}, {6, 3}, {7, 12}}},
         {{0, {}}, {6, {}}, {7, {}}, {7, {}}},
         {1, 1, 2}},
        {"a sub-typed event needs the same sub-type",
         {{{0, 0}, {0, 3}, {7, 0}}},
         {{0, 3}, {7, 1}},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // The targets of 10 lie above the counts reached in these rows, so no slot completes and
        // the banner list stays empty.
        Hold(Make(0, c.slots[0].first, 10, c.slots[0].second),
             Make(1, c.slots[1].first, 10, c.slots[1].second),
             Make(2, c.slots[2].first, 10, c.slots[2].second));
        for (const Event& e : c.events) {
            // Which form is called matters: with a sub-type, the slot's own must be equal, apart
            // from the -1 of a streak slot, while without one the slot's sub-type is not looked
            // at.
            if (e.type)
                Missions().UpdateMission(e.kind, *e.type);
            else
                Missions().UpdateMission(e.kind);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(SlotOf(i).m_CompleteAmount, c.counts[i]) << c.what << ", slot " << i;
    }
    EXPECT_TRUE(banners.empty());
}

TEST_F(MissionsTest, AFractionalTargetCompletesAtTheNextWholeCountAndAnnouncesOnce) {
    Hold(Make(0, 0, 2.5f), Make(1, 6, 10), Make(2, 7, 10));
    const int xp = IC::XPBalance;
    // Counts 1 and 2 are below 2.5 and 3 is past it, so the third kill completes the slot. The
    // last two change nothing: the count stays at 3 and no further event is sent.
    for (int i = 0; i < 5; ++i) Missions().UpdateMission(MC::kKill);
    EXPECT_EQ(SlotOf(0).m_CompleteAmount, 3.0f);
    EXPECT_EQ(banners, std::vector<int>{0});
    EXPECT_EQ(IC::XPBalance, xp + 10);
    EXPECT_EQ(PlayLog::CountPlays("MissionDone"), 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["slot"], 0);
    EXPECT_EQ(events[0]["count"], 1);
    EXPECT_EQ(events[0]["done"], false);
    EXPECT_EQ(events[2]["count"], 3);
    EXPECT_EQ(events[2]["done"], true);
    // Paid with its count in the store.
    EXPECT_NE(StoredProfile().find("\"m_PlayerXP\":" + std::to_string(xp + 10)), std::string::npos);
}

TEST_F(MissionsTest, TwoCountsInOneFrameCompleteOncePayOnce) {
    // A grenade's double kill: two kills in one frame against a target of 1.
    Hold(Make(0, 0, 1), Make(1, 0, 2), Make(2, 7, 10));
    // The first kill completes slot 0 and brings slot 1 to 1 of 2. The second completes slot 1 and
    // must leave slot 0 at 1, without a second banner or payment.
    Missions().UpdateMission(MC::kKill);
    Missions().UpdateMission(MC::kKill);
    world.Step(3);
    EXPECT_EQ(SlotOf(0).m_CompleteAmount, 1.0f);
    EXPECT_EQ(SlotOf(1).m_CompleteAmount, 2.0f);
    EXPECT_EQ(banners, (std::vector<int>{0, 1}));
    EXPECT_EQ(IC::XPBalance, 10 + 20);
    EXPECT_EQ(PlayLog::CountPlays("MissionDone"), 2);
}

TEST_F(MissionsTest, ACompletionWithoutAHudStillPaysItsExperience) {
    // With no HUD the hook is empty, so a completion must test it before calling it.
    MC::m_Screens.showBanner = {};
    IC::m_MissionRewardEXP = {10, 20};  // no entry for slot 2
    Hold(Make(0, 7, 1), Make(1, 7, 1), Make(2, 7, 1));
    Missions().UpdateMission(MC::kFlagCapture);
    // 10 and 20 from the first two slots and nothing for the third, which still completes and
    // plays its sound.
    EXPECT_EQ(IC::XPBalance, 30);
    EXPECT_EQ(PlayLog::CountPlays("MissionDone"), 3);
}

TEST_F(MissionsTest, TheRoundResetZeroesOnlyUnfinishedSingleRoundMissions) {
    struct Case {
        const char* what;
        bool singleRound;
        float target, count, after;
    };
    const Case cases[] = {
        {"single-round at 4 of 5", true, 5, 4, 0},
        {"single-round complete, still claimable", true, 5, 5, 5},
        {"single-round past a fractional target", true, 2.5f, 3, 3},
        {"not single-round", false, 5, 4, 4},
    };
    for (const Case& c : cases) {
        Hold(Make(0, 0, c.target, 0, c.singleRound), Make(1, 6, 3), Make(2, 7, 2));
        // Written straight into the slot, so the reset is tested without passing through a
        // completion.
        SlotOf(0).m_CompleteAmount = c.count;
        // Zeroing needs both a single-round mission and a count below its target: 4 of 5 is
        // cleared, while 5 of 5 and 3 against 2.5 are complete and keep their counts for the
        // claim.
        Missions().CheckMissions();
        EXPECT_EQ(SlotOf(0).m_CompleteAmount, c.after) << c.what;
    }
    // With no mission list the reset must do nothing, not create an empty one.
    IC::m_PlayerData->m_DailyMission.reset();
    Missions().CheckMissions();
    EXPECT_FALSE(IC::m_PlayerData->m_DailyMission);
}

TEST_F(MissionsTest, AClaimPaysTheRewardOnceAndStampsTheServerTime) {
    Hold(Make(0, 0, 1), Make(1, 6, 1), Make(2, 7, 5));
    SlotOf(1).CurrentMission->m_RewardType = MoneyType::Gem;
    SlotOf(1).CurrentMission->m_RewardAmount = 7;
    // Started before the claims, because a claim made without a time would wait instead of paying
    // at once.
    StartWithClock();
    const std::string now = Missions().m_Time;
    EXPECT_EQ(now, At(1)) << "the reading and its first tick";
    Missions().UpdateMission(MC::kKill);
    Missions().UpdateMission(MC::kHeadShot);
    const int coins = IC::CoinBalance, gems = IC::GemBalance;
    // Init has already asked for a redraw, so the count restarts here to hold just those of the
    // claims.
    redraws = 0;
    CoinGemInfo* balance = menus::BuildCoinGemInfo(uilayout::MakeCanvas("Canvas"), {-10, -10});
    auto* blink = balance->gameObject().GetComponent<anim::Animator>();
    ASSERT_FALSE(blink->GetBool("Blink"));
    // Signed in: each payment goes to the account too.
    fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "");
    UsersController::RegisterTemplate();
    engine::Object::Instantiate(UsersController::kTemplateName)
        ->GetComponent<UsersController>()
        ->m_FBID = "alice";
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");

    Missions().TakeReward(0);
    // A second tap on the same slot: it is stamped by now, so it pays nothing. Of the six calls,
    // only the first for slot 0 and the one for slot 1 pay.
    Missions().TakeReward(0);
    Missions().TakeReward(1);
    Missions().TakeReward(2);  // in progress
    Missions().TakeReward(-1);
    Missions().TakeReward(3);
    EXPECT_EQ(IC::CoinBalance, coins + 40);
    EXPECT_EQ(IC::GemBalance, gems + 7);
    EXPECT_EQ(SlotOf(0).m_CompleteTime, now);
    EXPECT_EQ(SlotOf(1).m_CompleteTime, now);
    EXPECT_TRUE(SlotOf(2).m_CompleteTime.empty());
    EXPECT_EQ(PlayLog::CountPlays("Buy"), 2);
    EXPECT_TRUE(blink->GetBool("Blink"));
    EXPECT_EQ(redraws, 2);
    EXPECT_NE(StoredProfile().find("\"m_CoinsCount\":" + std::to_string(coins + 40)),
              std::string::npos);
    world.Step(3);
    EXPECT_EQ(fake.CountOf("POST", "/api/QV_UpdateUser"), 2u) << "one account update a claim";
}

TEST_F(MissionsTest, AClaimBeforeTheFirstReadingWaitsForIt) {
    // The reply is held back for two seconds of the fake server's clock, which leaves time to
    // claim before any reading exists.
    fake.Route("GET", "/GetTime.php").Respond(200, kNow).After(2);
    Hold(Make(0, 0, 1), Make(1, 6, 3), Make(2, 7, 2));
    Missions().UpdateMission(MC::kKill);
    Missions().Init();
    world.Step(3);
    Missions().TakeReward(0);
    // Tapping again while the claim waits does not queue a second one; 40 coins are paid once when
    // the time arrives.
    Missions().TakeReward(0);
    world.Step(3);
    EXPECT_TRUE(Missions().IsClaimPending(0));
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_TRUE(SlotOf(0).m_CompleteTime.empty());

    // The frames stepped above did not release the reply; moving the server's clock does.
    fake.AdvanceClock(2);
    world.Step(3);
    EXPECT_FALSE(Missions().IsClaimPending(0));
    EXPECT_EQ(IC::CoinBalance, 40);
    // The stamp is the reading itself, so the waiting claim is settled before a tick adds the
    // first second.
    EXPECT_EQ(SlotOf(0).m_CompleteTime, kNow);
    // The claim waits on the request Init had already sent and does not send its own.
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 1u);
}

TEST_F(MissionsTest, WithoutAReadingNothingIsClaimed) {
    fake.Route("GET", "/GetTime.php").NetworkError("Cannot resolve host");
    Hold(Make(0, 0, 1), Make(1, 6, 3), Make(2, 7, 2));
    Missions().UpdateMission(MC::kKill);
    Log::StartCapture();
    Missions().Init();
    world.Step(3);
    EXPECT_TRUE(Missions().m_Time.empty());
    // Init's redraw is put aside, so the one counted below is that of the dropped claim.
    redraws = 0;
    // The claim asks for a reading of its own, which fails too.
    Missions().TakeReward(0);
    EXPECT_TRUE(Missions().IsClaimPending(0));
    world.Step(3);
    EXPECT_TRUE(Log::Contains(engine::LogLevel::Error, "Error occured: Cannot resolve host"));
    Log::StopCapture();
    // A failed reading drops the claim instead of leaving it to wait, so the player can tap again,
    // as the second half of this test does.
    EXPECT_FALSE(Missions().IsClaimPending(0));
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_TRUE(SlotOf(0).m_CompleteTime.empty());
    EXPECT_EQ(redraws, 1) << "the board learns the claim was dropped";
    // One request from Init and one from the claim.
    EXPECT_EQ(fake.CountOf("GET", "/GetTime.php"), 2u);

    // A reply that is no date-time is no reading either.
    fake.Route("GET", "/GetTime.php").Respond(200, "<html>busy</html>");
    Missions().TakeReward(0);
    world.Step(3);
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_TRUE(Missions().m_Time.empty());
}

TEST_F(MissionsTest, ACooldownCountsDownOnTheServerClockThenDrawsANewMission) {
    // With one mission per class, the draw after the cooldown can only bring the same one back, so
    // the change is seen in the cleared stamp and count.
    IC::m_Missions = {Make(0, 0, 1), Make(1, 6, 3), Make(2, 7, 2)};
    Hold(IC::m_Missions[0], IC::m_Missions[1], IC::m_Missions[2]);
    StartWithClock();
    Missions().UpdateMission(MC::kKill);
    // Kept so that the clock can later be set relative to the claim.
    const std::string claimed = Missions().m_Time;
    Missions().TakeReward(0);
    EXPECT_EQ(Missions().SecondsToNextMission(0), 7200);
    world.StepSeconds(1.0f);
    ASSERT_EQ(Missions().SecondsToNextMission(0), 7199);
    EXPECT_EQ(MC::CountdownText(*Missions().SecondsToNextMission(0)), "Next Contract In\n01:59:59");
    EXPECT_FALSE(Missions().SecondsToNextMission(1)) << "a slot not claimed has no countdown";

    // Two seconds before the end: the tick after next draws again.
    Missions().m_Time = DateTime::Parse(claimed)->AddSeconds(7198).Format();
    // This tick reaches 7199 s after the claim, one second short of two hours, so the stamp must
    // still stand. The next tick reaches 7200 and draws.
    world.StepSeconds(1.0f);
    EXPECT_FALSE(SlotOf(0).m_CompleteTime.empty());
    redraws = 0;
    world.StepSeconds(1.0f);
    EXPECT_TRUE(SlotOf(0).m_CompleteTime.empty());
    EXPECT_EQ(SlotOf(0).m_CompleteAmount, 0.0f);
    ASSERT_TRUE(SlotOf(0).CurrentMission);
    EXPECT_EQ(SlotOf(0).CurrentMission->m_Class, 0);
    EXPECT_EQ(redraws, 1);
}

TEST_F(MissionsTest, CountdownTextsShowWholeSecondsAndOnlyDaysPastADay) {
    // Below 86400 s the text is hours, minutes and seconds. From there on it is whole days with
    // the rest dropped: 30 * 3600 - 1 is 107999 s, one day and almost six hours, shown as 1.
    const std::pair<std::int64_t, const char*> cases[] = {{7199, "01:59:59"},
                                                          {86399, "23:59:59"},
                                                          {86400, "1"},
                                                          {30 * 3600 - 1, "1"},
                                                          {0, "00:00:00"}};
    for (auto [seconds, text] : cases)
        EXPECT_EQ(MC::CountdownText(seconds), std::string("Next Contract In\n") + text) << seconds;
}

TEST_F(MissionsTest, WithoutAReadingNoCooldownEnds) {
    fake.Route("GET", "/GetTime.php").NetworkError();
    Hold(Make(0, 0, 1), Make(1, 6, 3), Make(2, 7, 2));
    SlotOf(0).m_CompleteAmount = 1;
    // Claimed three hours before kNow with a cooldown of two, so a known time of kNow would end
    // it. Without a reading there is nothing to measure against: the stamp stays and no countdown
    // is given.
    SlotOf(0).m_CompleteTime = At(-3 * 3600);
    Missions().Init();
    world.StepSeconds(3.0f);
    EXPECT_EQ(SlotOf(0).m_CompleteTime, At(-3 * 3600));
    EXPECT_FALSE(Missions().SecondsToNextMission(0));
}

TEST_F(MissionsTest, OnlyASlotInProgressIsSkipped) {
    IC::m_Missions = {Make(0, 0, 5), Make(0, 6, 4), Make(1, 6, 3), Make(2, 7, 2)};
    Hold(IC::m_Missions[0], IC::m_Missions[2], IC::m_Missions[3]);
    SlotOf(0).m_CompleteAmount = 2;
    SlotOf(1).m_CompleteAmount = 3;  // complete, not claimed
    SlotOf(2).m_CompleteAmount = 2;
    SlotOf(2).m_CompleteTime = kNow;  // cooling down
    // A copy and not a reference, since the checks compare the slots with their state before the
    // calls.
    const std::vector<DailyMission> before = Slots();
    // No slot chosen (-1), no such slot, complete, cooling down.
    for (int slot : {-1, 3, 1, 2}) {
        Missions().SkipMission(slot);
        EXPECT_EQ(Slots(), before) << "slot " << slot;
    }
    // Tried here just with indices that name no slot. Unlike SkipMission, this call also works on
    // a completed slot, which the next test relies on.
    Missions().SetNewMission(-1);
    Missions().SetNewMission(3);
    EXPECT_EQ(Slots(), before);
    EXPECT_EQ(redraws, 0);

    Missions().SkipMission(0);
    // Either class 0 mission may be drawn, even the one skipped, so the cleared count and the
    // class are what can be checked.
    EXPECT_EQ(SlotOf(0).m_CompleteAmount, 0.0f);
    ASSERT_TRUE(SlotOf(0).CurrentMission);
    EXPECT_EQ(SlotOf(0).CurrentMission->m_Class, 0);
    EXPECT_EQ(SlotOf(1), before[1]);
    EXPECT_EQ(SlotOf(2), before[2]);
    EXPECT_EQ(redraws, 1);
}

TEST_F(MissionsTest, ASkipWhileAClaimWaitsDropsTheClaim) {
    fake.Route("GET", "/GetTime.php").Respond(200, kNow).After(1);
    Hold(Make(0, 0, 1), Make(1, 6, 3), Make(2, 7, 2));
    Missions().UpdateMission(MC::kKill);
    // Init is not called here, so it is the claim that asks for the time.
    Missions().TakeReward(0);
    // The mission the claim was for is replaced while the reading is still out. When the time
    // arrives, the slot holds an unfinished mission, so nothing may be paid or stamped.
    Missions().SetNewMission(0);
    fake.AdvanceClock(1);
    world.Step(3);
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_TRUE(SlotOf(0).m_CompleteTime.empty());
}

}  // namespace
