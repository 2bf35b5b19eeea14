/*
 * Turns the own player's input into movement, weapon actions and HUD changes, once per frame.
 * Awake has to run first: it caches the components and, for the own player, builds the HUD,
 * without which Stopped ends each Update early. Update then either hands over to Frozen, when the
 * player is dead or a menu is open, or runs GetInput, Move, CheckInput, ApplyZoom and firing in
 * that order. m_Input and m_MoveDirection carry the motion between these steps, while flags such
 * as m_Jump, m_isZoom and m_IsFireButtonDown record a request that a later step or frame carries
 * out.
 */
#include "player/PlayerController.h"

#include <cmath>

#include "core/InventoryController.h"
#include "match/GameModeManager.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "player/NetPlayer.h"
#include "player/PlayerHud.h"
#include "player/WeaponBase.h"
#include "player/WeaponController.h"

using input::Input;
using input::KeyCode;

namespace {

// Stands in until a real joystick is installed, so that readers get a centred stick.
engine::Vector2 NoJoystick() {
    return {};
}

GameMode* Mode() {
    return GameModeManager::CurrentGamemode();
}

// Without player data this is false, which selects keyboard and mouse.
bool TouchInput() {
    const auto& p = InventoryController::m_PlayerData;
    return p && p->m_IsTouchInput;
}

bool IsWeekly() {
    return GameModeManager::Instance && GameModeManager::Instance->m_IsWeeklyRoom;
}

bool IsRambo() {
    GameMode* m = Mode();
    return m && m->GetGamemodeType() == GameType::Rambo;
}

}  // namespace

// A replaceable hook for the on-screen stick. Both readers, HadInput and GetInput, also accept
// null and treat it as centred.
engine::Vector2 (*PlayerController::s_JoystickAxes)() = NoJoystick;

bool PlayerController::IsMine() const {
    net::NetworkView* v = gameObject().GetComponent<net::NetworkView>();
    return v && v->IsMine();
}

// Can be null: IdleKick and DropLostHud both clear the pointer.
WeaponHud* PlayerController::Hud() const {
    return m_PlayerCanvasController;
}

bool PlayerController::IsPUBG() const {
    GameMode* m = Mode();
    return m && m->GetGamemodeType() == GameType::PUBG;
}

bool PlayerController::IsGrounded() const {
    return m_CharacterController && m_CharacterController->IsGrounded();
}

WeaponBase* PlayerController::CurrentWeapon() const {
    return m_WeaponController ? m_WeaponController->CurrentWeapon() : nullptr;
}

// The sounds are requested only through this call, so without a network view it does nothing.
void PlayerController::SendAll(const char* call) {
    if (auto* v = gameObject().GetComponent<net::NetworkView>()) v->RPC(call, net::RpcTarget::All);
}

// --- operations -----------------------------------------------------------------------------

void PlayerController::Jump() {
    // Only records the request; Move applies the upward speed on its next grounded step. Update
    // calls Move before CheckInput, so a Space press lifts the player one frame later.
    if (!m_CharacterController || !IsGrounded() || !m_Owner) return;
    SendAll("PlayJumpUp");
    m_Jump = true;
    m_FromJump = true;
}

void PlayerController::ReloadButtonClicked() {
    if (m_WeaponController) m_WeaponController->Reload();
}

void PlayerController::SwitchWeapon(int ID) {
    m_isZoom = false;
    if (!m_WeaponController) return;
    // Switching away from a grenade throws it. This must come before the switch, while the grenade
    // is still the current weapon.
    if (m_WeaponController->m_CurrentWeaponID == WeaponController::kGrenadeID && m_Camera)
        m_WeaponController->FireGrenade(&m_Camera->transform());
    m_WeaponController->SwitchWeapon(ID);
}

void PlayerController::TakeGranade() {
    if (IsWeekly() || IsRambo() || !m_WeaponController) return;
    m_isZoom = false;
    m_WeaponController->TakeGranade();
}

void PlayerController::SetChatText(const std::string& text) {
    if (text.empty()) return;
    std::string line = text.substr(0, NetPlayer::kMaxChatLength);
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // slip past the comparison.
    for (char& c : line)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    if (auto* v = gameObject().GetComponent<net::NetworkView>())
        v->RPC("ChatTextRecived", net::RpcTarget::All, net::ByteArray(line.begin(), line.end()));
}

void PlayerController::AddAmmo() {
    if (WeaponBase* w = CurrentWeapon()) w->AddAmmo();
}

void PlayerController::CancelFire() {
    m_IsFireButtonDown = false;
    if (WeaponBase* w = CurrentWeapon()) w->CancelFire();
}

void PlayerController::Respawn() {
    // Cleared before the weapons are reset, so that any ammo figures Reset puts on the HUD are not
    // wiped afterwards.
    if (m_PlayerCanvasController) m_PlayerCanvasController->SetWeaponInfo(0, 0);
    m_isZoom = false;
    m_IsFireButtonDown = false;
    if (m_WeaponController) m_WeaponController->Reset();
    if (m_PlayerCanvasController) m_PlayerCanvasController->ShowInGameMenu();
}

void PlayerController::StopAllAnimations() {
    if (!m_FirstPersonAnim || !m_FirstPersonAnim->gameObject().ActiveInHierarchy()) return;
    m_FirstPersonAnim->SetFloat("Speed", 0);
    WeaponBase* w = CurrentWeapon();
    if (!w) return;
    m_FirstPersonAnim->SetBool("IsReloading", false);
    m_FirstPersonAnim->SetBool("IsFiring", false);
    // Reads the weapon's own flags, not the animator bools just cleared, so the speed still fits a
    // reload or shot in progress. Reloading wins if both are set.
    if (w->m_IsReloading)
        m_FirstPersonAnim->SetFloat("PlaySpeed", w->m_ReloadSpeed);
    else if (w->m_IsFiring)
        m_FirstPersonAnim->SetFloat("PlaySpeed", w->m_FireSpeed);
    if (auto* a = w->gameObject().GetComponent<anim::Animator>()) a->SetBool("IsFiring", false);
}

void PlayerController::OnClean() {
    if (m_PlayerCanvasController) m_PlayerCanvasController->OnClean();
}

// --- lifecycle ------------------------------------------------------------------------------

void PlayerController::Awake() {
    m_Owner = gameObject().GetComponent<NetPlayer>();
    m_CharacterController = gameObject().GetComponent<engine::CharacterController>();
    m_WeaponController = gameObject().GetComponent<WeaponController>();
    if (m_WeaponController) m_WeaponController->PC = this;
    // Players of other clients stop here, with their components cached but no HUD made for them.
    if (!IsMine()) return;
    // The own steps and jumps sound at the ear.
    for (audio::AudioSource* s : {m_FootStepSource, m_JumpSource, m_AirDropSource, m_HitSource})
        if (s) s->spatialBlend = 0;
    if (!m_PlayerCanvas.empty() && engine::Templates::Has(m_PlayerCanvas)) {
        if (engine::GameObject* canvas = engine::Object::Instantiate(m_PlayerCanvas)) {
            // m_HudObject is kept to notice later that the canvas is gone; m_MadeHud records that
            // this controller created it and therefore has to clean it up.
            m_HudObject = canvas;
            m_MadeHud = true;
            for (auto& c : canvas->Components())
                if (auto* hud = dynamic_cast<PlayerHud*>(c.get())) m_PlayerCanvasController = hud;
        }
    }
    // Comes after the components are cached, because Init receives this controller and may use
    // them.
    if (m_PlayerCanvasController) m_PlayerCanvasController->Init(this);
    m_Booster = InventoryController::m_MobileMovementSpeedMul;
}

void PlayerController::DropLostHud() {
    // An empty m_HudObject after m_MadeHud was set means the canvas was destroyed, and the plain
    // pointer to its component would dangle. A HUD not made here is left alone.
    if (m_MadeHud && m_PlayerCanvasController && !m_HudObject) m_PlayerCanvasController = nullptr;
}

void PlayerController::OnDestroy() {
    // Goes first so that OnClean does not call into a HUD already destroyed with its canvas.
    DropLostHud();
    if (m_MadeHud) OnClean();
}

bool PlayerController::Stopped() const {
    GameMode* mode = Mode();
    if (mode && mode->IsRoundFinished() && mode->HasRoundStarted()) return true;
    // Update relies on this test: once Stopped returns false, the HUD pointer is not null and can
    // be dereferenced.
    if (!IsMine() || !m_PlayerCanvasController) return true;
    return m_PlayerCanvasController->IsWinPanelShown();
}

void PlayerController::Update() {
    // Must precede Stopped, which calls into the HUD.
    DropLostHud();
    if (Stopped()) return;
    PlayerHud& hud = *m_PlayerCanvasController;
    if (!IsPUBG()) IdleKick();
    if (!m_PlayerCanvasController) return;  // the kick left the room
    CheckZoneOnSpawn();
    // A player without a NetPlayer counts as alive here.
    const bool dead = m_Owner && !m_Owner->m_IsVisible;
    if (dead || hud.IsPaused() || hud.IsChatMenuOpen() || hud.IsMapOpen()) {
        Frozen();
        return;
    }
    float speed = 0;
    // Fills m_Input and speed, both of which Move needs for this frame.
    GetInput(speed);
    Move(speed);
    if (Input::GetKeyDown(KeyCode::Escape)) {
        if (hud.IsMapOpen()) return;
        if (!hud.IsChatMenuOpen()) hud.Pause();
    }
    if (!TouchInput()) CheckInput();
    ApplyZoom();
    if (m_IsFireButtonDown && m_Owner && m_Owner->m_IsVisible) {
        Fire();
    } else if (WeaponBase* w = CurrentWeapon()) {
        // While the trigger is up, spread shrinks by 1 per second and stops at zero: 0.3 becomes
        // 0.2 after a frame of 0.1 s.
        w->m_CurrentSpread = std::max(0.0f, w->m_CurrentSpread - engine::Time::DeltaTime());
    }
}

// Any key, any axis off centre (either way), the on-screen joystick or a touch counts: a
// player walking backward or looking down is playing too.
bool PlayerController::HadInput() const {
    if (Input::AnyKeyDown()) return true;
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"})
        if (Input::GetAxis(axis) != 0) return true;
    const engine::Vector2 stick = s_JoystickAxes ? s_JoystickAxes() : engine::Vector2{};
    if (stick.x != 0 || stick.y != 0) return true;
    return Input::TouchCount() > 0;
}

void PlayerController::IdleKick() {
    if (HadInput()) m_NoInputTime = kIdleKickSeconds;
    m_NoInputTime -= engine::Time::DeltaTime();
    if (m_NoInputTime > 0) return;
    // Rearmed so that the kick is not triggered again on the following frame.
    m_NoInputTime = kIdleKickSeconds;
    script::Events::Log("kicked", {{"reason", "idle"}});
    // Cleared before leaving, and Update takes the null as its sign to end the frame. The hud
    // reference it took earlier must not be used after this.
    m_PlayerCanvasController = nullptr;
    if (m_Owner) m_Owner->LeaveRoom();
}

void PlayerController::Frozen() {
    // Needs a HUD, which Update has already made sure of.
    PlayerHud& hud = *m_PlayerCanvasController;
    const bool dead = m_Owner && !m_Owner->m_IsVisible;
    engine::Application::SetCursorLock(engine::CursorLockMode::None);
    engine::Application::SetCursorVisible(true);
    if (m_FirstPersonAnim && m_FirstPersonAnim->gameObject().ActiveInHierarchy())
        m_FirstPersonAnim->SetFloat("Speed", 0);
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // ShowMap and Pause act as toggles: the calls that open the map and the pause panel also
        // close them. Each is tested separately, so one Escape can close several.
        if (hud.IsMapOpen()) hud.ShowMap();
        if (hud.IsChatMenuOpen()) hud.ShowChatMenu(false);
        if (hud.IsPausePanelShown()) hud.Pause();
    }
    if (Input::GetKeyDown(KeyCode::Return) && hud.IsChatMenuOpen() && !hud.ChatInput().empty())
        hud.SendChatText();
    if (Input::GetKeyDown(KeyCode::Space) && dead && !IsPUBG()) hud.Respawn();
    if (IsPUBG() && hud.IsDeathPanelShown()) return;
    // Menus do not suspend falling. Sideways speed is dropped, so a player who opens one in
    // mid-air comes straight down.
    if (!IsGrounded()) {
        m_MoveDirection.x = m_MoveDirection.z = 0;
        m_MoveDirection.y -= m_Gravity * engine::Time::DeltaTime();
        if (m_CharacterController)
            m_CharacterController->Move(m_MoveDirection * engine::Time::DeltaTime());
    } else {
        // Move does not run while frozen, so a drop that ends under an open menu has to be
        // finished here.
        AirDropLanding();
    }
}

void PlayerController::AirDropLanding() {
    // Called on each grounded step, so the flag limits the sound call and the gravity reset to
    // once per drop.
    if (!m_IsAirDrop) return;
    SendAll("StopInAirSound");
    m_Gravity = kGravity;
    m_IsAirDrop = false;
}

void PlayerController::Move(float speed) {
    const float dt = engine::Time::DeltaTime();
    // Input x is sideways and y is forward in the player's own frame. Its length is at most 1, so
    // speed is the upper limit.
    const engine::Vector3 wish =
        transform().TransformDirection(engine::Vector3(m_Input.x, 0, m_Input.y)) * speed;
    if (IsGrounded()) {
        AirDropLanding();
        // Replaces the whole vector, which also discards the fall speed built up in the air.
        m_MoveDirection = wish;
        if (m_Jump) {
            m_MoveDirection.y = m_JumpSpeed;
        } else {
            const float animSpeed =
                m_FirstPersonAnim ? m_FirstPersonAnim->GetFloat("Speed") : m_Input.Magnitude();
            if (animSpeed == 0 && m_FromJump) {
                // Cleared so that the landing call goes out once per jump.
                m_FromJump = false;
                SendAll("PlayJumpDown");
            }
        }
        // Airborne. Only an air drop can be steered; after an ordinary jump the sideways speed
        // from take-off is kept. The vertical part stays untouched so that the fall continues.
        m_Jump = false;
    } else if (m_IsAirDrop && (m_Input.x != 0 || m_Input.y != 0)) {
        m_MoveDirection.x = wish.x;
        m_MoveDirection.z = wish.z;
    }
    // Gravity changes the speed and the speed changes the position, so dt is applied twice. With
    // gravity 10 and a 0.1 s frame from rest, the speed becomes -1 and the step is 0.1 down.
    m_MoveDirection.y -= m_Gravity * dt;
    if (m_CharacterController) m_CharacterController->Move(m_MoveDirection * dt);
}

void PlayerController::GetInput(float& speed) {
    engine::Vector2 in;
    if (TouchInput()) {
        in = s_JoystickAxes ? s_JoystickAxes() : engine::Vector2{};
    } else {
        in = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
    }
    WeaponBase* w = CurrentWeapon();
    // With a walk speed of 6, a weight factor of 0.9 and a booster of 1 this gives 5.4; empty
    // hands count as factor 1.
    speed = m_WalkSpeed * (w ? w->Weight() : 1.0f) * m_Booster;
    // Keeps diagonals from being faster: (1, 1) has length 1.41 and becomes about (0.71, 0.71).
    // Shorter input is left alone, so a half-pushed stick moves at half speed.
    if (in.x * in.x + in.y * in.y > 1) in = in * (1.0f / in.Magnitude());
    m_Input = in;
    // m_Input is already stored, so movement works even when the first-person model is hidden.
    if (!m_FirstPersonAnim || !m_FirstPersonAnim->gameObject().ActiveInHierarchy()) return;
    m_FirstPersonAnim->SetFloat("Speed", m_Input.Magnitude());
    if (!w) return;
    m_FirstPersonAnim->SetBool("IsReloading", w->m_IsReloading);
    m_FirstPersonAnim->SetBool("IsFiring", w->m_IsFiring);
    m_FirstPersonAnim->SetInteger("WeaponType", w->m_weaponID);
    if (w->m_IsReloading)
        m_FirstPersonAnim->SetFloat("PlaySpeed", w->m_ReloadSpeed);
    else if (w->m_IsFiring)
        m_FirstPersonAnim->SetFloat("PlaySpeed", w->m_FireSpeed);
    // The weapon's own animator follows the held button, whereas the arms follow the weapon's
    // firing state.
    if (auto* a = w->gameObject().GetComponent<anim::Animator>())
        a->SetBool("IsFiring", m_IsFireButtonDown);
}

void PlayerController::ScrollWeapon(int step) {
    PlayerHud& hud = *m_PlayerCanvasController;
    const int slots = static_cast<int>(kHudSlots);
    // In C++ the remainder of a negative number is negative, hence the added slots. With 5 slots,
    // stepping back from 0 gives -1, then 4. The signed cast keeps -1 from wrapping round.
    m_WeaponIDForScrolling = ((m_WeaponIDForScrolling + step) % slots + slots) % slots;
    hud.ChangeWeapon(m_WeaponIDForScrolling);
}

void PlayerController::CheckInput() {
    PlayerHud& hud = *m_PlayerCanvasController;
    // Update may have paused the game on Escape just before this call. The test then frees the
    // cursor and ignores the remaining keys of that frame.
    if (hud.IsPaused() || hud.IsChatMenuOpen() || hud.IsMapOpen()) {
        engine::Application::SetCursorLock(engine::CursorLockMode::None);
        engine::Application::SetCursorVisible(true);
        return;
    }
    if (IsMine()) {
        // Repeated each frame, which takes the cursor back after Frozen has released it for a
        // menu.
        engine::Application::SetCursorVisible(false);
        engine::Application::SetCursorLock(engine::CursorLockMode::Locked);
    }
    if (Input::GetKeyDown(KeyCode::C) && !IsPUBG() && !hud.IsPaused() && !hud.IsChatMenuOpen())
        hud.ShowChatMenu(true);
    if (Input::GetKeyDown(KeyCode::Tab)) hud.ShowLeaderboard(true);
    if (Input::GetKeyUp(KeyCode::Tab)) hud.ShowLeaderboard(false);
    WeaponBase* w = CurrentWeapon();
    if (Input::GetMouseButtonDown(1) && w && w->m_CanZoom) m_isZoom = true;
    if (Input::GetMouseButtonUp(1)) m_isZoom = false;
    if (Input::GetMouseButtonDown(0)) FireButtonClicked(true);
    if (Input::GetMouseButtonUp(0)) FireButtonClicked(false);
    const float wheel = Input::MouseScrollDelta().y;
    // Only the sign of the wheel counts, so a fast spin still moves one slot per frame.
    if (wheel > 0 || Input::GetButtonDown("NextWeapon")) {
        ScrollWeapon(1);
    } else if (wheel < 0 || Input::GetButtonDown("PrevWeapon")) {
        ScrollWeapon(-1);
    }
    if (Input::GetKeyDown(KeyCode::Space)) Jump();
    if (Input::GetKeyDown(KeyCode::G)) TakeGranade();
    // Pressing G takes the grenade out and releasing it throws. The ID test covers a press that
    // was refused or a weapon changed in between.
    if (Input::GetKeyUp(KeyCode::G) && m_WeaponController && m_Camera &&
        m_WeaponController->m_CurrentWeaponID == WeaponController::kGrenadeID)
        m_WeaponController->FireGrenade(&m_Camera->transform());
    if (Input::GetKeyUp(KeyCode::M)) hud.ShowMap();
    if (Input::GetKeyDown(KeyCode::R)) ReloadButtonClicked();
    if (Input::GetKeyDown(KeyCode::E) && IsPUBG()) SwapWeapons();
    static constexpr KeyCode kSlots[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                                         KeyCode::Alpha4, KeyCode::Alpha5};
    // Key 1 selects slot 0, and so on up to key 5 for slot 4.
    for (int i = 0; i < 5; ++i)
        if (Input::GetKeyDown(kSlots[i])) hud.ChangeWeapon(i);
    if (Input::GetKeyDown(KeyCode::Q) && IsRambo() && hud.IsKnifeButtonShown())
        hud.CustomKnifeButton();
}

void PlayerController::ApplyZoom() {
    if (!m_Camera) return;
    WeaponBase* w = CurrentWeapon();
    engine::GameObject* arms = nullptr;
    if (m_FirstPersonAnim) {
        const auto& kids = m_FirstPersonAnim->transform().Children();
        if (!kids.empty()) arms = &kids.front()->gameObject();
    }
    // Comparing with the target field of view makes the switch run once per change, not each
    // frame. A reload delays zooming in but does not end a zoom already active; if the zoom is
    // still wanted, it starts when the reload is over.
    if (m_isZoom && m_Camera->fieldOfView != m_ZoomFOV.y && !(w && w->m_IsReloading)) {
        m_Camera->fieldOfView = m_ZoomFOV.y;
        if (arms) arms->SetActive(false);
        if (w) w->gameObject().SetActive(false);
        m_PlayerCanvasController->ShowZoomScope(true);
    } else if (!m_isZoom && m_Camera->fieldOfView != m_ZoomFOV.x) {
        m_Camera->fieldOfView = m_ZoomFOV.x;
        if (arms) arms->SetActive(true);
        if (w) w->gameObject().SetActive(true);
        m_PlayerCanvasController->ShowZoomScope(false);
    }
}
