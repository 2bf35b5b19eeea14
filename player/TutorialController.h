#pragma once
// The offline lesson on the player object of the scene "Tutorial": its own small copy of
// walking, jumping and shooting (no damage, no network), the controls opened one after
// another on a fixed timetable with a note for each, a staged purchase in a mock shop, and
// at the end the tutorial marked as played and the connection to the multiplayer service.
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/graphic.h"

class Joystick;
class WeaponBase;
class WP_Grenade;

class TutorialController : public engine::Component {
public:
    // Lesson steps, in seconds from the start.
    static constexpr float kMoveAt = 0.5f;
    static constexpr float kAimAt = 5.5f;
    static constexpr float kShootAt = 10.5f;
    static constexpr float kGrenadeAt = 15.5f;
    static constexpr float kSwitchAt = 20.5f;
    static constexpr float kLockAt = 25.5f;
    static constexpr float kShopAt = 25.6f;
    static constexpr float kJumpSeconds = 0.15f;
    static constexpr float kSwitchSeconds = 0.2f;
    static constexpr float kGrenadeSeconds = 2;
    static constexpr float kFootStepGap = 0.35f;
    static constexpr float kShotSpread = 0.02f;
    static constexpr float kShotRange = 1000;
    static constexpr float kPurchaseSeconds = 1;
    static constexpr float kDonePanelSeconds = 0.5f;
    // How long a finished tutorial waits before asking again while the menu's queue pause
    // is still pending or a room is being left.
    static constexpr float kConnectRetrySeconds = 0.5f;

    audio::AudioSource* m_FootStepSource = nullptr;
    std::vector<audio::AudioClip*> m_FootSteps;
    engine::Vector2 m_FootStepPitch{0.9f, 1.1f}, m_FootStepVolume{0.6f, 0.9f};
    Joystick* m_MoveJoystick = nullptr;
    anim::Animator* m_FirstPersonAnim = nullptr;
    WP_Grenade* m_WPGrenade = nullptr;
    engine::GameObject *m_ShopCamera = nullptr, *m_ShopCanvas = nullptr, *m_ShopButton = nullptr,
                       *m_Shop = nullptr, *m_PlayerCanvas = nullptr, *m_ShopPlayer = nullptr;
    // Lesson notes: child 0 the keyboard text, child 1 the touch text.
    engine::GameObject *m_AimNote = nullptr, *m_MoveNote = nullptr, *m_ShootJump = nullptr,
                       *m_Grenade = nullptr, *m_Switch = nullptr;
    engine::GameObject* m_WeaponButtons = nullptr;
    engine::GameObject* m_GrenadeButton = nullptr;
    std::string m_HitDecal;
    // Children 0-4 carry highlight animators (bool "Highlight").
    engine::GameObject* m_TouchPanel = nullptr;
    std::vector<WeaponBase*> m_Weapons;
    std::vector<float> m_ReloadSpeed, m_FireSpeed, m_FireDelay;
    ui::Text* m_GemsText = nullptr;
    engine::GameObject *m_LoadingPanel = nullptr, *m_PurchasePanel = nullptr,
                       *m_TutorialDonePanel = nullptr;
    int m_CurrWpID = 0;
    bool m_IsReloading = false;
    bool m_IsFiring = false;
    engine::CharacterController* m_CharController = nullptr;
    engine::Vector2 m_Input;
    engine::Vector3 m_MoveDirection;
    float m_JumpSpeed = 15;
    float m_Gravity = 50;
    float m_WalkSpeed = 10;
    bool m_Jump = false;
    bool m_IsFireButtonDown = false;
    int m_WeaponIDForScrolling = 0;
    float m_LastFootDownTime = 0;
    bool m_CanMove = false, m_CanShoot = false, m_CanAim = false, m_CanChangeWeapon = false,
         m_CanThrowGrenade = false;

    // Buttons bound in the scene.
    void Fire(bool _IsFiring);
    void Jump();
    void TakeGranade();
    void Reload();
    void SwitchWeapon(int _ID);
    void OpenShop();
    void BuyWeapon();
    void TutorialDone();

    // Timed calls by name.
    void EndFire();
    void EndReload();
    void EndJump();
    void EndSwitch() {}
    void TutorialIsFinished();

    bool CanFire() const;
    // One shot from this transform (the main camera's).
    void DoTrace(engine::Transform* fireFrom);
    // The touch setting of the profile; false without one.
    static bool IsTouchInput();

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::Routine EnableMove();
    engine::Routine BuySequence();
    engine::Routine BurstGrenade(engine::Ref<engine::GameObject> grenade);
    void ActionForObject(engine::GameObject* _ToHide, engine::GameObject* _ToShow, int _ID);
    void Highlight(int child, bool on);
    void Step(const std::string& name);
    void GetInput();
    void CheckInput();
    void Move();
    void FootStep(float speed);
    WeaponBase* CurrentWeapon() const;
    float Of(const std::vector<float>& list, float fallback) const;
    static float Click();

    // The note child the lesson uses, fixed when its first step runs.
    int m_NoteChild = 0;
    // Mouse and trigger holds kept apart, so an idle trigger does not let go of the mouse.
    bool m_MouseFireDown = false;
    bool m_PadFireDown = false;
    bool m_IsBuying = false;
    bool m_IsFinished = false;
};
