// The networked player's fight: damage off armour and health on the victim's own client,
// the death every client shows, the kill credit, the respawn with its protection, the
// kill-drop pickups and the flag-capture notice.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/GameProps.h"
#include "core/GameServicesController.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/PropertyCounter.h"
#include "match/GameModeManager.h"
#include "match/GameType.h"
#include "match/KillPickUp.h"
#include "match/MapScenes.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "player/HitEffects.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"
#include "player/WeaponBase.h"
#include "player/WeaponController.h"
#include "rewards/MissionsController.h"

namespace {

GameMode* Mode() {
    return GameModeManager::CurrentGamemode();
}

// A missing mode counts as no match, so callers need no null check of their own before asking.
bool IsMode(GameType t) {
    GameMode* m = Mode();
    return m && m->GetGamemodeType() == t;
}

NetPlayer* PlayerOf(net::NetworkView* view) {
    return view ? view->gameObject().GetComponent<NetPlayer>() : nullptr;
}

// Maps a view id to the actor that owns it. TakeDamage and NoteHit both read 0 as nobody.
int ActorOfView(int viewID) {
    return net::Network::GetClient().ViewOwner(viewID);
}

// Keeps printable ASCII only. Control bytes and everything from 0x7f up are dropped without
// counting towards max, so the limit applies to the characters kept, not to the bytes read.
std::string Ascii(const net::ByteArray& bytes, size_t max = 64) {
    std::string out;
    for (uint8_t c : bytes) {
        if (out.size() >= max) break;
        if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    }
    return out;
}

net::ByteArray Bytes(const std::string& s) {
    return net::ByteArray(s.begin(), s.end());
}

// The largest honest damage of one call: ten times the strongest head shot in the table.
int DamageCap() {
    // The strongest weapon is the one with the highest sum of its best base damage and its
    // head-shot extra.
    float strongest = 0;
    for (const Weapon& w : InventoryController::m_Weapons) {
        float base = 0;
        for (float d : w.m_BaseDamage) base = std::max(base, d);
        strongest = std::max(strongest, base + w.m_HeadShotDamage);
    }
    // An empty or all-zero weapon table gives no measure, so the fixed maximum is the only limit
    // then.
    if (strongest <= 0) return NetPlayer::kMaxDamage;
    // Damage travels in hundredths of a point, hence the last factor. A best base of 40 with a
    // head-shot extra of 60 gives 100 * 10 * 100 = 100000, unless kMaxDamage is lower.
    return static_cast<int>(std::min<float>(NetPlayer::kMaxDamage, strongest * 10 * 100));
}

// Raises one counter in the local profile and hands the new total to the achievements check.
// Without a profile nothing is counted.
void CountStat(AchievementType type) {
    auto& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    std::vector<int>& stats = profile->GetPlayerStats();
    const auto i = static_cast<size_t>(type);
    // A stats list too short for this type is grown with zeros first, so the increment below stays
    // inside it.
    if (i >= stats.size()) stats.resize(i + 1, 0);
    ++stats[i];
    if (GameServicesController* g = GameServicesController::instance)
        g->CheckForAchievments(type, stats[i]);
}

void CountMission(int kind, std::optional<int> type = std::nullopt) {
    MissionsController* m = MissionsController::instance;
    if (!m) return;
    // Tests whether a type was given, not its value: the medkit pickup passes 0 and must still
    // take the two-argument call.
    if (type)
        m->UpdateMission(kind, *type);
    else
        m->UpdateMission(kind);
}

bool SoundEffectsOn() {
    return WeaponBase::SoundEffectsOn();
}

}  // namespace

// The names are the strings passed to RPC, including the kCalls table in SendKillPickup, so both
// ends must change together. TakeDamage and SetKillerToUI carry no sender rule because they come
// from clients other than the owner of the view, and each checks info.senderActor itself.
void NetPlayer::BindCombatRpcs(net::RpcTable& table) {
    // The attacker's owner sends it; the handler checks that against the attacker id.
    table.Add("TakeDamage", &NetPlayer::TakeDamage);
    table.Add("OnHealthChanged", &NetPlayer::OnHealthChanged, net::SentBy::Owner);
    // The victim's client sends it on every player's view; the handler checks the victim.
    table.Add("SetKillerToUI", &NetPlayer::SetKillerToUI);
    table.Add("HitEffect", &NetPlayer::HitEffect, net::SentBy::Owner);
    table.Add("OnRespawn", &NetPlayer::OnRespawn, net::SentBy::Owner);
    table.Add("OnAmmo", &NetPlayer::OnAmmo, net::SentBy::Owner);
    table.Add("OnHeal", &NetPlayer::OnHeal, net::SentBy::Owner);
    table.Add("OnArmor", &NetPlayer::OnArmor, net::SentBy::Owner);
    table.Add("FlagCapture", &NetPlayer::FlagCapture, net::SentBy::MasterClient);
}

// --- damage ---------------------------------------------------------------------------------

void NetPlayer::TakeDamage(int32_t damage, int32_t ID, uint8_t weaponID, uint8_t isHeadShot,
                           const net::MessageInfo& info) {
    // The victim's own client decides its damage, so on every other copy the message ends here.
    if (!IsMine()) return;
    const int attacker = ActorOfView(ID);
    std::string why;
    // The attacker's view has to belong to the actor that sent the message. The tests run in order
    // and the first one that fails supplies the reason for the log.
    if (attacker == 0 || attacker != info.senderActor)
        why = "for attacker view " + std::to_string(ID) + " it does not own";
    else if (damage < 0 || damage > DamageCap())
        why = "with damage " + std::to_string(damage);
    else if (weaponID >= InventoryController::kWeaponCount)
        why = "with weapon " + std::to_string(weaponID);
    else if (isHeadShot > 1)
        why = "with head-shot flag " + std::to_string(isHeadShot);
    if (!why.empty()) {
        engine::Log::Warning("NetPlayer: \"TakeDamage\" from actor " +
                             std::to_string(info.senderActor) + " " + why + ", dropped");
        return;
    }
    ApplyDamage(damage, ID, weaponID, isHeadShot);
}

// Armour absorbs the damage first and only the overflow reaches health. The result then goes out
// as one of two messages: OnHealthChanged for a death, or HitEffect for a hit survived.
void NetPlayer::ApplyDamage(int damage, int ID, uint8_t weaponID, uint8_t isHeadShot) {
    net::NetworkView* view = networkView();
    // Respawn protection is tested here rather than in TakeDamage, so a direct call respects it
    // too.
    if (!view || !IsMine() || !PC || PC->m_IsProtected) return;
    // Back from hundredths to points: 2550 becomes 25.5.
    const float d = static_cast<float>(damage) / 100;
    if (m_Armor > 0) {
        const float rest = m_Armor - d;
        // With armour 10 and damage 25.5 the rest is -15.5. Armour ends at 0 and adding the
        // negative rest takes health from 100 to 84.5.
        if (rest < 0) {
            m_Armor = 0;
            m_Health += rest;
        } else {
            m_Armor = rest;
        }
    } else {
        m_Health -= d;
    }
    const int attacker = ActorOfView(ID);
    script::Events::Log("damage",
                        {{"attacker", attacker}, {"victim", OwnerActor()}, {"amount", d}});
    // OnHealthChanged clears m_IsVisible, so a hit that lands after the death was handled does not
    // announce a second one. The return skips the hit marker and the direction arrow.
    if (m_Health <= 0 && m_IsVisible) {
        view->RPC("OnHealthChanged", net::RpcTarget::All, int32_t(ID), weaponID, isHeadShot);
        return;
    }
    view->RPC("HitEffect", net::RpcTarget::All);
    net::NetworkView* from = net::Network::FindView(ID);
    PlayerHud* hud = Hud();
    if (!from || !hud) return;
    engine::Vector3 v = from->transform().Position() - transform().Position();
    engine::Vector3 f = transform().Forward();
    // Height is dropped from both vectors, so an attacker above or below does not tilt the angle.
    v.y = f.y = 0;
    const float angle =
        AngleOffAroundAxis(v.Normalized(), f.Normalized(), engine::Vector3::up()) * 57.295776f;
    // The angle is in degrees by now; the factor above is 180 divided by pi.
    hud->ShowHitDir(angle);
    hud->ShowHit();
}

// Signed angle in radians of v around axis, measured from behind _forward. With up as the axis and
// _forward along +z, an attacker straight behind gives 0, one to the right a quarter turn, one to
// the left minus a quarter turn, and one ahead a half turn.
float NetPlayer::AngleOffAroundAxis(engine::Vector3 v, engine::Vector3 _forward,
                                    engine::Vector3 axis) {
    const engine::Vector3 right = engine::Vector3::Cross(axis, _forward);
    const engine::Vector3 back = engine::Vector3::Cross(right, axis) * -1.0f;
    return std::atan2(engine::Vector3::Dot(v, right), engine::Vector3::Dot(v, back));
}

void NetPlayer::HitEffect() {
    if (!InventoryController::m_PlayerData || !SoundEffectsOn() || !PC) return;
    if (PC->m_HitSource && !PC->m_HitSounds.empty()) {
        const int i = engine::Random::Range(0, static_cast<int>(PC->m_HitSounds.size()));
        PC->m_HitSource->PlayOneShot(PC->m_HitSounds[static_cast<size_t>(i)]);
    }
    // The victim's own client shows the hit on its HUD from ApplyDamage, so the particles are for
    // the other clients.
    if (!IsMine() && PC->m_HitPS) PC->m_HitPS->Play();
}

// The counters as this client has them, each time they change.
void NetPlayer::LogScore() {
    if (!script::Events::Enabled()) return;
    const int kills = KillCount(), points = PointCount();
    // Compared with the values logged last, so repeated calls without a change write nothing.
    if (kills == m_LoggedKills && points == m_LoggedPoints) return;
    m_LoggedKills = kills;
    m_LoggedPoints = points;
    script::Events::Log("score", {{"actor", OwnerActor()}, {"kills", kills}, {"points", points}});
}

// Remembers when this player last hit the given actor. SetKillerToUI looks the time up before it
// credits a kill, and a newer hit replaces the older time.
void NetPlayer::NoteHit(int victimActor) {
    if (victimActor != 0) m_HitActors[victimActor] = net::Network::Time();
}

// --- death ----------------------------------------------------------------------------------

void NetPlayer::OnHealthChanged(int32_t killerID, uint8_t weaponID, uint8_t isHeadShot) {
    // A player already hidden is already dead, so a repeated message has no effect until OnRespawn
    // shows the player again.
    if (!networkView() || !m_IsVisible) return;
    m_Health = 0;
    m_Armor = 0;
    SetVisibility(false);
    script::Events::Log("death", {{"actor", OwnerActor()}, {"killer", ActorOfView(killerID)}});
    if (PC && PC->m_HitSource && SoundEffectsOn())
        PC->m_HitSource->PlayOneShot(audio::AudioClips::Get("Death"));
    // The other clients leave a body where the player fell and stop there. Score, feed and pickup
    // are handled once, by the victim's client in Died.
    if (!IsMine()) {
        if (PC && !PC->m_DeadPlayer.empty() && engine::Templates::Has(PC->m_DeadPlayer))
            engine::Object::Instantiate(PC->m_DeadPlayer, transform().Position(),
                                        transform().Rotation());
        return;
    }
    Died(killerID, weaponID, isHeadShot);
}

// The one-time consequences of a death, run on the victim's client. Everything that needs the
// place of death, the grenade throw and the pickup position, happens before the Teleport coroutine
// started at the end moves the player.
void NetPlayer::Died(int killerID, uint8_t weaponID, uint8_t isHeadShot) {
    net::NetworkView* view = networkView();
    net::NetworkView* killerView = net::Network::FindView(killerID);
    NetPlayer* killer = PlayerOf(killerView);
    // A killer id equal to the own view means no other player did it. The id still resolves to a
    // view and a player, so the flag is needed to withhold the kill.
    const bool isZone = killerID == view->viewID();
    std::string killerName, rank = "0";
    int kills = 0, deaths = 0, flag = 0;
    if (killerView && PC && PC->m_WeaponController) {
        WeaponController& wc = *PC->m_WeaponController;
        // The throw leaves from here, before the body moves to its spawn point.
        if (wc.m_CurrentWeaponID == WeaponController::kGrenadeID && PC->m_Camera) {
            wc.FireGrenade(&PC->m_Camera->transform());
            WeaponBase* grenade = wc.Weapon(WeaponController::kGrenadeID);
            // A throw still waiting for its delayed EndFire is finished now. The timer is
            // cancelled first, so EndFire does not run again later.
            if (grenade && grenade->IsInvoking("EndFire")) {
                grenade->CancelInvoke("EndFire");
                grenade->EndFire();
            }
        }
        // The point goes to the side opposite the victim: a Blue victim scores for Red, and a
        // victim with any other team value scores for Blue.
        if (IsMode(GameType::TeamFight))
            Mode()->IncreaseTeamScore(TeamMember() == static_cast<int>(Team::Blue) ? Team::Red
                                                                                   : Team::Blue);
        if (killer) {
            // The victim watches its killer, or in the battle royale its own fallen body.
            PlayerController* watch = IsMode(GameType::PUBG) ? PC : killer->PC;
            if (watch && watch->m_KillCamera) watch->m_KillCamera->SetActive(true);
            // A death by the zone, or by the own hand, is nobody's kill.
            if (!isZone) killer->OnKilledPlayer();
            rank = std::to_string(killer->Rank());
            kills = killer->KillCount();
            deaths = killer->DeathCount();
            // The flag index is found from the texture on the killer's flag material and stays 0
            // when the flag or the item container is missing.
            if (killer->PC && killer->PC->m_Flag && ItemContainer::m_Instance)
                flag = ItemContainer::m_Instance->GetFlagIndex(
                    killer->PC->m_Flag->material().mainTexture);
            if (net::NetworkView* kv = killer->networkView())
                if (const net::Player* owner = kv->Owner()) killerName = owner->nickName;
        }
        const auto& profile = InventoryController::m_PlayerData;
        // The message carries 16 bits, so an index outside that range is pinned to its end instead
        // of wrapping.
        const int16_t victimFlag =
            static_cast<int16_t>(std::clamp(profile ? profile->m_FlagID : 0, -32768, 32767));
        // Team 2 is sent when the killer's view has no player on it, and the clamp keeps the value
        // within the one byte of the message.
        const uint8_t killerTeam =
            static_cast<uint8_t>(std::clamp(killer ? killer->TeamMember() : 2, 0, 255));
        const std::string victimName = net::Network::NickName();
        // One call on each player's view: SetKillerToUI acts only on the copy its own client owns,
        // so each client updates its own HUD and the killer's client can credit itself.
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>()) {
            if (net::NetworkView* pv = p->networkView())
                pv->RPC("SetKillerToUI", net::RpcTarget::All, Bytes(killerName), Bytes(victimName),
                        weaponID, int32_t(killerID), killerTeam, isHeadShot, int16_t(flag),
                        victimFlag);
        }
        if (PlayerHud* hud = Hud()) {
            hud->ShowLeaderboard(false);
            hud->HideInGameMenu();
        }
        if (PC) PC->m_isZoom = false;
    }
    // Counted whoever killed: a killer who left does not undo the death.
    SetDeathCount(DeathCount() + 1);
    // The kill bonus is spawned through the lobby canvas's view, and the battle royale has none.
    net::NetworkView* lobby = net::Network::FindView(MapScenes::kLobbyCanvasViewId);
    if (lobby && !IsMode(GameType::PUBG)) {
        const std::array<int, 3> at = GameProps::Vector3ToIntArray(transform().Position());
        // View id plus a running number keeps the names of drops apart, both between players and
        // between deaths: view 1001 with the counter at 2 sends "1001_2".
        const std::string name =
            std::to_string(view->viewID()) + "_" + std::to_string(m_KillPickupCount);
        lobby->RPC("SpawnKillBonusItem", net::RpcTarget::All, uint8_t(engine::Random::Range(0, 3)),
                   net::IntArray(at.begin(), at.end()), Bytes(name));
        ++m_KillPickupCount;
    }
    StartCoroutine(
        Teleport(killer ? killerName : std::string(), weaponID, rank, kills, deaths, flag, isZone));
}

// Called by Died on the killer's copy, so OwnerActor is the killer although the code runs on the
// victim's client.
void NetPlayer::OnKilledPlayer() {
    PropertyCounter::Raise(OwnerActor(), KillCountProperty, 1);
}

// Shows the death menu, then moves the hidden player to its next spawn point while it waits. The
// strings are taken by value because the coroutine outlives the locals of Died.
engine::Routine NetPlayer::Teleport(std::string ownerName, int WeaponID, std::string _Rank,
                                    int _KillCount, int _DeathCount, int _Flag, bool _IsZone) {
    co_await engine::NextFrame{};
    if (PlayerHud* hud = Hud())
        hud->ShowDieMenu(ownerName, WeaponID, _Rank, _KillCount, _DeathCount, _Flag, _IsZone);
    // In the battle royale the player stays where it fell.
    if (IsMode(GameType::PUBG)) co_return;
    GameMode* mode = Mode();
    engine::Transform* point =
        mode ? mode->GetSpawnPoint(static_cast<Team>(TeamMember())) : nullptr;
    // Without a mode or a spawn point the player also stays in place.
    if (!point) co_return;
    transform().SetPosition(point->Position());
    transform().SetRotation(point->LocalRotation());
}

// --- kill credit ----------------------------------------------------------------------------

int NetPlayer::StreakBonus(int killsThisLife) {
    // The first kill of a life earns 0, the second 1, the third 2, up to kMaxStreakBonus.
    return std::clamp(killsThisLife - 1, 0, kMaxStreakBonus);
}

void NetPlayer::SetKillerToUI(net::ByteArray killer, net::ByteArray victim, uint8_t weaponID,
                              int32_t killerID, uint8_t killerTeam, uint8_t isHeadShot,
                              int16_t killerFlag, int16_t victimFlag,
                              const net::MessageInfo& info) {
    // The message reaches every copy of this player; only the copy on its own client acts.
    if (!IsMine()) return;
    // Only a client whose own player has just died announces a death, under its own name.
    NetPlayer* dead = nullptr;
    // Looks up the sender's own player, the one said to have died.
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
        if (p->OwnerActor() == info.senderActor) dead = p;
    const std::string victimName = Ascii(victim);
    // Relies on OnHealthChanged having hidden the victim here first: Died announces the kill only
    // after that message went out. A victim still visible, a name that differs from the sender's
    // or an unknown weapon drops the announcement.
    if (!dead || dead->m_IsVisible || !info.sender || info.sender->nickName != victimName ||
        weaponID >= InventoryController::kWeaponCount) {
        engine::Log::Warning("NetPlayer: \"SetKillerToUI\" from actor " +
                             std::to_string(info.senderActor) +
                             " whose player did not die, dropped");
        return;
    }
    net::NetworkView* own = networkView();
    // A death by the own hand or the zone carries the victim's own view id; comparing actors keeps
    // it from being credited.
    const bool mine = own && killerID == own->viewID() && info.senderActor != OwnerActor();
    if (mine) {
        auto hit = m_HitActors.find(info.senderActor);
        // NoteHit must have stamped this victim no longer than kCreditWindow ago, the limit itself
        // included. A refused credit still reaches the feed below.
        if (hit != m_HitActors.end() && net::Network::Time() - hit->second <= kCreditWindow) {
            CreditKill(weaponID, isHeadShot);
        } else {
            engine::Log::Warning("NetPlayer: kill credit from actor " +
                                 std::to_string(info.senderActor) +
                                 ", whom this player did not hit, refused");
        }
    }
    if (IsMode(GameType::PUBG) && !m_IsFirstKill) m_IsFirstKill = true;
    const int killerActor = ActorOfView(killerID);
    script::Events::Log("kill", {{"killer", killerActor},
                                 {"victim", info.senderActor},
                                 {"weapon", int(weaponID)},
                                 {"head", isHeadShot != 0}});
    if (PlayerHud* hud = Hud())
        hud->SetKiller(Ascii(killer), victimName, weaponID, killerTeam, killerFlag, victimFlag);
}

// The rewards of one kill, on the killer's client. The streak is raised before the bonus is worked
// out, so the bonus already includes this kill. A head shot pays kHeadShotPoints in place of
// kKillPoints, not on top of them.
void NetPlayer::CreditKill(uint8_t weaponID, uint8_t isHeadShot) {
    ++m_KillCountPerLife;
    PlayerHud* hud = Hud();
    if (hud) hud->SetKillInfo(m_KillCountPerLife);
    const int bonus = StreakBonus(m_KillCountPerLife);
    int points = kKillPoints;
    if (isHeadShot) {
        CountStat(AchievementType::headshot);
        CountMission(MissionsController::kHeadShot);
        points = kHeadShotPoints;
    }
    // The counter gets the sum, while the HUD line below gets the two parts to show them
    // separately.
    PropertyCounter::Raise(OwnerActor(), PointCountProperty, points + bonus);
    if (hud) hud->SetPointToUI(points, bonus, isHeadShot != 0, false);
    CountMission(MissionsController::kKill);
    CountMission(MissionsController::kWeaponKill, weaponID);
    CountStat(AchievementType::killCount);
    WeaponController* wc = PC ? PC->m_WeaponController : nullptr;
    // The weapon is looked up on this client's own controller; a slot without a weapon there
    // simply adds no demolition count.
    if (WeaponBase* w = wc ? wc->Weapon(weaponID) : nullptr)
        if (w->m_WeaponType == WeaponType::Grenade || w->m_WeaponType == WeaponType::Premium)
            CountStat(AchievementType::demolition);
}

// --- respawn --------------------------------------------------------------------------------

void NetPlayer::Respawn() {
    if (!IsMine()) return;
    // The streak lasts one life, so it is reset here, before the message that brings the player
    // back.
    m_KillCountPerLife = 0;
    if (net::NetworkView* view = networkView()) view->RPC("OnRespawn", net::RpcTarget::All);
}

// Runs on every copy. Protection goes up before the body is shown, and Blink takes it down again.
void NetPlayer::OnRespawn() {
    if (IsMine() && PC) {
        PC->Respawn();
        SetArmorBoost();
    }
    if (PC) PC->m_IsProtected = true;
    SetVisibility(true);
    m_Health = kMaxHealth;
    script::Events::Log("respawn", {{"actor", OwnerActor()}});
    StartCoroutine(Blink(kProtectionBlinks));
}

// Flickers the body and ends the protection after _Count waits of kBlinkStep. The owner's client
// has nothing to flicker but runs the same timer, because ApplyDamage reads m_IsProtected there.
engine::Routine NetPlayer::Blink(int _Count) {
    // A later respawn's blink takes over from this one.
    const int run = ++m_BlinkRun;
    engine::GameObject* body = IsMine() ? nullptr : [this]() -> engine::GameObject* {
        const auto& kids = transform().Children();
        return kids.size() > 1 ? &kids[1]->gameObject() : nullptr;
    }();
    std::vector<engine::Renderer*> meshes;
    if (body) meshes = body->GetComponentsInChildren<engine::Renderer>(true);
    bool shown = true;
    for (;;) {
        shown = !shown;
        for (engine::Renderer* r : meshes) r->SetEnabled(shown);
        if (_Count <= 0) break;
        --_Count;
        co_await engine::Seconds{kBlinkStep};
        // A newer blink is running and now owns both the renderers and the protection, so this one
        // leaves them alone.
        if (run != m_BlinkRun) co_return;
    }
    // An even count leaves the loop with the meshes off: 2 gives off, on, off. They are switched
    // on here whatever the count.
    for (engine::Renderer* r : meshes) r->SetEnabled(true);
    if (PC) PC->m_IsProtected = false;
}

void NetPlayer::SetVisibility(bool visible) {
    // m_IsVisible doubles as the alive flag for the damage and death code, so it changes only
    // here, together with what is shown.
    if (visible == m_IsVisible) return;
    m_IsVisible = visible;
    if (PC && PC->m_CharacterController) PC->m_CharacterController->SetEnabled(visible);
    const auto child = [](engine::GameObject* go, size_t i) -> engine::GameObject* {
        if (!go) return nullptr;
        const auto& kids = go->transform().Children();
        return i < kids.size() ? &kids[i]->gameObject() : nullptr;
    };
    // The objects are found by position: the owner's first-person view is the first child three
    // levels down, the body others see is child 1, the same one Blink flickers. Reordering the
    // children breaks both.
    if (IsMine()) {
        if (engine::GameObject* fps = child(child(child(&gameObject(), 0), 0), 0))
            fps->SetActive(visible);
    } else if (engine::GameObject* body = child(&gameObject(), 1)) {
        body->SetActive(visible);
    }
}

// --- pickups and captures -------------------------------------------------------------------

void NetPlayer::SendKillPickup(const std::string& _ItemName, int _Type) {
    if (!IsMine()) return;
    // The order is that of _Type: 0 ammo, 1 heal, 2 armour. The missions number the same pickups
    // differently (2, 0, 1), so the two must not be mixed.
    static constexpr const char* kCalls[] = {"OnAmmo", "OnHeal", "OnArmor"};
    if (_Type < 0 || _Type > 2) return;
    if (net::NetworkView* view = networkView())
        view->RPC(kCalls[_Type], net::RpcTarget::All, Bytes(_ItemName));
}

// Finds the drop by name and marks it picked on this client. When no drop has the name it returns
// false, and the callers then give no reward.
bool NetPlayer::OnKillDrop(const net::ByteArray& name, const char* call) {
    // Among the drops only: a name never reaches another object of the scene.
    KillPickUp* drop = KillPickUp::Find(Ascii(name));
    if (!drop) {
        engine::Log::Warning(std::string("NetPlayer: \"") + call + "\" names no kill drop \"" +
                             Ascii(name) + "\", ignored");
        return false;
    }
    drop->Picked();
    return true;
}

void NetPlayer::OnAmmo(net::ByteArray name) {
    // The drop is handled before the ownership test because every client has to mark it picked.
    // With the two swapped, it would stay unpicked on the other clients.
    if (!OnKillDrop(name, "OnAmmo") || !IsMine()) return;
    CountStat(AchievementType::ammo);
    CountMission(MissionsController::kKillDropPickUp, 2);
    if (PC) PC->AddAmmo();
}

void NetPlayer::OnHeal(net::ByteArray name) {
    if (!OnKillDrop(name, "OnHeal") || !IsMine()) return;
    CountStat(AchievementType::medkit);
    CountMission(MissionsController::kKillDropPickUp, 0);
    const auto& drops = InventoryController::m_PickUp;
    // Entry 0 of the pickup table holds the heal amount; an empty table heals nothing.
    const float bonus = drops.empty() ? 0 : static_cast<float>(drops[0].m_BonusAmount);
    // Healing stops at kMaxHealth, so a bonus larger than the missing health is cut.
    m_Health = std::clamp(m_Health + bonus, 0.0f, kMaxHealth);
}

void NetPlayer::OnArmor(net::ByteArray name) {
    if (!OnKillDrop(name, "OnArmor") || !IsMine()) return;
    CountStat(AchievementType::armor);
    CountMission(MissionsController::kKillDropPickUp, 1);
    const auto& drops = InventoryController::m_PickUp;
    // The armour amount is entry 2, so the table needs at least three entries; a shorter one adds
    // nothing.
    const float bonus = drops.size() < 3 ? 0 : static_cast<float>(drops[2].m_BonusAmount);
    m_Armor = std::clamp(m_Armor + bonus, 0.0f, kMaxArmor);
}

void NetPlayer::FlagCapture(uint8_t point) {
    if (!IsMine()) return;
    // The last argument selects the flag icon, and a bonus of 0 leaves the bonus out of the text.
    if (PlayerHud* hud = Hud()) hud->SetPointToUI(point, 0, false, true);
    CountMission(MissionsController::kFlagCapture);
}
