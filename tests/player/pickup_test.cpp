// Map pickups and capture the flag on the map scene with whole players: taking, respawn,
// the flags' pick-up, carry, drop, return timer and capture with their sender rules, what a
// joiner replays, and the flag icon's place on screen.
#include "match/DecalIcon.h"
#include "match/GM_CTF.h"
#include "match/KillPickUp.h"
#include "match/MapScenes.h"
#include "match/PickupEffects.h"
#include "match/PickupFlag.h"
#include "match/TimedPickup.h"
#include "platform/physics/physics.h"
#include "platform/ui/gui.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Vector3;

// Puts flags, boxes and players into one simulated room, where this client plays beside scripted
// peers that record the calls they see. A test opens a round with Play, Host or PeerHost and adds
// peers. It then causes a taking by a touch, by a sent call, or by Take, which runs the handler on
// this client directly. Results show up after the world is stepped, and a peer's record is read
// after SyncFrom. Checks compare three things: the state of the objects here, the calls a peer
// saw, and the logged events. Timers are shortened on the objects themselves before they start to
// run.
class Pickups : public PlayerTest {
protected:
    static PickupFlag* Flag(Team t) { return PickupFlag::GetFlag(t); }
    static bool Shown(const PickupFlag* f) {
        return f->gameObject().GetComponent<engine::Renderer>()->Enabled();
    }
    static int ScoreOf(Team t) { return GameModeManager::CurrentGamemode()->GetTeamScore(t); }
    // The calls of this name a peer saw on the view.
    static size_t Seen(const net::ScriptedPeer& p, const std::string& name, int view) {
        // Both flags use the same call names, so the count is narrowed to one view; a total by
        // name alone would mix Red's calls with Blue's.
        size_t n = 0;
        for (const auto& r : p.Calls(name)) n += r.viewId == view;
        return n;
    }
    static int ViewOf(const PickupBase* p) { return p->networkView()->viewID(); }
    // Declaring ViewOf in this class hides the inherited one, so the player overload has to be
    // forwarded by its qualified name. Without it, ViewOf(me) would not compile, since a NetPlayer
    // is not a PickupBase.
    static int ViewOf(const NetPlayer* p) { return PlayerTest::ViewOf(p); }
    // As if this client ran the player's taking call.
    static void Take(PickupBase* p, NetPlayer* who) { p->OnPickupCall(int16_t(ViewOf(who)), {}); }
    // A peer's player on a side, its body shown.
    NetPlayer* Player(net::ScriptedPeer& p, Team team, Vector3 at = {0, 0, 5}) {
        NetPlayer* other = PeerPlayer(p, at);
        // The side belongs to the peer's actor and not to the player object, so it is set through
        // the peer's own connection. It must be there before a taking, because the side decides
        // which flag the player may take.
        p.Net().SetPlayerProperties(p.Net().LocalActor(), {{"Team", Value(int32_t(team))}});
        Send(p, ViewOf(other), "ShowTPSMesh", Look(1, 1, -1, -1, -1));
        return other;
    }
    // Flattens the flag events of both sides into one list in the order they were logged, so that
    // a single comparison catches a wrong order as well as an extra event. An event with side 0
    // and state "taken" becomes "0:taken".
    std::vector<std::string> FlagStates() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e["ev"] == "flag")
                out.push_back(std::to_string(e["side"].get<int>()) + ":" +
                              e["state"].get<std::string>());
        return out;
    }
};

TEST_F(Pickups, CaptureTheFlagTurnsTheFlagsPodsAndIconsOnAndOtherModesLeaveThemOff) {
    for (int mode : {kTeamFight, kFlags}) {
        SCOPED_TRACE(mode);
        Host("Arena", mode);
        Step(2);
        for (Team t : {Team::Red, Team::Blue}) {
            PickupFlag* f = Flag(t);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(Shown(f), mode == kFlags);
            EXPECT_EQ(f->gameObject().GetComponent<DecalIcon>()->Enabled(), mode == kFlags);
            // Holds in both modes: a flag that is turned off still exists and still counts as
            // being on its base.
            EXPECT_TRUE(f->IsHome());
        }
        for (engine::GameObject* pod : engine::GameObject::FindGameObjectsWithTag("Pod"))
            EXPECT_EQ(pod->GetComponent<engine::Renderer>()->Enabled(), mode == kFlags);
        // This client and the peers leave before the loop goes round, so that the next mode is
        // hosted from outside any room and not on top of the old one.
        Game().LeaveRoom();
        for (auto& p : peers) p->Net().LeaveRoom();
    }
}

TEST_F(Pickups, TheReturnTimersFirstStepSendsOneReturnPerFlagAndAJoinerReplaysTheLatestOnly) {
    NetPlayer* me = Play(kFlags, Team::Red);
    // Three takings of one box, each after it came back; the flags' own calls.
    auto* box = dynamic_cast<TimedPickup*>(
        engine::GameObject::Find("PickupHealth")->GetComponent<PickupBase>());
    ASSERT_NE(box, nullptr);
    box->RespawnTime = 3;  // the whole test stays well inside the idle kick
    // Each round waits 3.1 s against a respawn time of 3, because a box that is still taken
    // refuses the next touch. That gives three separate takings, and so three events here but one
    // buffered call for the joiner below.
    for (int i = 0; i < 3; ++i) {
        box->PickupObject(me);
        Step();
        EXPECT_TRUE(box->m_IsPickedUp);
        world.StepSeconds(box->RespawnTime + 0.1f);
        EXPECT_FALSE(box->m_IsPickedUp);
    }
    net::ScriptedPeer& late = PeerJoin("Late");
    SyncFrom(late);
    Step(3);
    for (Team t : {Team::Red, Team::Blue}) {
        // One call per flag shows two things at once: the master sent its first return, and it did
        // not go on sending it on the later steps of this long run.
        EXPECT_EQ(Seen(late, "OnReturn", ViewOf(Flag(t))), 1u);
        EXPECT_EQ(Seen(late, "EnablFlag", ViewOf(Flag(t))), 1u);
        EXPECT_TRUE(Flag(t)->IsHome());
    }
    EXPECT_EQ(Seen(late, "OnPickup", ViewOf(box)), 1u) << "the latest taking only";
    EXPECT_EQ(Of("pickup").size(), 3u);
    EXPECT_EQ(Of("pickup")[0]["kind"], "health");
    // The event names the actor number of the taker, not the view id that the call itself carries.
    EXPECT_EQ(Of("pickup")[0]["actor"], Game().LocalActor());
}

TEST_F(Pickups, WalkingIntoABoxTakesItOnceAndItComesBackAfterItsTime) {
    NetPlayer* me = Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    engine::GameObject* go = engine::GameObject::Find("PickupAmmo");
    auto* box = dynamic_cast<TimedPickup*>(go->GetComponent<PickupBase>());
    box->RespawnTime = 3;
    // No taking call is made here. The player is only put 0.6 below the box, so the touch has to
    // be found while the world is stepped, and the three steps of standing in it must still give a
    // single call.
    me->transform().SetPosition(go->transform().Position() - Vector3(0, 0.6f, 0));
    Step(3);
    SyncFrom(p);
    EXPECT_TRUE(box->m_IsPickedUp);
    EXPECT_FALSE(go->GetComponent<engine::Renderer>()->Enabled());
    EXPECT_EQ(Seen(p, "OnPickup", ViewOf(box)), 1u);
    // Another client that saw the same touch: its call finds the box taken.
    Send(p, ViewOf(box), "OnPickup", {Value(int16_t(ViewOf(me)))}, net::RpcTarget::AllBuffered);
    EXPECT_EQ(Of("pickup").size(), 1u);
    // With a respawn time of 3 the box must still be away after 2.5 s; the further second below
    // takes it past the mark.
    world.StepSeconds(box->RespawnTime - 0.5f);
    EXPECT_TRUE(box->m_IsPickedUp);
    // The player has to be gone before the box comes back, or he would touch it again at once and
    // the last two checks would find it taken.
    me->transform().SetPosition({0, 0, 0});
    world.StepSeconds(1);
    EXPECT_FALSE(box->m_IsPickedUp);
    EXPECT_TRUE(go->GetComponent<engine::Renderer>()->Enabled());
}

TEST_F(Pickups, ACaptureWithTwoOrFewerPlayersScoresTheSideAndCountsButGivesNoPoints) {
    NetPlayer* me = Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* enemy = Player(p, Team::Blue, {0, 0, 10});
    PickupFlag* blue = Flag(Team::Blue);
    ASSERT_FALSE(blue->CanBePickedUpBy(enemy)) << "a side cannot take its own flag";
    Take(blue, me);
    Step();
    EXPECT_TRUE(blue->IsCarried());
    EXPECT_FALSE(Shown(blue)) << "on the carrier's back instead";
    // Home with it: the Blue flag raises Red's score.
    me->transform().SetPosition(Flag(Team::Red)->HomePosition());
    Step(2);
    SyncFrom(p);
    EXPECT_FALSE(blue->IsCarried());
    EXPECT_TRUE(blue->IsHome());
    EXPECT_TRUE(Shown(blue));
    EXPECT_EQ(ScoreOf(Team::Red), 1);
    EXPECT_EQ(ScoreOf(Team::Blue), 0);
    EXPECT_EQ(me->FlagCaptureCount(), 1);
    EXPECT_EQ(me->PointCount(), 0);
    // Two different calls are told apart here. FlagCapture goes out on the carrier's view and
    // brings him his points, so it is absent with two players in the room. OnCapture goes out on
    // the flag's view and is sent whatever the number of players.
    EXPECT_EQ(Seen(p, "FlagCapture", ViewOf(me)), 0u);
    EXPECT_EQ(Seen(p, "OnCapture", ViewOf(blue)), 1u);
    EXPECT_EQ(engine::GameObject::Find("FlagCaptureEffect") != nullptr, true);
}

TEST_F(Pickups, ACaptureWithMoreThanTwoPlayersAlsoGivesFifteenPointsAndTellsTheCarrier) {
    NetPlayer* me = Play(kFlags, Team::Blue);
    net::ScriptedPeer& p = PeerJoin("P");
    net::ScriptedPeer& q = PeerJoin("Q");
    // With this client's own player the two peers make three, one more than the two at which a
    // capture still gives no points.
    Player(p, Team::Red, {5, 0, 0});
    Player(q, Team::Blue, {-5, 0, 0});
    Take(Flag(Team::Red), me);
    // Half a unit beside the home point still captures, so the carrier has to come near the base
    // and need not stand exactly on it.
    me->transform().SetPosition(Flag(Team::Blue)->HomePosition() + Vector3(0.5f, 0, 0));
    Step(2);
    SyncFrom(p);
    EXPECT_EQ(ScoreOf(Team::Blue), 1);
    EXPECT_EQ(me->PointCount(), 15);
    EXPECT_EQ(me->FlagCaptureCount(), 1);
    ASSERT_EQ(Seen(p, "FlagCapture", ViewOf(me)), 1u);
    // The points travel in the call as a single byte, and the 15 sent here is the same 15 that the
    // carrier's own count shows.
    EXPECT_EQ(p.Calls("FlagCapture")[0].args, (ValueList{Value(uint8_t(15))}));
}

TEST_F(Pickups, NoCaptureWhileTheCarriersOwnFlagIsAway) {
    NetPlayer* me = Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* enemy = Player(p, Team::Blue, {0, 0, 10});
    // The Red flag is taken first, so that it is already away when the carrier of the Blue one
    // reaches the base. Apart from that, this is the walk home that scores in the two-player test.
    Take(Flag(Team::Red), enemy);
    Take(Flag(Team::Blue), me);
    // HomePosition stays at the base while the flag itself moves with its carrier. The flag's
    // transform would lead to the enemy instead.
    me->transform().SetPosition(Flag(Team::Red)->HomePosition());
    Step(3);
    EXPECT_TRUE(Flag(Team::Blue)->IsCarried());
    EXPECT_EQ(ScoreOf(Team::Red), 0);
}

TEST_F(Pickups, ADeadCarrierDropsTheFlagWhichGoesHomeAfterItsTimeUnlessTakenAgain) {
    NetPlayer* me = Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* enemy = Player(p, Team::Blue, {3, 0, 3});
    PickupFlag* red = Flag(Team::Red);
    red->ReturnTime = 4;  // the whole test stays well inside the idle kick
    Take(red, enemy);
    Step(2);
    EXPECT_NEAR(Vector3::Distance(red->transform().Position(), enemy->transform().Position()), 0,
                1e-3)
        << "the flag follows its carrier";
    engine::GameObject* back = engine::GameObject::Find("CarriedFlag");
    ASSERT_NE(back, nullptr) << "shown on the carrier's back";
    EXPECT_TRUE(back->transform().IsChildOf(PC(enemy).m_ThirdPersonAnim->transform()));
    // A carrier without health loses the flag on the next step; nothing calls OnDrop here, the
    // master finds it out by itself.
    enemy->m_Health = 0;
    Step();
    EXPECT_EQ(engine::GameObject::Find("CarriedFlag"), nullptr);
    EXPECT_FALSE(red->IsCarried());
    EXPECT_FALSE(red->IsHome());
    EXPECT_TRUE(Shown(red));
    // The drop sets the timer to ReturnTime and the same step already counts it down once, which
    // leaves 4 minus one frame and not a full 4.
    EXPECT_FLOAT_EQ(red->m_ReturnTimer, red->ReturnTime - engine::Time::DeltaTime());
    // Taken again before the time runs out: no return while carried.
    enemy->m_Health = 100;
    Take(red, enemy);
    // A value of -1 means that no return is running. A new taking has to put it back to that, or
    // the old countdown would send the flag home off its carrier's back.
    EXPECT_EQ(red->m_ReturnTimer, -1);
    // Five seconds against a return time of 4: a countdown left over from the first drop would
    // have run out by now.
    world.StepSeconds(red->ReturnTime + 1);
    EXPECT_TRUE(red->IsCarried());
    // Dropped again and left: home after ReturnTime.
    enemy->m_IsVisible = false;
    Step();
    // The second drop starts a full new countdown: still away after 3.5 s, home once the next
    // second has passed 4.
    world.StepSeconds(red->ReturnTime - 0.5f);
    EXPECT_FALSE(red->IsHome());
    world.StepSeconds(1);
    EXPECT_TRUE(red->IsHome());
    (void)me;
    // Side 0 is Red and side 1 is Blue. The two opening entries are the first return of each flag.
    // No "0:home" stands between the first drop and the second taking, and the Blue flag, which
    // nobody touches, adds nothing more.
    const std::vector<std::string> want = {"0:home",  "1:home",    "0:taken", "0:dropped",
                                           "0:taken", "0:dropped", "0:home"};
    EXPECT_EQ(FlagStates(), want);
}

TEST_F(Pickups, AFlagDroppedAtHomeStartsNoTimerAndTheOwnSideReturnsADroppedFlag) {
    NetPlayer* me = Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* enemy = Player(p, Team::Blue, {3, 0, 3});
    PickupFlag* red = Flag(Team::Red);
    // A drop exactly on the home point leaves the flag at home, so there is nothing to return and
    // the timer stays at -1.
    red->OnDrop(red->HomePosition());
    EXPECT_EQ(red->m_ReturnTimer, -1);
    Take(red, enemy);
    enemy->m_Health = 0;
    Step();
    ASSERT_FALSE(red->IsHome());
    // The same player gets opposite answers depending on where the flag is: he may touch his own
    // side's flag while it lies away from the base, and not once it is home.
    ASSERT_TRUE(red->CanBePickedUpBy(me));
    // A taking by the flag's own side does not make him a carrier. This client is the master, so
    // the next step turns the touch into a return.
    Take(red, me);
    Step();
    EXPECT_TRUE(red->IsHome()) << "the master returns it for its side";
    EXPECT_FALSE(red->IsCarried());
    EXPECT_FALSE(red->CanBePickedUpBy(me)) << "at home, its own side cannot touch it";
}

TEST_F(Pickups, ACarrierWhoLeavesDropsTheFlagWhereHeWasLastSeen) {
    Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* enemy = Player(p, Team::Blue, {4, 0, -6});
    PickupFlag* red = Flag(Team::Red);
    Take(red, enemy);
    Step(2);
    // Copied while the player still exists. His object goes when its owner leaves the room, so the
    // enemy pointer must not be read after that.
    const Vector3 last = enemy->transform().Position();
    p.Net().LeaveRoom();
    ASSERT_TRUE(StepUntil([&] { return !red->IsCarried(); }));
    EXPECT_NEAR(Vector3::Distance(red->transform().Position(), last), 0, 1e-3);
    EXPECT_TRUE(Shown(red));
}

TEST_F(Pickups, ACarriedFlagStaysHiddenWhenAJoinerTurnsItOn) {
    NetPlayer* me = Play(kFlags, Team::Red);
    PickupFlag* blue = Flag(Team::Blue);
    Take(blue, me);
    net::ScriptedPeer& late = PeerJoin("Late");
    // Turning a flag on and showing it are separate matters. For a carried flag the call may
    // switch on the icon that marks it, but not the mesh or the collider, or a second flag would
    // stand in the world and could be touched.
    Send(late, ViewOf(blue), "EnablFlag", {Value(uint8_t(1))}, net::RpcTarget::AllBuffered);
    EXPECT_FALSE(Shown(blue));
    EXPECT_FALSE(blue->gameObject().GetComponent<engine::MeshCollider>()->Enabled());
    EXPECT_TRUE(blue->gameObject().GetComponent<DecalIcon>()->Enabled());
}

TEST_F(Pickups, OnlyTheMastersOwnCapturesCountAndItsDecisionsComeFromItAlone) {
    NetPlayer* me = Play(kFlags, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* enemy = Player(p, Team::Blue, {3, 0, 3});
    PickupFlag* red = Flag(Team::Red);
    PickupFlag* blue = Flag(Team::Blue);
    // Both flags are in enemy hands before any call is sent, so a decision wrongly accepted would
    // show as a lost carrier or a raised score.
    Take(red, enemy);
    Take(blue, me);
    // A peer's live decisions never arrive.
    for (const char* call : {"OnCapture", "OnReturn"}) Send(p, ViewOf(red), call, {});
    Send(p, ViewOf(red), "OnDrop", {Value(net::Vector3(1, 0, 1))});
    EXPECT_TRUE(red->IsCarried());
    EXPECT_EQ(ScoreOf(Team::Blue), 0);
    // A capture an earlier master sent (a replay): shown, not credited here.
    net::MessageInfo replay;
    // The sender is marked as the master of its time, which is why the flag does go home, but its
    // actor is not this client. Score and capture count therefore stay at 0, as a joiner would
    // otherwise count old captures again.
    replay.senderActor = p.Net().LocalActor();
    replay.role = net::kSenderWasMaster | net::kSenderOwnsView;
    blue->OnCapture(replay);
    EXPECT_TRUE(blue->IsHome());
    EXPECT_EQ(ScoreOf(Team::Red), 0);
    EXPECT_EQ(me->FlagCaptureCount(), 0);
}

TEST_F(Pickups, AClientJoiningWhileAFlagIsCarriedSeesItCarried) {
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Arena", kFlags), "Arena");
    // The order matters for the replay: the player is made and given his side before the OnPickup
    // that names him, so that a joiner already has him when the taking arrives. Team 1 is Blue,
    // which may take the Red flag.
    const int player = host.Net().Instantiate(PlayerRig::kTemplateName, {2, 0, 2}, {});
    host.Net().SetPlayerProperties(host.Net().LocalActor(), {{"Team", Value(int32_t(1))}});
    host.Net().Rpc(MapScenes::kRedFlagViewId, "EnablFlag", net::RpcTarget::AllBufferedLatest,
                   {Value(uint8_t(1))});
    host.Net().Rpc(MapScenes::kRedFlagViewId, "OnPickup", net::RpcTarget::AllBufferedLatest,
                   {Value(int16_t(player))});
    Step(2);
    ToLobby();
    // The host's room already has this name, so the client ends up in it as a joiner and gets the
    // buffered calls, instead of opening a room of its own.
    connector->CreateRoom("R", "Arena", kFlags, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(player) != nullptr; }));
    Step(3);
    PickupFlag* red = Flag(Team::Red);
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->IsCarried());
    EXPECT_FALSE(Shown(red));
    EXPECT_NEAR(Vector3::Distance(red->transform().Position(),
                                  net::Network::FindView(player)->transform().Position()),
                0, 1e-3);
}

TEST_F(Pickups, TheFlagIconIsClampedInsideTheScreenAndNotDrawnBehindTheCamera) {
    engine::GameObject* eye = engine::GameObject::Create("Eye");
    auto* cam = eye->AddComponent<engine::Camera>();
    engine::GameObject* flag = engine::GameObject::Create("IconFlag");
    auto* icon = flag->AddComponent<DecalIcon>();
    icon->Icon = "RedFlagIcon";
    icon->Offset = {0, 1, 0};
    // The camera looks along +z from the origin, and the icon's offset adds 1 to y, so a flag at y
    // -1 lies exactly on the axis and lands on 640,360. Points outside the view are held 12 pixels
    // from the edge: 1280 - 12 = 1268 on the right, and 12,12 at the top left, as screen y grows
    // downwards.
    struct Case {
        Vector3 at;
        bool drawn;
        float x, y;  // -1: anywhere inside
    } cases[] = {
        {{0, -1, 10}, true, 640, 360},     // straight ahead, offset up to the centre
        {{0, -1, -10}, false, 0, 0},       // behind
        {{500, -1, 10}, true, 1268, 360},  // far right
        {{-500, 200, 10}, true, 12, 12},   // far up left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        flag->transform().SetPosition(c.at);
        auto p = icon->ScreenPoint(cam, 1280, 720);
        ASSERT_EQ(p.has_value(), c.drawn);
        // A flag behind the camera gives no point at all, so there is nothing to read in p.
        if (!c.drawn) continue;
        EXPECT_NEAR(p->x, c.x, 0.5f);
        EXPECT_NEAR(p->y, c.y, 0.5f);
    }
    icon->Icon.clear();
    EXPECT_FALSE(icon->ScreenPoint(cam, 1280, 720).has_value()) << "no picture, nothing drawn";
}

TEST_F(Pickups, FlagIconsStayOffTheLobbyPanelAndShowOnceThePlayerIsInTheRound) {
    Host("Arena", kFlags);
    Step(2);
    auto* lobby = engine::Object::FindObjectOfType<LobbyCanvasController>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(lobby->IsUp());
    // Pennants in the side's colour, in sight of the lobby's camera: only the lobby keeps
    // them off.
    auto drawn = [](Team t) {
        // The drawn commands are picked out by texture name, which keeps the two sides apart and
        // leaves out whatever else the GUI draws.
        const std::string name = t == Team::Red ? "PennantRed" : "PennantBlue";
        std::vector<ui::GuiCommand> out;
        for (const auto& c : ui::GUI::Commands())
            if (c.kind == ui::GuiCommand::Kind::Texture && c.texture == name) out.push_back(c);
        return out;
    };
    int inSight = 0;
    for (Team t : {Team::Red, Team::Blue}) {
        auto* icon = Flag(t)->gameObject().GetComponent<DecalIcon>();
        ASSERT_TRUE(icon->Enabled());
        inSight += icon->ScreenPoint(engine::Camera::main(), 1280, 720).has_value();
        EXPECT_TRUE(drawn(t).empty()) << "nothing over the lobby's panel";
    }
    // Without this the empty lists above would prove nothing, since an icon behind the camera is
    // not drawn either. At least one flag must have a place on screen while the lobby hides it.
    ASSERT_GT(inSight, 0);

    NetPlayer* me = SpawnOwn(Team::Red);
    ASSERT_NE(me, nullptr);
    ASSERT_FALSE(lobby->IsUp());
    net::ScriptedPeer& p = PeerJoin("P");
    // The enemy takes the own side's flag in front of the own player's eyes.
    const engine::Transform& eye = engine::Camera::main()->transform();
    // Eight units ahead of the eye and one below it, so that the marker over the carrier falls
    // inside the picture whichever way the spawned player looks.
    NetPlayer* enemy = Player(p, Team::Blue, eye.Position() + eye.Forward() * 8 - Vector3(0, 1, 0));
    Take(Flag(Team::Red), enemy);
    Step(2);
    ASSERT_TRUE(Flag(Team::Red)->IsCarried());
    const auto red = drawn(Team::Red);
    ASSERT_EQ(red.size(), 1u) << "the taken flag's marker shows over its carrier";
    EXPECT_EQ(red[0].color, (engine::Color{0.86f, 0.25f, 0.22f, 1}));
    EXPECT_EQ(red[0].rect.width, 32);
}

TEST(KillDropNames, OnlyTheFormHonestSendersGiveIsADropName) {
    // A drop's name is digits, one underscore, digits, with neither part empty. The last case
    // keeps to that form and is still refused for its 25 characters, so the length is bounded too.
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"1001_0", true},
                 {"7_12", true},
                 {"Main Camera", false},
                 {"_1", false},
                 {"1_", false},
                 {"1_2_3", false},
                 {"RedFlagBase", false},
                 {"1001_x", false},
                 {"", false},
                 {"1234567890123_45678901234", false}};
    for (const Case& c : cases) EXPECT_EQ(KillPickUp::IsDropName(c.name), c.ok) << c.name;
}

TEST_F(Pickups, AKillDropIsTakenOnceByItsNameAmongTheDropsAndGoesAMomentLater) {
    NetPlayer* me = Play(kTeamFight, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    // Lowered so that a heal can show as a rise; at full health a refused and an accepted taking
    // might look alike.
    me->m_Health = 40;
    // An object of the scene that happens to carry a drop's name is not a drop.
    engine::GameObject::Create("1001_7");
    // The call does go out, as the count of two OnHeal calls below shows. It is where the name is
    // looked up that an object without a KillPickUp gives no health.
    me->SendKillPickup("1001_7", 1);
    EXPECT_FLOAT_EQ(me->m_Health, 40);
    engine::GameObject* drop = engine::Object::Instantiate(
        PickupEffects::kKillDrops[1], me->transform().Position() + Vector3(0, 0.9f, 0),
        engine::Quaternion::identity());
    // The taking call carries nothing but this name, so the drop must have it before the first
    // step lets the player touch it.
    drop->SetName("1001_0");
    Step(3);
    SyncFrom(p);
    ASSERT_EQ(p.Calls("OnHeal").size(), 2u) << "the look-alike's, then the walk's";
    EXPECT_EQ(p.Calls("OnHeal")[1].args,
              (ValueList{Value(net::ByteArray{'1', '0', '0', '1', '_', '0'})}));
    EXPECT_GT(me->m_Health, 40);
    EXPECT_FALSE(drop->GetComponent<engine::Renderer>()->Enabled());
    const float health = me->m_Health;
    // The drop is hidden but still in the scene until its destroy delay is over, so its name can
    // still be found. The second call has to be refused because the drop is taken, not because it
    // is missing.
    me->SendKillPickup("1001_0", 1);
    EXPECT_FLOAT_EQ(me->m_Health, health) << "taken once";
    world.StepSeconds(KillPickUp::kDestroyDelay + 0.1f);
    EXPECT_EQ(KillPickUp::Find("1001_0"), nullptr);
    EXPECT_NE(engine::GameObject::Find("1001_7"), nullptr) << "the look-alike stays";
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

TEST_F(Pickups, AKillDropAppearsAboveTheDeathPlaceOnlyForAnHonestCall) {
    Play(kTeamFight, Team::Red);
    net::ScriptedPeer& p = PeerJoin("P");
    // The call carries the kind as a byte, the place as an array of integers and the name as raw
    // bytes. Each bad call below breaks just one of the three, so that each check is tested by
    // itself.
    auto send = [&](int kind, net::IntArray at, const std::string& name) {
        Send(p, MapScenes::kLobbyCanvasViewId, "SpawnKillBonusItem",
             {Value(uint8_t(kind)), Value(at), Value(net::ByteArray(name.begin(), name.end()))});
    };
    send(3, {0, 0, 0}, "2001_0");       // no such kind
    send(1, {0, 0}, "2001_1");          // not a position
    send(1, {0, 0, 0}, "Main Camera");  // not a drop's name
    EXPECT_EQ(KillPickUp::Find("2001_0"), nullptr);
    EXPECT_EQ(KillPickUp::Find("2001_1"), nullptr);
    send(2, {1000, 0, -2000}, "2001_2");
    KillPickUp* drop = KillPickUp::Find("2001_2");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->m_Type, E_KillPickup::Armor);
    // The place is sent in thousandths of a unit and the drop is raised by 1.5: {1000, 0, -2000}
    // becomes (1, 1.5, -2).
    EXPECT_NEAR(Vector3::Distance(drop->transform().Position(), {1, 1.5f, -2}), 0, 1e-3);
}

}  // namespace
}  // namespace playertest
