/*
 * Shows the profile's settings on the panel's switches and slider and writes the player's changes
 * back. Init loads the widgets from InventoryController's optional profile; the handlers then keep
 * profile, buttons and sound in step and save. Without a profile they do nothing, except
 * PlayTutorial, which needs none.
 */
#include "menus/SettingsPanel.h"

#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"

namespace {

void Click() {
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
}

}  // namespace

void SettingsPanel::RemapReferences(const engine::CloneMap& map) {
    for (Switcher* s : {&m_Input, &m_Music, &m_Sound}) {
        map.Remap(s->m_OnButton);
        map.Remap(s->m_OffButton);
    }
    map.Remap(m_SensSlider);
}

void SettingsPanel::Init() {
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    if (ui::Slider* slider = m_SensSlider.Get()) {
        // A stored value above the slider's range is replaced by the default, not clamped: were
        // the maximum 10, a stored 12 would become 2.
        if (profile->m_Sensitivity > slider->maxValue())
            profile->m_Sensitivity = kDefaultSensitivity;
        // Showing the value is no change by the player: no save, no click.
        slider->SetValueWithoutNotify(profile->m_Sensitivity);
    }
    SetButtonProps(m_Music, profile->m_IsMusic);
    SetButtonProps(m_Sound, profile->m_IsSFX);
}

// isActive is the state of the setting, so the "on" button gets its opposite: with true, "on"
// hides and "off" shows. An unset button is skipped.
void SettingsPanel::SetButtonProps(const Switcher& m_Button, bool isActive) {
    if (engine::GameObject* on = m_Button.m_OnButton.Get()) on->SetActive(!isActive);
    if (engine::GameObject* off = m_Button.m_OffButton.Get()) off->SetActive(isActive);
}

void SettingsPanel::MusicButtonClicked(bool _isAvailable) {
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    SetButtonProps(m_Music, _isAvailable);
    SoundManager* sound = SoundManager::Instance;
    if (_isAvailable) {
        // The flag goes up before the music starts, the reverse of the order in the branch below.
        profile->m_IsMusic = true;
        if (sound) {
            // Which track to play depends on where the panel is open: the main menu has its own
            // music, any other scene gets the in-game one.
            if (engine::SceneManager::ActiveSceneName() == SceneName::MainMenu)
                sound->PlayMenuMusic();
            else
                sound->PlayInGameMusic();
        }
    } else {
        // The stop only acts while music is still on: stop first, then clear the flag.
        if (sound) sound->StopSoundPlayBack();
        profile->m_IsMusic = false;
    }
    Click();
    InventoryController::Save();
}

void SettingsPanel::SFXButtonClicked(bool _isAvailable) {
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    profile->m_IsSFX = _isAvailable;
    InventoryController::Save();
    SetButtonProps(m_Sound, _isAvailable);
    Click();  // after the change: turning effects off is silent, on clicks
}

void SettingsPanel::InputButtonClicked(bool _isAvailable) {
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    profile->m_IsTouchInput = _isAvailable;
    InventoryController::Save();
    SetButtonProps(m_Input, _isAvailable);
    Click();
}

void SettingsPanel::SetSensitivity(ui::Slider* _Slider) {
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile || !_Slider) return;
    profile->m_Sensitivity = _Slider->value();
    InventoryController::Save();
    Click();
}

void SettingsPanel::PlayTutorial() {
    Click();
    engine::SceneManager::LoadScene(SceneName::Tutorial);
}
