// The three free-coin boxes: their zones and records, the 4-hour windows on server time, the
// count that shuts a box, the countdown, and the chest's first visit.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/ui/selectable.h"
#include "rewards/IAPFreeCoin.h"
#include "rewards/MainMenuFreeCoin.h"
#include "rewards/ShopFreeCoin.h"
#include "rewards/VideoRewardController.h"
#include "tests/rewards/timed_rewards_fixture.h"

namespace timedtest {
namespace {

// Each box keeps a record of its window: the start and the videos counted in it. The tests set
// that record and the server time, let a box start, and check whether it opens. The members are
// public because the case table's lambdas call Make through a plain FreeCoinTest reference, which
// protected access would not allow.
class FreeCoinTest : public TimedRewardsTest {
public:
    void SetUp() override {
        TimedRewardsTest::SetUp();
        // Three videos use up a window, so a count of 3 shuts a box and 2 does not.
        IC::m_AdShowCount = 3;
        // Notes the zone asked for instead of opening a dialog, so a click that a shut box ignores
        // leaves the list empty.
        FreeCoinController::m_OpenVideoOffer = [this](EVideoAdZones zone) {
            offers.push_back(static_cast<int>(zone));
        };
        // Marks the device as visited before, since the main menu's chest stays shut on its first
        // visit.
        store::Prefs::SetInt(MainMenuFreeCoin::kFirstRunKey, 1);
    }
    template <class Box>
    Box* Make() {
        engine::GameObject* go = engine::GameObject::Create("Box");
        auto* box = go->AddComponent<Box>();
        box->m_Button = go->AddComponent<ui::Button>();
        engine::GameObject* label = engine::GameObject::Create("Countdown");
        box->m_CountdownText = label->AddComponent<ui::Text>();
        // The button and the label are set before these steps, in which the box gets its server
        // time and decides whether to open.
        world.Step(3);
        return box;
    }
    ShopFreeCoin* Shop() { return Make<ShopFreeCoin>(); }
    // The record is empty until a box has had its first server time, so tests check that it is
    // there before reading it.
    static std::optional<VideoAds>& ShopRecord() { return IC::m_PlayerData->m_VideoAdShopMenu; }
    static void Window(const char* start, int count) { ShopRecord() = VideoAds{count, start}; }

    std::vector<int> offers;
};

TEST_F(FreeCoinTest, EachBoxOpensTheOfferOfItsZoneOnItsOwnRecord) {
    struct Case {
        std::function<FreeCoinController*(FreeCoinTest&)> make;
        std::optional<VideoAds> PlayerData::*record;
        int zone;
    };
    const Case cases[] = {
        {[](FreeCoinTest& t) { return t.Make<MainMenuFreeCoin>(); }, &PlayerData::m_VideoAdMainMenu,
         0},
        {[](FreeCoinTest& t) { return t.Make<ShopFreeCoin>(); }, &PlayerData::m_VideoAdShopMenu, 1},
        {[](FreeCoinTest& t) { return t.Make<IAPFreeCoin>(); }, &PlayerData::m_VideoAdIAPMenu, 2},
    };
    for (const Case& c : cases) {
        offers.clear();
        FreeCoinController* box = c.make(*this);
        // The case names the record by a pointer to member, so a box that wrote into another box's
        // record would leave this one empty and fail the next line.
        const std::optional<VideoAds>& record = (*IC::m_PlayerData).*c.record;
        ASSERT_TRUE(record) << c.zone;
        EXPECT_EQ(record->m_Count, 0);
        EXPECT_EQ(record->m_Time, "2026-12-26 10:00:00");
        EXPECT_TRUE(box->m_IsFreeCoinAvailable);
        EXPECT_TRUE(box->m_Button->interactable());
        EXPECT_EQ(box->m_CountdownText->text, "FREE COINS");
        box->ButtonClick();
        EXPECT_EQ(offers, std::vector<int>{c.zone});
    }
    EXPECT_NE(ShopFreeCoin::m_Instance, nullptr);
    EXPECT_NE(IAPFreeCoin::m_Instance, nullptr);
    EXPECT_NE(MainMenuFreeCoin::m_Instance, nullptr);
}

TEST_F(FreeCoinTest, TheWindowsVideosShutTheBoxUntilTheWindowEnds) {
    ShopFreeCoin* box = Shop();
    ASSERT_TRUE(box->m_IsFreeCoinAvailable);
    ShopRecord()->m_Count = 3;  // what the video dialog counts
    // Just over a second, enough for the running box to look at its record again. Nothing tells it
    // directly that the count has changed.
    world.StepSeconds(1.1f);
    EXPECT_FALSE(box->m_IsFreeCoinAvailable);
    EXPECT_FALSE(box->m_Button->interactable());
    box->ButtonClick();
    EXPECT_TRUE(offers.empty());
    ASSERT_TRUE(box->SecondsLeft());
    // The window began at 10:00:00 and a few seconds may have been counted since, so between 14396
    // and 14400 seconds are accepted.
    EXPECT_NEAR(static_cast<double>(*box->SecondsLeft()), 4 * 3600 - 2, 2);
    EXPECT_EQ(box->m_CountdownText->text, FreeCoinController::CountdownText(*box->SecondsLeft()));
}

TEST_F(FreeCoinTest, AShutBoxCountsDownAndReopensWithANewWindowAtItsEnd) {
    // Three videos from 12:00; a visit at 15:59:57 finds the box shut for three seconds.
    Window("2026-12-26 12:00:00", 3);
    now = At("2026-12-26 15:59:57");
    ShopFreeCoin* box = Shop();
    EXPECT_FALSE(box->m_IsFreeCoinAvailable);
    // The window ends at 16:00:00, three seconds after the visit, and one second has been counted
    // by the time Make returns.
    EXPECT_EQ(box->m_CountdownText->text, "00:00:02");
    const std::size_t posts = Posts();
    // The server's time has to move along with the stepped world: the new window starts at the
    // time the server gives, 16:00:01, and not at the old window's computed end.
    now = At("2026-12-26 16:00:01");
    world.StepSeconds(4.0f);
    EXPECT_TRUE(box->m_IsFreeCoinAvailable);
    EXPECT_EQ(ShopRecord()->m_Count, 0);
    EXPECT_EQ(ShopRecord()->m_Time, "2026-12-26 16:00:01");
    EXPECT_GT(Posts(), posts);
}

TEST_F(FreeCoinTest, AVisitAfterTheWindowResetsTheCountAndPostsEvenWithoutVideos) {
    const std::pair<int, bool> counts[] = {{0, true}, {3, true}};
    for (auto [count, _] : counts) {
        // From 05:59:59 to 10:00:00 is four hours and one second, so the window is just over.
        Window("2026-12-26 05:59:59", count);
        const std::size_t posts = Posts();
        ShopFreeCoin* box = Shop();
        EXPECT_TRUE(box->m_IsFreeCoinAvailable) << count;
        EXPECT_EQ(ShopRecord()->m_Count, 0);
        EXPECT_EQ(ShopRecord()->m_Time, "2026-12-26 10:00:00");
        // Exactly one post, with count 0 too: there the count does not change, but the new start
        // time still has to be saved.
        EXPECT_EQ(Posts(), posts + 1) << count;
        engine::Object::Destroy(&box->gameObject());
        world.Step();
    }
    // Within the window and below the count: usable, nothing reset, nothing posted.
    Window("2026-12-26 07:00:00", 2);
    const std::size_t posts = Posts();
    ShopFreeCoin* box = Shop();
    EXPECT_TRUE(box->m_IsFreeCoinAvailable);
    EXPECT_EQ(ShopRecord()->m_Count, 2);
    EXPECT_EQ(Posts(), posts);
}

TEST_F(FreeCoinTest, TheChestStaysShutOnTheFirstVisitOnADevice) {
    store::Prefs::DeleteKey(MainMenuFreeCoin::kFirstRunKey);
    MainMenuFreeCoin* chest = Make<MainMenuFreeCoin>();
    EXPECT_FALSE(chest->m_IsFreeCoinAvailable);
    // The first visit leaves no record behind, so no window starts running before the chest can be
    // used. It does store the key, which is what lets the next visit open it.
    EXPECT_FALSE(IC::m_PlayerData->m_VideoAdMainMenu);
    EXPECT_EQ(store::Prefs::GetInt(MainMenuFreeCoin::kFirstRunKey), 1);
    engine::Object::Destroy(&chest->gameObject());
    world.Step();

    auto* animator = engine::GameObject::Create("Chest")->AddComponent<anim::Animator>();
    animator->AddState("Open");
    animator->AddState("Close");
    engine::GameObject* go = engine::GameObject::Create("Box");
    // Built by hand because Make steps the world before it returns, and the animator has to be set
    // before the box decides. This box has no button or label, so it also has to work without
    // them.
    auto* again = go->AddComponent<MainMenuFreeCoin>();
    again->m_ChestAnimator = animator;
    world.Step(3);
    EXPECT_TRUE(again->m_IsFreeCoinAvailable);
    EXPECT_EQ(animator->CurrentStateName(), "Open");
}

TEST_F(FreeCoinTest, AnUnreadableClockLeavesTheBoxAsItIs) {
    clockDown = true;
    ShopFreeCoin* box = Shop();
    // Without a time the box neither opens nor starts a record, since a window with a made-up
    // start could not be measured later.
    EXPECT_FALSE(box->m_IsFreeCoinAvailable);
    EXPECT_FALSE(ShopRecord());
    engine::Object::Destroy(&box->gameObject());
    world.Step();
    clockDown = false;
    // Here the clock answers but the stored start cannot be read. The box stays shut and the count
    // stays at 3, so a damaged record does not turn into a fresh window.
    Window("not a time", 3);
    box = Shop();
    EXPECT_FALSE(box->m_IsFreeCoinAvailable);
    EXPECT_EQ(ShopRecord()->m_Count, 3);
}

TEST_F(FreeCoinTest, TheVideoDialogShutsOnlyTheLiveBoxOfItsZone) {
    ShopFreeCoin* shop = Shop();
    ASSERT_TRUE(shop->m_IsFreeCoinAvailable);
    auto& shut = VideoRewardController::m_Screens.closeFreeCoinBox;
    ASSERT_TRUE(shut);
    // Neither zone has a box here, so the calls must do nothing at all, and above all not shut the
    // shop's box instead.
    shut(EVideoAdZones::iAP);  // no store panel box in this scene
    shut(EVideoAdZones::offerBoost);
    EXPECT_TRUE(shop->m_IsFreeCoinAvailable);
    shut(EVideoAdZones::shop);
    EXPECT_FALSE(shop->m_IsFreeCoinAvailable);
    EXPECT_FALSE(shop->m_Button->interactable());

    // A box gone with its scene is not reached.
    engine::Object::Destroy(&shop->gameObject());
    world.Step();
    EXPECT_EQ(ShopFreeCoin::m_Instance, nullptr);
    // The hook outlives the box, so it has to look up the live instance on each call and accept
    // that there is none.
    shut(EVideoAdZones::shop);
}

TEST(FreeCoinCountdown, HoursMinutesAndSeconds) {
    // The longest countdown a window can show, its full four hours.
    EXPECT_EQ(FreeCoinController::CountdownText(4 * 3600), "04:00:00");
    EXPECT_EQ(FreeCoinController::CountdownText(61), "00:01:01");
}

}  // namespace
}  // namespace timedtest
