/*
 * Runs the tutorial on a fixed timetable. The EnableMove coroutine swaps the notes and opens or
 * closes the m_Can... flags, while Update reads input and moves the player every frame within what
 * those flags allow. Shots, reloads, jumps and weapon switches are timed by delayed End... calls,
 * and a call still pending serves as the busy test. After the timetable come the shop, a staged
 * purchase and TutorialDone, which saves the profile and hands over to TutorialIsFinished, a retry
 * loop that leads to the online lobby.
 */
#include "player/TutorialController.h"

#include <cmath>

#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "match/MultiplayerConnector.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/physics/physics.h"
#include "platform/script/events.h"
#include "player/Granade.h"
#include "player/HitCollider.h"
#include "player/Joystick.h"
#include "player/WP_Grenade.h"
#include "player/WeaponBase.h"

using input::Input;
using input::KeyCode;

namespace {

// Every layer except these two, so a shot passes through character capsules and invisible walls
// instead of stopping at them.
constexpr unsigned kShotMask =
    ~((1u << engine::Layers::CharController) | (1u << engine::Layers::InvisibleWall));

// Hits on these tags get no decal, but they still stop the shot and play the fire effect.
bool LeavesMark(const std::string& tag) {
    return tag != HitCollider::kTag && tag != "DeathCollider" && tag != "Pickup" &&
           tag != "NoDecal";
}

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

float Draw(engine::Vector2 range) {
    return engine::Random::Range(range.x, range.y);
}

// Only the first slot counts, and an empty name in it means no gamepad.
bool GamepadConnected() {
    const std::vector<std::string> pads = Input::GetJoystickNames();
    return !pads.empty() && !pads.front().empty();
}

}  // namespace

// Invoke, IsInvoking and StartCoroutine look methods up by these strings, so a rename has to
// change the table and the calls together. BurstGrenade and BuySequence are started as routines
// directly and need no entry.
void TutorialController::BindMethods(engine::MethodTable& table) {
    table.Add("EndFire", &TutorialController::EndFire);
    table.Add("EndReload", &TutorialController::EndReload);
    table.Add("EndJump", &TutorialController::EndJump);
    table.Add("EndSwitch", &TutorialController::EndSwitch);
    table.Add("TutorialIsFinished", &TutorialController::TutorialIsFinished);
    table.AddRoutine("EnableMove", &TutorialController::EnableMove);
}

// Without player data the answer is false, which selects keyboard, mouse and gamepad.
bool TutorialController::IsTouchInput() {
    const auto& p = InventoryController::m_PlayerData;
    return p && p->m_IsTouchInput;
}

// TutorialDone uses the result as its delay; without a sound manager it is 0 and nothing waits.
float TutorialController::Click() {
    SoundManager* sound = SoundManager::Instance;
    return sound ? sound->PlayButtonClick() : 0.0f;
}

void TutorialController::Step(const std::string& name) {
    script::Events::Log("tutorial", {{"step", name}});
}

WeaponBase* TutorialController::CurrentWeapon() const {
    if (m_CurrWpID < 0 || m_CurrWpID >= static_cast<int>(m_Weapons.size())) return nullptr;
    return m_Weapons[static_cast<size_t>(m_CurrWpID)];
}

// Reads a per-weapon list at the current weapon's index. With no weapon selected, or a list too
// short for it, the fallback applies, so the lists need not be as long as m_Weapons.
float TutorialController::Of(const std::vector<float>& list, float fallback) const {
    if (m_CurrWpID < 0 || m_CurrWpID >= static_cast<int>(list.size())) return fallback;
    return list[static_cast<size_t>(m_CurrWpID)];
}

// The pending timers decide here, not m_IsFiring and m_IsReloading, which SwitchWeapon clears
// ahead of time.
bool TutorialController::CanFire() const {
    return !IsInvoking("EndFire") && !IsInvoking("EndReload");
}

// --- lifecycle ------------------------------------------------------------------------------

void TutorialController::Awake() {
    if (SoundManager* sound = SoundManager::Instance) sound->StopSoundPlayBack();
    m_CharController = gameObject().GetComponent<engine::CharacterController>();
    if (IsTouchInput()) Show(m_TouchPanel, true);
}

void TutorialController::Start() {
    if (!IsTouchInput()) {
        engine::Application::SetCursorVisible(false);
        engine::Application::SetCursorLock(engine::CursorLockMode::Locked);
    }
    StartCoroutine("EnableMove");
}

void TutorialController::Update() {
    GetInput();
    Move();
}

// --- the timetable --------------------------------------------------------------------------

void TutorialController::Highlight(int child, bool on) {
    // Indexes past the panel's end are ignored, so a panel with four children simply has nothing
    // to highlight for child 4.
    if (!m_TouchPanel || child >= m_TouchPanel->transform().ChildCount()) return;
    engine::GameObject& go = m_TouchPanel->transform().GetChild(child)->gameObject();
    if (auto* a = go.GetComponent<anim::Animator>()) a->SetBool("Highlight", on);
}

void TutorialController::ActionForObject(engine::GameObject* _ToHide, engine::GameObject* _ToShow,
                                         int _ID) {
    // One pass hides the child in the old note, the other shows it in the new one. A null note is
    // skipped, which lets the first step pass nullptr because there is nothing to hide yet.
    for (auto [note, on] : {std::pair{_ToHide, false}, std::pair{_ToShow, true}}) {
        if (!note || _ID >= note->transform().ChildCount()) continue;
        note->transform().GetChild(_ID)->gameObject().SetActive(on);
    }
}

engine::Routine TutorialController::EnableMove() {
    // The k...At constants count from the start of the routine, so each later wait is the
    // difference between two of them: marks at 2 and 6 seconds would give waits of 2 and 4. Moving
    // one mark leaves the later ones where they are, as long as the order holds.
    co_await engine::Seconds{kMoveAt};
    // Child 1 of each note is for touch, child 0 for the other devices. The choice is made once
    // here, so all later steps show and hide the same child.
    m_NoteChild = IsTouchInput() ? 1 : 0;
    const bool touch = m_NoteChild == 1;
    Highlight(0, true);
    ActionForObject(nullptr, m_MoveNote, m_NoteChild);
    m_CanMove = true;
    Step("move");

    co_await engine::Seconds{kAimAt - kMoveAt};
    Highlight(0, false);
    ActionForObject(m_MoveNote, m_AimNote, m_NoteChild);
    m_CanAim = true;
    Step("aim");

    co_await engine::Seconds{kShootAt - kAimAt};
    for (int c : {1, 2, 3}) Highlight(c, true);
    ActionForObject(m_AimNote, m_ShootJump, m_NoteChild);
    // This flag opens jumping and reloading as well as shooting; Jump, Reload and Move all test
    // it.
    m_CanShoot = true;
    Step("shoot");

    co_await engine::Seconds{kGrenadeAt - kShootAt};
    for (int c : {1, 2, 3}) Highlight(c, false);
    Highlight(4, true);
    Show(m_GrenadeButton, true);
    ActionForObject(m_ShootJump, m_Grenade, m_NoteChild);
    m_CanThrowGrenade = true;
    Step("grenade");

    co_await engine::Seconds{kSwitchAt - kGrenadeAt};
    Highlight(4, false);
    // The chance to throw ends here even if no grenade was thrown.
    m_CanThrowGrenade = false;
    if (touch) Show(m_WeaponButtons, true);
    ActionForObject(m_Grenade, m_Switch, m_NoteChild);
    m_CanChangeWeapon = true;
    Step("switch");

    co_await engine::Seconds{kLockAt - kSwitchAt};
    // Everything closes at once, so the player stands still; the switch note stays up until the
    // shop step replaces it.
    m_CanMove = m_CanShoot = m_CanAim = m_CanChangeWeapon = m_CanThrowGrenade = false;
    Step("locked");

    co_await engine::Seconds{kShopAt - kLockAt};
    m_CanChangeWeapon = false;
    if (touch) Show(m_WeaponButtons, false);
    ActionForObject(m_Switch, m_Shop, m_NoteChild);
    Show(m_ShopButton, true);
    // Start hid and locked the cursor for these devices, and the shop button needs it back.
    if (!touch) {
        engine::Application::SetCursorVisible(true);
        engine::Application::SetCursorLock(engine::CursorLockMode::None);
    }
    Step("shop");
}

// --- input and movement ---------------------------------------------------------------------

void TutorialController::GetInput() {
    const bool touch = IsTouchInput();
    engine::Vector2 in;
    if (touch) {
        if (m_MoveJoystick) in = m_MoveJoystick->virtualAxes;
    } else {
        in = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
    }
    // Only input longer than 1 is cut back: (1, 1) has length 1.41 and becomes about (0.71, 0.71),
    // so diagonal walking is no faster. A half-pushed stick keeps its smaller value and walks
    // slower.
    if (in.Magnitude() > 1) in = in * (1.0f / in.Magnitude());
    m_Input = in;

    WeaponBase* w = CurrentWeapon();
    if (m_FirstPersonAnim && m_FirstPersonAnim->gameObject().ActiveInHierarchy()) {
        m_FirstPersonAnim->SetFloat("Speed", m_Input.Magnitude());
        m_FirstPersonAnim->SetBool("IsReloading", m_IsReloading);
        m_FirstPersonAnim->SetBool("IsFiring", m_IsFiring);
        m_FirstPersonAnim->SetInteger("WeaponType", w ? w->m_weaponID : 0);
        // Reloading goes first, so with both flags set the reload list supplies the play speed.
        if (m_IsReloading)
            m_FirstPersonAnim->SetFloat("PlaySpeed", Of(m_ReloadSpeed, 1));
        else if (m_IsFiring)
            m_FirstPersonAnim->SetFloat("PlaySpeed", Of(m_FireSpeed, 1));
    }

    if (!touch) CheckInput();

    // Tested every frame, so a held button keeps firing. The pending "EndFire" spaces the shots:
    // with a delay of 0.1 seconds there are at most about ten per second.
    if (m_IsFireButtonDown && CanFire() && m_CanShoot) {
        m_IsFiring = true;
        Invoke("EndFire", Of(m_FireDelay, 0.1f));
        if (engine::Camera* cam = engine::Camera::main()) DoTrace(&cam->transform());
    }
}

void TutorialController::CheckInput() {
    // The hold changes only when the mouse or the trigger does, so a fire button pressed on
    // screen is not let go by an idle device.
    bool changed = false;
    if (Input::GetMouseButtonDown(0)) changed = m_MouseFireDown = true;
    if (Input::GetMouseButtonUp(0)) {
        m_MouseFireDown = false;
        changed = true;
    }
    // Only a fully pulled trigger, an axis value of exactly 1, counts as pressed.
    const bool pad = GamepadConnected() && Input::GetAxis("JoyFire") == 1;
    if (pad != m_PadFireDown) {
        m_PadFireDown = pad;
        changed = true;
    }
    if (changed) m_IsFireButtonDown = m_MouseFireDown || m_PadFireDown;

    // The pending "EndSwitch" call is the pause between switches, so one turn of the wheel does
    // not run through several weapons in successive frames.
    if (m_CanChangeWeapon && !IsInvoking("EndSwitch") && !m_Weapons.empty()) {
        const int count = static_cast<int>(m_Weapons.size());
        const float wheel = Input::MouseScrollDelta().y;
        if (Input::GetKeyDown(KeyCode::Alpha1)) {
            SwitchWeapon(0);
        } else if (Input::GetKeyDown(KeyCode::Alpha2)) {
            SwitchWeapon(1);
        } else if (wheel > 0 || Input::GetButtonDown("NextWeapon")) {
            // The modulo wraps past the end: with two weapons, 1 goes to (1 + 1) % 2 = 0.
            SwitchWeapon((m_WeaponIDForScrolling + 1) % count);
        } else if (wheel < 0 || Input::GetButtonDown("PrevWeapon")) {
            // Adding count first keeps the index from going negative: with two weapons, 0 goes to
            // (0 + 2 - 1) % 2 = 1.
            SwitchWeapon((m_WeaponIDForScrolling + count - 1) % count);
        }
    }
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetButtonDown("AButton")) Jump();
    // The grenade goes on release of the key, unlike the jump and the reload, which act on the
    // press.
    if (Input::GetKeyUp(KeyCode::G) || Input::GetButtonUp("Grenade")) TakeGranade();
    if (Input::GetKeyDown(KeyCode::R) || Input::GetButtonDown("XButton")) Reload();
}

void TutorialController::Move() {
    const bool grounded = m_CharController && m_CharController->IsGrounded();
    // The direction is rebuilt only on the ground. In the air the last one carries on, so a jump
    // cannot be steered and gravity adds up in y from frame to frame.
    if (grounded) {
        m_MoveDirection =
            transform().TransformDirection(engine::Vector3(m_Input.x, 0, m_Input.y)) * m_WalkSpeed;
        // Jump only leaves a request in m_Jump; it becomes upward speed here. GetInput runs before
        // Move, so a key press takes effect in the same frame.
        if (m_Jump && m_CanShoot) m_MoveDirection.y = m_JumpSpeed;
    }
    // Leaving before gravity is applied holds the player in place, even in mid-air, while movement
    // is closed.
    if (!m_CanMove) return;
    const float dt = engine::Time::DeltaTime();
    m_MoveDirection.y -= m_Gravity * dt;
    if (m_CharController) m_CharController->Move(m_MoveDirection * dt);
    FootStep(m_FirstPersonAnim ? m_FirstPersonAnim->GetFloat("Speed") : m_Input.Magnitude());
}

void TutorialController::FootStep(float speed) {
    if (speed <= 0 || !m_FootStepSource || m_FootSteps.empty()) return;
    const float now = engine::Time::time();
    // Steps are at least kFootStepGap apart however fast the player moves. The time is stored only
    // when a step really sounds.
    if (now - m_LastFootDownTime <= kFootStepGap || !WeaponBase::SoundEffectsOn()) return;
    m_LastFootDownTime = now;
    m_FootStepSource->pitch = Draw(m_FootStepPitch);
    m_FootStepSource->volume = Draw(m_FootStepVolume);
    const int pick = engine::Random::Range(0, static_cast<int>(m_FootSteps.size()));
    m_FootStepSource->PlayOneShot(m_FootSteps[static_cast<size_t>(pick)]);
}

// --- shooting -------------------------------------------------------------------------------

void TutorialController::DoTrace(engine::Transform* fireFrom) {
    if (!fireFrom) return;
    const float s = kShotSpread;
    // Each axis is shifted by up to s either way, so the shots scatter around the view direction.
    const engine::Vector3 dir = fireFrom->Forward() + engine::Vector3(engine::Random::Range(-s, s),
                                                                      engine::Random::Range(-s, s),
                                                                      engine::Random::Range(-s, s));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(fireFrom->Position(), dir, &hit, kShotRange, kShotMask)) return;
    // The mark is optional: an unset or unregistered template skips it, and the fire effect below
    // still plays.
    if (LeavesMark(hit.collider->gameObject().Tag()) && !m_HitDecal.empty() &&
        engine::Templates::Has(m_HitDecal)) {
        // The mark's back faces out of the surface; lifted off it so it does not flicker.
        const engine::Quaternion rot =
            engine::Quaternion::FromToRotation(engine::Vector3(0, 0, -1), hit.normal);
        engine::Object::Instantiate(m_HitDecal, hit.point + hit.normal * 0.002f, rot);
    }
    if (WeaponBase* w = CurrentWeapon()) w->PlayFireEffect(true);
}

void TutorialController::Fire(bool _IsFiring) {
    // Only the hold is stored; GetInput fires the shots. In touch mode CheckInput does not run, so
    // firing goes on until this is called with false.
    m_IsFireButtonDown = _IsFiring;
}

void TutorialController::EndFire() {
    m_IsFiring = false;
}

void TutorialController::EndReload() {
    m_IsReloading = false;
}

void TutorialController::EndJump() {
    m_Jump = false;
}

// --- other actions --------------------------------------------------------------------------

void TutorialController::Jump() {
    if (!m_CanShoot) return;
    if (IsTouchInput()) Click();
    if (!m_CharController || !m_CharController->IsGrounded()) return;
    m_Jump = true;
    // Withdraws the request after a short time, so that landing later does not start another jump.
    Invoke("EndJump", kJumpSeconds);
}

void TutorialController::Reload() {
    // One reload at a time: a second press would leave two timers behind.
    if (!m_CanShoot || IsInvoking("EndReload")) return;
    m_IsReloading = true;
    if (WeaponBase* w = CurrentWeapon()) w->PlayReloadEffect(true);
    Invoke("EndReload", Of(m_ReloadSpeed, 1));
}

void TutorialController::SwitchWeapon(int _ID) {
    // An empty slot is refused before anything changes, so the current weapon stays in hand.
    if (_ID < 0 || _ID >= static_cast<int>(m_Weapons.size()) || !m_Weapons[_ID]) return;
    m_IsReloading = false;
    m_IsFiring = false;
    // The old weapon is switched off before the new one goes on. Choosing the weapon already held
    // therefore turns it off and on again and leaves it active.
    if (WeaponBase* w = CurrentWeapon()) w->gameObject().SetActive(false);
    if (m_WeaponButtons) {
        for (int b = 0; b < 2 && b < m_WeaponButtons->transform().ChildCount(); ++b) {
            engine::Transform* button = m_WeaponButtons->transform().GetChild(b);
            // Weapon 0 lights the first button and any other id the second, so id 2 also selects
            // button 1.
            const bool selected = _ID == 0 ? b == 0 : b == 1;
            if (button->ChildCount() < 2) continue;
            // Child 0 is the button's selected look and child 1 its unselected one; exactly one of
            // them is active.
            button->GetChild(0)->gameObject().SetActive(selected);
            button->GetChild(1)->gameObject().SetActive(!selected);
        }
    }
    m_CurrWpID = _ID;
    m_WeaponIDForScrolling = _ID;
    WeaponBase* w = m_Weapons[static_cast<size_t>(_ID)];
    w->gameObject().SetActive(true);
    w->PlayPickUpEffect(true);
    // Starts the pause that CheckInput looks for before it accepts another switch.
    Invoke("EndSwitch", kSwitchSeconds);
    Step("weapon:" + std::to_string(_ID));
}

void TutorialController::TakeGranade() {
    if (!m_CanThrowGrenade) return;
    // Closed before the checks below, so the step is logged once and a second press does nothing,
    // even if no grenade could be made.
    m_CanThrowGrenade = false;
    Step("grenade-thrown");
    if (!m_WPGrenade) return;
    if (IsTouchInput()) Click();
    const engine::Transform& from = m_WPGrenade->transform();
    if (!engine::Templates::Has(m_WPGrenade->m_Granade)) return;
    engine::GameObject* go =
        engine::Object::Instantiate(m_WPGrenade->m_Granade, from.Position(), from.Rotation());
    if (!go) return;
    if (auto* g = go->GetComponent<Granade>()) {
        // The grenade gets the hand's axes before Throw, so that the throw can follow them.
        g->m_Forward = from.Forward();
        g->m_Up = from.Up();
        g->Throw();
    }
    // The routine holds a Ref and not a plain pointer, because the grenade may be destroyed during
    // the wait.
    StartCoroutine(BurstGrenade(engine::Ref<engine::GameObject>(go)));
}

engine::Routine TutorialController::BurstGrenade(engine::Ref<engine::GameObject> grenade) {
    co_await engine::Seconds{kGrenadeSeconds};
    engine::GameObject* go = grenade.Get();
    if (!go) co_return;
    const engine::Vector3 at = go->transform().Position();
    // The conditional makes a string of its own, and binding it to the reference keeps it alive to
    // the end of the routine, also when m_WPGrenade is null.
    const std::string& effect = m_WPGrenade ? m_WPGrenade->PS_GranadeExplosion : std::string();
    if (engine::Templates::Has(effect)) {
        if (engine::GameObject* fx = engine::Object::Instantiate(effect)) {
            // The effect is created without a position and moved to the spot taken from the
            // grenade before that is destroyed.
            fx->transform().SetPosition(at);
            script::Events::Log("explosion", {{"pos", script::Vec3{at.x, at.y, at.z}}});
        }
    }
    engine::Object::Destroy(go);
}

// --- shop and end ---------------------------------------------------------------------------

void TutorialController::OpenShop() {
    Click();
    Show(m_PlayerCanvas, false);
    Show(m_ShopCanvas, true);
    Show(m_ShopCamera, true);
    if (m_ShopPlayer)
        if (auto* a = m_ShopPlayer->GetComponent<anim::Animator>()) a->Play("1");
    Step("shop-open");
}

void TutorialController::BuyWeapon() {
    if (m_IsBuying) return;
    // Set before the routine starts, so further taps during the wait cannot begin a second
    // purchase.
    m_IsBuying = true;
    Click();
    Show(m_PurchasePanel, true);
    StartCoroutine(BuySequence());
}

engine::Routine TutorialController::BuySequence() {
    co_await engine::Seconds{kPurchaseSeconds};
    // The purchase is only staged: the counter's text changes, but no balance or item is stored.
    if (m_GemsText) m_GemsText->text = "0";
    if (SoundManager* sound = SoundManager::Instance) sound->PlayBuySound();
    Show(m_PurchasePanel, false);
    Step("bought");
    co_await engine::Seconds{kDonePanelSeconds};
    Show(m_TutorialDonePanel, true);
}

void TutorialController::TutorialDone() {
    // The end is asked for once: a second tap would connect again.
    if (m_IsFinished) return;
    m_IsFinished = true;
    const float delay = Click();
    if (auto& profile = InventoryController::m_PlayerData) profile->m_HasPlayedTutorial = true;
    // Saved before any connecting or scene change, so the finished tutorial is already recorded if
    // those take long or fail.
    InventoryController::Save();
    Show(m_LoadingPanel, true);
    Step("done");
    Invoke("TutorialIsFinished", delay);
}

void TutorialController::TutorialIsFinished() {
    // Calls itself again after each unfinished step and ends in one of two ways: Connect from a
    // disconnected state, or loading the room browser once in the lobby. From inside a room the
    // passes run: leave the room, join the lobby, load the scene.
    MultiplayerConnector* connector = MultiplayerConnector::Instance();
    // The menu's queue pause is still to come: connecting now would be paused with it.
    if (connector->IsInvoking("StopMessageQueue")) {
        Invoke("TutorialIsFinished", kConnectRetrySeconds);
        return;
    }
    if (net::Network::NetworkClientState() == net::ConnectionState::Disconnected) {
        Step("connect");
        connector->Connect();
        return;
    }
    // Still connected (taken from a match's settings): Connect would do nothing, so the
    // room is left and the lobby joined over the connection there is.
    if (net::Network::NetworkClientState() == net::ConnectionState::Connected) {
        if (net::Network::InRoom()) {
            net::Network::GetClient().LeaveRoom();
        } else if (net::Network::InLobby()) {
            engine::SceneManager::LoadScene(SceneName::RoomBrowser);
            return;
        } else {
            net::Network::GetClient().JoinLobby();
        }
    }
    // States in between, such as a connection still being made, also come here and are looked at
    // again after the delay.
    Invoke("TutorialIsFinished", kConnectRetrySeconds);
}
