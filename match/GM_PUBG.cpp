/*
 * Runs a battle royale match from the lobby wait to the winner. The master client sends the zone
 * centre and a seed, from which each client lays out the same boxes. GameModeUpdate closes the
 * room shortly before the lobby time ends, calls StartFight once it has passed, and from then on
 * counts the living. The zone advances in a loop: a timer calls CallResizing, the master's
 * StartResizing reaches all clients, and that sets the next timer. KillerSphereStage is the state
 * they share; it runs one ahead of the stage to be played.
 */
#include "match/GM_PUBG.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameProps.h"
#include "match/GameModeManager.h"
#include "match/ItemCreatorForPubg.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "match/WeaponSpawnPointParent.h"
#include "platform/anim/animator.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"

float GM_PUBG::TotalRoundTime = 300;

namespace {

int ActorOf(NetPlayer* p) {
    return p ? p->OwnerActor() : 0;
}

}  // namespace

void GM_PUBG::Awake() {
    // Static, so a value from an earlier match would survive the scene load. -1 means undecided;
    // StartFight sets 1 with enough players and 0 for one alone.
    GameProps::m_EnoughPlayer = -1;
    GameMode::Awake();
}

// Invoke, IsInvoking and CancelInvoke find these methods by name, so the strings here and at those
// calls must match.
void GM_PUBG::BindMethods(engine::MethodTable& table) {
    table.Add("AddPlayersToList", &GM_PUBG::AddPlayersToList);
    table.Add("CallResizing", &GM_PUBG::CallResizing);
    table.Add("EndMatch", &GM_PUBG::EndMatch);
    table.Add("ConfirmWinner", &GM_PUBG::ConfirmWinner);
}

void GM_PUBG::BindRpcs(net::RpcTable& table) {
    table.Add("TranslateSphere", &GM_PUBG::TranslateSphere, net::SentBy::MasterClient);
    table.Add("StartResizing", &GM_PUBG::StartResizing, net::SentBy::MasterClient);
}

bool GM_PUBG::IsFightStarted() const {
    return GameProps::m_EnoughPlayer == 1;
}

// Only the lobby wait is timed; once the fight has started, the clock no longer ends the round.
bool GM_PUBG::IsRoundFinished() const {
    return !HasMatchStarted && HasLobbyTimePassed();
}

engine::Transform* GM_PUBG::GetSpawnPoint(Team) {
    // Ground points serve the lobby, air points the drop, so HasMatchStarted has to be set before
    // players are respawned.
    return PickRandom(HasMatchStarted ? AirSpawnPoints : SpawnPoints);
}

bool GM_PUBG::HasLobbyTimePassed(float& _TimePassed) const {
    _TimePassed = 0;
    const net::Room* room = net::Network::CurrentRoom();
    if (room) {
        // An "ST" of -1 or less is no round: no elapsed time at all.
        std::optional<double> start = RoomProperty::StartTime.Read(room->customProperties);
        if (start && *start > 0) _TimePassed = static_cast<float>(net::Network::Time() - *start);
    }
    return _TimePassed >= TotalRoundTime;
}

// Time from the round's start to the next shrink: the lobby wait plus the first KillerSphereStage
// delays. At stage 1 with delays 60 and 40 that is 300 + 60 = 360. The min keeps the sum inside
// the list after the last stage.
float GM_PUBG::GetSphereTimePassed() const {
    float t = TotalRoundTime;
    const size_t stages =
        std::min(m_TimeForSphereResize.size(), static_cast<size_t>(std::max(KillerSphereStage, 0)));
    for (size_t i = 0; i < stages; ++i) t += m_TimeForSphereResize[i];
    return t;
}

void GM_PUBG::OnSetup() {
    if (HasMatchStarted) return;
    m_PhotonView = networkView();
    if (!net::Network::InRoom()) return;
    TimedSetup(TotalRoundTime);
    // The layout goes out once: it is buffered, and only the first is taken anyway.
    if (!net::Network::IsMasterClient() || m_SphereTranslated) return;
    // Only the master draws the centre and seed; buffering the call gives players who join later
    // the same layout.
    const float x = engine::Random::Range(m_XRanomPosForSphere.x, m_XRanomPosForSphere.y);
    const float z = engine::Random::Range(m_ZRanomPosForSphere.x, m_ZRanomPosForSphere.y);
    if (m_PhotonView)
        m_PhotonView->RPC("TranslateSphere", net::RpcTarget::AllBuffered, x, z,
                          int32_t(engine::Random::Range(0, kLayoutSeeds)));
}

void GM_PUBG::CloseRoom4Spawn() {
    engine::Log::Info("Closing");
    IsRoomClosed = true;
    net::Network::GetClient().SetRoomOpen(false);
}

void GM_PUBG::AddPlayersToList() {
    engine::Log::Info("Cearting List Of Players");
    std::vector<engine::Ref<NetPlayer>> players;
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>()) players.emplace_back(p);
    m_Players = std::move(players);
}

void GM_PUBG::GameModeUpdate() {
    if (GameModeManager::CurrentGamemode() != this) return;
    const bool started = HasRoundStarted();
    float t = 0;
    const bool passed = HasLobbyTimePassed(t);
    // Without a room or a start time t stays 0, so the full lobby time remains and the room is not
    // closed early.
    if (TotalRoundTime - t < kCloseBeforeStart && !IsRoomClosed) CloseRoom4Spawn();
    if (started && passed && !HasMatchStarted) {
        StartFight();
        return;
    }
    // Counting goes on after the finish while ConfirmWinner is pending, so a survivor's late death
    // can still cancel the win.
    if (HasMatchStarted && (!HasMatchFinished || IsInvoking("ConfirmWinner"))) CountAlivePlayers();
}

void GM_PUBG::StartFight() {
    // One player alone leaves once; the leave takes a few frames to go through.
    if (m_LeavingAlone) return;
    const net::Room* room = net::Network::CurrentRoom();
    const int n = room ? room->PlayerCount() : 0;
    // With one player this stays false and GameModeUpdate would call again on later updates, which
    // is why m_LeavingAlone stops a second leave.
    HasMatchStarted = n > 1;
    GameProps::m_EnoughPlayer = n > 1 ? 1 : 0;
    PlayerCountOnMatchStart = n;
    script::Events::Log("br", {{"stage", -1}, {"alive", n}, {"started", n > 1}});
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>()) {
        // Each client sends the spawn call for its own player only; sending for all would spawn
        // everyone once per client.
        if (!p->IsMine()) continue;
        if (n <= 1) {
            m_LeavingAlone = true;
            p->LeaveRoom();
            return;
        }
        if (net::NetworkView* view = p->networkView()) view->RPC("PUBGSPawn", net::RpcTarget::All);
    }
    if (n <= 1) {
        // No own player to leave with: the room is left all the same.
        m_LeavingAlone = true;
        net::Network::GetClient().LeaveRoom();
        return;
    }
    // Set on every client, though only the master sends when it fires, so a client that has become
    // master by then carries the zone on.
    if (!IsInvoking("CallResizing") && !m_TimeForSphereResize.empty())
        Invoke("CallResizing", m_TimeForSphereResize[0]);
}

void GM_PUBG::CountAlivePlayers() {
    // No list has been taken yet, which is not the same as nobody being alive; going on would end
    // the match at once.
    if (!m_Players) return;
    int alive = 0;
    NetPlayer* survivor = nullptr;
    for (const engine::Ref<NetPlayer>& ref : *m_Players) {
        NetPlayer* p = ref.Get();
        if (!p || !p->m_IsVisible) continue;
        ++alive;
        survivor = p;
    }
    // KillerSphereStage - 2 is the last stage played: -1 while the counter is at 1, as in
    // StartFight's event, and 0 after the first shrink.
    if (alive != m_AlivePlayers)
        script::Events::Log("br", {{"stage", KillerSphereStage - 2}, {"alive", alive}});
    m_AlivePlayers = alive;
    if (HasMatchFinished) {
        // The last deaths in flight: when they take the survivor too, nobody won.
        if (alive == 0) {
            CancelInvoke("ConfirmWinner");
            ConfirmWinner();
        }
        return;
    }
    if (alive > 1) return;
    // With nobody left survivor is null and the winner is actor 0.
    m_WinnerActor = ActorOf(survivor);
    m_OwnSurvivor = alive == 1 && survivor && survivor->IsMine();
    if (m_OwnSurvivor) {
        // The others' deaths reach here after the fact: this player's own zone tick may
        // have come in the same instant. The match, zone and all, goes on for the grace.
        if (!IsInvoking("EndMatch")) Invoke("EndMatch", kLastDeathGrace);
        return;
    }
    // Nobody is left, or the survivor is another client's player. A pending grace of the own
    // player is dropped, so its death ends the match now.
    CancelInvoke("EndMatch");
    EndMatch();
}

void GM_PUBG::EndMatch() {
    if (HasMatchFinished) return;
    HasMatchFinished = true;
    // A shrink timer still running would otherwise start another stage after the end.
    CancelInvoke("CallResizing");
    engine::Application::SetCursorLock(engine::CursorLockMode::None);
    engine::Application::SetCursorVisible(true);
    // The survivor plays on for the grace on its own client, then its death has to get here.
    if (m_AlivePlayers == 1 && !m_OwnSurvivor) {
        Invoke("ConfirmWinner", kLastDeathGrace + kDeathNewsDelay);
    } else {
        ConfirmWinner();
    }
}

void GM_PUBG::ConfirmWinner() {
    if (m_AlivePlayers == 0) m_WinnerActor = 0;
    if (m_WinnerConfirmed) return;
    m_WinnerConfirmed = true;
    script::Events::Log("br", {{"stage", KillerSphereStage - 2},
                               {"alive", m_AlivePlayers},
                               {"finished", true},
                               {"winner", m_WinnerActor}});
}

void GM_PUBG::TranslateSphere(float x, float z, int32_t _PointsCountSeed) {
    // The layout is laid once a match: a second call would stack boxes and reseed.
    if (m_SphereTranslated) {
        engine::Log::Warning("GM_PUBG: a second \"TranslateSphere\" ignored");
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(z)) {
        engine::Log::Warning("GM_PUBG: \"TranslateSphere\" with no finite centre ignored");
        return;
    }
    m_SphereTranslated = true;
    if (m_Sphere) {
        const engine::Vector3 p = m_Sphere->transform().LocalPosition();
        m_Sphere->transform().SetLocalPosition({x, p.y, z});
    }
    // A generator of its own: the shared one keeps drawing differently on every client.
    engine::RandomGenerator random(_PointsCountSeed);
    // From here each draw must happen in the same order on every client. The box count, each
    // weapon count and the draws inside SpawnWeapon all affect the sequence, so a difference in
    // one changes all that follows.
    const std::vector<int> boxes = DrawBoxes(random, static_cast<int>(m_WeaponSpawnPoints.size()));
    for (int b : boxes) {
        ItemCreatorForPubg* box = m_WeaponSpawnPoints[static_cast<size_t>(b)];
        const int weapons = box && box->m_Owner ? box->m_Owner->WeaponCount() : 0;
        const int id = DrawWeapon(random, weapons);
        if (box && id >= 0) box->SpawnWeapon(id, random);
    }
    script::Events::Log("layout", {{"seed", _PointsCountSeed}, {"boxes", int(boxes.size())}});
}

std::vector<int> GM_PUBG::DrawBoxes(engine::RandomGenerator& random, int boxCount) {
    // Range excludes its upper bound, hence the + 1. Capping at boxCount lets the loop below end,
    // since it redraws until it has that many different boxes.
    const int count = std::min(random.Range(kMinFilledBoxes, kMaxFilledBoxes + 1), boxCount);
    std::vector<int> drawn;
    std::vector<bool> taken(static_cast<size_t>(std::max(boxCount, 0)), false);
    while (static_cast<int>(drawn.size()) < count) {
        const int b = random.Range(0, boxCount);
        if (taken[static_cast<size_t>(b)]) continue;
        taken[static_cast<size_t>(b)] = true;
        drawn.push_back(b);
    }
    return drawn;
}

int GM_PUBG::DrawWeapon(engine::RandomGenerator& random, int weaponCount) {
    if (weaponCount <= 0) return -1;
    int id = random.Range(0, weaponCount);
    if (id == kWeaponNeverInBox) {
        // The redraw takes only ids above the barred one; when there are none, the box stays
        // empty.
        if (weaponCount <= kWeaponNeverInBox + 1) return -1;
        id = random.Range(kWeaponNeverInBox + 1, weaponCount);
    }
    return id;
}

void GM_PUBG::CallResizing() {
    if (!net::Network::IsMasterClient() || !m_PhotonView) return;
    const int stage = KillerSphereStage - 1;
    // The stage travels as one byte, so a value outside 0 to 255 would arrive as a different
    // stage.
    if (stage < 0 || stage > 255) return;
    m_PhotonView->RPC("StartResizing", net::RpcTarget::All, static_cast<uint8_t>(stage));
}

void GM_PUBG::StartResizing(uint8_t _ID) {
    // Only the next stage, and only one the zone has: a stray call neither skips nor
    // counts past the delays.
    const int stages = static_cast<int>(m_TimeForSphereResize.size());
    if (_ID != KillerSphereStage - 1 || _ID >= stages) {
        engine::Log::Warning("GM_PUBG: zone stage " + std::to_string(int(_ID)) +
                             " refused; next is " + std::to_string(KillerSphereStage - 1));
        return;
    }
    if (m_Sphere)
        if (auto* animator = m_Sphere->GetComponent<anim::Animator>())
            animator->Play(std::to_string(int(_ID)));
    if (m_Players) {
        for (const engine::Ref<NetPlayer>& ref : *m_Players) {
            NetPlayer* p = ref.Get();
            if (!p || !p->networkView() || !p->IsMine()) continue;
            if (p->PC && p->PC->m_PlayerCanvasController)
                p->PC->m_PlayerCanvasController->PlayUISphereResize(_ID);
        }
    }
    script::Events::Log("br", {{"stage", int(_ID)}, {"alive", m_AlivePlayers}});
    // Reads the delay before the counter moves: for _ID 0 KillerSphereStage is still 1, so delay 1
    // times the next stage. The last stage sets no timer, which keeps the index inside the list.
    if (_ID < stages - 1 && !HasMatchFinished)
        Invoke("CallResizing", m_TimeForSphereResize[static_cast<size_t>(KillerSphereStage)]);
    ++KillerSphereStage;
}
