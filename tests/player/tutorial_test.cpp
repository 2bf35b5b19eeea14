// The offline tutorial on its own scene: the lesson timetable, its own walking and
// shooting, one grenade, the weapon switch, the mock shop and the way out to the room
// browser.
#include <nlohmann/json.hpp>

#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "player/HitEffects.h"
#include "player/MouseLook.h"
#include "player/TutorialController.h"
#include "player/TutorialScene.h"
#include "player/WeaponBase.h"
#include "tests/match/match_fixture.h"

namespace {

using input::InputFeed;
using input::KeyCode;
using Tutorial = TutorialController;

// Loads the tutorial scene on top of the match fixture and replays the lesson by clock. Enter
// stores the controller and the start time, At steps frames to a moment of the lesson, and the
// tests then read gates, notes and object counts. The step names arrive as script events,
// collected in steps in the order they are sent.
class TutorialTest : public matchtest::MatchTest {
protected:
    // The profile is written here, before the scene exists, so a test that needs touch input or no
    // profile changes it between SetUp and Enter.
    void SetUp() override {
        MatchTest::SetUp();
        PlayerData p;
        p.m_IsTouchInput = false;
        p.m_IsSFX = true;
        p.m_Sensitivity = 5;
        InventoryController::m_PlayerData = p;
        // Other events pass through the same channel, so those whose ev is not tutorial are
        // dropped. The lambda holds this, which ties its life to the fixture.
        listener = script::Events::AddListener([this](const nlohmann::ordered_json& e) {
            if (e["ev"] == "tutorial") steps.push_back(e["step"]);
        });
        TutorialScene::Register();
    }
    // The listener goes first because it points into this fixture. Input is static and some tests
    // end with a key still down, such as Space in the jump test, so it is let go for the next one.
    void TearDown() override {
        script::Events::RemoveListener(listener);
        InputFeed::ReleaseAll();
        MatchTest::TearDown();
    }
    // Loads the scene; the lesson's clock starts at its first frame.
    Tutorial& Enter() {
        engine::SceneManager::LoadScene(SceneName::Tutorial);
        Step();
        // The controller is asked for after one frame, once the load has taken effect.
        tutorial = TutorialScene::Controller();
        EXPECT_NE(tutorial, nullptr);
        // Times given to At count from here, not from the previous At, so a moment already passed
        // takes no step and cases must be listed in rising order.
        started = engine::Time::time();
        return *tutorial;
    }
    // Steps until `seconds` have passed since the scene's first frame.
    void At(float seconds) {
        while (engine::Time::time() - started < seconds) Step();
    }
    engine::Vector3 Where() const { return tutorial->transform().Position(); }
    // Counts by exact name and includes inactive objects. Destroyed ones are skipped because they
    // can still be in the runtime's list.
    static int Count(const char* name) {
        int n = 0;
        for (auto& go : engine::Runtime::Get().Objects())
            if (!go->IsDestroyed() && go->Name() == name) ++n;
        return n;
    }
    // A null object counts as hidden, and so does an active one under an inactive parent.
    static bool Shown(const engine::GameObject* go) { return go && go->ActiveInHierarchy(); }
    // Each note carries its keyboard text as child 0 and its touch text as child 1.
    static bool ChildShown(const engine::GameObject* note, int child) {
        return note && Shown(&note->transform().GetChild(child)->gameObject());
    }
    // Shots are counted by the muzzle flash of the weapon in hand, so a difference between two
    // readings means something only while the weapon stays the same. A weapon without a flash
    // gives -1.
    int Shots() const {
        const WeaponBase* w = tutorial->m_Weapons[tutorial->m_CurrWpID];
        return w->PS_FPSMuzzleFlash ? w->PS_FPSMuzzleFlash->PlayCount() : -1;
    }
    // The press and the release each get a frame of their own, so one call moves the lesson on by
    // two frames.
    void TestKey(KeyCode key) {
        InputFeed::KeyDown(key);
        Step();
        InputFeed::KeyUp(key);
        Step();
    }
    int StepsNamed(const std::string& name) const {
        return static_cast<int>(std::count(steps.begin(), steps.end(), name));
    }

    // Null until Enter has run; Where and Shots read through it, so Enter comes first.
    Tutorial* tutorial = nullptr;
    float started = 0;
    std::vector<std::string> steps;
    int listener = 0;
};

// Samples each step shortly after it begins, so a gate or note that opens late by more than a
// fraction of a second fails.
TEST_F(TutorialTest, TheGatesAndNotesFollowTheTimetable) {
    Tutorial& t = Enter();
    struct Case {
        float at;
        bool move, aim, shoot, grenade, change;
        // A pointer to the member rather than to the object, so the table can be written without a
        // controller. Null stands for no note at all.
        engine::GameObject* Tutorial::*note;
    };
    // The grenade gate closes as the switch gate opens, while moving, aiming and shooting stay
    // open until the lock. At 25.55 s the gates are shut but the switch note still stands; by 25.7
    // s the shop note has replaced it.
    const Case cases[] = {
        {0.4f, false, false, false, false, false, nullptr},
        {0.6f, true, false, false, false, false, &Tutorial::m_MoveNote},
        {5.6f, true, true, false, false, false, &Tutorial::m_AimNote},
        {10.6f, true, true, true, false, false, &Tutorial::m_ShootJump},
        {15.6f, true, true, true, true, false, &Tutorial::m_Grenade},
        {20.6f, true, true, true, false, true, &Tutorial::m_Switch},
        {25.55f, false, false, false, false, false, &Tutorial::m_Switch},
        {25.7f, false, false, false, false, false, &Tutorial::m_Shop},
    };
    // All six are checked in every case, so a note left over from an earlier step is caught too.
    engine::GameObject* Tutorial::*notes[] = {&Tutorial::m_MoveNote,  &Tutorial::m_AimNote,
                                              &Tutorial::m_ShootJump, &Tutorial::m_Grenade,
                                              &Tutorial::m_Switch,    &Tutorial::m_Shop};
    for (const Case& c : cases) {
        At(c.at);
        SCOPED_TRACE(c.at);
        EXPECT_EQ(t.m_CanMove, c.move);
        EXPECT_EQ(t.m_CanAim, c.aim);
        EXPECT_EQ(t.m_CanShoot, c.shoot);
        EXPECT_EQ(t.m_CanThrowGrenade, c.grenade);
        EXPECT_EQ(t.m_CanChangeWeapon, c.change);
        // Exactly the step's note shows, in its keyboard text.
        for (auto note : notes) {
            // In the first case c.note is null, the comparison is false for each note and all must
            // be hidden.
            EXPECT_EQ(ChildShown(t.*note, 0), note == c.note);
            EXPECT_FALSE(ChildShown(t.*note, 1));
        }
        // Compared with the controller's own constant, so moving the shop step moves this
        // expectation with it.
        EXPECT_EQ(Shown(t.m_ShopButton), c.at > TutorialController::kShopAt);
    }
    // Comparing the whole list catches a repeated or misplaced step as well as a lost one. The
    // locked step has no note of its own, so it shows up here and in the closed gates.
    EXPECT_EQ(steps, (std::vector<std::string>{"move", "aim", "shoot", "grenade", "switch",
                                               "locked", "shop"}));
    EXPECT_FALSE(Shown(t.m_TouchPanel)) << "keyboard play has no touch controls";
    EXPECT_TRUE(engine::Application::CursorVisible()) << "the shop needs the pointer";
}

// W is held from the first frame, so the start of the walk proves that the gate opened, not that a
// key arrived.
TEST_F(TutorialTest, ThePlayerNeitherWalksNorFallsBeforeTheLessonOrAfterIt) {
    Enter();
    InputFeed::KeyDown(KeyCode::W);
    // Read before any further frame, so the key just pressed has not acted yet.
    const engine::Vector3 start = Where();
    At(0.45f);
    EXPECT_EQ(Where().x, start.x);
    EXPECT_EQ(Where().y, start.y) << "no gravity before the first step";
    EXPECT_EQ(Where().z, start.z);
    At(2);
    EXPECT_GT(Where().z, start.z + 5) << "walks forward once moving is allowed";
    EXPECT_LT(Where().y, start.y) << "and lands on the floor";
    InputFeed::KeyUp(KeyCode::W);
    At(25.6f);
    // Taken after the lock at a moment when W is already up; S then pulls the other way, and any
    // movement at all breaks the exact comparisons.
    const engine::Vector3 locked = Where();
    InputFeed::KeyDown(KeyCode::S);
    At(27);
    EXPECT_EQ(Where().x, locked.x);
    EXPECT_EQ(Where().y, locked.y);
    EXPECT_EQ(Where().z, locked.z);
}

TEST_F(TutorialTest, TheViewTurnsOnlyFromTheAimStep) {
    Tutorial& t = Enter();
    auto* yaw = t.gameObject().GetComponent<MouseLook>();
    // Feeds a fresh mouse move before each of ten frames and adds up the yaw read after each, so a
    // turn in just one of them is enough to give a sum other than zero.
    auto turn = [&] {
        float turned = 0;
        for (int i = 0; i < 10; ++i) {
            InputFeed::MouseMoved({640, 360}, {40, 0});
            Step();
            turned += yaw->rotationX;
        }
        return turned;
    };
    At(1);
    EXPECT_EQ(turn(), 0);
    At(6);
    EXPECT_NE(turn(), 0);
}

// The three times fall before, within and after the part of the lesson that opens shooting. The
// methods are called directly, so the refusal must come from them and not from the key handling.
TEST_F(TutorialTest, JumpAndReloadWorkOnlyWhileShootingIsTaught) {
    Tutorial& t = Enter();
    struct Case {
        float at;
        bool allowed;
    };
    for (const Case& c : {Case{6, false}, Case{11, true}, Case{26, false}}) {
        At(c.at);
        SCOPED_TRACE(c.at);
        t.Reload();
        EXPECT_EQ(t.m_IsReloading, c.allowed);
        t.Jump();
        EXPECT_EQ(t.m_Jump, c.allowed);
        // The waits end at 8, 13 and 28 s, so each is over before the next case begins.
        At(c.at + 2);  // both have run out
        EXPECT_FALSE(t.m_IsReloading);
        EXPECT_FALSE(t.m_Jump);
    }
}

TEST_F(TutorialTest, JumpingLiftsThePlayerOffTheFloor) {
    Enter();
    At(11);
    // By 11 s the player has long landed, so this is the standing height and not a point of the
    // fall.
    const float floor = Where().y;
    InputFeed::KeyDown(KeyCode::Space);
    Step(10);
    EXPECT_GT(Where().y, floor + 0.5f);
}

// The grenade gate is shut at 11 s and open at 16 s. The throw comes on the release of G, and a
// second request in the same lesson adds nothing.
TEST_F(TutorialTest, OneGrenadeOnlyInItsLessonBurstsAfterTwoSeconds) {
    Tutorial& t = Enter();
    At(11);
    t.TakeGranade();
    Step();
    EXPECT_EQ(Count("Granade"), 0) << "too early";
    At(16);
    InputFeed::KeyDown(KeyCode::G);
    Step();
    InputFeed::KeyUp(KeyCode::G);
    Step();
    EXPECT_EQ(Count("Granade"), 1) << "thrown when G is let go";
    t.TakeGranade();
    Step();
    EXPECT_EQ(Count("Granade"), 1) << "one grenade per lesson";
    EXPECT_EQ(Count("GranadeExplosion"), 0);
    // The throw came a couple of frames after 16 s, so two seconds of fuse end just before this
    // moment.
    At(18.1f);
    EXPECT_EQ(Count("Granade"), 0);
    EXPECT_EQ(Count("GranadeExplosion"), 1);
}

TEST_F(TutorialTest, HeldFireShootsOncePerFireDelayNeverWhileReloadingAndMarksAreRemoved) {
    Tutorial& t = Enter();
    At(10.6f);
    // With no flash to count, each difference below would be zero and the limits would say nothing
    // about firing.
    ASSERT_GE(Shots(), 0);
    const int before = Shots();
    t.Fire(true);
    At(11.6f);
    const int inASecond = Shots() - before;
    // One shot per 0.1 s, give or take the frame each one waits for.
    EXPECT_GE(inASecond, 8);
    EXPECT_LE(inASecond, 10);
    EXPECT_GT(Count("HitDecal"), 0) << "the wall ahead is marked";
    t.Fire(false);
    Step(10);
    t.Reload();
    t.Fire(true);
    // Read with the trigger already held, so the comparison covers the thirty frames of reloading.
    const int reloading = Shots();
    Step(30);  // under the rifle's reload time
    EXPECT_EQ(Shots(), reloading);
    // The trigger must be up during the long wait, or new marks would keep replacing the expired
    // ones.
    t.Fire(false);
    At(11.6f + HitEffects::kDecalSeconds + 0.5f);
    EXPECT_EQ(Count("HitDecal"), 0) << "marks go after their lifetime";
}

// Calls the trace directly, right after the scene loads, so it does not depend on the shooting
// gate. The transform gives both the origin and the direction.
TEST_F(TutorialTest, TaggedTargetsTakeNoMarkAndTheSkyShowsNoEffect) {
    Tutorial& t = Enter();
    engine::GameObject* from = engine::GameObject::Create("From");
    from->transform().SetPosition({0, 3, 40});
    from->transform().SetForward({0, 1, 0});
    const int before = Shots();
    t.DoTrace(&from->transform());
    EXPECT_EQ(Shots(), before) << "a miss shows nothing";

    struct Case {
        const char* tag;
        bool marked;
    };
    // Now facing along z, towards boxes centred five units ahead and four units wide and high,
    // which leaves room for the spread of a shot.
    from->transform().SetForward({0, 0, 1});
    for (const Case& c : {Case{"HitCollision", false}, Case{"DeathCollider", false},
                          Case{"Pickup", false}, Case{"NoDecal", false}, Case{"Untagged", true}}) {
        SCOPED_TRACE(c.tag);
        engine::GameObject* target = engine::GameObject::Create("Target");
        target->transform().SetPosition({0, 3, 45});
        target->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 1});
        target->SetTag(c.tag);
        // The new collider gets a frame to enter the physics world before it is traced.
        Step();
        // Marks are compared as a difference, so those already in the scene do not count.
        const int marks = Count("HitDecal");
        const int shots = Shots();
        t.DoTrace(&from->transform());
        Step();
        EXPECT_EQ(Count("HitDecal") - marks, c.marked ? 1 : 0);
        // The flash plays on any of these hits, marked or not; only the trace into the sky played
        // none.
        EXPECT_EQ(Shots(), shots + 1);
        engine::Object::Destroy(target);
        // The old box has to be gone before the next one is placed on the same spot.
        Step();
    }
}

TEST_F(TutorialTest, KeysSwitchOncePerPauseAndTheWheelWrapsAround) {
    Tutorial& t = Enter();
    At(15.6f);
    TestKey(KeyCode::Alpha2);
    EXPECT_EQ(t.m_CurrWpID, 0) << "no switching before its lesson";
    At(20.6f);
    TestKey(KeyCode::Alpha2);
    EXPECT_EQ(t.m_CurrWpID, 1);
    // The first TestKey took two frames, so this press still falls inside the pause and is
    // dropped, not stored for later.
    TestKey(KeyCode::Alpha1);
    EXPECT_EQ(t.m_CurrWpID, 1) << "within 0.2 s of the last switch";
    // The switch at 20.6 s is 0.4 s old by now, twice the pause.
    At(21);
    TestKey(KeyCode::Alpha1);
    EXPECT_EQ(t.m_CurrWpID, 0);
    EXPECT_TRUE(Shown(&t.m_Weapons[0]->gameObject()));
    EXPECT_FALSE(Shown(&t.m_Weapons[1]->gameObject()));
    At(21.5f);
    // From weapon 0 a step down would give -1, which wraps to 1, the last of the two.
    InputFeed::MouseWheel({0, -1});
    Step();
    EXPECT_EQ(t.m_CurrWpID, 1) << "before the first comes the last";
    At(22);
    InputFeed::MouseWheel({0, 1});
    Step();
    EXPECT_EQ(t.m_CurrWpID, 0) << "after the last comes the first";
    // Buttons with ids the scene does not have are ignored.
    for (int id : {-1, 2, 7}) {
        t.SwitchWeapon(id);
        EXPECT_EQ(t.m_CurrWpID, 0) << id;
    }
}

TEST_F(TutorialTest, MouseFireStillWorksWithAGamepadConnected) {
    Tutorial& t = Enter();
    InputFeed::GamepadConnected(0, "Pad");
    At(10.6f);
    InputFeed::MouseButtonDown(0);
    // The resting trigger reports nothing pressed during all twenty frames, and that must not
    // count as a release.
    Step(20);
    EXPECT_TRUE(t.m_IsFireButtonDown) << "the idle trigger does not let go of the mouse";
    InputFeed::MouseButtonUp(0);
    Step();
    EXPECT_FALSE(t.m_IsFireButtonDown);
    InputFeed::GamepadAxisMoved(input::GamepadAxis::RightTrigger, 1);
    Step(2);
    EXPECT_TRUE(t.m_IsFireButtonDown) << "the trigger fires too";
    InputFeed::GamepadAxisMoved(input::GamepadAxis::RightTrigger, 0);
    Step(2);
    EXPECT_FALSE(t.m_IsFireButtonDown);
}

TEST_F(TutorialTest, WithTouchInputTheTouchControlsAndTextsShow) {
    // Set before Enter, so the scene starts in touch mode.
    InventoryController::m_PlayerData->m_IsTouchInput = true;
    Tutorial& t = Enter();
    EXPECT_TRUE(Shown(t.m_TouchPanel));
    At(0.6f);
    EXPECT_TRUE(ChildShown(t.m_MoveNote, 1));
    EXPECT_FALSE(ChildShown(t.m_MoveNote, 0));
    // The stick is the panel's first child. Its highlight belongs to the early steps and is off by
    // the grenade step.
    auto* stick =
        t.m_TouchPanel->transform().GetChild(0)->gameObject().GetComponent<anim::Animator>();
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(stick->GetBool("Highlight"));
    At(15.6f);
    EXPECT_FALSE(stick->GetBool("Highlight"));
    EXPECT_TRUE(Shown(t.m_GrenadeButton));
    EXPECT_FALSE(Shown(t.m_WeaponButtons));
    At(20.6f);
    EXPECT_TRUE(Shown(t.m_WeaponButtons));
    t.SwitchWeapon(1);
    const engine::Transform& buttons = t.m_WeaponButtons->transform();
    // Child 0 of each button marks the chosen weapon. ActiveSelf reads the mark's own flag,
    // whatever its parents do.
    EXPECT_FALSE(buttons.GetChild(0)->GetChild(0)->gameObject().ActiveSelf());
    EXPECT_TRUE(buttons.GetChild(1)->GetChild(0)->gameObject().ActiveSelf());
    At(25.7f);
    EXPECT_FALSE(Shown(t.m_WeaponButtons));
    EXPECT_TRUE(ChildShown(t.m_Shop, 1));
}

TEST_F(TutorialTest, TheMockShopStagesAPurchaseAndChangesNoBalance) {
    InventoryController::CoinBalance = 1200;
    InventoryController::GemBalance = 7;
    // The whole profile is kept as text, so a change to any saved field shows, not only one to the
    // balances.
    const std::string profile = InventoryController::m_PlayerData->ToJsonText();
    Tutorial& t = Enter();
    At(25.7f);
    t.OpenShop();
    EXPECT_TRUE(Shown(t.m_ShopCanvas));
    EXPECT_TRUE(Shown(t.m_ShopCamera));
    EXPECT_FALSE(Shown(t.m_PlayerCanvas));
    EXPECT_TRUE(t.m_ShopPlayer->GetComponent<anim::Animator>()->IsInState("1"));
    t.BuyWeapon();
    // The second press comes while the first purchase is still being staged.
    t.BuyWeapon();
    EXPECT_TRUE(Shown(t.m_PurchasePanel));
    EXPECT_EQ(t.m_GemsText->text, TutorialScene::kMockGems);
    // The staging has two stages: by 1.1 s the gems read 0 and the purchase panel is closed, and
    // between 1.1 and 1.6 s the final panel appears.
    At(25.7f + 1.1f);
    EXPECT_EQ(t.m_GemsText->text, "0");
    EXPECT_FALSE(Shown(t.m_PurchasePanel));
    EXPECT_FALSE(Shown(t.m_TutorialDonePanel));
    At(25.7f + 1.6f);
    EXPECT_TRUE(Shown(t.m_TutorialDonePanel));
    EXPECT_EQ(StepsNamed("bought"), 1) << "a second press stages nothing more";
    EXPECT_EQ(InventoryController::CoinBalance, 1200);
    EXPECT_EQ(InventoryController::GemBalance, 7);
    EXPECT_EQ(InventoryController::m_PlayerData->ToJsonText(), profile);
}

TEST_F(TutorialTest, DoneSavesThePlayedMarkShowsLoadingAndConnectsOnce) {
    Tutorial& t = Enter();
    t.TutorialDone();
    t.TutorialDone();
    EXPECT_TRUE(Shown(t.m_LoadingPanel));
    EXPECT_TRUE(InventoryController::m_PlayerData->m_HasPlayedTutorial);
    // Read back from the store, which shows that the mark was written and not just set in memory.
    const auto saved =
        PlayerData::FromJsonText(store::Prefs::GetString(InventoryController::kSaveKey));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->m_HasPlayedTutorial);
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }));
    EXPECT_EQ(StepsNamed("connect"), 1);
}

TEST_F(TutorialTest, APendingQueuePauseDelaysTheConnectionInsteadOfDroppingIt) {
    Tutorial& t = Enter();
    // Leaves a queue stop pending for one second, so the request to connect arrives while it still
    // waits.
    connector->Invoke("StopMessageQueue", 1);
    t.TutorialDone();
    // Thirty frames end before that second is over, so nothing may have connected yet.
    Step(30);
    EXPECT_EQ(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
    EXPECT_EQ(StepsNamed("connect"), 0);
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }));
    EXPECT_EQ(StepsNamed("connect"), 1);
}

TEST_F(TutorialTest, WithoutAProfileTheButtonsStillWorkAndTheEndStillConnects) {
    InventoryController::m_PlayerData.reset();
    Tutorial& t = Enter();
    At(16);
    t.Jump();
    t.Reload();
    EXPECT_TRUE(t.m_IsReloading);
    t.TakeGranade();
    // The switch gate is still shut at 16 s. The change goes through because this call, unlike the
    // number keys, does not ask the gate.
    t.SwitchWeapon(1);
    Step();
    EXPECT_EQ(t.m_CurrWpID, 1);
    EXPECT_EQ(Count("Granade"), 1);
    t.OpenShop();
    t.BuyWeapon();
    t.TutorialDone();
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }));
}

TEST_F(TutorialTest, TakenFromAMatchItLeavesTheRoomForTheRoomBrowser) {
    Host("Arena", 1);
    Tutorial& t = Enter();
    // Loading the tutorial does not leave the room by itself; the way out has to do that.
    ASSERT_TRUE(net::Network::InRoom());
    t.TutorialDone();
    // Leaving the room comes before the new connection, so this wait is given its own frame limit.
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }, 900));
    EXPECT_FALSE(net::Network::InRoom());
}

}  // namespace
