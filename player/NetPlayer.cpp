/*
 * Awake sets up the object and, on the owner's copy, resets the counters, reads the profile and
 * announces the look through ShowTPSMesh. From then on the owner's animator values, aim and yaw go
 * out through OnSerializeView, and on other copies the same method stores them in fields.
 * RemoteUpdate feeds those fields to the third-person animator, and LateUpdate bends the head and
 * arms on top of the resulting pose. Counters and team live in the view's properties rather than
 * in fields, so any copy can read them. Sounds, jumps and chat arrive as separate remote calls.
 */
#include "player/NetPlayer.h"

#include <algorithm>
#include <cmath>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/GameType.h"
#include "match/PlayerSpawner.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/render/figure_builder.h"
#include "platform/script/events.h"
#include "platform/ui/graphic.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"
#include "player/WeaponBase.h"
#include "player/WeaponController.h"
#include "rewards/MissionsController.h"

namespace {

// Head gears that sit high enough to cover the flag.
constexpr int kHighHeadGears[] = {0, 3, 7, 11, 12, 26, 27};

bool SoundEffectsOn() {
    return WeaponBase::SoundEffectsOn();
}

GameMode* Mode() {
    return GameModeManager::CurrentGamemode();
}

// The mode is looked up afresh on each call, and having no current mode counts as not being a
// battle royale.
bool IsPUBG() {
    GameMode* m = Mode();
    return m && m->GetGamemodeType() == GameType::PUBG;
}

bool PUBGFightStarted() {
    GameMode* m = Mode();
    return m && m->GetGamemodeType() == GameType::PUBG && m->IsFightStarted();
}

GM_PUBG* Pubg() {
    return dynamic_cast<GM_PUBG*>(Mode());
}

float Now() {
    return engine::Time::time();
}

// Child `i` of an object, or null.
engine::GameObject* ChildAt(engine::GameObject* go, size_t i) {
    if (!go) return nullptr;
    const auto& kids = go->transform().Children();
    return i < kids.size() ? &kids[i]->gameObject() : nullptr;
}

// The first renderer marked as skinned wins, and the first renderer found is the fallback. The
// result can be null, so callers test it before they touch the material.
engine::Renderer* SkinnedMeshUnder(engine::GameObject* go) {
    if (!go) return nullptr;
    for (auto* r : go->GetComponentsInChildren<engine::Renderer>(true))
        if (r->skinned) return r;
    return go->GetComponentInChildren<engine::Renderer>(true);
}

// The order matters: the null test guards the two calls after it. Callers read animator parameters
// only when this holds and otherwise use zero or false.
bool AnimatorReady(const anim::Animator* a) {
    return a && a->gameObject().ActiveInHierarchy() && a->IsInitialized();
}

float Yaw(const engine::Transform& t) {
    return t.EulerAngles().y;
}

// The gear child shows a small piece of its slot's shape the first time it is worn.
void DressGear(engine::GameObject& piece, int slot) {
    // An existing renderer is the sign that the piece is already dressed, so a repeated call adds
    // no second one and keeps a piece that came with its own look.
    if (piece.GetComponent<engine::Renderer>()) return;
    auto* r = piece.AddComponent<engine::Renderer>();
    r->material().name = "Gear";
    r->material().color = engine::Color(0.25f + 0.05f * float(slot), 0.3f, 0.2f, 1);
    switch (slot) {
        case 0:
            r->shape = engine::MeshShape::Sphere;
            r->size = {0.24f, 0.12f, 0.26f};
            break;
        case 1:
            r->shape = engine::MeshShape::Box;
            r->size = {0.36f, 0.3f, 0.24f};
            break;
        default:
            r->shape = engine::MeshShape::Box;
            r->size = {0.13f, 0.12f, 0.28f};
            break;
    }
}

bool ShowGear(engine::GameObject* parent, int id, int slot) {
    engine::GameObject* piece = ChildAt(parent, static_cast<size_t>(id));
    if (!piece) return false;
    DressGear(*piece, slot);
    piece->SetActive(true);
    return true;
}

// -1 means no gear and passes even without a parent. Otherwise the id must be a child index: with
// four children 0 to 3 pass, while 4 and -2 fail.
bool GearInRange(const engine::GameObject* parent, int id) {
    if (id == -1) return true;
    return parent && id >= 0 && static_cast<size_t>(id) < parent->transform().Children().size();
}

// Markup (anything between < and >), control and non-ASCII characters go.
std::string PlainText(const std::string& text) {
    // "<b>Hi</b>" becomes "Hi". A '<' that is never closed drops the rest of the text, while a '>'
    // outside a tag is kept. Bytes are read as unsigned so that those from 0x80 up fail the upper
    // bound instead of turning negative.
    std::string out;
    bool inTag = false;
    for (unsigned char c : text) {
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (inTag) {
            if (c == '>') inTag = false;
            continue;
        }
        if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

// Null until something installs a hook; CheckForPrize tests it before calling.
void (*NetPlayer::s_PrizeCheck)(NetPlayer&, bool) = nullptr;

// --- properties -----------------------------------------------------------------------------

int NetPlayer::Property(const char* key, int def) const {
    return GameProps::GetCustomProperty(networkView(), key, def);
}

void NetPlayer::SetProperty(const char* key, int v) {
    GameProps::SetCustomProperty(networkView(), key, v);
}

int NetPlayer::PointCount() const {
    return Property(PointCountProperty, 0);
}
void NetPlayer::SetPointCount(int v) {
    SetProperty(PointCountProperty, v);
}
int NetPlayer::KillCount() const {
    return Property(KillCountProperty, 0);
}
void NetPlayer::SetKillCount(int v) {
    SetProperty(KillCountProperty, v);
}
int NetPlayer::DeathCount() const {
    return Property(DeathCountProperty, 0);
}
void NetPlayer::SetDeathCount(int v) {
    SetProperty(DeathCountProperty, v);
}
int NetPlayer::Rank() const {
    return Property(RankProperty, 0);
}
void NetPlayer::SetRank(int v) {
    SetProperty(RankProperty, v);
}
int NetPlayer::FlagCaptureCount() const {
    return Property(FlagCaptureCountProperty, 0);
}
void NetPlayer::SetFlagCaptureCount(int v) {
    SetProperty(FlagCaptureCountProperty, v);
}
int NetPlayer::TeamMember() const {
    // A player without a team entry reads as Team::None, so two such players compare as being on
    // the same team.
    return Property(TeamProperty, static_cast<int>(Team::None));
}
void NetPlayer::SetTeamMember(int team) {
    SetProperty(TeamProperty, team);
}

// --- lookups --------------------------------------------------------------------------------

bool NetPlayer::IsMine() const {
    // Without a view the object counts as somebody else's, so the owner's branches stay off.
    net::NetworkView* v = networkView();
    return v && v->IsMine();
}

int NetPlayer::OwnerActor() const {
    net::NetworkView* v = networkView();
    return v ? v->OwnerActorNr() : 0;
}

PlayerHud* NetPlayer::Hud() const {
    return PC ? PC->m_PlayerCanvasController : nullptr;
}

float NetPlayer::AdjustAimAngle() const {
    if (!PC || !PC->m_Camera) return 0;
    const float a = PC->m_Camera->transform().EulerAngles().x;
    // Euler x counts down from the horizon as 0 to 90 and up from it as 360 down to 270. So 30
    // becomes -30, and 350 becomes 10.
    return a <= 90 ? -a : 360 - a;
}

// --- lifecycle ------------------------------------------------------------------------------

void NetPlayer::BindMethods(engine::MethodTable& table) {
    table.Add("SetOtherPlayerNames", &NetPlayer::SetOtherPlayerNames);
}

void NetPlayer::BindRpcs(net::RpcTable& table) {
    // The strings are the names used when calling RPC, so a renamed entry must change at its call
    // sites too. SentBy::Owner limits these calls to the view's owner; the combat calls are added
    // by their own method.
    table.Add("ShowTPSMesh", &NetPlayer::ShowTPSMesh, net::SentBy::Owner);
    table.Add("PlayInAirSound", &NetPlayer::PlayInAirSound, net::SentBy::Owner);
    table.Add("StopInAirSound", &NetPlayer::StopInAirSound, net::SentBy::Owner);
    table.Add("PUBGSPawn", &NetPlayer::PUBGSPawn, net::SentBy::Owner);
    table.Add("PlayJumpUp", &NetPlayer::PlayJumpUp, net::SentBy::Owner);
    table.Add("PlayJumpDown", &NetPlayer::PlayJumpDown, net::SentBy::Owner);
    table.Add("ChatTextRecived", &NetPlayer::ChatTextRecived, net::SentBy::Owner);
    BindCombatRpcs(table);
}

void NetPlayer::Awake() {
    PC = gameObject().GetComponent<PlayerController>();
    net::NetworkView* view = networkView();
    const int id = view ? view->viewID() : 0;
    gameObject().SetName(std::to_string(id) + "_" +
                         std::string(ToString(GameProps::GetPlatform())));
    if (IsMine()) OwnerCreated();
    // OnDestroy checks this flag, so an object that goes before Awake has run does not release the
    // cursor.
    m_Created = true;
}

void NetPlayer::OwnerCreated() {
    const ItemContainer* items = ItemContainer::m_Instance;
    // The first-person arms get the owner's skin here because ShowTPSMesh returns before the skin
    // step on the owner's own copy.
    if (PC && PC->m_FirstPersonAnim && items) {
        engine::GameObject* arms = ChildAt(&PC->m_FirstPersonAnim->gameObject(), 0);
        if (engine::Renderer* r = SkinnedMeshUnder(arms))
            r->material().mainTexture = items->GetPlayerSkin().mainTexture;
    }
    m_Health = 125;
    // The counters are properties that can outlast this object, so a new player object writes
    // zeros explicitly.
    SetKillCount(0);
    SetFlagCaptureCount(0);
    SetPointCount(0);
    SetDeathCount(0);
    // Child 0 is the rig switched on for the owner; ShowTPSMesh switches on child 1 for the other
    // copies.
    if (engine::GameObject* rig = ChildAt(&gameObject(), 0)) rig->SetActive(true);
    InvokeRepeating("SetOtherPlayerNames", 1.0f, 1.0f);
    uint8_t skin = 0;
    int16_t flag = ItemContainer::kDefaultFlag;
    // -1 stands for an empty gear slot, so a missing profile or a costume list shorter than three
    // leaves the remaining slots bare. The slots are head, body and foot, in that order.
    int16_t gear[3] = {-1, -1, -1};
    if (auto& profile = InventoryController::m_PlayerData) {
        // Values are clamped before they are narrowed: a skin of 300 becomes 255, where a plain
        // cast would wrap it to 44 and name a different skin. An index that is still too high is
        // refused by ShowTPSMesh.
        skin = static_cast<uint8_t>(std::clamp(profile->m_PlayerSkinID, 0, 255));
        flag = static_cast<int16_t>(std::clamp(profile->m_FlagID, -32768, 32767));
        const std::vector<int>& costumes = profile->GetCurrentCostums();
        for (size_t i = 0; i < 3 && i < costumes.size(); ++i)
            gear[i] = static_cast<int16_t>(std::clamp(costumes[i], -1, 32767));
    }
    if (net::NetworkView* view = networkView())
        view->RPC("ShowTPSMesh", net::RpcTarget::AllBuffered, skin, flag, gear[0], gear[1],
                  gear[2]);
    SetArmorBoost();
    SetRank(InventoryController::GetPlayerLevel());
}

void NetPlayer::SetArmorBoost() {
    // The sum starts from zero on each call, so calling it again does not stack the boosts. A slot
    // counts when its activation time is not empty and a matching boost exists: counts of 20 and
    // 30 with both slots active give 50, and with only the second active give 30.
    m_Armor = 0;
    auto& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    const std::vector<std::string>& active = profile->GetBoostActivateTime();
    const auto& boosts = InventoryController::m_Boosts;
    for (size_t slot = 0; slot < 2; ++slot)
        if (slot < active.size() && !active[slot].empty() && slot < boosts.size())
            m_Armor += static_cast<float>(boosts[slot].m_BoostCount);
}

void NetPlayer::Start() {
    if (!IsMine()) return;
    if (PlayerHud* hud = Hud()) hud->SetTeamColor();
    if (PUBGFightStarted()) {
        if (net::NetworkView* view = networkView())
            view->RPC("PlayInAirSound", net::RpcTarget::All);
        if (GameMode* m = Mode()) m->Invoke("AddPlayersToList", 5.0f);
    }
}

void NetPlayer::OnDestroy() {
    if (!m_Created || !IsMine()) return;
    engine::Application::SetCursorLock(engine::CursorLockMode::None);
    engine::Application::SetCursorVisible(true);
    // The controller beside it cleans its HUD up as it goes.
}

void NetPlayer::Update() {
    if (IsMine()) {
        OwnerUpdate();
    } else {
        RemoteUpdate();
    }
    // These two run for both kinds of copy, after the state of this frame has been updated.
    LogPosition();
    LogScore();
}

void NetPlayer::OwnerUpdate() {
    GameMode* mode = Mode();
    if (mode && !IsPUBG()) {
        // Finished but not started is the state outside a running round. The prize check then asks
        // for no disconnect, and the return skips the footsteps and everything after them.
        if (mode->IsRoundFinished() && !mode->HasRoundStarted()) {
            CheckForPrize(false);
            return;
        }
        if (mode->IsRoundFinished()) {
            // The time adds up only while a started round is finished. Past kRoundEndGrace the
            // value stays above the limit, so CheckForPrize(true) runs on each further frame of
            // that state.
            m_TimeAfterRoundEnd += engine::Time::DeltaTime();
            if (m_TimeAfterRoundEnd > kRoundEndGrace) CheckForPrize(true);
        }
    }
    if (PC && AnimatorReady(PC->m_FirstPersonAnim) && SoundEffectsOn())
        PlayFootStepSound(PC->m_FirstPersonAnim->GetFloat("Speed"));
    // The battle royale's end with this player the one left alive.
    GM_PUBG* pubg = Pubg();
    if (pubg && pubg->HasMatchFinished && m_IsVisible) {
        PlayerHud* hud = Hud();
        // The panel itself marks that this was done, so the animations are stopped and the trigger
        // released once, before the panel opens, and not on every frame after the win.
        if (hud && !hud->IsWinPanelShown()) {
            if (PC) {
                PC->StopAllAnimations();
                PC->FireButtonClicked(false);
            }
            hud->ShowPUBGWinPanel();
        }
    }
}

engine::Transform* NetPlayer::AimJoint(size_t i) {
    // The flag is set before the search, so joints that are not found are not searched for again
    // each frame. It stays unset while there is no third-person animator, which lets a later call
    // try again. Index i must be 0 to 2, and the result may be null.
    if (!m_AimJointsFound && PC && PC->m_ThirdPersonAnim) {
        m_AimJointsFound = true;
        engine::GameObject& figure = PC->m_ThirdPersonAnim->gameObject();
        const char* names[] = {"Head", "UpperArm_L", "UpperArm_R"};
        for (size_t j = 0; j < 3; ++j)
            m_AimJoints[j] = render::FigureBuilder::Find(figure, names[j]);
    }
    return m_AimJoints[i];
}

void NetPlayer::LateUpdate() {
    if (IsMine() || !PC || !PC->m_ThirdPersonAnim || !PC->m_ThirdPersonAnim->IsInitialized() ||
        !m_IsVisible)
        return;
    // The angle is the one RemoteUpdate has blended, not the raw streamed value. An aim of 50
    // turns the head by -30 degrees and each upper arm by -50. The turn multiplies the current
    // rotation, so it counts on the animator having posed the joints anew this frame; otherwise it
    // would add up.
    const float aim = std::clamp(PC->m_ThirdPersonAnim->GetFloat("AimAngle"), -90.0f, 90.0f);
    // Looking up is a negative turn about the joint's x; the head takes part of it.
    const float share[] = {0.6f, 1.0f, 1.0f};
    for (size_t i = 0; i < 3; ++i)
        if (engine::Transform* j = AimJoint(i))
            j->SetLocalRotation(j->LocalRotation() *
                                engine::Quaternion::Euler(-aim * share[i], 0, 0));
}

void NetPlayer::RemoteUpdate() {
    anim::Animator* a = PC ? PC->m_ThirdPersonAnim : nullptr;
    if (!a || !a->IsInitialized()) return;
    a->SetFloat("Speed", movementSpeed);
    const float aim = a->GetFloat("AimAngle");
    // Each update closes a tenth of the gap: from 0 towards 40 the angle goes to 4, then to 7.6.
    // This hides the steps between network packets.
    a->SetFloat("AimAngle", aim + (aimAngle - aim) * 0.1f);
    a->SetInteger("WeaponType", currentWeaponID);
    a->SetBool("IsReloading", isReloading);
    a->SetBool("IsFiring", isFiring);
    a->SetFloat("PlaySpeed", playSpeed);
    // Eased towards the streamed yaw: most of the way within a few ticks, never a jump.
    const engine::Quaternion target = engine::Quaternion::Euler(0, playerRotationY, 0);
    // A frame of 0.02 s covers a fifth of the remaining turn. The cap keeps a frame longer than
    // 0.1 s from turning past the target.
    const float t = std::min(1.0f, 10.0f * engine::Time::DeltaTime());
    transform().SetRotation(engine::Quaternion::Slerp(transform().Rotation(), target, t));
    PlayFootStepSound(movementSpeed);
    // A body without a character controller counts as grounded, or it would stay in the jump
    // state.
    const bool grounded = !PC->m_CharacterController || PC->m_CharacterController->IsGrounded();
    const std::string state =
        BodyState(movementSpeed, isFiring, isReloading, grounded, m_IsVisible);
    // Play is called only on a change of state; calling it every frame would keep starting the
    // same animation over.
    if (!a->IsInState(state)) a->Play(state);
}

std::string NetPlayer::BodyState(float speed, bool firing, bool reloading, bool grounded,
                                 bool alive) {
    // The first match wins, so the order is the priority: a player running while reloading shows
    // "Reload", and a dead one shows "Dead" even in the air. The speed limits are exclusive, so
    // exactly 0.6 is still "Walk".
    if (!alive) return "Dead";
    if (!grounded) return "Jump";
    if (reloading) return "Reload";
    if (firing) return "Fire";
    if (speed > 0.6f) return "Run";
    if (speed > 0.05f) return "Walk";
    return "Idle";
}

void NetPlayer::LogPosition() {
    if (!script::Events::Enabled()) return;
    const double now = engine::Time::TimeAsDouble();
    if (now < m_NextPositionLog) return;
    // The next time counts from now rather than from the planned time, so a long stall is followed
    // by one entry and not a burst. An invisible remote player writes nothing, while the owner's
    // copy logs its position either way.
    m_NextPositionLog = now + 1.0;
    if (!IsMine() && !m_IsVisible) return;
    const engine::Vector3 p = transform().Position();
    script::Events::Log(
        "pos",
        {{"actor", OwnerActor()}, {"pos", script::Vec3{p.x, p.y, p.z}}, {"yaw", Yaw(transform())}});
}

void NetPlayer::PlayFootStepSound(float speed) {
    // Written as a negation so that a NaN speed, which fails every comparison, is turned away
    // along with zero and negative ones.
    if (!(speed > 0) || !PC) return;
    if (Now() - m_LastFootDownTime <= kFootStepInterval) return;
    if (!SoundEffectsOn()) return;
    if (!PC->m_CharacterController || !PC->m_CharacterController->IsGrounded()) return;
    // The time is stamped only once the sound setting and the ground check have passed, so a
    // player who lands can be heard at the next step without waiting out an interval started in
    // the air.
    m_LastFootDownTime = Now();
    audio::AudioSource* s = PC->m_FootStepSource;
    if (!s || PC->m_FootSteps.empty()) return;
    s->pitch = engine::Random::Range(PC->m_FootStepPitch.x, PC->m_FootStepPitch.y);
    s->volume = engine::Random::Range(PC->m_FootStepVolume.x, PC->m_FootStepVolume.y);
    // The result is used directly as an index, so the range must exclude its upper end. The empty
    // test above ensures there is at least one clip to pick.
    const int i = engine::Random::Range(0, static_cast<int>(PC->m_FootSteps.size()));
    s->PlayOneShot(PC->m_FootSteps[static_cast<size_t>(i)]);
}

void NetPlayer::CheckForPrize(bool _ShouldDisconnect) {
    // A weekly round leaves the missions as they are.
    const GameModeManager* manager = GameModeManager::Instance;
    // A missing manager counts as an ordinary room. The missions are checked before the hook runs,
    // so the hook sees their updated state.
    if (!manager || !manager->m_IsWeeklyRoom) MissionsController::Instance()->CheckMissions();
    if (s_PrizeCheck) s_PrizeCheck(*this, _ShouldDisconnect);
}

void NetPlayer::LeaveRoom() {
    net::Client& c = net::Network::GetClient();
    // The objects go first, while the client is still in the room and its actor number still names
    // them.
    net::Network::DestroyPlayerObjects(c.LocalActor());
    c.LeaveRoom();
}

// --- the state stream -----------------------------------------------------------------------

void NetPlayer::OnSerializeView(net::Stream& stream, const net::MessageInfo&) {
    // Writer and reader must agree on the order and type of all seven values: speed, aim, weapon,
    // reloading, firing, play speed, yaw. Adding or moving one on one side alone would shift every
    // value after it.
    if (stream.IsWriting()) {
        anim::Animator* a = PC ? PC->m_FirstPersonAnim : nullptr;
        // Without a ready animator zeros and false are sent in place of its values, so the packet
        // keeps its shape, and aim and yaw still go out.
        const bool ready = AnimatorReady(a);
        // The body's real yaw: the other copies turn to it.
        playerRotationY = Yaw(transform());
        stream.SendNext(int32_t(GameProps::FloatToInt(ready ? a->GetFloat("Speed") : 0)));
        stream.SendNext(int32_t(GameProps::FloatToInt(AdjustAimAngle())));
        // The weapon type travels as one byte, so it is clamped first; the reader takes a uint8_t.
        stream.SendNext(uint8_t(ready ? std::clamp(a->GetInteger("WeaponType"), 0, 255) : 0));
        stream.SendNext(ready && a->GetBool("IsReloading"));
        stream.SendNext(ready && a->GetBool("IsFiring"));
        stream.SendNext(int32_t(GameProps::FloatToInt(ready ? a->GetFloat("PlaySpeed") : 0)));
        stream.SendNext(int32_t(GameProps::FloatToInt(playerRotationY)));
        return;
    }
    // Each value is stored as soon as it is read: a bad one ends the packet there.
    movementSpeed = GameProps::IntToFloat(stream.ReceiveNext<int32_t>());
    aimAngle = GameProps::IntToFloat(stream.ReceiveNext<int32_t>());
    currentWeaponID = stream.ReceiveNext<uint8_t>();
    isReloading = stream.ReceiveNext<bool>();
    isFiring = stream.ReceiveNext<bool>();
    playSpeed = GameProps::IntToFloat(stream.ReceiveNext<int32_t>());
    playerRotationY = GameProps::IntToFloat(stream.ReceiveNext<int32_t>());
}

// --- look-only calls ------------------------------------------------------------------------

void NetPlayer::ShowTPSMesh(uint8_t skinID, int16_t flagID, int16_t headGear, int16_t bodyGear,
                            int16_t footGear) {
    const ItemContainer* items = ItemContainer::m_Instance;
    const size_t flags = items ? items->GetFlag().size() : 0;
    const size_t skins = items ? items->m_PlayerSkins.size() : 0;
    const PlayerController* pc = PC;
    // Everything is checked before anything is changed, so a refused call leaves the body as it
    // was. The null test on pc stands ahead of the gear checks that use it, and ok also implies
    // that items and PC are set for the rest of the method. Both feet are tested with the same id
    // because their parents may hold different numbers of pieces.
    const bool ok = flagID >= 0 && static_cast<size_t>(flagID) < flags && skinID < skins && pc &&
                    GearInRange(pc->m_HeadGearParent, headGear) &&
                    GearInRange(pc->m_BodyGearParent, bodyGear) &&
                    GearInRange(pc->m_FootLGearParent, footGear) &&
                    GearInRange(pc->m_FootRGearParent, footGear);
    if (!ok) {
        engine::Log::Error("NetPlayer: \"ShowTPSMesh\" from actor " + std::to_string(OwnerActor()) +
                           " names no skin " + std::to_string(skinID) + ", flag " +
                           std::to_string(flagID) + " or gear " + std::to_string(headGear) + "/" +
                           std::to_string(bodyGear) + "/" + std::to_string(footGear) + ", dropped");
        return;
    }
    if (PC->m_Flag)
        PC->m_Flag->material().mainTexture = items->GetFlag()[static_cast<size_t>(flagID)];
    // The owner's own copy takes the flag picture but not the third-person body, skin or gear.
    if (IsMine()) return;
    if (engine::GameObject* body = ChildAt(&gameObject(), 1)) body->SetActive(true);
    if (PC->m_ThirdPersonAnim) {
        engine::GameObject* figure = &PC->m_ThirdPersonAnim->gameObject();
        if (engine::Renderer* r = SkinnedMeshUnder(figure)) {
            const engine::Material& skin = items->GetPlayerSkin(skinID);
            r->material().mainTexture = skin.mainTexture;
            // White leaves the skin picture untinted, whatever colour the figure had before.
            r->material().color = engine::Color::white();
        }
    }
    // The lift is a place, not a step: a repeated call leaves the flag where it is.
    const bool high = std::find(std::begin(kHighHeadGears), std::end(kHighHeadGears), headGear) !=
                      std::end(kHighHeadGears);
    if (high && !m_FlagLifted && PC->m_Flag) {
        if (engine::Transform* holder = PC->m_Flag->transform().Parent()) {
            engine::Vector3 p = holder->LocalPosition();
            p.y += kFlagLift;
            holder->SetLocalPosition(p);
            m_FlagLifted = true;
        }
    }
    if (headGear != -1) ShowGear(PC->m_HeadGearParent, headGear, 0);
    if (bodyGear != -1) ShowGear(PC->m_BodyGearParent, bodyGear, 1);
    if (footGear != -1) {
        ShowGear(PC->m_FootLGearParent, footGear, 2);
        ShowGear(PC->m_FootRGearParent, footGear, 2);
    }
    m_MeshShown = true;
    script::Events::Log("body", {{"actor", OwnerActor()},
                                 {"skin", static_cast<int>(skinID)},
                                 {"flag", static_cast<int>(flagID)}});
}

void NetPlayer::PlayInAirSound() {
    if (!PC || !PC->m_AirDropSource || !SoundEffectsOn()) return;
    PC->m_AirDropSource->Play();
}

void NetPlayer::StopInAirSound() {
    if (PC && PC->m_AirDropSource) PC->m_AirDropSource->Stop();
}

void NetPlayer::PUBGSPawn() {
    // The call reaches other copies as well, but only the owner's client may replace its player
    // object.
    if (!IsMine()) return;
    GM_PUBG* pubg = Pubg();
    // This test comes before TakeAirSpawn so that a call made too early does not use up the single
    // air spawn of the fight.
    if (!PUBGFightStarted() || !pubg) {
        engine::Log::Warning("NetPlayer: \"PUBGSPawn\" outside a started battle royale, ignored");
        return;
    }
    // Once a fight: a second one would bring a fallen player back in the air.
    if (!pubg->TakeAirSpawn()) {
        engine::Log::Warning("NetPlayer: a second \"PUBGSPawn\" this fight, ignored");
        return;
    }
    // The objects destroyed here belong to the local actor, and this component sits on one of
    // them, so no member is used afterwards. The old player goes before the new one is created,
    // which keeps the client from owning two at once.
    net::Network::DestroyPlayerObjects(net::Network::GetClient().LocalActor());
    PlayerSpawner::CreateLocalPlayer(Team::None);
}

void NetPlayer::PlayJumpUp() {
    if (!PC || !PC->m_JumpSource || PC->m_JumpSound.empty() || !SoundEffectsOn()) return;
    const int i = engine::Random::Range(0, static_cast<int>(PC->m_JumpSound.size()));
    PC->m_JumpSource->PlayOneShot(PC->m_JumpSound[static_cast<size_t>(i)]);
}

void NetPlayer::PlayJumpDown() {
    // Landing borrows the footstep clips with their pitch and volume ranges, but neither checks
    // nor restarts the footstep interval, so a landing is heard even right after a step.
    if (!PC || !PC->m_FootStepSource || PC->m_FootSteps.empty() || !SoundEffectsOn()) return;
    audio::AudioSource* s = PC->m_FootStepSource;
    s->pitch = engine::Random::Range(PC->m_FootStepPitch.x, PC->m_FootStepPitch.y);
    s->volume = engine::Random::Range(PC->m_FootStepVolume.x, PC->m_FootStepVolume.y);
    const int i = engine::Random::Range(0, static_cast<int>(PC->m_FootSteps.size()));
    s->PlayOneShot(PC->m_FootSteps[static_cast<size_t>(i)]);
}

std::string NetPlayer::ChatLine(const std::string& senderNick, const std::string& text) {
    std::string body = PlainText(text);
    const std::string nick = PlainText(senderNick);
    // A sender that put its own name in front: shown once, from the sender.
    const std::string prefix = nick + ":";
    // From the nickname "P1" and the text "P1: <b>hi</b>" the cleaned body is "P1: hi"; the prefix
    // and the space go, and the line becomes "P1: hi" rather than "P1: P1: hi". Markup is removed
    // first, so a name wrapped in tags is matched too. The length cap applies to the body, not to
    // the nickname.
    if (body.compare(0, prefix.size(), prefix) == 0) body.erase(0, prefix.size());
    const size_t first = body.find_first_not_of(' ');
    body = first == std::string::npos ? std::string() : body.substr(first);
    if (body.size() > kMaxChatLength) body.resize(kMaxChatLength);
    return nick + ": " + body;
}

void NetPlayer::ChatTextRecived(net::ByteArray line, const net::MessageInfo& info) {
    // Longer lines are cut before decoding: no peer makes every client copy a flood.
    if (line.size() > 4 * kMaxChatLength) line.resize(4 * kMaxChatLength);
    // The byte cap is four times the character cap, 480 bytes, which leaves room for markup that
    // ChatLine strips before it applies the final limit of 120.
    const std::string text(line.begin(), line.end());
    const std::string nick = info.sender ? info.sender->nickName : std::string();
    const std::string shown = ChatLine(nick, text);
    const std::string from = PlainText(nick);
    // The 2 is the length of ": ". For "P1" an empty message gives exactly four characters and is
    // dropped, which also covers text made up only of markup or spaces. The same offset cuts the
    // name off for the log entry.
    if (shown.size() <= from.size() + 2) return;
    script::Events::Log("chat", {{"from", from}, {"text", shown.substr(from.size() + 2)}});
    for (PlayerController* pc : engine::Object::FindObjectsOfType<PlayerController>()) {
        // The call runs on the sender's copy of the player, so the line has to be carried to the
        // local player's own HUD.
        if (!pc->IsMine() || !pc->m_PlayerCanvasController) continue;
        pc->m_PlayerCanvasController->AddChatText(shown);
    }
}

// --- name plates ----------------------------------------------------------------------------

void NetPlayer::SetOtherPlayerNames() {
    const int myTeam = TeamMember();
    GameMode* mode = Mode();
    // Count stands for having no mode; it equals neither team mode, so plates then keep their
    // colour but still get names.
    const GameType type = mode ? mode->GetGamemodeType() : GameType::Count;
    PlayerHud* hud = Hud();
    for (NetPlayer* other : engine::Object::FindObjectsOfType<NetPlayer>()) {
        if (other->TeamMember() != myTeam || !other->PC) continue;
        net::NetworkView* view = other->networkView();
        if (!view || !view->Owner()) continue;
        anim::Animator* tps = other->PC->m_ThirdPersonAnim;
        // The plate is the second child of the object that holds the third-person figure, so
        // reordering those children would break this lookup. A player without a plate is skipped.
        engine::Transform* parent = tps ? tps->transform().Parent() : nullptr;
        engine::GameObject* plate = parent ? ChildAt(&parent->gameObject(), 1) : nullptr;
        if (!plate) continue;
        if ((type == GameType::Flags || type == GameType::TeamFight) && hud) {
            if (auto* r = plate->GetComponent<engine::Renderer>()) {
                if (other->TeamMember() == static_cast<int>(Team::Red))
                    r->material().color = hud->RedTeamColor();
                else if (other->TeamMember() == static_cast<int>(Team::Blue))
                    r->material().color = hud->BlueTeamColor();
            }
        }
        // The name is written again on each pass, so players who join or change their nickname
        // later are picked up within a second.
        if (auto* text = plate->GetComponentInChildren<ui::TextMesh>(true))
            text->text = view->Owner()->nickName;
    }
}
