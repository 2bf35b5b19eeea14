/*
 * Runs one player's weapons: the owner's copy picks the ids for the game type, then fires, reloads
 * and switches, and tells every copy through named remote calls. A local action checks the held
 * weapon, acts on it and sends a call; the receiving methods further down show the result, swap
 * models and spawn projectiles and explosions. m_CurrentWeaponID ties both halves together: only
 * ChangeWeapon writes it here, so a switch takes effect when that call arrives. Start has to come
 * before the first shot, since it initialises the loadout and gives those weapons their owner.
 */
#include "player/WeaponController.h"

#include <cmath>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "match/GameModeManager.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "player/EffectPool.h"
#include "player/WP_Grenade.h"
#include "player/WP_RocketLauncher.h"
#include "player/WeaponHud.h"
#include "player/WeaponProjectile.h"
#include "player/WeaponRecoil.h"

namespace {

// Without a running mode this gives Count, so the Rambo branches below are skipped.
GameType ActiveGameType() {
    GameMode* mode = GameModeManager::CurrentGamemode();
    return mode ? mode->GetGamemodeType() : GameType::Count;
}

bool IsWeeklyRoom() {
    return GameModeManager::Instance && GameModeManager::Instance->m_IsWeeklyRoom;
}

bool IsPUBGMode() {
    return GameModeManager::Instance && GameModeManager::Instance->m_IsPUBGMode;
}

// One NaN or infinite component rejects the whole vector, since it would spread through all later
// position arithmetic.
bool Finite(engine::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(engine::Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

// The strings are the contract with the SendToAll calls, so a rename has to be made at both ends.
// SendToAll also compares against "ChangeWeapon" to pick the buffered target; if that comparison
// missed, a late joiner would not be sent the weapon in hand.
void WeaponController::BindRpcs(net::RpcTable& table) {
    table.Add("ChangeWeapon", &WeaponController::ChangeWeapon, net::SentBy::Owner);
    table.Add("PlayFireRPC", &WeaponController::PlayFireRPC, net::SentBy::Owner);
    table.Add("PlayEmptyFireRPC", &WeaponController::PlayEmptyFireRPC, net::SentBy::Owner);
    table.Add("PlayReloadSound", &WeaponController::PlayReloadSound, net::SentBy::Owner);
    table.Add("SpawnGranade", &WeaponController::SpawnGranade, net::SentBy::Owner);
    table.Add("SpawnMissle", &WeaponController::SpawnMissle, net::SentBy::Owner);
    table.Add("SpawnGranadeExplosion", &WeaponController::SpawnGranadeExplosion,
              net::SentBy::Owner);
    table.Add("SpawnMissleExplosion", &WeaponController::SpawnMissleExplosion, net::SentBy::Owner);
}

// --- lookups --------------------------------------------------------------------------------

WeaponBase* WeaponController::Weapon(int id) const {
    // The negative test is needed before the cast: -1 as size_t would be a huge index.
    if (id < 0 || id >= static_cast<int>(m_Weapons.size())) return nullptr;
    return m_Weapons[static_cast<size_t>(id)];
}

// For ids whose absence deserves an error line; `call` only names the source in that line. The
// result can still be null, so callers test it.
WeaponBase* WeaponController::CheckedWeapon(const char* call, int id) const {
    WeaponBase* w = Weapon(id);
    if (!w)
        engine::Log::Error(std::string("WeaponController: ") + call + " with no weapon " +
                           std::to_string(id));
    return w;
}

bool WeaponController::IsMine() const {
    net::NetworkView* view = networkView();
    return !view || view->IsMine();
}

// Without a network view the actor is 0; the number is used only for the event log.
int WeaponController::OwnerActor() const {
    net::NetworkView* view = networkView();
    return view ? view->OwnerActorNr() : 0;
}

// Keeps order and duplicates. Start and Reset index m_Weapons directly with these ids and rely on
// this filter for it.
std::vector<int> WeaponController::ValidIDs(const std::vector<int>& ids, const char* from) const {
    std::vector<int> out;
    for (int id : ids) {
        if (Weapon(id)) {
            out.push_back(id);
        } else {
            engine::Log::Warning("WeaponController: " + std::string(from) + " names no weapon " +
                                 std::to_string(id) + ", dropped");
        }
    }
    return out;
}

// --- loadout --------------------------------------------------------------------------------

int WeaponController::RamboWeapon() const {
    // Only ids that have both a row and a weapon object can be drawn.
    const int count = std::min(static_cast<int>(InventoryController::m_Weapons.size()),
                               static_cast<int>(m_Weapons.size()));
    // A draw that hits the grenade is repeated once, from the ids above it: with the grenade at 8
    // the second draw starts at 9, so no loop is needed.
    int r = engine::Random::Range(0, count);
    if (r == m_GranadeID) r = engine::Random::Range(m_GranadeID + 1, count);
    return r;
}

// Each rule replaces the whole list, so the last one that applies wins: profile, weekly room,
// Rambo, PUBG mode. A PUBG match in a weekly room starts with {7}, the knife alone. With no
// profile weapons and no special mode the list is empty.
std::vector<int> WeaponController::ChooseLoadout() const {
    std::vector<int> ids;
    const auto& profile = InventoryController::m_PlayerData;
    if (profile && profile->m_WeaponIDs) ids = *profile->m_WeaponIDs;
    if (IsWeeklyRoom()) ids = {InventoryController::m_WeeklyWeaponID};
    if (ActiveGameType() == GameType::Rambo) ids = {RamboWeapon()};
    if (IsPUBGMode()) ids = {kKnifeID};
    return ValidIDs(ids, "the loadout");
}

void WeaponController::Start() {
    // Remote copies keep an empty m_LoadoutIDs and learn the weapon in hand from ChangeWeapon.
    if (!IsMine()) return;
    m_LoadoutIDs = ChooseLoadout();
    for (int id : m_LoadoutIDs) {
        WeaponBase* w = m_Weapons[static_cast<size_t>(id)];
        w->m_Owner = this;
        w->Init(-1, -1);
    }
    // An empty loadout sends nothing, and m_CurrentWeaponID stays at its initial 0.
    if (!m_LoadoutIDs.empty()) SendChangeWeapon(m_LoadoutIDs.front());
}

// Works from the HUD's slots, which may differ by now from the loadout chosen in Start; the
// loadout is the fallback when there is no HUD.
void WeaponController::Reset() {
    std::vector<int> ids;
    if (WeaponHud* hud = Hud()) {
        ids = ValidIDs(hud->GetCurrentWeapons(), "a weapon slot");
    } else {
        ids = m_LoadoutIDs;
    }
    if (IsWeeklyRoom()) ids = ValidIDs({InventoryController::m_WeeklyWeaponID}, "the weekly room");
    // Rambo draws again on each respawn, and the drawn weapon may never have been set up, so it
    // gets its owner and a full Init. In the other modes SetDefProps is enough for the weapons
    // already carried.
    if (ActiveGameType() == GameType::Rambo) {
        const int r = RamboWeapon();
        if (WeaponBase* w = Weapon(r)) {
            w->m_Owner = this;
            w->Init(-1, -1);
            ids = {r};
        }
    } else {
        for (int id : ids) m_Weapons[static_cast<size_t>(id)]->SetDefProps();
    }
    if (!ids.empty()) SendChangeWeapon(ids.front());
}

void WeaponController::CustomKnifeSwitch() {
    WeaponBase* knife = CheckedWeapon("the knife switch", kKnifeID);
    if (!knife) return;
    knife->m_Owner = this;
    knife->Init(-1, -1);
    SendChangeWeapon(kKnifeID);
}

// The id travels as one byte, so it must stay within 0 to 255: 256 would arrive as 0.
void WeaponController::SendChangeWeapon(int id) {
    SendToAll("ChangeWeapon", static_cast<uint8_t>(id));
}

// --- local player ---------------------------------------------------------------------------

void WeaponController::EndHeldShot() {
    if (PC) {
        PC->CancelFire();
    } else if (WeaponBase* w = CurrentWeapon()) {
        w->CancelFire();
    }
}

void WeaponController::SwitchWeapon(int indx) {
    // Asking for the weapon already held changes nothing, so it neither ends a running shot nor
    // cancels a reload.
    if (indx == m_CurrentWeaponID) return;
    if (!CheckedWeapon("a switch", indx)) return;
    if (WeaponHud* hud = Hud()) hud->SetWeaponInfo(WeaponHud::kInfoClear, 0);
    if (WeaponBase* held = CurrentWeapon()) {
        // Ending a sniper's or launcher's shot would start its reload on the way out. (Ending
        // a grenade's throw switches back on its own, inside this one.)
        const bool outer = m_Switching;
        // While the flag is set, Reload returns at once. The saved value is put back instead of
        // false because of the nested case: the inner SwitchWeapon saves true and restores true,
        // so the outer one is still guarded when it goes on.
        m_Switching = true;
        if (held->m_IsFiring) EndHeldShot();
        if (held->m_IsReloading) held->CancelReload();
        m_Switching = outer;
    }
    // After a nested switch this send is the later of the two, so the requested weapon wins over
    // the one the grenade went back to.
    SendChangeWeapon(indx);
}

// A weapon that may fire takes one of three ways: empty but refillable, it reloads; empty with
// nothing to refill from, it ends the shot and plays the empty effect on every copy; loaded, it
// fires and announces the shot.
bool WeaponController::Fire(engine::Transform* fireFrom) {
    WeaponBase* w = CurrentWeapon();
    if (!w || !w->CanFire()) return false;
    if (w->NeedReload()) {
        if (w->CanReload()) {
            Reload();
        } else {
            EndHeldShot();
            SendToAll("PlayEmptyFireRPC");
        }
        return false;
    }
    w->m_SightScale = {1.5f, 1.5f, 1.5f};
    w->Fire(fireFrom);
    SendToAll("PlayFireRPC");
    // A Premium weapon has fired too, but the false keeps the caller from casting rays for it.
    return w->m_WeaponType != WeaponType::Premium;
}

// There is no NeedReload step as in Fire: CanFire alone decides whether the throw starts.
bool WeaponController::FireGrenade(engine::Transform* fireFrom) {
    WeaponBase* w = CurrentWeapon();
    if (!w || !w->CanFire()) return false;
    w->Fire(fireFrom);
    SendToAll("PlayFireRPC");
    return true;
}

void WeaponController::TakeGranade() {
    WeaponBase* held = CurrentWeapon();
    if (!held || held->m_WeaponType == WeaponType::Grenade) return;
    WeaponBase* grenade = Weapon(m_GranadeID);
    if (!grenade || !grenade->CanReload()) return;
    // Saved before the switch because ChangeWeapon overwrites m_CurrentWeaponID. The type test
    // above keeps the grenade from being recorded as its own predecessor, which would make the
    // throw switch back to the grenade.
    m_OldWeaponID = m_CurrentWeaponID;
    SwitchWeapon(m_GranadeID);
}

void WeaponController::Reload() {
    WeaponBase* w = CurrentWeapon();
    if (!w || m_Switching || !w->CanReload() || w->m_IsReloading) return;
    if (PC) PC->SetZoom(false);
    if (w->m_IsFiring) {
        EndHeldShot();
        // A sniper's or launcher's end of shot has just started this very reload.
        if (w->m_IsReloading) return;
    }
    // The return above also prevents a second start and a second sound call for the reload that is
    // already running.
    w->Reload();
    SendToAll("PlayReloadSound");
}

// The first slot weapon of the offered type settles the answer. With 12 in a slot and 15 of the
// same type offered, the result is true and _HasThisWeapon false; with 12 offered, both are true.
// Without a HUD or a valid offer both are false.
bool WeaponController::HasSameClass(int _WeaponID, bool& _HasThisWeapon) {
    _HasThisWeapon = false;
    WeaponBase* offered = CheckedWeapon("the box test", _WeaponID);
    WeaponHud* hud = Hud();
    if (!offered || !hud) return false;
    for (int id : hud->GetCurrentWeapons()) {
        WeaponBase* w = Weapon(id);
        if (!w || w->m_WeaponType != offered->m_WeaponType) continue;
        _HasThisWeapon = w->m_weaponID == offered->m_weaponID;
        return true;
    }
    return false;
}

// --- remote calls ---------------------------------------------------------------------------

void WeaponController::ChangeWeapon(uint8_t nextWeapon) {
    WeaponBase* next = CheckedWeapon("\"ChangeWeapon\"", nextWeapon);
    if (!next) return;
    const bool mine = IsMine();
    // Hiding comes before showing because both can be the same weapon: a first call for id 0 finds
    // m_CurrentWeaponID already 0, and in the reverse order that weapon would end up hidden. The
    // owner toggles the weapon object itself, other copies only its third-person mesh.
    if (WeaponBase* held = CurrentWeapon()) {
        if (mine) {
            held->PutAway();
            held->gameObject().SetActive(false);
        } else if (held->ThirdPersonWeaponMesh) {
            held->ThirdPersonWeaponMesh->SetActive(false);
        }
    }
    m_CurrentWeaponID = nextWeapon;
    if (mine) {
        next->WeaponChanged();
        next->gameObject().SetActive(true);
    } else if (next->ThirdPersonWeaponMesh) {
        next->ThirdPersonWeaponMesh->SetActive(true);
    }
    next->PlayPickUpEffect(mine);
    script::Events::Log("weapon", {{"actor", OwnerActor()}, {"id", m_CurrentWeaponID}});
}

void WeaponController::PlayFireRPC() {
    WeaponBase* w = CurrentWeapon();
    if (!w) return;
    const bool mine = IsMine();
    w->PlayFireEffect(mine);
    // Recoil belongs to the shooter's own copy, and a weapon without the component simply has
    // none.
    if (mine)
        if (auto* recoil = w->gameObject().GetComponent<WeaponRecoil>()) recoil->Kick();
    script::Events::Log("fire", {{"actor", OwnerActor()}, {"id", m_CurrentWeaponID}});
}

void WeaponController::PlayEmptyFireRPC() {
    if (WeaponBase* w = CurrentWeapon()) w->PlayEmptyFireEffect(IsMine());
}

void WeaponController::PlayReloadSound() {
    if (WeaponBase* w = CurrentWeapon()) w->PlayReloadEffect(IsMine());
}

namespace {

// Without a rotation only the position is set after creation. A null result for an unknown
// template is accepted by Launch.
engine::GameObject* Create(const std::string& templateName, engine::Vector3 at,
                           const engine::Quaternion* rotation) {
    if (!engine::Templates::Has(templateName)) {
        engine::Log::Error("WeaponController: no template \"" + templateName + "\"");
        return nullptr;
    }
    if (rotation) return engine::Object::Instantiate(templateName, at, *rotation);
    engine::GameObject* go = engine::Object::Instantiate(templateName);
    if (go) go->transform().SetPosition(at);
    return go;
}

// Explosions come many at a time: a resting one of the same kind is shown again.
void Effect(const std::string& templateName, engine::Vector3 at) {
    // An unknown template costs only the visual: the caller still logs the explosion.
    if (!engine::Templates::Has(templateName)) {
        engine::Log::Error("WeaponController: no template \"" + templateName + "\"");
        return;
    }
    EffectPool::Spawn(templateName, at);
}

// Every projectile component on the object receives the launch data, not just the first.
void Launch(engine::GameObject* go, const ProjectileLaunch& launch) {
    if (!go) return;
    for (auto& c : go->Components())
        if (auto* p = dynamic_cast<WeaponProjectile*>(c.get())) p->Launch(launch);
}

// A position as three integers of thousandths; none for another length.
std::optional<engine::Vector3> Position(const net::IntArray& loc) {
    if (loc.size() != 3) return std::nullopt;
    return GameProps::IntArrayToVector3(std::vector<int>(loc.begin(), loc.end()));
}

void LogExplosion(engine::Vector3 at) {
    script::Events::Log("explosion", {{"pos", script::Vec3{at.x, at.y, at.z}}});
}

}  // namespace

void WeaponController::SpawnGranade(net::Vector3 StartPos, net::Vector3 m_Forward,
                                    net::Vector3 m_Up, uint8_t WeaponID) {
    // dynamic_cast passes null through, so the one test below catches both an unknown id and an id
    // of another kind of weapon, such as the knife's 7.
    auto* grenade = dynamic_cast<WP_Grenade*>(CheckedWeapon("\"SpawnGranade\"", WeaponID));
    if (!grenade || !Finite(StartPos) || !Finite(m_Forward) || !Finite(m_Up)) {
        engine::Log::Error("WeaponController: \"SpawnGranade\" names no grenade or no place");
        return;
    }
    ProjectileLaunch launch;
    launch.owner = this;
    launch.forward = m_Forward;
    launch.up = m_Up;
    launch.weaponID = WeaponID;
    // The throw's direction travels in the launch data, so the object itself starts unrotated.
    const engine::Quaternion none = engine::Quaternion::identity();
    Launch(Create(grenade->m_Granade, StartPos, &none), launch);
}

void WeaponController::SpawnMissle(net::Vector3 StartPos, net::Quaternion WeaponRot,
                                   net::Vector3 Direction, uint8_t WeaponID) {
    auto* launcher = dynamic_cast<WP_RocketLauncher*>(CheckedWeapon("\"SpawnMissle\"", WeaponID));
    if (!launcher || !Finite(StartPos) || !Finite(WeaponRot) || !Finite(Direction)) {
        engine::Log::Error("WeaponController: \"SpawnMissle\" names no launcher or no place");
        return;
    }
    ProjectileLaunch launch;
    launch.owner = this;
    launch.direction = Direction;
    launch.weaponID = WeaponID;
    // Only the owner's copy fills in the damage; on the others the launch keeps its default value.
    if (IsMine()) launch.damage = launcher->Damage();
    Launch(Create(launcher->m_Missle, StartPos, &WeaponRot), launch);
}

void WeaponController::SpawnGranadeExplosion(net::IntArray loc, uint8_t WeaponID) {
    auto* grenade = dynamic_cast<WP_Grenade*>(CheckedWeapon("\"SpawnGranadeExplosion\"", WeaponID));
    auto at = Position(loc);
    if (!grenade || !at) {
        engine::Log::Error("WeaponController: \"SpawnGranadeExplosion\" names no grenade or place");
        return;
    }
    // There is no all-zero test here, unlike in SpawnMissleExplosion: a grenade explosion at {0,
    // 0, 0} is shown and logged.
    Effect(grenade->PS_GranadeExplosion, *at);
    LogExplosion(*at);
}

void WeaponController::SpawnMissleExplosion(net::IntArray loc, uint8_t WeaponID) {
    auto* launcher =
        dynamic_cast<WP_RocketLauncher*>(CheckedWeapon("\"SpawnMissleExplosion\"", WeaponID));
    auto at = Position(loc);
    if (!launcher || !at) {
        engine::Log::Error("WeaponController: \"SpawnMissleExplosion\" names no launcher or place");
        return;
    }
    // All zero: the missile fell into a death collider, and nothing shows.
    if (loc[0] == 0 && loc[1] == 0 && loc[2] == 0) return;
    Effect(launcher->PS_MissleExplosion, *at);
    LogExplosion(*at);
}
