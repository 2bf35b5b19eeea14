// The weapon controller on a networked player object: the loadout by game type, switching,
// firing and reloading, and the weapon calls between the game client and scripted peers.
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/script/events.h"
#include "player/WP_Grenade.h"
#include "player/WeaponCatalogue.h"
#include "player/WeaponProjectile.h"
#include "player/WeaponRecoil.h"
#include "tests/player/weapon_fixture.h"

namespace weapontest {
namespace {

using engine::Log;
using engine::LogLevel;
using net::Value;
using net::ValueList;

// Weapon ids as they stand in the loadout, in the HUD slots and, as one byte, in the weapon calls.
// Valid ids run from 0 to 46; the tests use 47, 99 and 200 as ids that name no weapon.
constexpr int kM4A = 0, kHS9 = 1, kAK47 = 2, kSniper = 3, kLauncher = 4, kShotgun = 5, kKnife = 7,
              kGrenade = 8;
constexpr int kDeathmatch = 1, kTeamFight = 2, kRambo = 3, kPUBG = 4;

// Stands in for the grenade and the missile: records what the controller hands it.
struct ProjectileProbe : engine::Component, WeaponProjectile {
    // Static because the controller creates the projectile objects itself, so a test has no
    // pointer to ask. The list outlives each test, and SetUp has to empty it.
    static std::vector<std::pair<std::string, ProjectileLaunch>> launched;
    // Keeps the object's name beside the launch data, as one probe type serves both the grenade
    // and the missile template and only the name tells them apart.
    void Launch(const ProjectileLaunch& l) override {
        launched.push_back({gameObject().Name(), l});
    }
};
std::vector<std::pair<std::string, ProjectileLaunch>> ProjectileProbe::launched;

// Fixture for the tests below. It collects script events and projectile launches, and gives
// helpers to put the client's own player in a room, to make a peer's player, and to send or read
// calls on one network view.
class WeaponCalls : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        events.clear();
        // The callback holds a pointer to this fixture, so TearDown must remove it before the
        // fixture is destroyed.
        listener = script::Events::AddListener(
            [this](const nlohmann::ordered_json& e) { events.push_back(e); });
        ProjectileProbe::launched.clear();
        // The spelling of these names matters: templates are looked up by string, and the tests
        // find the created objects under the same names. Capturing the bare pointer is fine
        // because string literals live as long as the program.
        for (const char* name : {"Granade", "Missle"})
            engine::Templates::Register(name, [name] {
                auto* go = engine::GameObject::Create(name);
                go->AddComponent<ProjectileProbe>();
                return go;
            });
        for (const char* name : {"GranadeExplosion", "MissleExplosion"})
            engine::Templates::Register(name, [name] {
                auto* go = engine::GameObject::Create(name);
                // A yaw of 45 degrees makes the template's rotation differ from identity, so a
                // test can see that a burst keeps it.
                go->transform().SetRotation(engine::Quaternion::Euler(0, 45, 0));
                return go;
            });
    }
    void TearDown() override {
        // Goes before the base teardown, so nothing raised while the world is taken down is pushed
        // into this fixture.
        script::Events::RemoveListener(listener);
        WeaponTest::TearDown();
    }
    // The logged events of this kind, as (actor, id).
    std::vector<std::pair<int, int>> Events(const std::string& kind) const {
        // The actor and id are read only after the kind matches. Indexing a const JSON object
        // needs the key to exist, so each captured event must have "ev", and those of the
        // requested kind must have "actor" and "id" too.
        std::vector<std::pair<int, int>> out;
        for (const auto& e : events)
            if (e["ev"] == kind) out.push_back({e["actor"].get<int>(), e["id"].get<int>()});
        return out;
    }
    // The game client's own player in a fresh room, with its loadout drawn.
    WeaponController* Play(int mode = kDeathmatch, bool weekly = false, bool pubg = false) {
        // The room has to exist before the player is spawned, since the mode and the two flags
        // decide which loadout the controller draws.
        Host("Arena", mode, 300, weekly, pubg);
        WeaponController* wc = Spawn();
        Step(20);  // past the drawing time
        return wc;
    }
    static int ViewOf(const WeaponController* wc) { return wc->networkView()->viewID(); }
    // The calls of this name that reached the peer on the view.
    static std::vector<net::Received> Got(const net::ScriptedPeer& p, const std::string& name,
                                          int view) {
        std::vector<net::Received> out;
        // The peer logs calls for every player it knows, so the name alone is not enough to tie a
        // call to one controller.
        for (const auto& r : p.Calls(name))
            if (r.viewId == view) out.push_back(r);
        return out;
    }
    // A peer's player: its copy on the game client.
    WeaponController* PeerPlayer(net::ScriptedPeer& p) {
        // Instantiates on the peer and gets the view id back at once; the copy on the game client
        // appears only after some steps, hence the wait.
        const int id = p.Net().Instantiate(kPlayerTemplate, {5, 0, 0}, {});
        EXPECT_TRUE(StepUntil([&] { return net::Network::FindView(id) != nullptr; }));
        net::NetworkView* v = net::Network::FindView(id);
        // A failed EXPECT does not stop the function, so the view can still be null here. Callers
        // that use the result have to allow for null.
        return v ? v->gameObject().GetComponent<WeaponController>() : nullptr;
    }
    std::vector<nlohmann::ordered_json> events;
    int listener = 0;

    // Sends as the peer, then syncs, so a test can check the effect on the game client right after
    // this returns. The view may belong to someone else, which the ownership test makes use of.
    void Send(net::ScriptedPeer& p, int view, const std::string& name, ValueList args) {
        p.Net().Rpc(view, name, net::RpcTarget::All, std::move(args));
        SyncFrom(p);
    }
};

// --- loadout --------------------------------------------------------------------------------

TEST_F(WeaponCalls, TheLoadoutIsTheProfilesWeapons) {
    WeaponController* wc = Play(kTeamFight);
    // The order is the profile's, not numeric, and the first entry becomes the weapon in hand.
    EXPECT_EQ(wc->LoadoutIDs(), (std::vector<int>{0, 1, 7, 3, 4, 8}));
    EXPECT_EQ(wc->m_CurrentWeaponID, kM4A);
    EXPECT_TRUE(wc->CurrentWeapon()->gameObject().ActiveSelf());
    for (int id : wc->LoadoutIDs()) EXPECT_EQ(wc->Weapon(id)->m_Owner, wc) << id;
    // Weapon objects exist for ids outside the loadout too; having an owner is what marks the ones
    // this player was given.
    EXPECT_EQ(wc->Weapon(kAK47)->m_Owner, nullptr);
    // The HUD receives the same ids without the grenade, which it shows as a count instead.
    EXPECT_EQ(holder.hud.uiIDs, (std::vector<int>{0, 1, 7, 3, 4}));
}

TEST_F(WeaponCalls, AWeeklyRoomGivesTheWeeklyWeaponOnly) {
    // Set before Play, because the loadout is fixed while the player spawns.
    InventoryController::m_WeeklyWeaponID = 22;
    WeaponController* wc = Play(kDeathmatch, true);
    EXPECT_EQ(wc->LoadoutIDs(), std::vector<int>{22});
    EXPECT_EQ(wc->m_CurrentWeaponID, 22);
    EXPECT_EQ(wc->Weapon(kM4A)->m_Owner, nullptr);
}

TEST_F(WeaponCalls, TheBattleRoyaleStartsWithTheKnife) {
    WeaponController* wc = Play(kPUBG, false, true);
    EXPECT_EQ(wc->LoadoutIDs(), std::vector<int>{kKnife});
    EXPECT_EQ(wc->m_CurrentWeaponID, kKnife);
}

TEST_F(WeaponCalls, RamboDrawsOneWeaponButNeverTheGrenade) {
    WeaponController* wc = Play(kRambo);
    ASSERT_EQ(wc->LoadoutIDs().size(), 1u);
    EXPECT_EQ(wc->CurrentWeapon()->m_DefAmmoInClip, wc->CurrentWeapon()->m_AmmoInClip);
    std::set<int> drawn;
    // Each Reset draws again. Ids 0 to 46 without the grenade leave 46 candidates, so 300 draws
    // come to about 6.5 per id, and at least 40 different ones are expected.
    for (int i = 0; i < 300; ++i) {
        wc->Reset();
        Step();
        drawn.insert(wc->m_CurrentWeaponID);
    }
    EXPECT_EQ(drawn.count(kGrenade), 0u);
    EXPECT_GE(drawn.size(), 40u);
    EXPECT_LT(*drawn.begin(), kGrenade) << "ids below the grenade stay drawable";
    EXPECT_EQ(*drawn.rbegin(), 46);
    // A table shorter than the weapon objects: only ids with a row are drawn.
    InventoryController::m_Weapons.resize(12);
    for (int i = 0; i < 100; ++i) {
        wc->Reset();
        Step();
        EXPECT_LT(wc->m_CurrentWeaponID, 12);
        EXPECT_NE(wc->m_CurrentWeaponID, kGrenade);
    }
    // Level 0 and no boosts there: an upgraded, boosted M4A still does its base damage.
    (*Profile().m_WeaponUpgrades)[kM4A] = 5;
    Profile().BoostActivateTime->assign(6, "on");
    WeaponBase* m4 = wc->Weapon(kM4A);
    // The random draw may not have picked the M4A, so it is given its owner and initialised by
    // hand. With -1 for both arguments it ends up with its own reserve of 180.
    m4->m_Owner = wc;
    m4->Init(-1, -1);
    EXPECT_FLOAT_EQ(m4->Damage(), 14);
    EXPECT_EQ(m4->m_DefAllAmmoCount, 180);
}

TEST_F(WeaponCalls, LoadoutIdsOutOfRangeAreDroppedWithALogLine) {
    // Mixes a negative id and two ids past 46 with two valid ones. The survivors keep their order,
    // so id 2 moves to the front and is the weapon drawn.
    Profile().m_WeaponIDs = std::vector<int>{-1, 99, kAK47, 47, kKnife};
    WeaponController* wc = Play();
    EXPECT_EQ(wc->LoadoutIDs(), (std::vector<int>{kAK47, kKnife}));
    EXPECT_EQ(wc->m_CurrentWeaponID, kAK47);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "names no weapon 99"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "names no weapon -1"));
}

TEST_F(WeaponCalls, EveryWeaponIsReachableInALoadout) {
    Host("Arena", kDeathmatch);
    std::vector<WeaponController*> players;
    for (int id = 0; id < kWeaponClassCount; ++id) {
        // The profile is overwritten for the next player on the following pass, so each controller
        // must have read its loadout by the time Spawn returns.
        Profile().m_WeaponIDs = std::vector<int>{id};
        players.push_back(Spawn());
    }
    Step(20);
    for (int id = 0; id < kWeaponClassCount; ++id) {
        WeaponController* wc = players[static_cast<size_t>(id)];
        EXPECT_EQ(wc->m_CurrentWeaponID, id);
        EXPECT_EQ(wc->CurrentWeapon()->m_Owner, wc);
        EXPECT_TRUE(wc->CurrentWeapon()->gameObject().ActiveSelf()) << id;
    }
}

// --- the calls the owner sends --------------------------------------------------------------

TEST_F(WeaponCalls, AWeaponChangeReachesThePeersAsAByte) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    // Joining already brings the peer calls about the present state; clearing here leaves only
    // what the switch sends.
    p.ClearLog();
    wc->SwitchWeapon(kHS9);
    Step(3);
    auto got = Got(p, "ChangeWeapon", ViewOf(wc));
    ASSERT_EQ(got.size(), 1u);
    // The value type is part of the check: the receiving side matches handlers on exact types, so
    // the same id sent as a wider integer would not arrive.
    EXPECT_EQ(got[0].args, ValueList{Value(uint8_t(kHS9))});
    EXPECT_EQ(got[0].sender, Game().LocalActor());
    EXPECT_EQ(wc->m_CurrentWeaponID, kHS9);
    EXPECT_FALSE(wc->Weapon(kM4A)->gameObject().ActiveSelf());
    EXPECT_TRUE(wc->Weapon(kHS9)->gameObject().ActiveSelf());
    EXPECT_FALSE(wc->Weapon(kHS9)->ThirdPersonWeaponMesh->ActiveSelf()) << "own copy: first person";
    // Asks for the weapon already in hand. The count below stays at one because this must not send
    // a second change.
    wc->SwitchWeapon(kHS9);
    Step(3);
    EXPECT_EQ(Got(p, "ChangeWeapon", ViewOf(wc)).size(), 1u) << "the held weapon sends nothing";
    const std::pair<int, int> change{Game().LocalActor(), kHS9};
    ASSERT_FALSE(Events("weapon").empty());
    // Compares just the latest event, so weapon events from the first draw do not matter.
    EXPECT_EQ(Events("weapon").back(), change);
}

TEST_F(WeaponCalls, AShotAReloadAndAnEmptyShotReachThePeers) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    p.ClearLog();
    WeaponBase* m4 = wc->CurrentWeapon();
    // True means a shot whose hits the caller should trace with rays; the launcher test shows a
    // shot that returns false. The clip goes from 30 to 29.
    ASSERT_TRUE(wc->Fire(&wc->transform()));
    EXPECT_FLOAT_EQ(m4->m_SightScale.x, 1.5f);
    EXPECT_EQ(m4->m_DefAmmoInClip, 29);
    Step(3);
    ASSERT_EQ(Got(p, "PlayFireRPC", ViewOf(wc)).size(), 1u);
    EXPECT_TRUE(Got(p, "PlayFireRPC", ViewOf(wc))[0].args.empty());
    EXPECT_GT(wc->CurrentWeapon()->gameObject().GetComponent<WeaponRecoil>()->Amount(), 0);

    // Empty clip with reserve: a reload instead of a shot.
    world.StepSeconds(0.15f);
    m4->m_DefAmmoInClip = 0;
    EXPECT_FALSE(wc->Fire(&wc->transform()));
    EXPECT_TRUE(m4->m_IsReloading);
    Step(3);
    ASSERT_EQ(Got(p, "PlayReloadSound", ViewOf(wc)).size(), 1u);
    EXPECT_TRUE(Got(p, "PlayReloadSound", ViewOf(wc))[0].args.empty());
    // Long enough for the reload to finish; the clip is filled only at its end, from 0 to 30.
    world.StepSeconds(2);
    EXPECT_EQ(m4->m_DefAmmoInClip, 30);

    // Empty clip and reserve: the empty click on every copy, and the shot is let go.
    m4->m_DefAmmoInClip = 0;
    m4->m_DefAllAmmoCount = 0;
    // Taken as a baseline, since earlier steps may already have cancelled fire.
    const int cancels = holder.cancelFires;
    EXPECT_FALSE(wc->Fire(&wc->transform()));
    EXPECT_EQ(holder.cancelFires, cancels + 1);
    Step(3);
    ASSERT_EQ(Got(p, "PlayEmptyFireRPC", ViewOf(wc)).size(), 1u);
    // The log was cleared before the first shot, so a count of one shows that neither attempt with
    // an empty clip was sent as a shot.
    EXPECT_EQ(Got(p, "PlayFireRPC", ViewOf(wc)).size(), 1u) << "no second shot";
}

TEST_F(WeaponCalls, ALauncherSendsItsMissileAndCastsNoRays) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    wc->SwitchWeapon(kLauncher);
    Step(20);
    p.ClearLog();
    WeaponBase* rl = wc->CurrentWeapon();
    // False here does not mean that nothing was fired: a round is spent and both calls go out. The
    // missile does the hitting, so the caller must not trace rays as well.
    EXPECT_FALSE(wc->Fire(&wc->transform())) << "Premium: no rays";
    EXPECT_EQ(rl->m_DefAmmoInClip, 1);
    Step(3);
    auto got = Got(p, "SpawnMissle", ViewOf(wc));
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].args.size(), 4u);
    EXPECT_EQ(got[0].args[0].Type(), net::ValueType::Vector3);
    EXPECT_EQ(got[0].args[1].Type(), net::ValueType::Quaternion);
    EXPECT_EQ(got[0].args[2].Type(), net::ValueType::Vector3);
    EXPECT_EQ(got[0].args[3], Value(uint8_t(kLauncher)));
    EXPECT_EQ(Got(p, "PlayFireRPC", ViewOf(wc)).size(), 1u);
    // The own copy flies a missile that carries the launcher's damage.
    ASSERT_EQ(ProjectileProbe::launched.size(), 1u);
    EXPECT_EQ(ProjectileProbe::launched[0].first, "Missle");
    ASSERT_TRUE(ProjectileProbe::launched[0].second.damage.has_value());
    EXPECT_FLOAT_EQ(*ProjectileProbe::launched[0].second.damage, 90);
    // Passes the launcher's fire delay. The reload then starts by itself although one round is
    // still in the clip.
    world.StepSeconds(1.05f);
    EXPECT_TRUE(rl->m_IsReloading) << "reloads after the fire delay";
}

TEST_F(WeaponCalls, TheGrenadeIsThrownAtTheEndOfItsFireDelayAndGoesBack) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    wc->SwitchWeapon(kHS9);
    Step(20);
    wc->TakeGranade();
    EXPECT_EQ(wc->m_OldWeaponID, kHS9);
    EXPECT_EQ(wc->m_CurrentWeaponID, kGrenade);
    // The grenade is current as soon as it is taken, but a throw is refused until the drawing time
    // has passed.
    EXPECT_FALSE(wc->FireGrenade(&wc->transform())) << "not while it is drawn";
    Step(20);
    WeaponBase* g = wc->CurrentWeapon();
    // One of three grenades is taken off when the drawing ends, before any throw.
    EXPECT_EQ(g->m_DefAmmoInClip, 2);
    // A second take must leave the remembered weapon alone. If it stored the grenade's own id, the
    // player would return to the grenade after the throw instead of to the HS9.
    wc->TakeGranade();
    EXPECT_EQ(wc->m_OldWeaponID, kHS9) << "nothing while a grenade is held";
    p.ClearLog();
    ASSERT_TRUE(wc->FireGrenade(&wc->transform()));
    // Covers the fire delay, at whose end the grenade leaves the hand and the controller switches
    // back.
    Step(10);
    auto got = Got(p, "SpawnGranade", ViewOf(wc));
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].args.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[0].args[i].Type(), net::ValueType::Vector3);
    EXPECT_EQ(got[0].args[3], Value(uint8_t(kGrenade)));
    EXPECT_EQ(wc->m_CurrentWeaponID, kHS9) << "back to the weapon held before";
    ASSERT_EQ(ProjectileProbe::launched.size(), 1u);
    EXPECT_EQ(ProjectileProbe::launched[0].first, "Granade");
    // Unlike the missile, the grenade is launched without a damage value even on the thrower's own
    // copy.
    EXPECT_FALSE(ProjectileProbe::launched[0].second.damage.has_value());
}

TEST_F(WeaponCalls, SwitchingAwayMidThrowThrowsAtOnceAndEndsOnTheChosenWeapon) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    wc->TakeGranade();
    Step(20);
    ASSERT_TRUE(wc->FireGrenade(&wc->transform()));
    // Cleared after the throw has begun, so the single spawn call counted below comes from the
    // switch or later.
    p.ClearLog();
    wc->SwitchWeapon(kHS9);
    Step(10);
    EXPECT_EQ(Got(p, "SpawnGranade", ViewOf(wc)).size(), 1u);
    // The remembered weapon is the M4A, so this shows that the player's choice wins over the
    // automatic return.
    EXPECT_EQ(wc->m_CurrentWeaponID, kHS9);
    // Three less the one thrown; finishing the throw early must not spend a second grenade.
    EXPECT_EQ(wc->Weapon(kGrenade)->m_DefAmmoInClip, 2);
}

TEST_F(WeaponCalls, SwitchingAwayFromADrawnGrenadeKeepsIt) {
    WeaponController* wc = Play();
    wc->TakeGranade();
    Step(3);  // within the drawing time
    EXPECT_FALSE(wc->FireGrenade(&wc->transform()));
    wc->SwitchWeapon(kM4A);
    // Runs well past the drawing time, so a deduction or throw still pending from the abandoned
    // draw would show up in the checks.
    Step(30);
    EXPECT_EQ(wc->Weapon(kGrenade)->m_DefAmmoInClip, 3);
    EXPECT_EQ(holder.hud.counts[static_cast<int>(WeaponType::Grenade)], 3);
    EXPECT_TRUE(ProjectileProbe::launched.empty());
}

TEST_F(WeaponCalls, TakingTheLastGrenadeLeavesNoneUntilRespawn) {
    WeaponController* wc = Play();
    // Leaves a single grenade, so drawing it brings the count to 0 while it is still in hand and
    // can be thrown.
    wc->Weapon(kGrenade)->m_DefAmmoInClip = 1;
    wc->TakeGranade();
    Step(20);
    EXPECT_EQ(holder.hud.counts[static_cast<int>(WeaponType::Grenade)], 0);
    wc->FireGrenade(&wc->transform());
    Step(20);
    EXPECT_EQ(wc->m_CurrentWeaponID, kM4A);
    wc->TakeGranade();
    EXPECT_EQ(wc->m_CurrentWeaponID, kM4A) << "none left";
    // Reset refills the weapons listed in the HUD slots, so the grenade has to be in one to come
    // back. The count is checked without a step, as the refill happens inside Reset.
    holder.hud.slots = {kM4A, kHS9, kKnife, kSniper, kLauncher, kGrenade};
    wc->Reset();
    EXPECT_EQ(wc->Weapon(kGrenade)->m_DefAmmoInClip, 3);
}

TEST_F(WeaponCalls, ASwitchCancelsTheReloadWithoutMovingAmmunition) {
    WeaponController* wc = Play();
    WeaponBase* m4 = wc->CurrentWeapon();
    m4->m_DefAmmoInClip = 10;
    wc->Reload();
    ASSERT_TRUE(m4->m_IsReloading);
    EXPECT_FALSE(holder.zoom) << "a reload leaves the zoom";
    wc->SwitchWeapon(kHS9);
    EXPECT_FALSE(m4->m_IsReloading);
    // Longer than the two seconds in which the M4A completes a reload in the firing test. A timer
    // that survived the switch would have filled the clip from 10 to 30 by now.
    world.StepSeconds(2.5f);
    EXPECT_EQ(m4->m_DefAmmoInClip, 10);
    EXPECT_TRUE(holder.hud.Showed(WeaponHud::kInfoClear));
}

TEST_F(WeaponCalls, ReloadingDuringASniperShotSendsOneReloadSound) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    wc->SwitchWeapon(kSniper);
    Step(20);
    ASSERT_TRUE(wc->Fire(&wc->transform()));
    // A single step keeps the sniper's shot in progress, which is the state this test needs.
    Step();
    p.ClearLog();
    // Two paths ask for a reload here, this call and the end of the shot. They must come to one
    // reload and one sound on the peers.
    wc->Reload();  // ends the shot, whose end starts the reload
    EXPECT_TRUE(wc->CurrentWeapon()->m_IsReloading);
    Step(3);
    EXPECT_EQ(Got(p, "PlayReloadSound", ViewOf(wc)).size(), 1u);
}

TEST_F(WeaponCalls, SwitchingAwayMidShotStartsNoReloadOnTheSniper) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    wc->SwitchWeapon(kSniper);
    Step(20);
    WeaponBase* sniper = wc->CurrentWeapon();
    ASSERT_TRUE(wc->Fire(&wc->transform()));
    Step();
    p.ClearLog();
    // Ends the shot as well, but this time the weapon is being put away, so the reload that
    // normally follows a sniper shot must not begin.
    wc->SwitchWeapon(kM4A);
    Step(3);
    EXPECT_TRUE(Got(p, "PlayReloadSound", ViewOf(wc)).empty());
    // Looks for the pending timer itself. Left running, it would move ammunition into a weapon no
    // longer held; the 4 in the clip and 40 in reserve show that nothing moved.
    EXPECT_FALSE(sniper->IsInvoking("EndReload"));
    EXPECT_EQ(sniper->m_DefAmmoInClip, 4);
    EXPECT_EQ(sniper->m_DefAllAmmoCount, 40);
}

TEST_F(WeaponCalls, RespawnRefillsTheSlotsAndDrawsTheFirst) {
    WeaponController* wc = Play();
    // The -1 is an empty slot in the middle: it is logged and passed over, and the slots after it
    // are still handled.
    holder.hud.slots = {kHS9, -1, kKnife, kGrenade};
    wc->Weapon(kHS9)->m_DefAmmoInClip = 2;
    wc->Weapon(kM4A)->m_DefAmmoInClip = 2;
    // Makes sure the warning checked at the end was written by Reset and not while spawning.
    Log::ClearCaptured();
    wc->Reset();
    Step(3);
    EXPECT_EQ(wc->Weapon(kHS9)->m_DefAmmoInClip, 12);
    EXPECT_EQ(wc->Weapon(kM4A)->m_DefAmmoInClip, 2) << "not in a slot";
    EXPECT_EQ(wc->m_CurrentWeaponID, kHS9);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "names no weapon -1"));
}

TEST_F(WeaponCalls, TheKnifeSwitchDrawsAFreshKnife) {
    WeaponController* wc = Play(kRambo);
    // In this mode the player owns one random weapon, so the knife has usually not been set up;
    // the switch must give it an owner as well as put it in hand.
    wc->CustomKnifeSwitch();
    Step(3);
    EXPECT_EQ(wc->m_CurrentWeaponID, kKnife);
    EXPECT_EQ(wc->CurrentWeapon()->m_Owner, wc);
}

TEST_F(WeaponCalls, TheBoxTestFindsASlotWeaponOfTheSameType) {
    WeaponController* wc = Play();
    holder.hud.slots = {kM4A, kHS9, kKnife, kSniper, kLauncher, kGrenade};
    // Starts as true so that the first check proves the call writes false. The return value tells
    // whether a slot holds a weapon of the same type, and this flag whether it is the very same
    // id.
    bool same = true;
    EXPECT_TRUE(wc->HasSameClass(kAK47, same));  // a primary, like the M4A
    EXPECT_FALSE(same);
    EXPECT_TRUE(wc->HasSameClass(kM4A, same));
    EXPECT_TRUE(same);
    // Without the M4A no primary is left in the slots, so the AK47 finds no match; the empty slot
    // must not count as one.
    holder.hud.slots = {-1, kHS9};
    EXPECT_FALSE(wc->HasSameClass(kAK47, same));
    EXPECT_FALSE(same);
    EXPECT_FALSE(wc->HasSameClass(200, same)) << "an id out of range matches nothing";
}

TEST_F(WeaponCalls, AJoinerEndsOnTheLastBufferedWeapon) {
    WeaponController* wc = Play();
    // Three switches in a row, each buffered for later joiners. If they piled up, the joiner would
    // get three calls and not just the last.
    for (int id : {kHS9, kSniper, kAK47}) {
        wc->SwitchWeapon(id);
        Step(2);
    }
    net::ScriptedPeer& late = PeerJoin("Late");
    Step(3);
    auto got = Got(late, "ChangeWeapon", ViewOf(wc));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().args, ValueList{Value(uint8_t(kAK47))});
    EXPECT_EQ(got.size(), 1u) << "each switch replaced the one before in the room's buffer";
}

TEST_F(WeaponCalls, JoiningLateShowsAnotherPlayersLastWeapon) {
    net::ScriptedPeer& host = PeerHost("R", matchtest::RoomTable("Oasis", kDeathmatch), "Oasis");
    // The peer creates its player and sends both weapon changes before the game client is in the
    // room, so the client can learn of them only from the buffer.
    const int view = host.Net().Instantiate(kPlayerTemplate, {}, {});
    for (int id : {kAK47, kShotgun})
        host.Net().Rpc(view, "ChangeWeapon", net::RpcTarget::AllBuffered, {Value(uint8_t(id))});
    Step(2);
    ToLobby();
    // The room name is already taken by the peer's room, so the client ends up there and not in a
    // new Arena room; finding the peer's view proves it.
    connector->CreateRoom("R", "Arena", kDeathmatch, 300, 10, false, false);
    ASSERT_TRUE(StepUntil([&] { return net::Network::FindView(view) != nullptr; }));
    Step(3);
    auto* other = net::Network::FindView(view)->gameObject().GetComponent<WeaponController>();
    EXPECT_EQ(other->m_CurrentWeaponID, kShotgun);
    EXPECT_TRUE(other->CurrentWeapon()->ThirdPersonWeaponMesh->ActiveSelf());
    // The shotgun must also have replaced the AK47's model, or the copy would be seen holding two
    // weapons.
    EXPECT_FALSE(other->Weapon(kAK47)->ThirdPersonWeaponMesh->ActiveSelf());
}

// --- the calls the client receives ------------------------------------------------------------

TEST_F(WeaponCalls, APeersCallsShowOnItsCopy) {
    Play();
    net::ScriptedPeer& p = PeerJoin("P");
    WeaponController* other = PeerPlayer(p);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsMine());
    // The profile on this machine belongs to the local player, so a copy of another player must
    // not take its loadout from it.
    EXPECT_TRUE(other->LoadoutIDs().empty()) << "remote copies initialise nothing";
    const int view = ViewOf(other);

    Send(p, view, "ChangeWeapon", {Value(uint8_t(kAK47))});
    EXPECT_EQ(other->m_CurrentWeaponID, kAK47);
    WeaponBase* ak = other->CurrentWeapon();
    EXPECT_TRUE(ak->ThirdPersonWeaponMesh->ActiveSelf());
    EXPECT_FALSE(ak->gameObject().ActiveSelf()) << "no first-person model on another's copy";
    EXPECT_EQ(ak->m_Owner, nullptr);

    // Drops the sounds made so far, so the counts below belong to the peer's calls.
    audio::PlayLog::Clear();
    const int flashes = ak->PS_TPMuzzleFlash->PlayCount();
    Send(p, view, "PlayFireRPC", {});
    EXPECT_EQ(ak->PS_TPMuzzleFlash->PlayCount(), flashes + 1);
    ASSERT_NE(audio::PlayLog::Last(), nullptr);
    EXPECT_EQ(audio::PlayLog::CountPlays("Fire_Rifle"), 1);
    EXPECT_EQ(ak->m_TPSFireAudioSource->spatialBlend, 1.0f) << "heard where the body is";
    // The event must name the peer as the actor, although it is logged on the game client.
    const std::pair<int, int> shot{p.Net().LocalActor(), kAK47};
    EXPECT_EQ(Events("fire"), (std::vector<std::pair<int, int>>{shot}));
    Send(p, view, "PlayReloadSound", {});
    EXPECT_EQ(audio::PlayLog::CountPlays("Reload_Rifle"), 1);
    Send(p, view, "PlayEmptyFireRPC", {});
    EXPECT_EQ(audio::PlayLog::CountPlays("EmptyFire"), 1);

    // A switch hides the old third-person model.
    Send(p, view, "ChangeWeapon", {Value(uint8_t(kKnife))});
    EXPECT_FALSE(ak->ThirdPersonWeaponMesh->ActiveSelf());
    EXPECT_TRUE(other->CurrentWeapon()->ThirdPersonWeaponMesh->ActiveSelf());

    // Its projectiles fly here too, without damage; explosions show where they burst.
    Send(p, view, "SpawnMissle",
         {Value(net::Vector3(1, 2, 3)), Value(net::Quaternion::identity()),
          Value(net::Vector3(0, 0, 1)), Value(uint8_t(kLauncher))});
    ASSERT_EQ(ProjectileProbe::launched.size(), 1u);
    EXPECT_FALSE(ProjectileProbe::launched[0].second.damage.has_value());
    EXPECT_EQ(ProjectileProbe::launched[0].second.owner, other);
    Send(p, view, "SpawnMissleExplosion",
         {Value(net::IntArray{1500, 0, -2000}), Value(uint8_t(kLauncher))});
    engine::GameObject* burst = engine::GameObject::Find("MissleExplosion");
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->transform().Position().x, 1.5f);
    EXPECT_FLOAT_EQ(burst->transform().Position().z, -2.0f);
    EXPECT_NEAR(burst->transform().EulerAngles().y, 45, 1e-3) << "the template's own rotation";
    Send(p, view, "SpawnGranadeExplosion",
         {Value(net::IntArray{0, 1000, 0}), Value(uint8_t(kGrenade))});
    EXPECT_NE(engine::GameObject::Find("GranadeExplosion"), nullptr);
}

TEST_F(WeaponCalls, AMissileBurstAtTheOriginShowsNothing) {
    Play();
    net::ScriptedPeer& p = PeerJoin("P");
    const int view = ViewOf(PeerPlayer(p));
    // An all-zero position counts as no burst, so no explosion object is created. Tests that
    // expect a burst have to use another point.
    Send(p, view, "SpawnMissleExplosion",
         {Value(net::IntArray{0, 0, 0}), Value(uint8_t(kLauncher))});
    EXPECT_EQ(engine::GameObject::Find("MissleExplosion"), nullptr);
}

TEST_F(WeaponCalls, CallsWithTheWrongArgumentTypesDoNotArrive) {
    Play();
    net::ScriptedPeer& p = PeerJoin("P");
    WeaponController* other = PeerPlayer(p);
    const int view = ViewOf(other);
    struct Case {
        const char* name;
        ValueList args;
    };
    const net::Vector3 v(1, 2, 3);
    // Handlers are matched on the name and the exact argument types. An id of 2 sent as a 16 or 32
    // bit integer would fit in a byte but is not converted, and the missile needs a quaternion as
    // its second argument.
    const Case cases[] = {
        {"ChangeWeapon", {Value(int32_t(kAK47))}},
        {"ChangeWeapon", {Value(int16_t(kAK47))}},
        {"PlayFireRPC", {Value(uint8_t(1))}},
        {"SpawnGranade", {Value(v), Value(v), Value(v), Value(int32_t(kGrenade))}},
        {"SpawnMissle", {Value(v), Value(v), Value(v), Value(uint8_t(kLauncher))}},
        {"SpawnMissleExplosion", {Value(net::IntArray{1, 2, 3}), Value(int32_t(kLauncher))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so an error left by the previous one cannot satisfy the check.
        Log::ClearCaptured();
        Send(p, view, c.name, c.args);
        EXPECT_TRUE(Log::Contains(LogLevel::Error, "No handler for call"));
    }
    // 0 is the value the copy starts with, so this means that no weapon change was applied.
    EXPECT_EQ(other->m_CurrentWeaponID, 0);
    EXPECT_TRUE(ProjectileProbe::launched.empty());
    EXPECT_EQ(engine::GameObject::Find("MissleExplosion"), nullptr);
}

TEST_F(WeaponCalls, ACallFromAnyoneButTheViewsOwnerIsDropped) {
    WeaponController* wc = Play();
    net::ScriptedPeer& p = PeerJoin("P");
    // The view of the game client's own player. The calls below are well formed and differ from
    // good ones only in who sends them.
    const int mine = ViewOf(wc);
    const net::Vector3 v(1, 2, 3);
    Log::ClearCaptured();
    audio::PlayLog::Clear();
    Send(p, mine, "ChangeWeapon", {Value(uint8_t(kLauncher))});
    Send(p, mine, "PlayFireRPC", {});
    Send(p, mine, "SpawnGranade", {Value(v), Value(v), Value(v), Value(uint8_t(kGrenade))});
    Send(p, mine, "SpawnMissle",
         {Value(v), Value(net::Quaternion::identity()), Value(v), Value(uint8_t(kLauncher))});
    Send(p, mine, "SpawnMissleExplosion",
         {Value(net::IntArray{1, 2, 3}), Value(uint8_t(kLauncher))});
    EXPECT_EQ(wc->m_CurrentWeaponID, kM4A);
    EXPECT_EQ(audio::PlayLog::CountPlays("Fire_Rifle"), 0);
    EXPECT_TRUE(ProjectileProbe::launched.empty()) << "no grenade in the victim's name";
    EXPECT_EQ(engine::GameObject::Find("MissleExplosion"), nullptr);
    // A wrong sender is logged as a warning, unlike wrong types or values, which are errors.
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Dropped call \"ChangeWeapon\""));
}

TEST_F(WeaponCalls, IdsAndPlacesOutOfRangeAreDropped) {
    Play();
    net::ScriptedPeer& p = PeerJoin("P");
    WeaponController* other = PeerPlayer(p);
    const int view = ViewOf(other);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const net::Vector3 v(1, 2, 3);
    struct Case {
        const char* name;
        ValueList args;
    };
    // The types are right here, so the calls reach the controller, which must check the values
    // itself. Each case has one bad argument: an id with no weapon, an id of the wrong weapon for
    // the call, a NaN, or a position of two numbers. The explosion cases with a bad id use a point
    // away from the origin, so the rule for an all-zero position cannot be what stops them.
    const Case cases[] = {
        {"ChangeWeapon", {Value(uint8_t(200))}},
        {"ChangeWeapon", {Value(uint8_t(47))}},
        {"SpawnGranade", {Value(v), Value(v), Value(v), Value(uint8_t(kLauncher))}},
        {"SpawnGranade",
         {Value(net::Vector3(nan, 0, 0)), Value(v), Value(v), Value(uint8_t(kGrenade))}},
        {"SpawnMissle",
         {Value(v), Value(net::Quaternion::identity()), Value(v), Value(uint8_t(kGrenade))}},
        {"SpawnMissle",
         {Value(v), Value(net::Quaternion(nan, 0, 0, 1)), Value(v), Value(uint8_t(kLauncher))}},
        {"SpawnMissleExplosion", {Value(net::IntArray{1, 2}), Value(uint8_t(kLauncher))}},
        {"SpawnMissleExplosion", {Value(net::IntArray{1, 2, 3}), Value(uint8_t(250))}},
        {"SpawnGranadeExplosion", {Value(net::IntArray{1, 2, 3}), Value(uint8_t(kLauncher))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearCaptured();
        Send(p, view, c.name, c.args);
        // The prefix shows that the controller refused the call, not the dispatch that reports a
        // missing handler.
        EXPECT_TRUE(Log::Contains(LogLevel::Error, "WeaponController:"));
    }
    EXPECT_EQ(other->m_CurrentWeaponID, 0);
    EXPECT_TRUE(ProjectileProbe::launched.empty());
    EXPECT_EQ(engine::GameObject::Find("MissleExplosion"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("GranadeExplosion"), nullptr);
}

}  // namespace
}  // namespace weapontest
