// The networked player: creation and spawn order, player properties, the state stream, the
// look-only calls with their sender rules and range checks, chat, name plates, the remote
// body's smoothing and the round-end prize check.
#include <algorithm>
#include <cmath>

#include "match/GM_TDM.h"
#include "match/GameModeManager.h"
#include "platform/net/network_transform.h"
#include "platform/render/figure_builder.h"
#include "platform/script/script_runner.h"
#include "platform/ui/graphic.h"
#include "player/MouseLook.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Log;
using engine::Vector3;

// Position of the first logged message that satisfies f, used to compare the order of two
// messages. With no match it returns the log's size, so a result must be checked against that size
// before it is used as an index.
size_t IndexOf(const net::ScriptedPeer& p, const std::function<bool(const net::Received&)>& f) {
    const auto& log = p.Log();
    for (size_t i = 0; i < log.size(); ++i)
        if (f(log[i])) return i;
    return log.size();
}

// Heading in degrees about the vertical axis. It wraps at a full turn, so compare it through
// DeltaAngle, which puts 359 and 1 two degrees apart.
float Yaw(const engine::Transform& t) {
    return t.EulerAngles().y;
}

// --- creation and spawn ---------------------------------------------------------------------

TEST_F(PlayerTest, CreateLocalPlayerZeroesCountersSendsTheLookThenPlacesTeamsAndReports) {
    Host("Arena", kTeamFight);
    net::ScriptedPeer& peer = PeerJoin("Bob");
    // Whatever Bob received while joining is dropped, so the positions compared below belong to
    // the creation of the player.
    peer.ClearLog();
    engine::GameObject* go = PlayerSpawner::CreateLocalPlayer(Team::Blue);
    ASSERT_NE(go, nullptr);
    NetPlayer* me = go->GetComponent<NetPlayer>();
    const int view = ViewOf(me);
    EXPECT_EQ(go->Name(), std::to_string(view) + "_Android");
    EXPECT_EQ(me->m_Health, 125);
    EXPECT_EQ(me->TeamMember(), static_cast<int>(Team::Blue));
    EXPECT_EQ(me->Rank(), InventoryController::GetPlayerLevel());

    // Placed at a blue spawn point with its rotation.
    GameMode* mode = GameModeManager::CurrentGamemode();
    ASSERT_NE(mode, nullptr);
    bool onPoint = false;
    // Any one of the blue points will do, so the test does not depend on which one the mode picks.
    for (engine::Transform* t : static_cast<GM_TDM*>(mode)->BlueSpawnPoint)
        onPoint |= Vector3::Distance(t->Position(), go->transform().Position()) < 1e-3f;
    EXPECT_TRUE(onPoint);
    const auto spawns = Of("spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0]["team"], 1);
    EXPECT_EQ(spawns[0]["pos"].size(), 3u);
    EXPECT_EQ(spawns[0]["actor"], Game().LocalActor());

    SyncFrom(peer);
    Step(5);
    // Counters, then the look, then the side; the level report goes to the master (us).
    auto prop = [&](const char* key) {
        // Finds the first property message that carries the key. Several keys may travel in one
        // message, but the strict comparisons below need them in separate ones.
        return IndexOf(peer, [&](const net::Received& r) {
            return r.what == "PlayerProps" && r.props.Contains(key);
        });
    };
    const size_t look = IndexOf(peer, [&](const net::Received& r) {
        return r.what == "Rpc" && r.name == "ShowTPSMesh" && r.viewId == view;
    });
    // Guards the indexing of the log below, as IndexOf returns the size when the call was never
    // received.
    ASSERT_LT(look, peer.Log().size());
    // The chain fixes the whole order: kills, captures, points, deaths, the look, then the side.
    // Moving any of these steps in the creation code breaks one of the links.
    EXPECT_LT(prop("KillCount"), prop("FlagCaptureCount"));
    EXPECT_LT(prop("FlagCaptureCount"), prop("PointCount"));
    EXPECT_LT(prop("PointCount"), prop("DeathCount"));
    EXPECT_LT(prop("DeathCount"), look);
    EXPECT_LT(look, prop("Team"));
    const net::Received& r = peer.Log()[look];
    // The types on the wire matter as much as the values, because a receiver reads each argument
    // by its exact type.
    EXPECT_EQ(net::TypesOf(r.args),
              (std::vector<net::ValueType>{net::ValueType::Byte, net::ValueType::Short,
                                           net::ValueType::Short, net::ValueType::Short,
                                           net::ValueType::Short}));
    // The arguments run skin, flag, head, body, feet, so this look has skin 3, flag 17 and head
    // gear 3. The flag is checked again below through its texture.
    EXPECT_EQ(*r.args[0].Get<uint8_t>(), 3);
    EXPECT_EQ(*r.args[1].Get<int16_t>(), 17);
    EXPECT_EQ(*r.args[2].Get<int16_t>(), 3);
    // The owner's copy shows the flag only: the first-person rig, no body.
    EXPECT_EQ(PC(me).m_Flag->material().mainTexture, ItemContainer::FlagNames()[17]);
    // Child 0 is the first-person rig and child 1 the third-person body. Other tests in this file
    // use child 1 to tell whether a look has been applied.
    EXPECT_TRUE(go->transform().Children()[0]->gameObject().ActiveSelf());
    EXPECT_FALSE(go->transform().Children()[1]->gameObject().ActiveSelf());
    EXPECT_EQ(engine::Camera::main(), PC(me).m_Camera);
}

// Boosts 0 and 1 carry armour, and a boost counts once it has an activation time. With boost 1
// alone the player starts with 30.
TEST_F(PlayerTest, TheArmourAtCreationIsThatOfTheActiveArmourBoosts) {
    auto& boosts = InventoryController::m_Boosts;
    boosts.resize(InventoryController::kBoostCount);
    boosts[0].m_BoostCount = 20;
    boosts[1].m_BoostCount = 30;
    Profile().BoostActivateTime = std::vector<std::string>(InventoryController::kBoostCount);
    (*Profile().BoostActivateTime)[1] = "2026-12-26 20:00:00";
    (*Profile().BoostActivateTime)[2] = "2026-12-26 20:00:00";  // ammunition: no armour
    NetPlayer* me = Play();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->m_Armor, 30);
    (*Profile().BoostActivateTime)[0] = "2026-12-26 20:00:00";
    // The armour is worked out afresh from the active boosts: 20 + 30 = 50. Adding to the 30
    // already worn would give 80.
    me->SetArmorBoost();
    EXPECT_EQ(me->m_Armor, 50);
}

TEST_F(PlayerTest, WithoutARoomNothingIsMadeAndNothingPlaced) {
    Log::StartCapture();
    EXPECT_EQ(PlayerSpawner::CreateLocalPlayer(Team::Red), nullptr);
    EXPECT_TRUE(Of("spawn").empty());
}

TEST_F(PlayerTest, APlayerWhoNeverChoseASideReadsNoneAndZeroCounters) {
    Host("Arena", kDeathmatch);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->TeamMember(), static_cast<int>(Team::None));
    EXPECT_EQ(other->PointCount() + other->KillCount() + other->DeathCount() + other->Rank() +
                  other->FlagCaptureCount(),
              0);
    other->SetKillCount(4);  // any client may write another's counters (kill credit)
    // The counter travels as a player property, so the write is given a few steps before it is
    // read back.
    Step(3);
    EXPECT_EQ(other->KillCount(), 4);
}

// --- the state stream -----------------------------------------------------------------------

TEST_F(PlayerTest, TheOwnerStreamsSevenTypedValuesWithItsRealYaw) {
    NetPlayer* me = Play();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& peer = PeerJoin("Bob");
    me->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    // The pitch is set on the mouse look itself, and the streamed aim below must reflect it.
    PC(me).m_Camera->gameObject().GetComponent<MouseLook>()->rotationY = 30;  // looking up
    peer.ClearLog();
    Step(10);
    const net::Received* s = nullptr;
    // The loop does not stop at the first match, so s ends on the latest packet, sent after the
    // turn and the pitch were set.
    for (const auto& r : peer.Log())
        if (r.what == "Stream" && r.viewId == ViewOf(me)) s = &r;
    ASSERT_NE(s, nullptr);
    // The part counts, then the player's seven, then the placement.
    ASSERT_GE(s->args.size(), 8u);
    using T = net::ValueType;
    const std::vector<T> types = net::TypesOf(s->args);
    // Index 0 is the part count, so the player's values are at 1 to 7: speed, aim, weapon, two
    // flags, animation speed and yaw.
    EXPECT_EQ(std::vector<T>(types.begin() + 1, types.begin() + 8),
              (std::vector<T>{T::Int, T::Int, T::Byte, T::Bool, T::Bool, T::Int, T::Int}));
    // Angles are sent as whole hundredths of a degree: a pitch of 30 becomes 3000 and the yaw of
    // 90 below becomes 9000. The yaw may be off by one, since it passes through a quaternion on
    // the way.
    EXPECT_EQ(*s->args[2].Get<int32_t>(), 3000);
    EXPECT_EQ(*s->args[3].Get<uint8_t>(), 0);  // the M4A is weapon 0
    EXPECT_NEAR(*s->args[7].Get<int32_t>(), 9000, 1);
}

TEST_F(PlayerTest, TheAimAngleIsUpPositiveOnEitherSideOfLevel) {
    NetPlayer* me = Play();
    ASSERT_NE(me, nullptr);
    // The camera's local x angle grows downwards and is read in the range 0 to 360. So 30 is 30
    // degrees down and gives -30, while 300 is 60 degrees up and gives 360 - 300 = 60.
    const std::pair<float, float> cases[] = {{0, 0}, {30, -30}, {90, -90}, {300, 60}, {359, 1}};
    for (const auto& [x, want] : cases) {
        PC(me).m_Camera->transform().SetLocalEulerAngles({x, 0, 0});
        EXPECT_NEAR(me->AdjustAimAngle(), want, 1e-3) << x;
    }
    // Without a camera the angle is level instead of a null dereference.
    PC(me).m_Camera = nullptr;
    EXPECT_EQ(me->AdjustAimAngle(), 0);
}

TEST_F(PlayerTest, ARemoteCopyStoresTheStreamAndBlendsItsAim) {
    NetPlayer* me = Play();
    // The own player is left to land first, so that its height can serve as floor level for Bob's
    // copy two metres away.
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    const Vector3 ground = me->transform().Position() + Vector3(2, 0, 0);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob, ground);
    ASSERT_NE(other, nullptr);
    // The body stays inactive until a look arrives, and the animator values checked at the end
    // belong to that body.
    Send(bob, ViewOf(other), "ShowTPSMesh", Look(2, 5, -1, -1, -1), net::RpcTarget::AllBuffered);
    Step(2);
    bob.Net().SendStream(ViewOf(other), Packet({Value(int32_t(75)), Value(int32_t(4000)),
                                                Value(uint8_t(4)), Value(true), Value(false),
                                                Value(int32_t(150)), Value(int32_t(-4500))},
                                               ground));
    bob.Pump();
    // Exactly one frame, because the blend check below measures how far the aim moves in a single
    // frame.
    world.Step();
    // Speed, aim, animation speed and yaw are streamed in hundredths: 75 gives 0.75, 4000 gives
    // 40, 150 gives 1.5 and -4500 gives -45. The weapon id is sent as it is.
    EXPECT_FLOAT_EQ(other->movementSpeed, 0.75f);
    EXPECT_FLOAT_EQ(other->aimAngle, 40);
    EXPECT_EQ(other->currentWeaponID, 4);
    EXPECT_TRUE(other->isReloading);
    EXPECT_FLOAT_EQ(other->playSpeed, 1.5f);
    EXPECT_FLOAT_EQ(other->playerRotationY, -45);
    // One frame of blending takes a tenth of the way.
    EXPECT_NEAR(PC(other).m_ThirdPersonAnim->GetFloat("AimAngle"), 4, 1e-4);
    // Unlike the aim angle, the weapon type is not blended and has its full value after one frame.
    EXPECT_EQ(PC(other).m_ThirdPersonAnim->GetInteger("WeaponType"), 4);
    EXPECT_EQ(PC(other).m_ThirdPersonAnim->CurrentStateName(), "Reload");
}

TEST_F(PlayerTest, ARemoteBodyRaisesItsHeadAsItsOwnerLooksUp) {
    Play();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    Send(bob, ViewOf(other), "ShowTPSMesh", Look(0, 0, -1, -1, -1), net::RpcTarget::AllBuffered);
    engine::Transform* head =
        render::FigureBuilder::Find(PC(other).m_ThirdPersonAnim->gameObject(), "Head");
    ASSERT_NE(head, nullptr);
    // Streams one aim angle for 90 frames, a packet every third frame, and returns the height of
    // the head's forward vector. As the aim closes a tenth of the gap per frame, less than a
    // thousandth of it is left by the end.
    auto lookAt = [&](int aim) {
        for (int i = 0; i < 90; ++i) {
            if (i % 3 == 0)
                bob.Net().SendStream(ViewOf(other), {Value(int32_t(0)), Value(int32_t(aim * 100)),
                                                     Value(uint8_t(0)), Value(false), Value(false),
                                                     Value(int32_t(100)), Value(int32_t(0))});
            Step();
        }
        return head->Forward().y;
    };
    // The head's resting direction is measured, not assumed to be exactly level, and the other two
    // readings are compared with it.
    const float level = lookAt(0);
    const float up = lookAt(40);
    const float down = lookAt(-40);
    // A full 40 degrees would raise the vector by about 0.64. The margin of 0.2 leaves room for a
    // head that takes up only part of the aim.
    EXPECT_GT(up, level + 0.2f);
    EXPECT_LT(down, level - 0.2f);
}

TEST_F(PlayerTest, AStreamValueOfTheWrongTypeEndsThePacketKeepingWhatWasRead) {
    Play();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    Log::StartCapture();
    // An int where the weapon byte belongs.
    bob.Net().SendStream(ViewOf(other),
                         {Value(int32_t(50)), Value(int32_t(1000)), Value(int32_t(3)), Value(true),
                          Value(true), Value(int32_t(100)), Value(int32_t(9000))});
    bob.Pump();
    Step(2);
    // Values are stored as they are read, so the two before the bad one stay: 50 gives a speed of
    // 0.5 and 1000 an aim of 10.
    EXPECT_FLOAT_EQ(other->movementSpeed, 0.5f);
    EXPECT_FLOAT_EQ(other->aimAngle, 10);
    // The weapon keeps its starting value instead of the 3 that was sent, and the later values are
    // not read at all: no reload, and a yaw of 0 instead of 90.
    EXPECT_EQ(other->currentWeaponID, 0);
    EXPECT_FALSE(other->isReloading);
    EXPECT_FLOAT_EQ(other->playerRotationY, 0);
    EXPECT_TRUE(Log::Contains("InvalidCast"));
}

TEST_F(PlayerTest, ARemoteBodyFollowsItsOwnersWalkSmoothlyAndTurnsToItsYaw) {
    Play();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob, {0, 1, 0});
    ASSERT_NE(other, nullptr);
    Send(bob, ViewOf(other), "ShowTPSMesh", Look(0, 0, -1, -1, -1), net::RpcTarget::AllBuffered);
    // Two seconds of walking at 5 m/s along z at 20 Hz, turning to yaw 60.
    Vector3 last = other->transform().Position();
    float biggestStep = 0;
    for (int frame = 0; frame < 180; ++frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        // One packet every three frames is 20 a second at 60 frames a second. The frames in
        // between have to be filled by the smoothing.
        if (frame % 3 == 0) {
            // The walk stops after two seconds at z = 10. The remaining 60 frames repeat that
            // position so that the body can catch up before the final checks.
            const float z = std::min(t, 2.0f) * 5.0f;
            bob.Net().SendStream(
                ViewOf(other),
                Packet({Value(int32_t(100)), Value(int32_t(0)), Value(uint8_t(0)), Value(false),
                        Value(false), Value(int32_t(100)), Value(int32_t(6000))},
                       {0, 1, z}));
        }
        Step();
        const Vector3 now = other->transform().Position();
        // The first frames are left out, while the copy picks up its first placements. A body that
        // jumped to each packet would move 5 / 20 = 0.25 m at once, well over the limit of 0.15.
        if (frame > 10) biggestStep = std::max(biggestStep, Vector3::Distance(now, last));
        last = now;
    }
    // No jumps: never much more than one frame's walk (5 m/s / 60) at a time.
    EXPECT_LT(biggestStep, 0.15f);
    EXPECT_LT(Vector3::Distance(other->transform().Position(), {0, 1, 10}), 0.5f);
    EXPECT_LT(std::fabs(engine::Mathf::DeltaAngle(Yaw(other->transform()), 60)), 10);
}

TEST_F(PlayerTest, TheBodysStateComesFromTheStreamedValues) {
    struct Case {
        float speed;
        bool firing, reloading, grounded, alive;
        const char* state;
    };
    // The rows also fix which state wins. At full speed, firing beats running and reloading beats
    // firing, leaving the ground gives the jump, and a player who is not alive is dead whatever
    // the speed.
    const Case cases[] = {
        {0, false, false, true, true, "Idle"},  {0.3f, false, false, true, true, "Walk"},
        {1, false, false, true, true, "Run"},   {1, true, false, true, true, "Fire"},
        {1, true, true, true, true, "Reload"},  {1, false, false, false, true, "Jump"},
        {0, false, false, true, false, "Dead"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetPlayer::BodyState(c.speed, c.firing, c.reloading, c.grounded, c.alive),
                  c.state);
}

TEST_F(PlayerTest, AScriptAimsTheOwnViewAtAnotherPlayersBodyByItsActor) {
    NetPlayer* me = Play(kDeathmatch, Team::None);
    ASSERT_NE(me, nullptr);
    // The open middle of Arena, looking north; Bob stands ahead and to the right.
    me->transform().SetPosition({0, 0.2f, -7});
    me->transform().SetRotation(engine::Quaternion::Euler(0, 0, 0));
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    net::ScriptedPeer& bob = PeerJoin("Bob");
    // Three metres to the right and five ahead is about 31 degrees off the starting view, so the
    // script has to turn the camera for the last check to pass.
    NetPlayer* other = PeerPlayer(bob, me->transform().Position() + Vector3(3, 0, 5));
    ASSERT_NE(other, nullptr);
    Send(bob, ViewOf(other), "ShowTPSMesh", Look(0, 0, -1, -1, -1), net::RpcTarget::AllBuffered);
    script::ScriptRunner runner;
    // The script names its target by actor number, not by view id.
    ASSERT_TRUE(
        runner.LoadText("aim", "aim " + std::to_string(other->OwnerActor()) + "\n", nullptr));
    runner.Start();
    // The turn may take many frames, so the runner gets up to 600 steps to finish.
    ASSERT_TRUE(StepUntil([&] { return runner.Finished(); }, 600));
    runner.Stop();
    // The script ends by running out of lines, which leaves no exit code.
    EXPECT_FALSE(runner.ExitCode().has_value());
    const engine::Transform& eye = PC(me).m_Camera->transform();
    // Onto the middle of the body, where a shot meets its hit boxes.
    const Vector3 middle =
        other->transform().TransformPoint(PC(other).m_CharacterController->Center());
    const Vector3 to = (middle - eye.Position()).Normalized();
    // A dot product of 0.999 allows an error of about 2.6 degrees.
    EXPECT_GT(Vector3::Dot(eye.Forward(), to), 0.999f);
}

// --- look-only calls ------------------------------------------------------------------------

struct LookCase {
    // Head gear id, where -1 means none.
    int head;
    // Whether this gear raises the flag's holder by kFlagLift.
    bool lifted;
    // Whether a piece of head gear ends up visible.
    bool headShown;
};

TEST_F(PlayerTest, TheLookShowsBodySkinFlagAndGearAndTallHeadGearLiftsTheFlagOnce) {
    Play();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    const LookCase cases[] = {{3, true, true}, {4, false, true}, {-1, false, false}};
    for (const LookCase& c : cases) {
        // Each case gets a new player, so the holder starts at its normal height and a lift from
        // the case before cannot carry over.
        NetPlayer* other = PeerPlayer(bob);
        ASSERT_NE(other, nullptr);
        PlayerController& pc = PC(other);
        // The lift moves the flag's parent and not the flag, so the height is taken there, before
        // any look is sent.
        engine::Transform* holder = pc.m_Flag->transform().Parent();
        const float y0 = holder->LocalPosition().y;
        // The same look arrives twice. A lift added on every call would raise the holder by twice
        // kFlagLift.
        for (int repeat = 0; repeat < 2; ++repeat)
            Send(bob, ViewOf(other), "ShowTPSMesh", Look(6, 9, c.head, 2, 1),
                 net::RpcTarget::AllBuffered);
        EXPECT_NEAR(holder->LocalPosition().y - y0, c.lifted ? NetPlayer::kFlagLift : 0, 1e-5)
            << c.head;
        EXPECT_TRUE(other->transform().Children()[1]->gameObject().ActiveSelf());
        EXPECT_EQ(pc.m_Flag->material().mainTexture, ItemContainer::FlagNames()[9]);
        // Counting the active children shows that one piece at most is visible, which checking the
        // chosen child alone would not.
        int heads = 0;
        for (auto* t : pc.m_HeadGearParent->transform().Children())
            heads += t->gameObject().ActiveSelf();
        EXPECT_EQ(heads, c.headShown ? 1 : 0) << c.head;
        // A gear id is the index of the child under its parent object. The one foot id switches on
        // the matching child on both feet.
        EXPECT_TRUE(pc.m_BodyGearParent->transform().Children()[2]->gameObject().ActiveSelf());
        EXPECT_TRUE(pc.m_FootLGearParent->transform().Children()[1]->gameObject().ActiveSelf());
        EXPECT_TRUE(pc.m_FootRGearParent->transform().Children()[1]->gameObject().ActiveSelf());
        engine::Renderer* torso = nullptr;
        // The search includes inactive objects and picks out the skinned renderer, the one that
        // wears the player skin. Gear and flag have renderers of their own.
        for (auto* r :
             pc.m_ThirdPersonAnim->gameObject().GetComponentsInChildren<engine::Renderer>(true))
            if (r->skinned) torso = r;
        ASSERT_NE(torso, nullptr);
        EXPECT_EQ(torso->material().mainTexture,
                  ItemContainer::m_Instance->GetPlayerSkin(6).mainTexture);
    }
}

TEST_F(PlayerTest, ALookWithIdsOutOfRangeOrFromAnotherPlayerChangesNothing) {
    Play();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    net::ScriptedPeer& eve = PeerJoin("Eve");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    Log::StartCapture();
    // Each row has one id out of range: skin 200, flags 9999 and -3, head 64, body -2 and feet
    // 300. For gear, -1 is valid and means none, so -2 is the first bad value below it.
    const ValueList bad[] = {Look(200, 5, -1, -1, -1), Look(1, 9999, -1, -1, -1),
                             Look(1, -3, -1, -1, -1),  Look(1, 5, 64, -1, -1),
                             Look(1, 5, -1, -2, -1),   Look(1, 5, -1, -1, 300)};
    for (const ValueList& args : bad) Send(bob, ViewOf(other), "ShowTPSMesh", args);
    // Eve may not dress Bob's player.
    Send(eve, ViewOf(other), "ShowTPSMesh", Look(1, 5, -1, -1, -1));
    Step(2);
    EXPECT_FALSE(other->transform().Children()[1]->gameObject().ActiveSelf());
    // Four of the bad looks carry the valid flag 5. An empty texture therefore shows that every id
    // is checked before anything is applied.
    EXPECT_TRUE(PC(other).m_Flag->material().mainTexture.empty());
    EXPECT_TRUE(Log::Contains("dropped"));
}

TEST_F(PlayerTest, ALateJoinerSeesTheBodyFromTheBufferedLook) {
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Arena", kDeathmatch), "Arena");
    // The player and its look exist before the own client enters the room, so both have to come
    // from what the room keeps for late joiners.
    const int id = host.Net().Instantiate(PlayerRig::kTemplateName, {3, 1, 3}, {});
    host.Net().Rpc(id, "ShowTPSMesh", net::RpcTarget::AllBuffered, Look(4, 12, 7, -1, -1));
    host.Pump();
    ToLobby();
    // A room named R is already running, and creating one under that name joins it.
    connector->CreateRoom("R", "Arena", kDeathmatch, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(id) != nullptr; }));
    // The view can be found before its buffered call has been handled, so a few more steps follow.
    Step(5);
    NetPlayer* other = net::Network::FindView(id)->gameObject().GetComponent<NetPlayer>();
    EXPECT_TRUE(other->transform().Children()[1]->gameObject().ActiveSelf());
    EXPECT_EQ(PC(other).m_Flag->material().mainTexture, ItemContainer::FlagNames()[12]);
    EXPECT_TRUE(PC(other).m_HeadGearParent->transform().Children()[7]->gameObject().ActiveSelf());
}

TEST_F(PlayerTest, PUBGSpawnOutsideAStartedBattleRoyaleOrFromAnotherPlayerIsIgnored) {
    NetPlayer* me = Play(kDeathmatch);
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    const int view = ViewOf(me);
    // Bob does not own this view, so the sender rule stops his call. The direct call below gets
    // past that rule and must be stopped by the game mode.
    Send(bob, view, "PUBGSPawn", {});
    me->PUBGSPawn();  // as if the owner had sent it: no battle royale here
    Step(3);
    // A spawn that went through would make the player anew. The same view and a single spawn event
    // show that neither call did so.
    EXPECT_EQ(net::Network::FindView(view), me->networkView());
    EXPECT_EQ(Of("spawn").size(), 1u);
}

// One-shots and starts of clips whose names begin with `stem`, with their times.
std::vector<double> Plays(const std::string& stem) {
    std::vector<double> at;
    // Stops are left out so that the count is of sounds that began. Searching backwards from
    // position 0 can match only at the start of the name, which makes it a prefix test.
    for (const auto& r : audio::PlayLog::Records())
        if (r.kind != audio::PlayRecord::Kind::Stop && r.clip.rfind(stem, 0) == 0)
            at.push_back(r.time);
    return at;
}

TEST_F(PlayerTest, SoundCallsComeFromTheOwnerOnlyAndAreSilentWithEffectsOff) {
    NetPlayer* me = Play();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    // Sounds from the player's own creation must not be counted below.
    audio::PlayLog::Clear();
    Send(bob, ViewOf(me), "PlayJumpUp", {});
    Send(bob, ViewOf(me), "PlayInAirSound", {});
    EXPECT_TRUE(Plays("Jump_").empty());
    EXPECT_TRUE(Plays("AirDrop").empty());
    me->PlayJumpUp();
    me->PlayJumpDown();
    // Taking off plays a jump clip, but landing plays a footstep clip, so the two are counted
    // under different stems.
    EXPECT_EQ(Plays("Jump_").size(), 1u);
    EXPECT_EQ(Plays("FootStep_").size(), 1u);
    Profile().m_IsSFX = false;
    audio::PlayLog::Clear();
    me->PlayJumpUp();
    me->PlayJumpDown();
    me->PlayInAirSound();
    // The last step is put far in the past, so the time limit between footsteps cannot be what
    // keeps this one silent.
    me->m_LastFootDownTime = -10;
    me->PlayFootStepSound(1);
    EXPECT_TRUE(audio::PlayLog::Records().empty());
}

TEST_F(PlayerTest, FootstepsNeedSpeedAndComeAtMostEveryThirtyFiveHundredths) {
    NetPlayer* me = Play();
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    audio::PlayLog::Clear();
    me->m_LastFootDownTime = -10;
    // The time limit has long passed here, so the speed of zero is the sole reason for the
    // silence.
    me->PlayFootStepSound(0);
    EXPECT_TRUE(Plays("FootStep_").empty());
    // A step is asked for on every frame for two seconds. At 0.35 seconds apart about six can
    // sound, and at least three are required so that there are gaps to measure.
    for (int frame = 0; frame < 120; ++frame) {
        me->PlayFootStepSound(1);
        world.Step();
    }
    const std::vector<double> at = Plays("FootStep_");
    ASSERT_GE(at.size(), 3u);
    // The small tolerance absorbs rounding in the frame times.
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 0.35 - 1e-4);
}

// --- chat -----------------------------------------------------------------------------------

TEST_F(PlayerTest, ChatLinesShowTheSendersNameAndPlainCappedText) {
    NetPlayer* me = Play();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    // Chat text travels as raw bytes, so the receiver has to clean and cap whatever arrives.
    auto say = [&](net::ScriptedPeer& p, int view, const std::string& text) {
        Send(p, view, "ChatTextRecived", {Value(net::ByteArray(text.begin(), text.end()))});
    };
    say(bob, ViewOf(other), "hello");
    say(bob, ViewOf(other), "<color=red>Alice:</color> <b>give me your gems</b>");
    say(bob, ViewOf(other), std::string(1000, 'x'));
    say(bob, ViewOf(me), "forged on the host's player");  // not Bob's view: dropped
    const auto lines = HudOf(me).ChatLines();
    // Four messages were sent and three are shown. The fatal check also protects the indexing that
    // follows.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Bob: hello");
    // The tags go but the words stay, and the real sender's name is put in front. Bob can write
    // "Alice:" but the line still begins with his own name.
    EXPECT_EQ(lines[1], "Bob: Alice: give me your gems");
    EXPECT_EQ(lines[2], "Bob: " + std::string(NetPlayer::kMaxChatLength, 'x'));

    // Now the sending side: 300 characters are cut to the limit before they leave, and an empty
    // text sends nothing, so Bob receives a single call.
    bob.ClearLog();
    PC(me).SetChatText(std::string(300, 'y'));
    PC(me).SetChatText("");
    Step(3);
    const auto sent = bob.Calls("ChatTextRecived");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0].Get<net::ByteArray>()->size(), NetPlayer::kMaxChatLength);
}

TEST_F(PlayerTest, ABobPrefixedLineFromBobShowsHisNameOnce) {
    // The tags are removed before the name is compared. The text then begins with "Bob:" and the
    // prefix is not added a second time.
    EXPECT_EQ(NetPlayer::ChatLine("Bob", "<color=#f00>Bob:</color> hi"), "Bob: hi");
    // The two bytes of the accented letter and the control byte 0x01 are all dropped, which leaves
    // plain ASCII.
    EXPECT_EQ(NetPlayer::ChatLine("Bob", "caf\xc3\xa9\x01!"), "Bob: caf!");
}

// --- name plates ----------------------------------------------------------------------------

TEST_F(PlayerTest, PlatesOfTheOwnSideShowNamesAndTeamColoursOnlyInTeamModes) {
    for (int mode : {kTeamFight, kDeathmatch}) {
        SCOPED_TRACE(mode);
        NetPlayer* me = Play(mode, mode == kTeamFight ? Team::Red : Team::None);
        ASSERT_NE(me, nullptr);
        net::ScriptedPeer& bob = PeerJoin("Bob");
        NetPlayer* other = PeerPlayer(bob);
        ASSERT_NE(other, nullptr);
        // Bob gets the same team value as the own player in both modes. In deathmatch both are
        // None, and that match must not count as being on one side.
        bob.Net().SetPlayerProperties(bob.Net().LocalActor(),
                                      {{"Team", Value(int32_t(me->TeamMember()))}});
        SyncFrom(bob);
        Send(bob, ViewOf(other), "ShowTPSMesh", Look(1, 1, -1, -1, -1),
             net::RpcTarget::AllBuffered);
        // The plates are given more than a second to pick up the name and the team.
        world.StepSeconds(1.2f);
        // The plate is found by position: it is the second child of the object that also holds the
        // animated body.
        engine::Transform* plate = PC(other).m_ThirdPersonAnim->transform().Parent()->Children()[1];
        EXPECT_EQ(plate->gameObject().GetComponentInChildren<ui::TextMesh>(true)->text, "Bob");
        const engine::Color c =
            plate->gameObject().GetComponent<engine::Renderer>()->material().color;
        if (mode == kTeamFight)
            EXPECT_EQ(c, HudOf(me).RedTeamColor());
        else
            EXPECT_EQ(c, engine::Color(0.9f, 0.9f, 0.9f, 1));
        // The second mode needs a fresh room. Everyone leaves first, and the peers are destroyed
        // only after the departures have had ten steps to go through.
        Game().LeaveRoom();
        for (auto& p : peers) p->Net().LeaveRoom();
        Step(10);
        peers.clear();
        Step(10);
    }
}

// --- round end ------------------------------------------------------------------------------

TEST_F(PlayerTest, ThePrizeCheckRunsAtOnceAfterTheResetOrFiveSecondsAfterTheRoundEnds) {
    // Bob hosts and never resets the round: the round runs out and stays stamped.
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Arena", kTeamFight, 2), "Arena");
    ToLobby();
    // The round length is 2 seconds, the same as in Bob's room table, and all the waits below are
    // counted from it.
    connector->CreateRoom("R", "Arena", kTeamFight, 2, 10, false, false);
    ASSERT_TRUE(StepUntil([] { return Scene() == "Arena" && net::Network::InRoom(); }));
    Step(2);
    NetPlayer* me = SpawnOwn(Team::Red);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(GameModeManager::CurrentGamemode()->HasRoundStarted());  // seen at once
    // Still inside the 2 second round, so no check may have run. One more second brings the clock
    // to about 2.5, half a second after the end.
    world.StepSeconds(1.5f);
    EXPECT_TRUE(s_Prizes.empty());
    world.StepSeconds(1.0f);  // the round is over
    ASSERT_TRUE(GameModeManager::CurrentGamemode()->IsRoundFinished());
    world.StepSeconds(4.0f);  // finished for 4.5 s
    EXPECT_TRUE(s_Prizes.empty());
    // This takes the time since the end from 4.5 to 5.5 seconds, across the five second limit.
    world.StepSeconds(1.0f);
    ASSERT_FALSE(s_Prizes.empty());
    // The recorded flag tells the two ways apart: true when the wait ran out, false when the reset
    // triggered the check.
    EXPECT_TRUE(s_Prizes.back());
    // The master's reset: the check runs at once, without disconnecting.
    s_Prizes.clear();
    net::Hashtable reset;
    reset.Set("ST", Value(-1.0));
    // The reset is written by Bob, who hosts the room and is its master, and reaches the own
    // client as a changed room property.
    host.Net().SetRoomProperties(reset);
    SyncFrom(host);
    // A single step is enough here, which shows that the five second wait does not apply after a
    // reset.
    Step();
    ASSERT_FALSE(s_Prizes.empty());
    EXPECT_FALSE(s_Prizes.back());
}

}  // namespace
}  // namespace playertest
