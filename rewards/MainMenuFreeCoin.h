#pragma once
// The main menu's free-coin chest (zone mainMenu): a 3D chest tapped through the camera
// (collider "Mistery_Box") that opens and closes with its window. On the very first visit on
// a device the chest stays shut.
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "rewards/FreeCoinController.h"

class MainMenuFreeCoin : public FreeCoinController {
public:
    static inline MainMenuFreeCoin* m_Instance = nullptr;
    static constexpr const char* kColliderName = "Mistery_Box";
    static constexpr const char* kFirstRunKey = "IsMenuBoxEnabled";

    audio::AudioClip* m_BoxOpenSound = nullptr;
    audio::AudioClip* m_BoxCloseSound = nullptr;
    engine::Ref<anim::Animator> m_ChestAnimator;
    engine::Ref<engine::GameObject> m_Lid;  // turned up while the chest is open

    MainMenuFreeCoin() { m_Zone = EVideoAdZones::mainMenu; }
    void CheckBoxEnable(const std::string& serverTime) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void PlayChestOpenSound();
    void PlayChestCloseSound();

protected:
    void BindMethods(engine::MethodTable& table) override;
    std::optional<VideoAds>* Record() override;
    void ShowInteraction(bool isActive) override;
};
