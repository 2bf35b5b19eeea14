// Grenades and missiles on the whole player object: flight, fuse and contact, radius damage
// with its team rule and radius, the explosion calls, and what every copy cleans up.
#include "core/InventoryController.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "player/EffectPool.h"
#include "player/Granade.h"
#include "player/HitCollider.h"
#include "player/ProjectileTemplates.h"
#include "player/RPGMissle.h"
#include "player/RadiusDamage.h"
#include "player/UIContainer.h"
#include "player/WeaponController.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Vector3;

// Throws grenades and fires missiles through the own player's weapon controller, steps the world
// past a fuse, a contact or a lifetime, and checks who was hurt and what was announced. Victims
// belong to scripted peers, and the record of calls that reached the first peer is the main
// evidence, read after the peers have been synced. The last tests turn to the explosion effects,
// their reuse through a pool, and the packing of a burst's position into integers. These two
// constants are weapon ids, sent as a byte with a shot and found again in its damage calls.
constexpr int kLauncher = 4, kGrenade = 8;

// Damage and Calls read peers.front(), so a test must have at least one peer in the room before
// using them, and the order in which peers join decides which one is the observer.
class Projectiles : public PlayerTest {
protected:
    // The own player on `team` (Red, or None in a free-for-all).
    NetPlayer* Thrower(int mode, Team team) { return Play(mode, team); }
    // The own HUD's enemy-hit marker is up.
    bool Marked(NetPlayer* me) { return HudOf(me).m_UI->m_HitEnemy->ActiveSelf(); }
    // A peer's player standing at `at` on `team`, its body shown.
    NetPlayer* Victim(const std::string& nick, Vector3 at, Team team) {
        // Joins a new peer, has it create its player, then sets the team and shows the body from
        // the peer's side, as a real client would. Send ends by syncing this peer, so the team set
        // just before needs no sync of its own.
        net::ScriptedPeer& p = PeerJoin(nick);
        NetPlayer* other = PeerPlayer(p, at);
        p.Net().SetPlayerProperties(p.Net().LocalActor(), {{"Team", Value(int32_t(team))}});
        Send(p, ViewOf(other), "ShowTPSMesh", Look(1, 1, -1, -1, -1));
        return other;
    }
    // The grenade the own player throws from `at` with no force: it drops where it is.
    engine::GameObject* DropGrenade(NetPlayer* me, Vector3 at) {
        // Looks the grenade up by its template name, so the result is clear only while a single
        // one is in the scene; null means that none was made.
        WeaponController* wc = PC(me).m_WeaponController;
        wc->SpawnGranade(at, {}, {}, uint8_t(kGrenade));
        return engine::GameObject::Find(ProjectileTemplates::kGranade);
    }
    // The damage calls that reached the first peer, as (victim view, damage, thrower, weapon,
    // head shot).
    std::vector<std::vector<int>> Damage() {
        // One row for each call, so a victim hurt twice appears twice. Plain int rows can be
        // sorted and compared whole, with the victim's view id first.
        std::vector<std::vector<int>> out;
        for (const auto& r : peers.front()->Calls("TakeDamage"))
            out.push_back({r.viewId, *r.args[0].Get<int32_t>(), *r.args[1].Get<int32_t>(),
                           *r.args[2].Get<uint8_t>(), *r.args[3].Get<uint8_t>()});
        return out;
    }
    size_t Calls(const std::string& name) { return peers.front()->Calls(name).size(); }
    // Must run before Damage or Calls are read, since a peer's record holds only what has been
    // delivered to it.
    void Settle() {
        for (auto& p : peers) SyncFrom(*p);
    }
};

TEST_F(Projectiles, AGrenadeBurstsAfterItsFuseAndHurtsEnemiesInTheRadiusOnceEach) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    // The distances bracket the radius: 4 and 9.5 are hurt, 11 is not. The mate, about 2.8 away,
    // is well inside and is spared by team alone.
    NetPlayer* nearEnemy = Victim("Near", {4, 0, 0}, Team::Blue);
    NetPlayer* edgeEnemy = Victim("Edge", {0, 0, 9.5f}, Team::Blue);
    NetPlayer* farEnemy = Victim("Far", {-11, 0, 0}, Team::Blue);
    NetPlayer* mate = Victim("Mate", {2, 0, 2}, Team::Red);
    (void)farEnemy;
    (void)mate;
    engine::GameObject* g = DropGrenade(me, {0, 0.3f, 0});
    ASSERT_NE(g, nullptr);
    world.StepSeconds(2.9f);
    ASSERT_NE(engine::GameObject::Find(ProjectileTemplates::kGranade), nullptr) << "fuse is 3 s";
    world.StepSeconds(0.2f);
    EXPECT_EQ(engine::GameObject::Find(ProjectileTemplates::kGranade), nullptr);
    Settle();
    // Full damage, no fall-off, byte 0 for the head shot; head and body boxes count once.
    const int own = ViewOf(me);
    std::vector<std::vector<int>> want = {{ViewOf(nearEnemy), 10000, own, kGrenade, 0},
                                          {ViewOf(edgeEnemy), 10000, own, kGrenade, 0}};
    auto got = Damage();
    // The order in which the burst finds its victims is not part of the rule, so both lists are
    // sorted.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(Marked(me));
    ASSERT_EQ(Calls("SpawnGranadeExplosion"), 1u);
    const net::Received& burst = peers.front()->Calls("SpawnGranadeExplosion")[0];
    // The explosion call goes out on the thrower's view, not on one of the grenade's own.
    EXPECT_EQ(burst.viewId, own);
    EXPECT_EQ(net::TypesOf(burst.args),
              (std::vector<net::ValueType>{net::ValueType::Ints, net::ValueType::Byte}));
    EXPECT_EQ(Of("explosion").size(), 1u) << "the own client shows its own burst";
    EXPECT_NE(engine::GameObject::Find(ProjectileTemplates::kGranadeExplosion), nullptr);
}

TEST_F(Projectiles, WithoutSidesEveryoneButTheThrowerIsHurt) {
    NetPlayer* me = Thrower(kDeathmatch, Team::None);
    NetPlayer* a = Victim("A", {3, 0, 0}, Team::None);
    NetPlayer* b = Victim("B", {-3, 0, 0}, Team::None);
    // The thrower stands at the burst, its body shown here too.
    me->transform().SetPosition({0, 0, 0});
    // With its body active at the centre of the burst, the thrower can be left out only by the
    // rule about throwers, not for want of something to hit.
    me->PC->m_ThirdPersonAnim->transform().Parent()->gameObject().SetActive(true);
    DropGrenade(me, {0, 0.3f, 0});
    world.StepSeconds(3.1f);
    Settle();
    std::vector<int> hit;
    for (const auto& d : Damage()) hit.push_back(d[0]);
    std::sort(hit.begin(), hit.end());
    std::vector<int> want = {ViewOf(a), ViewOf(b)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(hit, want);
}

TEST_F(Projectiles, AProtectedVictimGetsTheCallButTheThrowerNoHitMarker) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    NetPlayer* v = Victim("V", {3, 0, 0}, Team::Blue);
    // Set on this client's copy of the victim, which is where the hit marker is decided.
    PC(v).m_IsProtected = true;
    DropGrenade(me, {0, 0.3f, 0});
    world.StepSeconds(3.05f);
    EXPECT_FALSE(Marked(me));
    Settle();
    ASSERT_EQ(Damage().size(), 1u);
    EXPECT_EQ(Damage()[0][0], ViewOf(v));
}

TEST_F(Projectiles, AColliderOnTheLayerWithoutAHitBoxIsSkippedAndTheBurstGoesOn) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    NetPlayer* enemy = Victim("E", {3, 0, 0}, Team::Blue);
    // A box on the characters' layer but without a hit box component, placed closer to the burst
    // than the enemy. If the burst stopped at it, the damage, the explosion call or the removal of
    // the grenade would be missing below.
    engine::GameObject* stray = engine::GameObject::Create("Stray");
    stray->SetLayer(engine::Layers::Char);
    stray->AddComponent<engine::BoxCollider>();
    stray->transform().SetPosition({0.5f, 0.5f, 0});
    DropGrenade(me, {0, 0.3f, 0});
    world.StepSeconds(3.1f);
    Settle();
    ASSERT_EQ(Damage().size(), 1u);
    EXPECT_EQ(Damage()[0][0], ViewOf(enemy));
    EXPECT_EQ(Calls("SpawnGranadeExplosion"), 1u);
    EXPECT_EQ(engine::GameObject::Find(ProjectileTemplates::kGranade), nullptr);
}

TEST_F(Projectiles, AnotherPlayersGrenadeFliesAndGoesHereButDealsNothing) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    (void)me;
    net::ScriptedPeer& p = PeerJoin("P");
    NetPlayer* other = PeerPlayer(p, {20, 0, 0});
    Victim("Q", {1, 0, 0}, Team::Red);
    // The peer sends the spawn call on its own player's view, so this client gets a grenade that
    // belongs to someone else.
    Send(p, ViewOf(other), "SpawnGranade",
         {Value(net::Vector3(0, 1, 0)), Value(net::Vector3(0, 0, 1)), Value(net::Vector3(0, 1, 0)),
          Value(uint8_t(kGrenade))});
    engine::GameObject* g = engine::GameObject::Find(ProjectileTemplates::kGranade);
    ASSERT_NE(g, nullptr);
    Step(10);
    EXPECT_GT(g->transform().Position().z, 0.05f) << "thrown forward by its forces";
    // Together with the ten frames above this passes the 3 second fuse. The copy goes, but damage
    // and the explosion call are left to the thrower's client, which here is scripted and sends
    // neither.
    world.StepSeconds(3.1f);
    Settle();
    EXPECT_EQ(engine::GameObject::Find(ProjectileTemplates::kGranade), nullptr);
    EXPECT_TRUE(Damage().empty());
    EXPECT_EQ(Calls("SpawnGranadeExplosion"), 0u);
}

TEST_F(Projectiles, AGrenadeWithoutAnOwnerLiesStillAndOnlyFliesWhenThrown) {
    // Made straight from the template and not through a weapon controller, so no owner is ever
    // set.
    engine::GameObject* g = engine::Object::Instantiate(ProjectileTemplates::kGranade, {0, 5, 0},
                                                        engine::Quaternion::identity());
    Step(30);
    EXPECT_FLOAT_EQ(g->transform().Position().y, 5) << "kinematic until thrown";
    auto* granade = g->GetComponent<Granade>();
    // The direction has to be in place before Throw, which sets the grenade moving.
    granade->m_Forward = {1, 0, 0};
    granade->Throw();
    // One second longer than the fuse of an owned grenade.
    world.StepSeconds(4);
    ASSERT_FALSE(g->IsDestroyed()) << "no fuse without an owner";
    EXPECT_GT(g->transform().Position().x, 0.5f);
}

TEST_F(Projectiles, AMissileBurstsOnceAtItsFirstContact) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    NetPlayer* enemy = Victim("E", {0, 0, 6}, Team::Blue);
    WeaponController* wc = PC(me).m_WeaponController;
    wc->SpawnMissle({0, 1.2f, 0}, engine::Quaternion::identity(), {0, 0, 1}, uint8_t(kLauncher));
    engine::GameObject* m = engine::GameObject::Find(ProjectileTemplates::kMissle);
    ASSERT_NE(m, nullptr);
    auto* missle = m->GetComponent<RPGMissle>();
    EXPECT_GT(missle->m_Damage, 0) << "the shooter's copy carries the launcher's damage";
    // Destruction is tested first, so the component's flag is read only while its object still
    // exists.
    ASSERT_TRUE(StepUntil([&] { return m->IsDestroyed() || !missle->_IsActive; }, 200));
    Step();
    Settle();
    // A single row also shows that the missile does not hurt the same enemy once for each body
    // part.
    ASSERT_EQ(Damage().size(), 1u);
    EXPECT_EQ(Damage()[0][0], ViewOf(enemy));
    EXPECT_EQ(Calls("SpawnMissleExplosion"), 1u);
    EXPECT_EQ(engine::GameObject::Find(ProjectileTemplates::kMissle), nullptr);
}

TEST_F(Projectiles, ASecondContactAndADeathColliderAreHandledAsThePartsSay) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    Victim("E", {2, 0, 0}, Team::Blue);
    WeaponController* wc = PC(me).m_WeaponController;
    // A zero direction keeps the missile in place, so that the two Burst calls below are its only
    // contacts.
    wc->SpawnMissle({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 0}, uint8_t(kLauncher));
    auto* missle =
        engine::GameObject::Find(ProjectileTemplates::kMissle)->GetComponent<RPGMissle>();
    missle->Burst(true);
    // The second contact must do nothing; otherwise there would be two damage rows and two
    // explosion calls.
    missle->Burst(false);
    Settle();
    EXPECT_EQ(Damage().size(), 1u) << "a pit still hurts, once";
    ASSERT_EQ(Calls("SpawnMissleExplosion"), 1u);
    // Three zeros stand for a burst without a visible effect. A real burst at the origin is packed
    // differently, as the packing test at the end shows.
    EXPECT_EQ(peers.front()->Calls("SpawnMissleExplosion")[0].args[0],
              Value(net::IntArray{0, 0, 0}))
        << "into a death collider: no effect";
    EXPECT_TRUE(Of("explosion").empty());
}

TEST_F(Projectiles, AMissileThatMeetsNothingGoesAfterItsLifetime) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    // Takes no part in the shot; it is there so that Calls has a peer to ask.
    PeerJoin("P");
    WeaponController* wc = PC(me).m_WeaponController;
    // Starts 50 up and flies further up, away from the map and the players.
    wc->SpawnMissle({0, 50, 0}, engine::Quaternion::identity(), {0, 1, 0}, uint8_t(kLauncher));
    engine::GameObject* m = engine::GameObject::Find(ProjectileTemplates::kMissle);
    ASSERT_NE(m, nullptr);
    // Checked half a second before the lifetime ends and, after the next step, half a second past
    // it.
    world.StepSeconds(RPGMissle::kLifeTime - 0.5f);
    EXPECT_NE(engine::GameObject::Find(ProjectileTemplates::kMissle), nullptr);
    world.StepSeconds(1);
    EXPECT_EQ(engine::GameObject::Find(ProjectileTemplates::kMissle), nullptr);
    Settle();
    // Running out of time is not a contact, so nothing is announced.
    EXPECT_EQ(Calls("SpawnMissleExplosion"), 0u);
}

TEST_F(Projectiles, ExplosionsGoAfterTheirTime) {
    Thrower(kTeamFight, Team::Red);
    for (int i = 0; i < 20; ++i)
        engine::Object::Instantiate(ProjectileTemplates::kMissleExplosion, {float(i), 0, 0},
                                    engine::Quaternion::identity());
    world.StepSeconds(ProjectileTemplates::kExplosionSeconds + 0.1f);
    // Find gives null only once all twenty are gone from the scene.
    EXPECT_EQ(engine::GameObject::Find(ProjectileTemplates::kMissleExplosion), nullptr);
}

TEST_F(Projectiles, AnExplosionThatRestedIsShownAgainWholeForTheNextBurst) {
    Thrower(kTeamFight, Team::Red);
    // The sounds are counted below, so effects must be switched on and the log must start empty.
    InventoryController::m_PlayerData->m_IsSFX = true;
    audio::PlayLog::Clear();
    const std::string kind = ProjectileTemplates::kGranadeExplosion;
    engine::GameObject* first = EffectPool::Spawn(kind, {1, 0, 0});
    ASSERT_NE(first, nullptr);
    // The id is kept rather than only the pointer, because a new object could be given the address
    // of a freed one.
    const uint64_t id = first->Id();
    world.StepSeconds(ProjectileTemplates::kExplosionSeconds + 0.1f);
    EXPECT_EQ(engine::GameObject::Find(kind), nullptr) << "gone from the scene when its time is up";
    EXPECT_EQ(EffectPool::Resting(kind), 1);
    // The first pointer can still be used here because the pool keeps the object instead of
    // destroying it.
    EXPECT_FALSE(first->GetComponent<engine::Light>()->Enabled()) << "the flash went out";

    engine::GameObject* again = EffectPool::Spawn(kind, {5, 0, 2});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Id(), id) << "the resting one, not a new one";
    EXPECT_EQ(EffectPool::Resting(kind), 0);
    EXPECT_TRUE(again->ActiveInHierarchy());
    EXPECT_EQ(again->transform().Position(), Vector3(5, 0, 2));
    world.Step();
    EXPECT_TRUE(again->GetComponent<engine::Light>()->Enabled()) << "a new flash";
    EXPECT_GT(again->GetComponent<engine::Light>()->intensity, 5.0f);
    for (auto* ps : again->GetComponents<engine::ParticleSystem>()) {
        EXPECT_TRUE(ps->IsPlaying()) << "fire and smoke again";
        EXPECT_EQ(ps->PlayCount(), 2);
        // One frame has passed since the second spawn. A system that had merely carried on would
        // stand beyond the whole explosion time.
        EXPECT_LT(ps->PlayedFor(), 0.1) << "drawn from the burst's start";
    }
    EXPECT_EQ(audio::PlayLog::CountPlays("GranadeExplosion"), 2) << "its sound each time";
    // Another kind never takes it.
    world.StepSeconds(ProjectileTemplates::kExplosionSeconds + 0.1f);
    engine::GameObject* other = EffectPool::Spawn(ProjectileTemplates::kMissleExplosion, {});
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->Id(), id);
    // The grenade explosion has come to rest again by now and must still be there after a missile
    // explosion was asked for.
    EXPECT_EQ(EffectPool::Resting(kind), 1);
}

TEST_F(Projectiles, ABurstEveryFrameKeepsAsManyExplosionsAsLiveAtOnce) {
    NetPlayer* me = Thrower(kTeamFight, Team::Red);
    WeaponController* wc = PC(me).m_WeaponController;
    // Goes through all objects of the runtime by name, so explosions resting in the pool are
    // counted too; Find would miss those.
    auto count = [] {
        int n = 0;
        for (auto& go : engine::Runtime::Get().Objects())
            if (!go->IsDestroyed() && go->Name() == ProjectileTemplates::kGranadeExplosion) ++n;
        return n;
    };
    // Runs half a second longer than one explosion lives, so the earliest ones have already been
    // put to rest and taken again before the count.
    const int frames = int(ProjectileTemplates::kExplosionSeconds * 60) + 30;
    for (int i = 0; i < frames; ++i) {
        // The position is in thousandths, so this is x = 1 with z moving on by 0.001 a frame. The
        // x also keeps the first burst from being three zeros, which would show nothing.
        wc->SpawnGranadeExplosion({1000, 0, i}, uint8_t(kGrenade));
        world.Step();
    }
    const int steady = count();
    for (int i = 0; i < 120; ++i) {
        wc->SpawnGranadeExplosion({1000, 0, i}, uint8_t(kGrenade));
        world.Step();
    }
    // Another 120 bursts must be served wholly from rested objects.
    EXPECT_EQ(count(), steady) << "no more objects over time";
    EXPECT_LE(steady, frames);
}

// Needs no room or world, hence a plain TEST. Coordinates become whole thousandths: 1.5 gives
// 1500, while 0.0004 comes to 0. When all three come to 0 the y is made 1, since three zeros mean
// no effect; 0.001 already gives 1 and is left as it is.
TEST(RadiusDamagePacking, BurstsNearTheOriginStillShow) {
    struct Case {
        Vector3 at;
        net::IntArray want;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}},
        {{0.0004f, -0.0004f, 0}, {0, 1, 0}},
        {{0.001f, 0, 0}, {1, 0, 0}},
        {{1.5f, 2, -3}, {1500, 2000, -3000}},
    };
    for (const Case& c : cases) EXPECT_EQ(RadiusDamage::Packed(c.at), c.want);
}

}  // namespace
}  // namespace playertest
