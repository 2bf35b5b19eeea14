/*
 * Runs one side's flag as a small state machine: at home, carried, or lying where it was dropped.
 * A touch arrives through the base class and is judged in the pickup call, which sets the carrier
 * and hides the flag's mesh. The late update then moves the flag with its carrier and, on the
 * master client, sends the drop, return or capture that ends the state. Those calls change state
 * on every client that runs them, so m_Carried, m_CarryingPlayer and m_ReturnTimer must change
 * together.
 */
#include "match/PickupFlag.h"

#include "match/DecalIcon.h"
#include "match/GameModeManager.h"
#include "platform/net/network.h"
#include "platform/physics/physics.h"
#include "platform/render/figure_builder.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"

// The base binds "OnPickup" to a virtual method, so the call reaches this class's own
// OnPickupCall. "EnablFlag" has no sender restriction because each client sends it from its own
// Start.
void PickupFlag::BindRpcs(net::RpcTable& table) {
    PickupBase::BindRpcs(table);
    table.Add("EnablFlag", &PickupFlag::EnablFlag);
    // Decisions of the master client. A buffered replay is judged by what its sender was
    // when it sent it, so a joiner still runs those of an earlier master.
    table.Add("OnDrop", &PickupFlag::OnDrop, net::SentBy::MasterClient);
    table.Add("OnReturn", &PickupFlag::OnReturn, net::SentBy::MasterClient);
    table.Add("OnCapture", &PickupFlag::OnCapture, net::SentBy::MasterClient);
}

// Null until that flag's Start has run, or once it is gone; callers must check.
PickupFlag* PickupFlag::GetFlag(::Team team) {
    return team == ::Team::Blue ? BlueFlag.Get() : RedFlag.Get();
}

::Team PickupFlag::GetOtherTeam(::Team team) {
    return team == ::Team::Blue ? ::Team::Red : ::Team::Blue;
}

// An exact comparison works because a return and a capture write m_HomePosition back unchanged; a
// flag dropped even slightly off its base is not home.
bool PickupFlag::IsHome() const {
    return transform().Position() == m_HomePosition;
}

void PickupFlag::SendToAll(const char* name) {
    // Each of these carries the flag's whole state: the latest one replaces the others.
    if (net::NetworkView* view = networkView()) view->RPC(name, net::RpcTarget::AllBufferedLatest);
}

// Reads the carrier at the moment of the call, so callers log before or after clearing it on
// purpose: "captured" still names the scorer, while "dropped" reports carrier 0.
void PickupFlag::Log(const char* state) {
    NetPlayer* carrier = m_CarryingPlayer.Get();
    script::Events::Log("flag", {{"side", static_cast<int>(Team)},
                                 {"state", state},
                                 {"carrier", carrier ? carrier->OwnerActor() : 0}});
}

void PickupFlag::Awake() {
    // Before any call: a joiner's replayed "OnReturn" comes before the start.
    m_HomePosition = transform().Position();
}

void PickupFlag::Start() {
    (Team == ::Team::Blue ? BlueFlag : RedFlag) = this;
    // Only capture the flag turns the flags on; in other modes nothing is sent here.
    GameMode* mode = GameModeManager::CurrentGamemode();
    if (mode && mode->GetGamemodeType() == GameType::Flags)
        if (net::NetworkView* view = networkView())
            view->RPC("EnablFlag", net::RpcTarget::AllBufferedLatest, uint8_t(1));
}

// The collider goes with the mesh, so a hidden flag cannot be touched either.
void PickupFlag::ShowMesh(bool shown) {
    if (auto* r = gameObject().GetComponent<engine::Renderer>()) r->SetEnabled(shown);
    if (auto* c = gameObject().GetComponent<engine::MeshCollider>()) c->SetEnabled(shown);
}

// The argument decides only about mesh and collider; the icon and the pods are turned on for 0 as
// well. Callers must update m_Carried first: OnDrop clears it before passing 1, or the flag would
// stay hidden.
void PickupFlag::EnablFlag(uint8_t isActive) {
    if (auto* icon = gameObject().GetComponent<DecalIcon>()) icon->SetEnabled(true);
    // A carried flag stays on the carrier's back, also when a joiner's call turns it on.
    ShowMesh(isActive == 1 && !m_Carried);
    for (engine::GameObject* pod : engine::GameObject::FindGameObjectsWithTag("Pod"))
        if (auto* r = pod->GetComponent<engine::Renderer>()) r->SetEnabled(true);
}

bool PickupFlag::CanBePickedUpBy(NetPlayer* _player) {
    // A dead or hidden player lying on a flag it just dropped does not take it straight back.
    if (_player->Health() <= 0 || !_player->IsVisible()) return false;
    // Untouchable while carried, also in the frame it was taken, before it leaves its base.
    if (m_Carried) return false;
    // At home only the other side may take it. Away from home both sides may touch it: an enemy
    // carries it off, a player of its own side sends it back.
    if (IsHome()) return _player->TeamMember() != static_cast<int>(Team);
    return true;
}

void PickupFlag::OnPickupCall(int16_t viewId, const net::MessageInfo& info) {
    NetPlayer* player = PlayerOf(viewId);
    // Several clients may report the same touch; repeats for the present carrier change nothing.
    if (m_Carried && player && player == m_CarryingPlayer.Get()) return;
    const bool enemy = player && player->TeamMember() != static_cast<int>(Team);
    // The master's word replaces a carrier already set here. If this client first ran a touch by
    // player A and the master then names player B, B becomes the carrier.
    if (m_Carried && enemy && (info.role & net::kSenderWasMaster)) {
        OnPickup(player);
        return;
    }
    if (player && CanBePickedUpBy(player)) {
        OnPickup(player);
        return;
    }
    // Its own side at its base: nobody could have taken it.
    if (!net::Network::IsMasterClient() || (player && !enemy)) return;
    // A refused touch may already have been run by its sender and be the buffered call, so the
    // master sends its own state over it. A player who is gone counts as refused too.
    Restate();
}

void PickupFlag::Restate() {
    net::NetworkView* view = networkView();
    if (!view) return;
    // A flag lying away from home gets its full ReturnTime again, since OnDrop restarts the timer;
    // at home OnDrop leaves the timer off.
    if (!m_Carried) {
        view->RPC("OnDrop", net::RpcTarget::AllBufferedLatest,
                  net::Vector3(transform().Position()));
        return;
    }
    // A carrier that vanished is dropped by the next late update.
    NetPlayer* carrier = m_CarryingPlayer.Get();
    net::NetworkView* carrierView = carrier ? carrier->networkView() : nullptr;
    if (carrierView)
        view->RPC("OnPickup", net::RpcTarget::AllBufferedLatest, int16_t(carrierView->viewID()));
}

void PickupFlag::OnPickup(NetPlayer* _player) {
    // m_Carried is set before EnablFlag, and the position is stored at once so that a carrier who
    // vanishes before the next late update still leaves a place to drop the flag.
    if (_player->TeamMember() != static_cast<int>(Team)) {
        m_Carried = true;
        m_CarryingPlayer = _player;
        m_LastCarrierPosition = _player->transform().Position();
        m_ReturnTimer = -1;
        EnablFlag(0);
        ShowOnBack(*_player);
        Log("taken");
    } else if (!IsHome() && net::Network::IsMasterClient()) {
        // Each client gets here for a touch by the flag's own side, but the master alone answers,
        // so one return is sent.
        SendToAll("OnReturn");
    }
    PlaySound();
}

void PickupFlag::OnDrop(net::Vector3 position) {
    Release();
    m_Carried = false;
    m_CarryingPlayer = nullptr;
    transform().SetPosition(position);
    // IsHome reads the position set just above. Away from home the countdown starts at ReturnTime,
    // 15 seconds by default; -1 means no countdown.
    m_ReturnTimer = IsHome() ? -1 : ReturnTime;
    EnablFlag(1);
    Log(IsHome() ? "home" : "dropped");
}

// Moves the flag without touching the carrier state; if it is carried at that moment, the next
// late update puts it back on the carrier.
void PickupFlag::OnReturn() {
    transform().SetPosition(m_HomePosition);
    m_ReturnTimer = -1;
    Log("home");
}

void PickupFlag::ShowOnBack(NetPlayer& carrier) {
    // Drops the earlier copy first, so a change of carrier never leaves two behind. Without a
    // figure or a flag point the flag is still carried, just not shown.
    Release();
    if (!carrier.PC || !carrier.PC->m_ThirdPersonAnim) return;
    engine::GameObject& figure = carrier.PC->m_ThirdPersonAnim->gameObject();
    engine::Transform* at = render::FigureBuilder::Find(figure, render::FigureBuilder::kFlagPoint);
    const auto* mesh = gameObject().GetComponent<engine::Renderer>();
    if (!at || !mesh) return;
    engine::GameObject* go = engine::GameObject::Create("CarriedFlag");
    go->transform().SetParent(at, false);
    go->transform().SetLocalPosition({0, 0.35f, -0.05f});
    auto* look = go->AddComponent<engine::Renderer>();
    look->shape = engine::MeshShape::Box;
    look->size = {0.45f, 0.3f, 0.02f};
    // Shares the real flag's materials, so the copy has the colours of its side.
    look->materials = mesh->materials;
    engine::GameObject* pole = engine::GameObject::Create("CarriedFlagPole");
    // The pole hangs under the cloth and follows it; m_OnBack holds the cloth alone.
    pole->transform().SetParent(&go->transform(), false);
    pole->transform().SetLocalPosition({-0.22f, -0.1f, 0});
    auto* stick = pole->AddComponent<engine::Renderer>();
    stick->shape = engine::MeshShape::Cylinder;
    stick->size = {0.02f, 0.8f, 0.02f};
    stick->material().color = {0.35f, 0.3f, 0.25f, 1};
    m_OnBack = go;
}

void PickupFlag::Release() {
    if (engine::GameObject* go = m_OnBack.Get()) engine::Object::Destroy(go);
    m_OnBack = nullptr;
}

void PickupFlag::OnDestroy() {
    Release();
}

void PickupFlag::Credit(NetPlayer& carrier) {
    carrier.SetFlagCaptureCount(carrier.FlagCaptureCount() + 1);
    // Personal points need at least three players in the scene. With two, the capture count and
    // the side's score still rise, but the 15 points are not given.
    if (engine::Object::FindObjectsOfType<NetPlayer>().size() > 2) {
        if (net::NetworkView* view = carrier.networkView())
            view->RPC("FlagCapture", net::RpcTarget::All, uint8_t(kCapturePoints));
        carrier.SetPointCount(carrier.PointCount() + kCapturePoints);
    }
    // The carrier's side scores: the other side's flag was taken.
    if (GameMode* mode = GameModeManager::CurrentGamemode())
        mode->IncreaseTeamScore(GetOtherTeam(Team));
}

void PickupFlag::OnCapture(const net::MessageInfo& info) {
    NetPlayer* carrier = m_CarryingPlayer.Get();
    // A repeated capture, or one replayed to a client that has no carrier, stops here, which keeps
    // the flag where it is.
    if (!m_Carried || !carrier) return;
    // Only a capture this client decided itself is credited: never a replay, never a peer's.
    if (net::Network::IsMasterClient() &&
        info.senderActor == net::Network::GetClient().LocalActor())
        Credit(*carrier);
    if (engine::Templates::Has(m_FlagCaptureEffect)) {
        // Placed before the flag moves home, so the burst shows where the capture happened.
        engine::GameObject* fx = engine::Object::Instantiate(m_FlagCaptureEffect);
        if (fx) fx->transform().SetPosition(transform().Position());
    }
    Log("captured");
    Release();
    m_Carried = false;
    m_CarryingPlayer = nullptr;
    m_ReturnTimer = -1;
    transform().SetPosition(m_HomePosition);
    EnablFlag(1);
}

void PickupFlag::LateUpdate() {
    const bool master = net::Network::IsMasterClient();
    NetPlayer* carrier = m_CarryingPlayer.Get();
    // Drop: the carrier died, hid, or is gone (left, kicked, sent to the background).
    if (m_Carried && (!carrier || carrier->Health() <= 0 || !carrier->IsVisible())) {
        if (master) {
            const engine::Vector3 at =
                carrier ? carrier->transform().Position() : m_LastCarrierPosition;
            if (net::NetworkView* view = networkView())
                view->RPC("OnDrop", net::RpcTarget::AllBufferedLatest, net::Vector3(at));
        }
        // The sender runs its own call at once, so on the master OnDrop may have cleared the
        // carrier; the old pointer must not be used below.
        carrier = m_CarryingPlayer.Get();
    }
    if (m_Carried && carrier) {
        m_LastCarrierPosition = carrier->transform().Position();
        transform().SetPosition(m_LastCarrierPosition);
        PickupFlag* other = GetFlag(GetOtherTeam(Team));
        // The carrier's own flag must be at home, and the carried one closer than 1.0 to that
        // base: 0.9 captures, exactly 1.0 does not.
        if (master && other && other->IsHome() &&
            engine::Vector3::Distance(transform().Position(), other->HomePosition()) <
                kCaptureDistance)
            SendToAll("OnCapture");
    }
    // Each client counts, but only the master sends, so a client that becomes master midway
    // continues the count. The field starts at 0, so a fresh flag's first late update ends the
    // countdown at once.
    if (m_ReturnTimer != -1) {
        m_ReturnTimer -= engine::Time::DeltaTime();
        if (m_ReturnTimer <= 0) {
            m_ReturnTimer = -1;
            if (master) SendToAll("OnReturn");
        }
    }
}
