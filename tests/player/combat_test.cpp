// The fight between the game client's player and scripted peers' players: damage with its
// sender and range checks, death on every copy, kill credit with points and streaks, the
// side score, the respawn with its protection, kill-drop pickups, flag captures, the
// compare-and-set counters, hit-scan rays against the hit boxes and the zone.
#include <algorithm>
#include <cmath>

#include "core/DailyMission.h"
#include "core/PropertyCounter.h"
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/KillPickUp.h"
#include "platform/physics/physics.h"
#include "player/HitCollider.h"
#include "player/HitEffects.h"
#include "player/UIContainer.h"
#include "player/WeaponBase.h"
#include "player/WeaponController.h"
#include "rewards/MissionsController.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Vector3;

// The amount travels in hundredths of a health point, so 2500 takes 25, and the attacker is a view
// id, not an actor number. The widths of the values belong to the call: a weapon id sent as a
// 32-bit integer makes the receiver drop it.
ValueList Damage(int amount, int attacker, int weapon = 0, int head = 0) {
    return {Value(int32_t(amount)), Value(int32_t(attacker)), Value(uint8_t(weapon)),
            Value(uint8_t(head))};
}

// The zone stage the map's battle-royale mode prices its damage with.
void ZoneStage(int stage) {
    ASSERT_NE(GameModeManager::Instance, nullptr);
    auto* pubg = static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would run
    // on with the stage unchanged but already be marked as failed.
    ASSERT_NE(pubg, nullptr);
    pubg->KillerSphereStage = stage;
}

// Names cross the wire as byte arrays, one byte for each char, so the credit and heal calls need
// this form and not a string value.
net::ByteArray Ascii(const std::string& s) {
    return net::ByteArray(s.begin(), s.end());
}

// The killerID is the killer's view id. The fixed values only fill the signature; what must hold
// is their order and their integer widths.
ValueList Credit(const std::string& killer, const std::string& victim, int weapon, int killerID,
                 int head) {
    return {Value(Ascii(killer)),     Value(Ascii(victim)), Value(uint8_t(weapon)),
            Value(int32_t(killerID)), Value(uint8_t(2)),    Value(uint8_t(head)),
            Value(int16_t(0)),        Value(int16_t(0))};
}

// Reads the game client's replicated copy, so a write by a peer shows only once it has arrived. A
// player who is not in the room gives -1, while a property that was never set gives 0.
int PlayerProp(int actor, const char* key) {
    const net::Player* p = net::Network::GetClient().FindPlayer(actor);
    return p ? p->customProperties.GetAs<int32_t>(key).value_or(0) : -1;
}

class CombatTest : public PlayerTest {
protected:
    // The own player and Bob's, his body shown 5 m in front.
    void Duel(int mode = kDeathmatch, Team team = Team::None) {
        // The own client enters the room before Bob. The view id can be looked up only after Bob's
        // player exists here, and both the mesh call and the later damage calls are addressed with
        // it.
        me = Play(mode, team);
        ASSERT_NE(me, nullptr);
        bob = &PeerJoin("Bob");
        bobPlayer = PeerPlayer(*bob, {0, 0, 5});
        ASSERT_NE(bobPlayer, nullptr);
        bobView = ViewOf(bobPlayer);
        Send(*bob, bobView, "ShowTPSMesh", Look(0, 0, -1, -1, -1));
    }
    int BobActor() const { return bob->Net().LocalActor(); }
    int MyActor() const { return Game().LocalActor(); }
    size_t BobGot(const std::string& call) const { return bob->Calls(call).size(); }
    // Bob sends the call and names his own view as the attacker, which is what the sender check
    // asks for. Armour and respawn protection apply as they would to a real shot.
    void Hurt(int amount, int head = 0) {
        Send(*bob, ViewOf(me), "TakeDamage", Damage(amount, bobView, 0, head));
    }
    // Bob's client reports his death by the own player and asks for the credit.
    void BobKilledByMe(int weapon = 0, int head = 0) {
        // The order matters: credit is refused while Bob still counts as alive, so his death has
        // to arrive before the request. The respawn comes last and makes him ready to be killed
        // again by the next call.
        Send(*bob, bobView, "OnHealthChanged",
             {Value(int32_t(ViewOf(me))), Value(uint8_t(weapon)), Value(uint8_t(head))});
        Send(*bob, ViewOf(me), "SetKillerToUI", Credit("Me", "Bob", weapon, ViewOf(me), head));
        Send(*bob, bobView, "OnRespawn", {});
    }
    // Counter raises are round trips to the service that may be refused and tried again, so a
    // count read before this returns can still be the old one.
    void Settle() {
        ASSERT_TRUE(StepUntil([] { return PropertyCounter::Pending() == 0; }));
    }

    UIContainer& UI() { return *HudOf(me).m_UI; }
    // The point pop-up's text, empty while it is hidden.
    std::string PointText() {
        engine::GameObject* pop = UI().m_KillPoint;
        if (!pop || !pop->ActiveSelf()) return {};
        // The text is looked up by position, as the fourth child of the pop-up, so reordering
        // those children breaks this helper.
        auto* t = pop->transform().Children()[3]->gameObject().GetComponent<ui::Text>();
        return t ? t->text : std::string();
    }
    size_t Feed() const { return Of("feed").size(); }
    bool EnemyHitShown() { return UI().m_HitEnemy && UI().m_HitEnemy->ActiveSelf(); }

    // Duel fills these four, and the helpers above use them unchecked, so each test calls Duel
    // first.
    NetPlayer* me = nullptr;
    net::ScriptedPeer* bob = nullptr;
    NetPlayer* bobPlayer = nullptr;
    int bobView = 0;
};

// --- damage ---------------------------------------------------------------------------------

TEST_F(CombatTest, ArmourTakesTheDamageFirstAndTheRestComesOffHealth) {
    Duel();
    // With 10 armour, 2500 is 25 points: the armour takes 10 and the other 15 bring 125 down to
    // 110. With 30 armour, 1000 is absorbed whole and leaves 20. Without armour, 550 takes 5.5,
    // which shows that fractions are kept.
    struct Case {
        float armour;
        int damage;
        float armourAfter, healthAfter;
    } cases[] = {{10, 2500, 0, 110}, {30, 1000, 20, 125}, {0, 550, 0, 119.5f}};
    for (const Case& c : cases) {
        me->m_Health = 125;
        me->m_Armor = c.armour;
        Hurt(c.damage);
        EXPECT_FLOAT_EQ(me->m_Armor, c.armourAfter) << c.damage;
        EXPECT_FLOAT_EQ(me->m_Health, c.healthAfter) << c.damage;
    }
    const auto damage = Of("damage");
    ASSERT_EQ(damage.size(), 3u);
    // The call carried a view id, but the event reports actor numbers. Its amount is the full 25
    // points of the first hit, before armour took its share.
    EXPECT_EQ(damage[0]["attacker"], BobActor());
    EXPECT_EQ(damage[0]["victim"], MyActor());
    EXPECT_FLOAT_EQ(damage[0]["amount"].get<float>(), 25.0f);
    // The attacker gets an effect call for each of the three hits, including the one that armour
    // absorbed completely.
    EXPECT_TRUE(StepUntil([&] { return BobGot("HitEffect") == 3; }));
}

TEST_F(CombatTest, DamageFromAPeerThatDoesNotOwnTheAttackerOrOutOfRangeIsDropped) {
    Duel();
    net::ScriptedPeer& eve = PeerJoin("Eve");
    NetPlayer* evePlayer = PeerPlayer(eve, {3, 0, 3});
    // Each row breaks one rule and leaves the rest valid, so a row that costs health points at the
    // check that failed. The last row holds an acceptable weapon number and fails by its integer
    // type alone.
    struct Case {
        const char* what;
        net::ScriptedPeer* from;
        ValueList args;
    } cases[] = {
        {"another's attacker", &eve, Damage(5000, bobView)},
        {"the victim as attacker", &eve, Damage(5000, ViewOf(me))},
        {"negative", bob, Damage(-5000, bobView)},
        {"over the cap", bob, Damage(100000000, bobView)},
        {"weapon out of range", bob, Damage(100, bobView, 200)},
        {"unknown attacker", bob, Damage(100, 9999)},
        {"an int weapon id",
         bob,
         {Value(int32_t(100)), Value(int32_t(bobView)), Value(int32_t(0)), Value(uint8_t(0))}},
    };
    for (Case& c : cases) {
        Send(*c.from, ViewOf(me), "TakeDamage", c.args);
        EXPECT_FLOAT_EQ(me->m_Health, 125) << c.what;
    }
    EXPECT_TRUE(Of("damage").empty());
    // The counter-check: the same sender gets through once she names her own view, so the drops
    // above were not caused by Eve being ignored altogether. 1000 is 10 points, 125 down to 115.
    Send(eve, ViewOf(me), "TakeDamage", Damage(1000, ViewOf(evePlayer)));
    EXPECT_FLOAT_EQ(me->m_Health, 115) << "Eve's own shot counts";
}

TEST_F(CombatTest, OnlyTheOwnCopyTakesDamageAndTheHitDirectionIsShown) {
    Duel();
    // Bob is the owner of this view and sends the call himself, yet the game client's copy of him
    // must not change. Health is worked out by the owner's client alone.
    Send(*bob, bobView, "TakeDamage", Damage(5000, bobView));
    EXPECT_FLOAT_EQ(bobPlayer->m_Health, 100) << "another client's copy keeps what it had";
    Hurt(100);
    Vector3 v = bobPlayer->transform().Position() - me->transform().Position();
    Vector3 f = me->transform().Forward();
    // Height is removed from both vectors so that the expected angle is a pure turn about the
    // vertical axis, then converted from radians to degrees.
    v.y = f.y = 0;
    const float want =
        NetPlayer::AngleOffAroundAxis(v.Normalized(), f.Normalized(), Vector3(0, 1, 0)) *
        57.295776f;
    const float shown = UI().m_HitDir->transform().LocalEulerAngles().z;
    // Euler angles wrap, so 359.5 and -0.5 are the same direction. The remainder folds the
    // difference into -180 to 180 before it is compared with zero.
    EXPECT_NEAR(std::remainder(shown - want, 360.0f), 0, 1.0f) << "towards Bob";
    EXPECT_TRUE(UI().m_HitDir->ActiveSelf());
}

TEST(CombatAngle, BehindIsZeroRightIsPlusNinetyFrontIsOneEighty) {
    const Vector3 f(0, 0, 1), up(0, 1, 0);
    struct Case {
        Vector3 v;
        float degrees;
    } cases[] = {{{0, 0, -1}, 0}, {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{0, 0, 1}, 180}};
    // Only sizes are compared here, because straight ahead may come out as plus or minus 180. The
    // sign is checked by itself below, for the right-hand side.
    for (const Case& c : cases)
        EXPECT_NEAR(std::abs(NetPlayer::AngleOffAroundAxis(c.v, f, up) * 57.295776f),
                    std::abs(c.degrees), 0.01f);
    EXPECT_GT(NetPlayer::AngleOffAroundAxis({1, 0, 0}, f, up), 0);
}

// --- death and credit -----------------------------------------------------------------------

TEST_F(CombatTest, DeathIsSentOnceCountsForBothAndTellsEveryPlayer) {
    Duel();
    Hurt(12000);
    Hurt(1000);  // 5 left
    Hurt(1000);  // dead
    Hurt(1000);
    Hurt(1000);  // hits on the dead
    EXPECT_FALSE(me->m_IsVisible);
    EXPECT_FLOAT_EQ(me->m_Health, -30) << "hits on the dead still count down";
    ASSERT_TRUE(StepUntil([&] { return BobGot("HitEffect") == 4; }));
    // Only the hit that crosses zero reports the death. If later hits on the body reported it too,
    // the death count and the killer's credit would rise again.
    EXPECT_EQ(BobGot("OnHealthChanged"), 1u);
    // "SetKillerToUI" went on both players' views.
    ASSERT_TRUE(StepUntil([&] { return BobGot("SetKillerToUI") == 2; }));
    Settle();
    // The killer's count lives in Bob's player properties and is raised from the victim's client,
    // so it is read back through the replicated copy after the counters have settled.
    EXPECT_EQ(PlayerProp(BobActor(), "KillCount"), 1);
    EXPECT_EQ(me->DeathCount(), 1);
    const auto kills = Of("kill");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["killer"], BobActor());
    EXPECT_EQ(kills[0]["victim"], MyActor());
    ASSERT_EQ(Of("death").size(), 1u);
    EXPECT_EQ(Of("death")[0]["killer"], BobActor());
    // The death screen a frame later, and the move to a spawn point.
    Step(2);
    EXPECT_TRUE(HudOf(me).IsDeathPanelShown());
    EXPECT_FALSE(PC(me).m_CharacterController->Enabled());
}

TEST_F(CombatTest, AnotherPlayersDeathHidesTheBodyAndLeavesADeadBody) {
    Duel();
    BobKilledByMe();  // includes the respawn
    ASSERT_EQ(Of("death").size(), 1u);
    EXPECT_EQ(Of("death")[0]["actor"], BobActor());
    // The body left behind is an object of its own, found by name. It outlasts the respawn, when
    // Bob's real body is already visible again.
    EXPECT_NE(engine::GameObject::Find(HitEffects::kDeadPlayer), nullptr);
    EXPECT_TRUE(bobPlayer->m_IsVisible) << "shown again after the respawn";
    EXPECT_TRUE(PC(bobPlayer).m_IsProtected);
}

TEST_F(CombatTest, KillPointsGrowWithTheStreakAndHeadShots) {
    Duel();
    // A kill gives 15 points plus a streak bonus of one less than the streak, at most 8, and a
    // head shot adds 10. The third kill is 15 + 2 + 10 = 27, from 31 to 58. The ninth and tenth
    // both give 23, since the bonus has reached its limit.
    struct Kill {
        int head;
        int total;  // PointCount after it
    } kills[] = {{0, 15},  {0, 31},  {1, 58},  {0, 76},  {0, 95},
                 {0, 115}, {0, 136}, {0, 158}, {0, 181}, {0, 204}};
    for (const Kill& k : kills) {
        // The hit is noted anew in each round because credit depends on a recent one. Without it
        // the deaths would still show in the feed but give no points.
        me->NoteHit(BobActor());
        BobKilledByMe(0, k.head);
        Settle();
        EXPECT_EQ(me->PointCount(), k.total);
    }
    EXPECT_EQ(me->m_KillCountPerLife, 10);
    EXPECT_EQ(Profile().GetPlayerStats()[static_cast<size_t>(AchievementType::headshot)], 1);
    EXPECT_EQ(Profile().GetPlayerStats()[static_cast<size_t>(AchievementType::killCount)], 10);
    EXPECT_EQ(Feed(), 10u);
    for (int k : {1, 2, 3, 9, 10}) EXPECT_EQ(NetPlayer::StreakBonus(k), std::min(k - 1, 8));
}

TEST_F(CombatTest, CreditComesOnlyFromAPlayerThisClientHitLatelyAndWhoReallyDied) {
    Duel();
    BobKilledByMe();
    EXPECT_EQ(me->PointCount(), 0) << "never hit Bob";
    me->NoteHit(BobActor());
    // One second past the window makes the noted hit too old, so this kill fails on time alone;
    // the one before failed because no hit had been noted.
    world.StepSeconds(NetPlayer::kCreditWindow + 1);
    BobKilledByMe();
    EXPECT_EQ(me->PointCount(), 0) << "hit too long ago";
    EXPECT_EQ(Feed(), 2u) << "the deaths still show";
    // Alive Bob naming himself the killer, or the own player: no credit, no line.
    me->NoteHit(BobActor());
    Send(*bob, ViewOf(me), "SetKillerToUI", Credit("Bob", "Bob", 0, bobView, 0));
    Send(*bob, ViewOf(me), "SetKillerToUI", Credit("Me", "Bob", 0, ViewOf(me), 1));
    Settle();
    EXPECT_EQ(me->PointCount(), 0);
    EXPECT_EQ(Feed(), 2u);
    EXPECT_EQ(Of("kill").size(), 2u);
}

TEST_F(CombatTest, AZoneDeathCreditsNobodyButStillShowsInTheFeed) {
    Duel();
    // The zone takes 1.5 points for each stage, so stage 100 costs 150 and kills a player with 125
    // health in a single charge.
    ZoneStage(100);
    PC(me).KillingMeSoftly();
    EXPECT_FALSE(me->m_IsVisible);
    Settle();
    EXPECT_EQ(me->KillCount(), 0);
    EXPECT_EQ(me->PointCount(), 0);
    EXPECT_EQ(me->m_KillCountPerLife, 0);
    EXPECT_EQ(me->DeathCount(), 1);
    ASSERT_EQ(Of("kill").size(), 1u);
    // A zone death has no attacker, so the victim stands in the event as his own killer. The zero
    // counts above show that this is not rewarded as a kill.
    EXPECT_EQ(Of("kill")[0]["killer"], MyActor());
    EXPECT_EQ(Feed(), 1u);
}

TEST_F(CombatTest, AKillerWhoLeftGetsNothingButTheDeathCounts) {
    Duel();
    const int gone = bobView;
    bob->Net().LeaveRoom();
    // Bob's objects go only when the leave has reached this client. Waiting for it makes sure that
    // the lookup of the attacker's view really comes up empty.
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(gone) == nullptr; }));
    // Bob can no longer send anything, so the damage is applied directly, with the view id he had.
    // The death has to be completed without a killer to credit.
    me->ApplyDamage(20000, gone, 0, 0);
    EXPECT_FALSE(me->m_IsVisible);
    EXPECT_EQ(me->DeathCount(), 1);
    EXPECT_TRUE(Of("kill").empty());
    Step(2);
    EXPECT_TRUE(HudOf(me).IsDeathPanelShown());
}

TEST_F(CombatTest, InTeamFightTheVictimsSideDecidesWhoScores) {
    Duel(kTeamFight, Team::Red);
    Hurt(20000);
    Settle();
    // The own player is Red, so his death gives Blue the point. The score is a shared room
    // counter, which is why the raise is settled before it is read.
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::BlueScore.Name()).value_or(0), 1);
    EXPECT_EQ(Props().GetAs<int32_t>(RoomProperty::RedScore.Name()).value_or(0), 0);
}

TEST_F(CombatTest, AGrenadeHeldAtDeathLeavesFromWhereThePlayerDied) {
    Duel();
    WeaponController& wc = *PC(me).m_WeaponController;
    wc.TakeGranade();
    world.StepSeconds(2);
    ASSERT_EQ(wc.m_CurrentWeaponID, WeaponController::kGrenadeID);
    // The player is moved away from where he started because death also takes him to a spawn
    // point. A grenade released after that move would start there and not near (40, 1.6, 40).
    me->transform().SetPosition({40, 0, 40});
    Step();
    Hurt(20000);
    ASSERT_TRUE(StepUntil([&] { return BobGot("SpawnGranade") == 1; }));
    const Vector3 from = *bob->Calls("SpawnGranade")[0].args[0].Get<net::Vector3>();
    EXPECT_LT(Vector3::Distance({from.x, from.y, from.z}, {40, 1.6f, 40}), 2.0f);
}

// --- respawn --------------------------------------------------------------------------------

TEST_F(CombatTest, RespawnProtectsForTwoPointNineSecondsOnEveryCopyAndEndsVisible) {
    Duel();
    // The activation time makes the first boost count at the respawn, so the armour expected below
    // is that boost's count and not zero.
    Profile().GetBoostActivateTime()[0] = "2026-12-26 10:00:00";
    Hurt(20000);
    Step(2);
    ASSERT_TRUE(HudOf(me).IsDeathPanelShown());
    world.StepSeconds(5.1f);  // the automatic respawn
    EXPECT_TRUE(me->m_IsVisible);
    EXPECT_FALSE(HudOf(me).IsDeathPanelShown());
    EXPECT_FLOAT_EQ(me->m_Health, 125);
    EXPECT_FLOAT_EQ(me->m_Armor, float(InventoryController::m_Boosts[0].m_BoostCount));
    ASSERT_EQ(Of("respawn").size(), 1u);
    EXPECT_TRUE(PC(me).m_IsProtected);
    ASSERT_TRUE(StepUntil([&] { return BobGot("OnRespawn") == 1; }));
    // The armour is remembered so that the protected hit can be shown to cost neither value.
    // Health alone would prove nothing, since armour takes damage first.
    const float armour = me->m_Armor;
    Hurt(5000);
    EXPECT_FLOAT_EQ(me->m_Health, 125);
    EXPECT_FLOAT_EQ(me->m_Armor, armour);
    // Some of the protection has already run out while waiting for Bob's copy of the call, so
    // three more seconds are past the 2.9 in any case.
    world.StepSeconds(3.0f);
    EXPECT_FALSE(PC(me).m_IsProtected);
    Hurt(500);
    // The sum is compared because the 5 points may come from armour, from health or from both,
    // depending on the size of the boost.
    EXPECT_LT(me->m_Health + me->m_Armor, 125 + armour);
}

TEST_F(CombatTest, TheVictimWatchesItsKillerUntilItRespawns) {
    Duel();
    // Each player object carries its own kill camera. The victim's client switches on the one on
    // its copy of the killer, so the picture follows Bob while the victim's own kill camera stays
    // off.
    engine::GameObject* bobCam = PC(bobPlayer).m_KillCamera;
    ASSERT_NE(bobCam, nullptr);
    EXPECT_FALSE(bobCam->ActiveSelf());
    Hurt(20000);
    Step(2);
    ASSERT_TRUE(HudOf(me).IsDeathPanelShown());
    EXPECT_TRUE(bobCam->ActiveSelf()) << "the killer's copy shows its kill camera";
    EXPECT_FALSE(PC(me).m_KillCamera->ActiveSelf());
    EXPECT_FALSE(PC(me).m_Camera->Enabled()) << "the own view gives way to it";
    world.StepSeconds(5.1f);  // the automatic respawn
    EXPECT_FALSE(bobCam->ActiveSelf());
    EXPECT_TRUE(PC(me).m_Camera->Enabled());
}

TEST_F(CombatTest, ARemoteBodyBlinksWhileProtectedAndEndsShown) {
    Duel();
    Send(*bob, bobView, "OnRespawn", {});
    // The second child holds the body. Inactive objects are included in the search, so a mesh that
    // is hidden at this moment is still found.
    auto meshes = bobPlayer->transform()
                      .Children()[1]
                      ->gameObject()
                      .GetComponentsInChildren<engine::Renderer>(true);
    ASSERT_FALSE(meshes.empty());
    int toggles = 0;
    bool last = meshes[0]->Enabled();
    // The loop ends with the protection, and the limit of 200 frames keeps the test from hanging
    // if it never ends.
    for (int i = 0; i < 200 && PC(bobPlayer).m_IsProtected; ++i) {
        Step();
        if (meshes[0]->Enabled() != last) ++toggles, last = !last;
    }
    EXPECT_FALSE(PC(bobPlayer).m_IsProtected);
    EXPECT_GE(toggles, 25);
    // The blinking could stop in a hidden phase, so the end of the protection has to switch the
    // mesh on whatever the last toggle left.
    EXPECT_TRUE(meshes[0]->Enabled());
}

TEST_F(CombatTest, RespawnAndDeathCallsFromAnotherPlayerAreDropped) {
    Duel();
    net::ScriptedPeer& eve = PeerJoin("Eve");
    // Eve neither owns the own player's view nor is the master. Her death, respawn and capture
    // calls would each leave a visible trace if accepted: a hidden body, protection or a point
    // text.
    Send(eve, ViewOf(me), "OnHealthChanged",
         {Value(int32_t(bobView)), Value(uint8_t(0)), Value(uint8_t(0))});
    Send(eve, ViewOf(me), "OnRespawn", {});
    Send(eve, ViewOf(me), "FlagCapture", {Value(uint8_t(15))});
    EXPECT_TRUE(me->m_IsVisible);
    EXPECT_FALSE(PC(me).m_IsProtected);
    EXPECT_EQ(PointText(), "");
    // The master (this client) may tell of a capture.
    me->networkView()->RPC("FlagCapture", net::RpcTarget::All, uint8_t(15));
    EXPECT_EQ(PointText(), "15 Points");
}

TEST_F(CombatTest, KillsHeadShotsPickupsAndCapturesCountIntoTheMissions) {
    Duel();
    auto mission = [](int kind, int type) {
        Mission m;
        m.ID = kind;
        m.Type = type;
        // Two fields share this name. The one in Mission is the target, set to 100 so that no
        // mission completes here; the one in DailyMission is the progress that count reads.
        m.m_CompleteAmount = 100;
        DailyMission d;
        d.CurrentMission = m;
        return d;
    };
    Profile().m_DailyMission = std::vector<DailyMission>{
        mission(MissionsController::kKill, 0), mission(MissionsController::kHeadShot, 0),
        mission(MissionsController::kWeaponKill, 3)};
    ASSERT_NE(MissionsController::Instance(), nullptr);
    auto count = [&](size_t slot) { return (*Profile().m_DailyMission)[slot].m_CompleteAmount; };
    me->NoteHit(BobActor());
    // Weapon 3 with a head shot moves all three missions. The next kill, with weapon 0 and no head
    // shot, moves only the plain kill mission, which gives 2, 1 and 1.
    BobKilledByMe(3, 1);
    me->NoteHit(BobActor());
    BobKilledByMe(0, 0);
    world.StepSeconds(NetPlayer::kCreditWindow + 1);
    BobKilledByMe(3, 0);  // not hit lately: no credit, no count
    EXPECT_FLOAT_EQ(count(0), 2);
    EXPECT_FLOAT_EQ(count(1), 1);
    EXPECT_FLOAT_EQ(count(2), 1);
    // Fresh missions start the progress again. Pickup kind 1 counts for type 0 and kind 2 for type
    // 1, so each of the two pickup missions must end at exactly 1.
    Profile().m_DailyMission =
        std::vector<DailyMission>{mission(MissionsController::kKillDropPickUp, 0),
                                  mission(MissionsController::kKillDropPickUp, 1),
                                  mission(MissionsController::kFlagCapture, 0)};
    engine::GameObject::Create("7_0")->AddComponent<KillPickUp>();
    engine::GameObject::Create("7_1")->AddComponent<KillPickUp>();
    me->SendKillPickup("7_0", 1);
    me->SendKillPickup("7_1", 2);
    me->SendKillPickup("7_9", 2);  // gone: no count
    me->networkView()->RPC("FlagCapture", net::RpcTarget::All, uint8_t(15));
    EXPECT_FLOAT_EQ(count(0), 1);
    EXPECT_FLOAT_EQ(count(1), 1);
    EXPECT_FLOAT_EQ(count(2), 1);
}

// --- kill drops -----------------------------------------------------------------------------

TEST_F(CombatTest, KillDropsAreClampedAndANameOfNoDropChangesNothing) {
    Duel();
    auto drop = [](const std::string& name) {
        engine::GameObject::Create(name)->AddComponent<KillPickUp>();
    };
    drop("7_0");
    drop("7_1");
    // Both values start just below their limits of 125 and 100, so a pickup that added its full
    // amount would overshoot and be noticed.
    me->m_Health = 120;
    me->m_Armor = 95;
    me->SendKillPickup("7_0", 1);
    me->SendKillPickup("7_1", 2);
    EXPECT_FLOAT_EQ(me->m_Health, 125);
    EXPECT_FLOAT_EQ(me->m_Armor, 100);
    me->m_Health = 50;
    // This object exists but has no KillPickUp component, while the next name belongs to no
    // object. Neither may heal.
    engine::GameObject::Create("NotADrop");
    me->SendKillPickup("NotADrop", 1);
    me->SendKillPickup("Missing", 1);
    EXPECT_FLOAT_EQ(me->m_Health, 50);
    drop("7_2");
    // The drop is real and health is at 50, so nothing but the sender can be the reason for the
    // refusal. The medkit count staying at 1 shows that only the first pickup was counted.
    Send(*bob, ViewOf(me), "OnHeal", {Value(Ascii("7_2"))});
    EXPECT_FLOAT_EQ(me->m_Health, 50) << "Bob cannot heal the own player";
    EXPECT_EQ(Profile().GetPlayerStats()[static_cast<size_t>(AchievementType::medkit)], 1);
}

// --- counters -------------------------------------------------------------------------------

TEST_F(CombatTest, TwoRaisesAtOnceLoseNothing) {
    Duel();
    // Both clients first agree on 0. Bob then writes 5 and pumps only his own side, so the game
    // client still believes in 0 when it raises the count.
    bob->Net().SetPlayerProperties(BobActor(), {{"KillCount", Value(int32_t(0))}});
    SyncFrom(*bob);
    // Bob's own write reaches the service before this client's raise, which expected 0.
    bob->Net().SetPlayerProperties(BobActor(), {{"KillCount", Value(int32_t(5))}});
    bob->Pump();
    // A raise states the value it expects. Expecting 0 is refused once the service holds 5, so it
    // is tried again from there: 5 to 6, then 6 to 7. A plain write would have replaced Bob's 5.
    ASSERT_TRUE(PropertyCounter::Raise(BobActor(), "KillCount", 1));
    ASSERT_TRUE(PropertyCounter::Raise(BobActor(), "KillCount", 1));
    Settle();
    EXPECT_EQ(PlayerProp(BobActor(), "KillCount"), 7);
    const auto* last = bob->Net().FindPlayer(BobActor());
    Step(3);
    EXPECT_EQ(last->customProperties.GetAs<int32_t>("KillCount").value_or(0), 7);
}

// --- hit-scan -------------------------------------------------------------------------------

class ShotTest : public CombatTest {
protected:
    // A ray source `back` metres in front of Bob's joint, facing it.
    engine::Transform* AimAt(const char* box, float back = 4) {
        // Rays test the physics side's positions, so transforms moved since the last step must be
        // copied over before anything is aimed or fired.
        engine::Physics::SyncTransforms();
        engine::GameObject* target = nullptr;
        for (auto* c : bobPlayer->gameObject().GetComponentsInChildren<HitCollider>(true))
            if (c->gameObject().Name() == box) target = &c->gameObject();
        // EXPECT is used since ASSERT cannot stand in a function that returns a value.
        EXPECT_NE(target, nullptr) << box;
        auto* bc = target->GetComponent<engine::BoxCollider>();
        const Vector3 at = target->transform().TransformPoint(bc->Center());
        auto* go = engine::GameObject::Create("Muzzle");
        // The source is set back along z from the centre of the box and left unrotated, so its
        // forward direction, plus z, runs straight through the target.
        go->transform().SetPosition(at + Vector3(0, 0, -back));
        go->transform().SetRotation(engine::Quaternion::Euler(0, 0, 0));
        return &go->transform();
    }
    WeaponBase& Held(int id) {
        WeaponController& wc = *PC(me).m_WeaponController;
        // The weapon is selected by id without playing the switch, and zero spread keeps each ray
        // on the line that AimAt laid out.
        wc.m_CurrentWeaponID = id;
        WeaponBase& w = *wc.Weapon(id);
        w.m_SpreadFactor = 0;
        w.m_CurrentSpread = 0;
        return w;
    }
    std::vector<net::Received> Damages() const { return bob->Calls("TakeDamage"); }
};

TEST_F(ShotTest, AHeadShotAddsTheHeadShotDamageAndTheBodyDoesNot) {
    Duel();
    WeaponBase& w = Held(0);
    // The head shot sends 30 + 20 = 50 points, so 5000 in hundredths with the head flag set. The
    // body ray sends 3000 with the flag clear.
    w.m_Damage = 30;
    w.m_HeadShotDamage = 20;
    PC(me).DoTrace(AimAt(HitCollider::kHeadName));
    PC(me).DoTrace(AimAt("Body_jnt"));
    PC(me).DoTrace(AimAt("Thigh_L_jnt"));
    ASSERT_TRUE(StepUntil([&] { return Damages().size() == 3; }));
    const auto d = Damages();
    EXPECT_EQ(*d[0].args[0].Get<int32_t>(), 5000);
    EXPECT_EQ(*d[0].args[3].Get<uint8_t>(), 1);
    EXPECT_EQ(*d[1].args[0].Get<int32_t>(), 3000);
    EXPECT_EQ(*d[1].args[3].Get<uint8_t>(), 0);
    EXPECT_EQ(*d[2].args[1].Get<int32_t>(), ViewOf(me));
    EXPECT_EQ(d[0].viewId, bobView);
    EXPECT_TRUE(EnemyHitShown());
    EXPECT_NE(engine::GameObject::Find(HitEffects::kBloodPuff), nullptr);
}

TEST_F(ShotTest, ATeamMateADeadOrAProtectedPlayer) {
    Duel(kTeamFight, Team::Red);
    Held(0);
    // The own player is Red, which is 0 here, so this first shot hits a team mate and must send
    // nothing. Side 1 makes Bob an enemy for the next one.
    bob->Net().SetPlayerProperties(BobActor(), {{"Team", Value(int32_t(0))}});
    SyncFrom(*bob);
    PC(me).DoTrace(AimAt("Body_jnt"));
    bob->Net().SetPlayerProperties(BobActor(), {{"Team", Value(int32_t(1))}});
    SyncFrom(*bob);
    PC(bobPlayer).m_IsProtected = true;
    // The shot at a protected enemy is still sent, because the victim's own client decides whether
    // it costs anything. Only the shooter's hit marker is held back.
    PC(me).DoTrace(AimAt("Body_jnt"));
    ASSERT_TRUE(StepUntil([&] { return Damages().size() == 1; })) << "only the enemy";
    EXPECT_FALSE(EnemyHitShown()) << "no marker on a protected player";
    bobPlayer->m_Health = 0;
    // Protection is lifted so that zero health is the only thing left to stop the shot. The five
    // frames after it give a wrongly sent call time to arrive.
    PC(bobPlayer).m_IsProtected = false;
    PC(me).DoTrace(AimAt("Body_jnt"));
    Step(5);
    EXPECT_EQ(Damages().size(), 1u) << "the dead are not shot";
}

TEST_F(ShotTest, ShotgunRaysEachSendTheirOwnDamage) {
    Duel();
    WeaponBase& w = Held(0);
    w.m_TraceCount = 5;
    engine::Transform* muzzle = AimAt("Body_jnt", 2);
    // One DoTrace is one ray, and the caller repeats it for the weapon's trace count. The damage
    // is not summed, so five rays arrive as five calls.
    for (int i = 0; i < w.TraceCount(); ++i) PC(me).DoTrace(muzzle);
    ASSERT_TRUE(StepUntil([&] { return Damages().size() == 5; }));
}

TEST_F(ShotTest, SpreadIsATwentiethZoomedTheFullFactorForZoomingWeaponsElseItGrows) {
    Duel();
    WeaponBase& w = Held(0);
    engine::Transform* muzzle = AimAt("Body_jnt");
    const float dt = engine::Time::DeltaTime();
    // With a factor of 0.2, zooming gives 0.2 / 20 = 0.01. A weapon that can zoom but does not
    // jumps to 0.2 at once. One that cannot zoom gains the frame time with each shot, and from
    // 0.19 it stops at 0.2.
    struct Case {
        bool zoom, canZoom;
        float before, after;
    } cases[] = {{true, true, 0.5f, 0.01f},
                 {false, true, 0, 0.2f},
                 {false, false, 0, dt},
                 {false, false, 0.19f, 0.2f}};
    for (const Case& c : cases) {
        w.m_SpreadFactor = 0.2f;
        w.m_CanZoom = c.canZoom;
        PC(me).m_isZoom = c.zoom;
        w.m_CurrentSpread = c.before;
        PC(me).DoTrace(muzzle);
        EXPECT_NEAR(w.m_CurrentSpread, c.after, 1e-4f) << c.zoom << c.canZoom << c.before;
    }
}

TEST_F(ShotTest, WallsGetBulletHolesUnlessTaggedAndPlayersNever) {
    Duel();
    WeaponBase& w = Held(0);
    w.m_CanSpawnDecal = true;
    auto wall = [](const char* tag, float x) {
        auto* go = engine::GameObject::Create("Wall");
        go->SetTag(tag);
        go->transform().SetPosition({x, 1, 30});
        go->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 0.2f});
        // The new wall's collider must reach the physics side before the ray, which starts 5 m in
        // front of it.
        engine::Physics::SyncTransforms();
        auto* from = engine::GameObject::Create("Muzzle");
        from->transform().SetPosition({x, 1, 25});
        return &from->transform();
    };
    const auto holes = [] {
        size_t n = 0;
        for (auto* r : engine::Object::FindObjectsOfType<engine::Renderer>())
            if (r->material().name == "BulletHole") ++n;
        return n;
    };
    PC(me).DoTrace(wall("Untagged", 50));
    EXPECT_EQ(holes(), 1u);
    // These walls stand at x = 60, away from the untagged one at 50, so a ray that passes them
    // cannot add a hole to the first wall.
    for (const char* tag : {"NoDecal", "Pickup", "DeathCollider"}) PC(me).DoTrace(wall(tag, 60));
    EXPECT_EQ(holes(), 1u);
    PC(me).DoTrace(AimAt("Body_jnt"));
    EXPECT_EQ(holes(), 1u);
}

TEST_F(ShotTest, TheZoneCostsOnePointFiveAStageAtOnceAndEverySecondAndNeverTwice) {
    Duel();
    ZoneStage(2);
    auto* zone = engine::GameObject::Create(PlayerController::kSafeZone);
    auto* trigger = zone->AddComponent<engine::SphereCollider>();
    // The trigger calls are made by hand, so the player need not move. Leaving, entering and
    // leaving twice within one frame must end in a single running charge.
    PC(me).OnTriggerExit(trigger);
    PC(me).OnTriggerEnter(trigger);
    PC(me).OnTriggerExit(trigger);
    PC(me).OnTriggerExit(trigger);
    Step();
    // Stage 2 costs 2 * 1.5 = 3, so 125 becomes 122. A second charge left running by the repeated
    // exits would show here as 119.
    EXPECT_FLOAT_EQ(me->m_Health, 122);
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(me->m_Health, 119);
    PC(me).OnTriggerEnter(trigger);
    // Two seconds inside would have cost 6 more if entering had not stopped the charge.
    world.StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(me->m_Health, 119);
}

}  // namespace
}  // namespace playertest
