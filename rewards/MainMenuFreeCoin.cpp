/*
 * Puts the tappable 3D chest on top of the window logic it inherits from FreeCoinController.
 * Update turns a tap on the chest's collider into ButtonClick, ShowInteraction poses the chest to
 * match the window, and the two sound methods are registered by name in the method table.
 */
#include "rewards/MainMenuFreeCoin.h"

#include <exception>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/SoundManager.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"

namespace {

const ProcessReset kReset([] { MainMenuFreeCoin::m_Instance = nullptr; });

bool SfxOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
}

}  // namespace

void MainMenuFreeCoin::BindMethods(engine::MethodTable& t) {
    FreeCoinController::BindMethods(t);
    t.Add("PlayChestOpenSound", &MainMenuFreeCoin::PlayChestOpenSound);
    t.Add("PlayChestCloseSound", &MainMenuFreeCoin::PlayChestCloseSound);
}

void MainMenuFreeCoin::Start() {
    m_Instance = this;
    FreeCoinController::Start();
}

void MainMenuFreeCoin::OnDestroy() {
    // The check keeps a chest destroyed late from clearing the pointer of a newer one whose Start
    // has already run.
    if (m_Instance == this) m_Instance = nullptr;
}

// Null only while no profile is loaded; the optional it points to may itself be empty.
std::optional<VideoAds>* MainMenuFreeCoin::Record() {
    auto& profile = InventoryController::m_PlayerData;
    return profile ? &profile->m_VideoAdMainMenu : nullptr;
}

void MainMenuFreeCoin::CheckBoxEnable(const std::string& serverTime) {
    // The first call on a device finds 0, stores 1 and returns before CheckWindow; each later call
    // finds 1 and goes on.
    if (store::Prefs::GetInt(kFirstRunKey, 0) == 0) {
        store::Prefs::SetInt(kFirstRunKey, 1);
        store::Prefs::Save();
        return;
    }
    // An exception from CheckWindow ends here as a log line and does not reach the caller.
    try {
        CheckWindow(serverTime);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Free coin chest: ") + e.what());
    }
}

void MainMenuFreeCoin::ShowInteraction(bool isActive) {
    FreeCoinController::ShowInteraction(isActive);
    if (anim::Animator* a = m_ChestAnimator.Get()) a->Play(isActive ? "Open" : "Close");
    if (engine::GameObject* lid = m_Lid.Get())
        lid->transform().SetLocalEulerAngles({isActive ? -55.0f : 0.0f, 0, 0});
}

void MainMenuFreeCoin::Update() {
    // A press over the UI is ignored, so a button drawn across the chest does not tap it as well.
    if (!m_IsFreeCoinAvailable || GameProps::IsOverUI() || !input::Input::GetMouseButtonDown(0))
        return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(camera->ScreenPointToRay(input::Input::MousePosition()), &hit) &&
        hit.collider && hit.collider->gameObject().Name() == kColliderName)
        ButtonClick();
}

void MainMenuFreeCoin::PlayChestOpenSound() {
    auto* source = gameObject().GetComponent<audio::AudioSource>();
    if (SfxOn() && source && m_BoxOpenSound) source->PlayOneShot(m_BoxOpenSound);
}

void MainMenuFreeCoin::PlayChestCloseSound() {
    auto* source = gameObject().GetComponent<audio::AudioSource>();
    if (SfxOn() && source && m_BoxCloseSound) source->PlayOneShot(m_BoxCloseSound);
}
