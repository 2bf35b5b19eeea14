// The player controller and the look: walking, jumping and landing, the idle kick, weapon
// keys and the wheel, zoom held back by a reload, the pitch limits and the touch step.
#include <cmath>
#include <limits>
#include <map>

#include "player/MouseLook.h"
#include "player/UIContainer.h"
#include "player/WeaponController.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Vector3;
using input::GamepadAxis;
using input::InputFeed;
using input::KeyCode;

// Feeds stick, key, wheel, mouse and touch input to the locally owned player one frame at a time,
// then reads the result from three places: the player's own objects, the event list kept by the
// fixture, and the calls a scripted peer has received. A typical test spawns and lands the player,
// sets input, steps the world and compares. Held input stays in force until it is changed, so
// tests put the stick back to zero before they measure the next thing. A few tests set controller
// or weapon fields directly to reach a state without playing up to it.
class Controller : public PlayerTest {
protected:
    // Returns null instead of asserting, because gtest's ASSERT macros need a function that
    // returns void; callers assert on the result.
    NetPlayer* Grounded(int mode = kTeamFight) {
        NetPlayer* me = Play(mode);
        if (!me) return nullptr;
        EXPECT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
        Step(30);  // past the drawing time
        return me;
    }
    // The axes keep their values over later frames, so a walk ends only with Stick(0, 0).
    static void Stick(float x, float y) {
        InputFeed::GamepadAxisMoved(GamepadAxis::LeftX, x);
        InputFeed::GamepadAxisMoved(GamepadAxis::LeftY, y);
    }
    // The frame between down and up lets the controller see the key pressed; the second frame lets
    // it see the release before the next tap.
    void Tap(KeyCode k) {
        InputFeed::KeyDown(k);
        Step();
        InputFeed::KeyUp(k);
        Step();
    }
    // Looks through all events gathered so far, so it stays true after a kick until the list is
    // cleared.
    bool Kicked() const { return !Of("kicked").empty(); }
};

struct IdleCase {
    const char* name;
    float x, y;    // the left stick, held
    float mouseY;  // pixels a frame
    bool touch;    // a finger held on the screen
    int mode;
    bool kicked;
};

TEST_F(Controller, OnlyThirtySecondsWithoutAnyInputKick) {
    // The negative rows show that input counts by its size and not by its sign: backward, left and
    // down must hold off the kick as forward does. The last row gives no input either, but in a
    // mode that does not kick.
    const IdleCase cases[] = {
        {"nothing", 0, 0, 0, false, kDeathmatch, true},
        {"walking backward", 0, -1, 0, false, kDeathmatch, false},
        {"strafing left", -1, 0, 0, false, kDeathmatch, false},
        {"looking down", 0, 0, -4, false, kDeathmatch, false},
        {"walking forward", 0, 1, 0, false, kDeathmatch, false},
        {"a finger on the screen", 0, 0, 0, true, kDeathmatch, false},
        {"nothing in the battle royale", 0, 0, 0, false, kPUBG, false},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the kick from the first row would still be in the list, and the loop below
        // would end before its first frame for the next row.
        events.clear();
        NetPlayer* me = Play(c.mode, Team::None);
        ASSERT_NE(me, nullptr);
        Stick(c.x, c.y);
        if (c.touch) InputFeed::TouchBegan(3, {900, 300});
        // At 60 frames a second this is 1860 frames, one second more than the limit; a kick ends
        // the loop early.
        for (int frame = 0; frame < 31 * 60 && !Kicked(); ++frame) {
            // Mouse movement is a change per frame, so it is fed again each time, while the stick
            // and the finger are set once before the loop.
            if (c.mouseY != 0) InputFeed::MouseMoved({100, 100}, {0, c.mouseY});
            Step();
        }
        EXPECT_EQ(Kicked(), c.kicked);
        if (c.kicked) {
            EXPECT_EQ(Of("kicked")[0]["reason"], "idle");
            // Leaving the room takes some frames after the event, and the HUD must be gone with
            // it.
            Step(10);
            EXPECT_FALSE(net::Network::InRoom());
            EXPECT_TRUE(engine::Object::FindObjectsOfType<PlayerCanvasController>().empty());
        }
        Stick(0, 0);
        InputFeed::ReleaseAll();
        // The kicked row has already left its room; the others must leave before the next row
        // hosts a new one.
        if (net::Network::InRoom()) Game().LeaveRoom();
        Step(10);
    }
}

TEST_F(Controller, TheOnScreenJoystickCountsAsInput) {
    NetPlayer* me = Play(kDeathmatch);
    ASSERT_NE(me, nullptr);
    // The hook is static and outlives this player, so it is set back to a neutral stick below.
    // Half a deflection backward is enough to count.
    PlayerController::s_JoystickAxes = [] { return engine::Vector2(0, -0.5f); };
    world.StepSeconds(31);
    PlayerController::s_JoystickAxes = [] { return engine::Vector2(); };
    EXPECT_FALSE(Kicked());
    // The same player is now idle for 31 seconds, which shows the count starts again from the last
    // input.
    world.StepSeconds(31);
    EXPECT_TRUE(Kicked());
}

TEST_F(Controller, TheAirDropFallsSlowlyAndItsLandingStopsTheSoundOnce) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    PlayerController& pc = PC(me);
    // Lifts the player 6 m and sets the air drop state by hand; the move direction is cleared too,
    // so that the fall starts from rest.
    me->transform().SetPosition(me->transform().Position() + Vector3(0, 6, 0));
    pc.m_IsAirDrop = true;
    pc.m_Gravity = PlayerController::kAirDropGravity;
    pc.m_MoveDirection = {};
    const float top = me->transform().Position().y;
    Stick(1, 0);  // steering the fall
    const float x0 = me->transform().Position().x;
    Step(30);
    // Half a second at gravity 3 falls under half a metre; at 50 it would be six.
    EXPECT_LT(top - me->transform().Position().y, 0.5f);
    EXPECT_GT(std::fabs(me->transform().Position().x - x0), 1.0f);
    Stick(0, 0);
    // From rest at gravity 3, 6 m take about sqrt(2 * 6 / 3) = 2 seconds, or 120 frames, well
    // within the 600 allowed.
    ASSERT_TRUE(StepUntil([&] { return pc.m_CharacterController->IsGrounded(); }, 600));
    Step(10);
    EXPECT_FALSE(pc.m_IsAirDrop);
    EXPECT_EQ(pc.m_Gravity, PlayerController::kGravity);
    SyncFrom(bob);
    Step(5);
    // Ten frames have passed on the ground since the landing, so a call sent per grounded frame
    // would show up here as more than one.
    EXPECT_EQ(bob.Calls("StopInAirSound").size(), 1u);
}

TEST_F(Controller, DeadPlayersRespawnWithSpaceAndTheChatKeyOpensAndReturnSends) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    PlayerCanvasController& hud = HudOf(me);
    Tap(KeyCode::C);
    EXPECT_TRUE(hud.IsChatMenuOpen());
    // While chatting nothing moves.
    const Vector3 at = me->transform().Position();
    Stick(0, 1);
    Step(10);
    Stick(0, 0);
    EXPECT_LT(Vector3::Distance(me->transform().Position(), at), 0.01f);
    hud.m_UI->m_ChatInputField->SetText("gg");
    Tap(KeyCode::Return);
    EXPECT_FALSE(hud.IsChatMenuOpen());
    SyncFrom(bob);
    Step(3);
    ASSERT_EQ(bob.Calls("ChatTextRecived").size(), 1u);
    ASSERT_FALSE(hud.ChatLines().empty());
    // The sender sees its own line too, with the nickname put in front.
    EXPECT_EQ(hud.ChatLines().back(), Game().NickName() + ": gg");

    // The respawn brings the in-game controls back.
    me->m_IsVisible = false;
    // Hides the controls first, so that only the respawn can have brought them back.
    hud.HideInGameMenu();
    Tap(KeyCode::Space);
    EXPECT_TRUE(hud.m_UI->m_PlayerUI->ActiveSelf());
    me->m_IsVisible = true;
    hud.HideInGameMenu();
    Tap(KeyCode::Space);  // a jump now, not a respawn
    EXPECT_FALSE(hud.m_UI->m_PlayerUI->ActiveSelf());
}

TEST_F(Controller, DiagonalInputMovesAtTheSpeedOfStraightInput) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    // Returns the ground distance covered in 30 frames of held stick and 2 after its release.
    // Height is dropped so that a slope or step does not count.
    auto walked = [&](float x, float y) {
        const Vector3 from = me->transform().Position();
        Stick(x, y);
        Step(30);
        Stick(0, 0);
        Step(2);
        Vector3 d = me->transform().Position() - from;
        d.y = 0;
        return d.Magnitude();
    };
    const float straight = walked(0, 1);
    const float diagonal = walked(1, 1);
    EXPECT_GT(straight, 2.0f);
    // If the two axes were simply added, the diagonal would be about 1.41 times as long, far
    // outside the 10 percent allowed.
    EXPECT_NEAR(diagonal, straight, 0.1f * straight);
    // 10 m/s times the weapon's weight and the booster, over half a second.
    WeaponBase* w = PC(me).m_WeaponController->CurrentWeapon();
    ASSERT_NE(w, nullptr);
    // The 32 frames are the 30 held and the 2 after release. With weight and booster both 1 this
    // would be 10 * 32 / 60, about 5.3 m.
    EXPECT_NEAR(straight, 10 * w->Weight() * PC(me).m_Booster * 32 / 60.0f, 0.6f);
}

TEST_F(Controller, TheLandingSoundGoesOutOnceThePlayerStandsStillOnTheGround) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    // Counts from the start of the test, so the second landing is expected to bring it to 2.
    auto downs = [&] { return bob.Calls("PlayJumpDown").size(); };
    // In place: sent when it lands.
    Tap(KeyCode::Space);
    // Waits for the take-off first; otherwise the next wait would be met at once by the ground the
    // player is still standing on.
    ASSERT_TRUE(StepUntil([&] { return !PC(me).m_CharacterController->IsGrounded(); }, 30));
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }, 120));
    Step(5);
    EXPECT_EQ(downs(), 1u);
    EXPECT_EQ(bob.Calls("PlayJumpUp").size(), 1u);
    // Running: only once it stops.
    Stick(0, 1);
    Step(5);
    Tap(KeyCode::Space);
    ASSERT_TRUE(StepUntil([&] { return !PC(me).m_CharacterController->IsGrounded(); }, 30));
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }, 120));
    // Twenty frames of running on the ground after the landing must not send the sound.
    Step(20);
    EXPECT_EQ(downs(), 1u);
    Stick(0, 0);
    Step(5);
    EXPECT_EQ(downs(), 2u);
}

TEST_F(Controller, NumberKeysAndTheWheelSwitchWeaponsWrappingAroundTheSlots) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    WeaponController& wc = *PC(me).m_WeaponController;
    EXPECT_EQ(wc.m_CurrentWeaponID, 0);
    Tap(KeyCode::Alpha2);  // the backup slot
    Step(30);
    EXPECT_EQ(wc.m_CurrentWeaponID, HudOf(me).SlotWeaponId(1));
    EXPECT_EQ(Of("weapon").back()["id"], HudOf(me).SlotWeaponId(1));
    // Puts the scroll position on the last slot, so that one notch up has to wrap to slot 0 and
    // one notch down from there has to wrap back.
    PC(me).m_WeaponIDForScrolling = static_cast<int>(PlayerController::kHudSlots) - 1;
    InputFeed::MouseWheel({0, 1});
    Step(2);
    EXPECT_EQ(PC(me).m_WeaponIDForScrolling, 0);
    Step(30);
    EXPECT_EQ(wc.m_CurrentWeaponID, HudOf(me).SlotWeaponId(0));
    InputFeed::MouseWheel({0, -1});
    Step(2);
    EXPECT_EQ(PC(me).m_WeaponIDForScrolling, static_cast<int>(PlayerController::kHudSlots) - 1);
}

TEST_F(Controller, HoldingTheLeftButtonFiresAndTheOthersSeeTheShots) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    InputFeed::MouseButtonDown(0);
    Step(20);
    InputFeed::MouseButtonUp(0);
    Step(5);
    EXPECT_FALSE(PC(me).m_IsFireButtonDown);
    EXPECT_FALSE(Of("fire").empty());
    EXPECT_FALSE(bob.Calls("PlayFireRPC").empty());
}

TEST_F(Controller, ZoomAskedForDuringAReloadWaitsForItsEnd) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    PlayerController& pc = PC(me);
    WeaponBase* w = pc.m_WeaponController->CurrentWeapon();
    ASSERT_NE(w, nullptr);
    // Sets the flag directly, so the test and not an animation or timer decides when the reload
    // ends.
    w->m_IsReloading = true;
    pc.m_isZoom = true;
    Step(2);
    // The x of m_ZoomFOV is the normal field of view and y the zoomed one. The request in m_isZoom
    // stays set while it waits.
    EXPECT_EQ(pc.m_Camera->fieldOfView, pc.m_ZoomFOV.x);
    EXPECT_FALSE(HudOf(me).IsZoomScopeShown());
    w->m_IsReloading = false;
    Step(2);
    EXPECT_EQ(pc.m_Camera->fieldOfView, pc.m_ZoomFOV.y);
    EXPECT_TRUE(HudOf(me).IsZoomScopeShown());
    // The weapon object is hidden while the scope is up and must return when the zoom ends.
    EXPECT_FALSE(w->gameObject().ActiveSelf());
    pc.m_isZoom = false;
    Step(2);
    EXPECT_EQ(pc.m_Camera->fieldOfView, pc.m_ZoomFOV.x);
    EXPECT_TRUE(w->gameObject().ActiveSelf());
}

TEST_F(Controller, PitchStaysWithinItsLimitsWhileYawHasNone) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    // Two MouseLook components share the work: the one on the camera tilts, the one on the player
    // object turns.
    MouseLook* pitch = PC(me).m_Camera->gameObject().GetComponent<MouseLook>();
    ASSERT_NE(pitch, nullptr);
    for (int i = 0; i < 120; ++i) {
        InputFeed::MouseMoved({100, 100}, {400, 400});
        Step();
    }
    EXPECT_FLOAT_EQ(pitch->rotationY, 60);
    EXPECT_NEAR(me->AdjustAimAngle(), 60, 1e-3);
    // Twice the frames of the upward run, because the way from 60 to -60 is twice that from 0 to
    // 60.
    for (int i = 0; i < 240; ++i) {
        InputFeed::MouseMoved({100, 100}, {0, -400});
        Step();
    }
    EXPECT_FLOAT_EQ(pitch->rotationY, -60);
    // The yaw goes round more than once.
    MouseLook* yaw = me->gameObject().GetComponent<MouseLook>();
    ASSERT_NE(yaw, nullptr);
    float turned = 0;
    for (int i = 0; i < 600 && turned < 400; ++i) {
        InputFeed::MouseMoved({100, 100}, {400, 0});
        Step();
        // Adds up the turn of each frame instead of reading the angle, which would wrap; 400
        // degrees is more than a full circle.
        turned += yaw->rotationX;
    }
    EXPECT_GT(turned, 400);
}

TEST_F(Controller, TheRightStickTurnsAndTiltsTheViewInPlaceOfTheMouse) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    MouseLook* pitch = PC(me).m_Camera->gameObject().GetComponent<MouseLook>();
    const float yaw0 = me->transform().EulerAngles().y;
    InputFeed::GamepadAxisMoved(GamepadAxis::RightX, 1);
    InputFeed::GamepadAxisMoved(GamepadAxis::RightY, 1);
    Step(10);
    InputFeed::GamepadAxisMoved(GamepadAxis::RightX, 0);
    InputFeed::GamepadAxisMoved(GamepadAxis::RightY, 0);
    Step();
    // DeltaAngle gives the shortest difference, so a turn from 359 to 2 degrees counts as 3 and
    // not 357.
    EXPECT_GT(std::fabs(engine::Mathf::DeltaAngle(yaw0, me->transform().EulerAngles().y)), 1);
    EXPECT_NE(pitch->rotationY, 0);
}

TEST_F(Controller, OwnAndOtherPlayersPositionsGoToTheLogOnceASecond) {
    NetPlayer* me = Grounded();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    events.clear();
    std::map<int, std::vector<double>> at;  // game time of each line, by actor
    // A listener of its own, next to the fixture's, because it needs the game time at which each
    // line arrives. It captures a local by reference and so must be removed before the test
    // returns.
    const int id = script::Events::AddListener([&](const nlohmann::ordered_json& e) {
        if (e["ev"] == "pos") at[e["actor"].get<int>()].push_back(engine::Time::TimeAsDouble());
    });
    world.StepSeconds(4.5f);
    script::Events::RemoveListener(id);
    for (int actor : {me->OwnerActor(), other->OwnerActor()}) {
        const std::vector<double>& t = at[actor];
        ASSERT_GE(t.size(), 4u) << actor;
        for (size_t i = 1; i < t.size(); ++i) {
            // The small allowance is for rounding; the upper bound of 1.05 leaves less than three
            // frames of delay at 60 a second.
            EXPECT_GE(t[i] - t[i - 1], 1.0 - 1e-6);
            EXPECT_LT(t[i] - t[i - 1], 1.05);
        }
    }
    for (const auto& e : Of("pos")) EXPECT_EQ(e["pos"].size(), 3u);
}

TEST_F(Controller, ATouchStepIsScaledByFrameOverTouchTimeAndUnscaledWhenThatIsNoNumber) {
    // 0.02 / 0.01 doubles the step, (10, 4) to (20, 8). The next two cases divide by zero, giving
    // infinity and then not-a-number, and must leave the step as it was.
    EXPECT_EQ(MouseLook::TouchStep({10, 4}, 0.02f, 0.01f), engine::Vector2(20, 8));
    EXPECT_EQ(MouseLook::TouchStep({10, 4}, 0.02f, 0.0f), engine::Vector2(10, 4));
    EXPECT_EQ(MouseLook::TouchStep({10, 4}, 0.0f, 0.0f), engine::Vector2(10, 4));
}

TEST_F(Controller, OtherPlayersCopiesDoNotLookOrMove) {
    Play();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    Step(2);
    EXPECT_FALSE(other->gameObject().GetComponent<MouseLook>()->Enabled());
    EXPECT_EQ(PC(other).m_PlayerCanvasController, nullptr);
    const Vector3 at = other->transform().Position();
    Stick(0, 1);
    Step(20);
    // Compared exactly: this client's stick must not move the copy even slightly.
    EXPECT_EQ(other->transform().Position(), at);
}

}  // namespace
}  // namespace playertest
