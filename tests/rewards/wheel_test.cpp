// The wheel of fortune: its period on server time, the weighted draw, the spin and the single
// claim, and a drawn prize that survives leaving the menu.
#include <array>

#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/ui/selectable.h"
#include "rewards/WheelOfFortuneController.h"
#include "tests/rewards/timed_rewards_fixture.h"
#include "tests/support/test_input.h"

namespace timedtest {
namespace {

using Wheel = WheelOfFortuneController;

// A test that needs a wheel ready to spin stores an old date before it calls StartWheel, because
// the wheel's first reading of server time decides whether it is enabled. Whether a spin was
// accepted is then read from the claim panel, which starts hidden and is shown by an accepted
// spin.
class WheelTest : public TimedRewardsTest {
protected:
    // A wheel object as the menu has it: animator, claim panel with its button, a disc.
    Wheel* MakeWheel() {
        engine::GameObject* go = engine::GameObject::Create("Wheel");
        auto* animator = go->AddComponent<anim::Animator>();
        // A spin plays the state named after the drawn prize, "3" for prize 3, so there has to be
        // one state for each prize number beside the two named ones.
        for (const char* s : {"WheelEnabled", "Idle", "0", "1", "2", "3", "4"})
            animator->AddState(s);
        auto* wheel = go->AddComponent<Wheel>();
        // The wheel's references are filled in before the first frame is stepped, so it starts up
        // with them in place.
        wheel->m_WheelAnimator = animator;
        engine::GameObject* panel = engine::GameObject::Create("ClaimPanel");
        engine::GameObject* button = engine::GameObject::Create("ClaimPrize");
        // ClaimPanel finds the panel as the button's parent, so the button has to hang directly
        // under it.
        button->transform().SetParent(&panel->transform(), false);
        wheel->m_ClaimButton = button->AddComponent<ui::Button>();
        panel->SetActive(false);
        engine::GameObject* disc = engine::GameObject::Create("Disc");
        disc->transform().SetParent(&go->transform(), false);
        wheel->m_Disc = disc;
        return wheel;
    }
    // Starts the wheel and lets its first reading arrive.
    Wheel* StartWheel() {
        Wheel* w = MakeWheel();
        world.Step(3);
        return w;
    }
    static engine::GameObject* ClaimPanel(Wheel* w) {
        return &w->m_ClaimButton->transform().Parent()->gameObject();
    }
    // Waits just past the unlock time, so that a ClaimPrize straight after this finds the button
    // usable. The wheel must already be enabled, or SpinWheel does nothing.
    void Spin(Wheel* w) {
        w->SpinWheel();
        world.StepSeconds(Wheel::kClaimUnlockSeconds + 0.2f);
    }
};

TEST_F(WheelTest, TheDrawLandsOnEachPrizeInProportionToItsWeight) {
    std::array<int, Wheel::kPrizeCount> hits{};
    // The weights add up to 66, so going once through 0 to 65 hits each prize exactly as often as
    // its weight says, with no randomness involved.
    for (int r = 0; r < 66; ++r) ++hits[static_cast<std::size_t>(Wheel::PrizeFor(r))];
    EXPECT_EQ(hits, (std::array<int, Wheel::kPrizeCount>{20, 17, 14, 10, 5}));
    // The ranges follow from adding up the weights: 0-19 is prize 0, 20-36 prize 1, 37-50 prize 2,
    // 51-60 prize 3 and 61-65 prize 4.
    const std::array<std::pair<int, int>, 6> edges{
        {{0, 0}, {19, 0}, {20, 1}, {50, 2}, {61, 4}, {65, 4}}};
    for (auto [r, id] : edges) EXPECT_EQ(Wheel::PrizeFor(r), id) << r;

    // Real spins draw from the game's generator: about one in 13 lands on the 10 gems.
    int tens = 0;
    constexpr int kSpins = 6600;
    for (int i = 0; i < kSpins; ++i)
        tens += Wheel::PrizeFor(engine::Random::Range(0, 66)) == 4 ? 1 : 0;
    // The expected count is 6600 * 5 / 66 = 500. The margin of 60 is nearly three standard
    // deviations (about 21 each), which leaves room for chance but not for a wrong weight.
    EXPECT_NEAR(tens, kSpins * 5 / 66, 60);
}

TEST(WheelSpin, TheDiscSlowsToAStopOnThePrizesPlace) {
    for (int id = 0; id < Wheel::kPrizeCount; ++id) {
        EXPECT_FLOAT_EQ(Wheel::SpinAngle(id, 0), 0);
        // Five full turns come first, then 72 degrees for each prize place, a fifth of a circle.
        // Prize 4 stops at 1800 + 288 = 2088 degrees.
        EXPECT_FLOAT_EQ(Wheel::SpinAngle(id, Wheel::kSpinSeconds), 5 * 360.0f + id * 72.0f);
        // Long after the spin has ended the angle stays at its final value, so the disc may go on
        // asking for it.
        EXPECT_FLOAT_EQ(Wheel::SpinAngle(id, 60), Wheel::SpinAngle(id, Wheel::kSpinSeconds));
    }
    // Each quarter of the spin turns less than the one before.
    float last = 1e9f;
    // The start value of `last` is far above a possible turn, so the first quarter passes and only
    // the later ones are really compared.
    for (int q = 0; q < 4; ++q) {
        const float t = Wheel::kSpinSeconds / 4;
        const float turned = Wheel::SpinAngle(2, t * (q + 1)) - Wheel::SpinAngle(2, t * q);
        EXPECT_LT(turned, last);
        last = turned;
    }
}

TEST_F(WheelTest, AFirstSightStoresTheTimeSoTheFirstSpinComesFifteenHoursLater) {
    Wheel* w = StartWheel();
    EXPECT_EQ(IC::m_PlayerData->m_LastFortunePlayedDate, "2026-12-26 10:00:00");
    EXPECT_FALSE(w->m_WheelIsEnabled);
    // The wheel is still disabled, so this call must leave the claim panel hidden.
    w->SpinWheel();
    EXPECT_FALSE(ClaimPanel(w)->ActiveSelf());
}

TEST_F(WheelTest, AClaimAtTenEnablesTheWheelAtOneNextDayByTheTickThatReachesIt) {
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-26 10:00:00";
    // Fifteen hours after ten o'clock is 01:00:00 the next day, so the wheel starts with three
    // seconds left to wait.
    now = At("2026-12-27 00:59:57");
    Wheel* w = StartWheel();
    EXPECT_FALSE(w->m_WheelIsEnabled);
    now = At("2026-12-27 01:00:01");  // what the host says when the tick asks again
    // Only half of the three seconds has run here. The wheel stays off although the host's clock
    // is already past one, and the next two seconds carry the wait over its end.
    world.StepSeconds(1.5f);
    EXPECT_FALSE(w->m_WheelIsEnabled);
    world.StepSeconds(2.0f);
    EXPECT_TRUE(w->m_WheelIsEnabled);
    EXPECT_EQ(w->gameObject().GetComponent<anim::Animator>()->CurrentStateName(), "WheelEnabled");
}

TEST_F(WheelTest, TheClaimPaysOnceAfterTheSpinStopsAndStoresItsOwnServerTime) {
    // The stored date is a day before the fixture's time, well over the fifteen hours, so the
    // first reading enables the wheel.
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    Wheel* w = StartWheel();
    ASSERT_TRUE(w->m_WheelIsEnabled);
    const int gems = IC::GemBalance;
    const std::size_t posts = Posts();

    w->SpinWheel();
    EXPECT_TRUE(ClaimPanel(w)->ActiveSelf());
    // The prize is already drawn when SpinWheel returns, and the animation only shows the way to
    // it.
    EXPECT_EQ(w->m_WheelAnimator->CurrentStateName(), std::to_string(w->m_PrizeID));
    w->ClaimPrize();  // still turning: the button is locked
    EXPECT_EQ(IC::GemBalance, gems);
    world.StepSeconds(Wheel::kClaimUnlockSeconds + 0.2f);
    ASSERT_TRUE(w->m_ClaimButton->interactable());

    world.StepSeconds(600.0f);  // ten minutes on the menu before the claim
    w->ClaimPrize();
    // m_PrizeID is the place on the wheel, not an amount. The gems paid are looked up in m_Prize
    // at that place.
    const int prize = w->m_Prize[static_cast<std::size_t>(w->m_PrizeID)];
    EXPECT_EQ(IC::GemBalance, gems + prize);
    // The claim's own time, not the moment the wheel became available.
    const DateTime claimed = *DateTime::Parse(*IC::m_PlayerData->m_LastFortunePlayedDate);
    // The ten minutes of waiting must be in the stored time. The upper bound leaves ten seconds
    // for the spin and the few frames around it.
    EXPECT_GE(claimed.SecondsSince(At("2026-12-26 10:00:00")), 600);
    EXPECT_LE(claimed.SecondsSince(At("2026-12-26 10:00:00")), 610);
    EXPECT_GT(Posts(), posts);
    ASSERT_EQ(Events("wheel").size(), 1u);
    EXPECT_EQ(Events("wheel")[0]["prize"], prize);
    EXPECT_FALSE(ClaimPanel(w)->ActiveSelf());
    EXPECT_FALSE(w->m_WheelIsEnabled);

    // After the claim neither call may have an effect: the prize is not paid again, and the new
    // stored date starts another fifteen hours of waiting.
    w->ClaimPrize();
    w->SpinWheel();
    world.Step(3);
    EXPECT_EQ(IC::GemBalance, gems + prize);
    EXPECT_FALSE(ClaimPanel(w)->ActiveSelf());
}

TEST_F(WheelTest, LeavingBeforeTheClaimKeepsTheDrawnPrize) {
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    Wheel* first = StartWheel();
    first->SpinWheel();
    const int drawn = first->m_PrizeID;
    // The first wheel is gone without a claim, so the stored date is unchanged and the second
    // wheel is enabled at once. The drawn prize has to come from the saved preference.
    engine::Object::Destroy(&first->gameObject());
    world.Step(2);

    // However the generator runs now, the next spin lands where the first one did.
    for (int i = 0; i < 7; ++i) engine::Random::Range(0, 66);
    Wheel* second = StartWheel();
    ASSERT_TRUE(second->m_WheelIsEnabled);
    Spin(second);
    EXPECT_EQ(second->m_PrizeID, drawn);
    second->ClaimPrize();
    // The claim removes the saved prize. If it stayed, the next spin would land on the same prize
    // again.
    EXPECT_FALSE(store::Prefs::HasKey(Wheel::kPendingPrizeKey));
}

TEST_F(WheelTest, APanelOverTheWheelOrAFailedClockKeepsItFromSpinning) {
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    engine::GameObject* gift = engine::GameObject::Create("Panel_DailyGift");
    engine::GameObject* window = engine::GameObject::Create("Window");
    // The wheel is held back by an active window under the gift panel. The panel object itself
    // stays active all through the test, so hiding the window alone must free the wheel.
    window->transform().SetParent(&gift->transform(), false);
    Wheel* w = StartWheel();
    ASSERT_TRUE(w->m_WheelIsEnabled);
    w->SpinWheel();
    EXPECT_FALSE(ClaimPanel(w)->ActiveSelf()) << "the daily gift window is open";
    window->SetActive(false);
    w->SpinWheel();
    EXPECT_TRUE(ClaimPanel(w)->ActiveSelf());

    engine::Object::Destroy(&w->gameObject());
    world.Step();
    // Nothing was claimed, so the stored date is still old enough. Only the missing server time
    // can keep this wheel disabled.
    clockDown = true;
    Wheel* offline = StartWheel();
    EXPECT_FALSE(offline->m_WheelIsEnabled);
}

TEST_F(WheelTest, ATapOnTheWheelsColliderSpinsIt) {
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // The camera looks down the negative z axis at the origin, where the collider stands, so a
    // click at the middle of a 1280 by 720 screen falls on it.
    cam->transform().SetPosition({0, 0, 5});
    cam->transform().SetForward({0, 0, -1});
    Wheel* w = StartWheel();
    // The collider is a separate object with the agreed name and not a child of the wheel, so the
    // tap has to be matched by that name.
    engine::GameObject* face = engine::GameObject::Create(Wheel::kColliderName);
    face->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.2f});
    world.Step();
    TestInput::ClickAt(world, {640, 360});
    EXPECT_TRUE(ClaimPanel(w)->ActiveSelf());
}

}  // namespace
}  // namespace timedtest
