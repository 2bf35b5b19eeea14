#pragma once
// The local player's controller on the networked player object. On the owner's copy it
// turns touch, keyboard, mouse and gamepad input into walking, jumping, falling, the
// battle-royale air drop, zoom, weapon operations and the idle kick; on the other copies it
// only holds the references that the networked player uses to show the player.
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/physics/character_controller.h"
#include "player/WeaponHolder.h"

class NetPlayer;
class PlayerHud;
class WeaponController;

class PlayerController : public engine::Component, public WeaponHolder {
public:
    static constexpr float kIdleKickSeconds = 30;
    static constexpr float kGravity = 50;
    static constexpr float kAirDropGravity = 3;
    static constexpr size_t kHudSlots = 5;

    engine::GameObject* m_KillCamera = nullptr;
    engine::GameObject *m_HeadGearParent = nullptr, *m_BodyGearParent = nullptr,
                       *m_FootLGearParent = nullptr, *m_FootRGearParent = nullptr;
    engine::Renderer* m_Flag = nullptr;
    audio::AudioSource *m_HitSource = nullptr, *m_FootStepSource = nullptr, *m_JumpSource = nullptr,
                       *m_AirDropSource = nullptr;
    engine::Vector2 m_FootStepPitch{0.9f, 1.1f}, m_FootStepVolume{0.6f, 0.9f};
    engine::Vector2 m_ZoomFOV{60, 25};
    std::vector<audio::AudioClip*> m_FootSteps, m_HitSounds, m_JumpSound;
    engine::Camera* m_Camera = nullptr;
    anim::Animator *m_ThirdPersonAnim = nullptr, *m_FirstPersonAnim = nullptr;
    std::string m_PlayerCanvas;
    std::string m_HitDecal, m_DeadPlayer;
    engine::ParticleSystem* m_HitPS = nullptr;
    NetPlayer* m_Owner = nullptr;
    bool m_isZoom = false;
    bool m_IsGamePaused = false;
    bool m_IsProtected = false;
    PlayerHud* m_PlayerCanvasController = nullptr;
    engine::CharacterController* m_CharacterController = nullptr;
    WeaponController* m_WeaponController = nullptr;
    bool m_Jump = false;
    bool m_FromJump = false;
    bool m_IsFireButtonDown = false;
    engine::Vector2 m_Input;
    float m_NoInputTime = kIdleKickSeconds;
    engine::Vector3 m_MoveDirection;
    int m_WeaponIDForScrolling = 0;
    float m_JumpSpeed = 15;
    float m_Gravity = kGravity;
    float m_WalkSpeed = 10;
    int m_WeaponToTake = -1;
    bool m_TookWeaponFromBox = false;
    engine::GameObject* _WeaponBoxTriggerName = nullptr;
    bool m_IsAirDrop = false;
    float m_Booster = 1;

    // The on-screen joystick's axes; the joystick sets this when it exists.
    static engine::Vector2 (*s_JoystickAxes)();

    void Jump();
    void FireButtonClicked(bool hasClicked) { m_IsFireButtonDown = hasClicked; }
    void ReloadButtonClicked();
    void SwitchWeapon(int ID);
    void TakeGranade();
    // Sends a non-empty line, capped, to every client's chat.
    void SetChatText(const std::string& text);
    void AddAmmo();
    void CancelFire() override;
    void Respawn();
    void StopAllAnimations();
    void OnClean();
    void GetInput(float& speed);
    void CheckInput();

    // --- firing (PlayerController_Fire.cpp) ---
    static constexpr const char* kSafeZone = "Killer_Sphere";
    static constexpr float kZoneDamagePerStage = 1.5f;
    // The grenade is thrown; any other weapon that shoots casts its rays.
    void Fire();
    void DoTrace(engine::Transform* fireFrom);
    void SpawnHitDecal(engine::Vector3 _hit, engine::Vector3 _normal);
    void KillingMeSoftly();
    // --- battle-royale boxes (PlayerController_Box.cpp) ---
    // Takes the offered weapon when none of its type is held, else offers the swap.
    void CanTakeWeaponFromBox();
    // The swap offer accepted: the held weapon of that type goes into the box.
    void SwapWeapons();
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // WeaponHolder
    void SetZoom(bool isZoom) override { m_isZoom = isZoom; }
    WeaponHud* Hud() const override;

    bool IsMine() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    // The HUD this copy made; it may go first (a scene change), and then is not called.
    engine::Ref<engine::GameObject> m_HudObject;
    bool m_MadeHud = false;
    void DropLostHud();
    bool Stopped() const;
    void IdleKick();
    bool HadInput() const;
    void Frozen();
    void Move(float speed);
    void AirDropLanding();
    void ApplyZoom();
    void ScrollWeapon(int step);
    bool IsPUBG() const;
    class ItemCreatorForPubg* BoxInTrigger() const;
    // A player who starts the fight outside the zone is hurt as if he had just left it.
    void CheckZoneOnSpawn();
    bool m_ZoneChecked = false;
    bool IsGrounded() const;
    class WeaponBase* CurrentWeapon() const;
    void SendAll(const char* call);
};
