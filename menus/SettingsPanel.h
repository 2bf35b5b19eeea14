#pragma once
// The settings: music, sound effects and touch input switches, the look-sensitivity slider
// and the tutorial button; in the main menu and the match's pause menu. Every change is
// saved at once and takes effect at once.
#include "platform/engine/engine.h"
#include "platform/ui/selectable.h"

class SettingsPanel : public engine::Component {
public:
    ENGINE_COPYABLE(SettingsPanel)
    // Two buttons: the "on" button shows while the setting is off (it turns it on), the
    // "off" button while it is on.
    struct Switcher {
        engine::Ref<engine::GameObject> m_OnButton;
        engine::Ref<engine::GameObject> m_OffButton;
    };
    Switcher m_Input;
    Switcher m_Music;
    Switcher m_Sound;
    engine::Ref<ui::Slider> m_SensSlider;

    static constexpr float kDefaultSensitivity = 2.0f;

    // Shows the profile's settings; nothing without a profile. The touch switch keeps its
    // state from the scene until it is pressed.
    void Init();
    void SetButtonProps(const Switcher& m_Button, bool isActive);
    void MusicButtonClicked(bool _isAvailable);
    void SFXButtonClicked(bool _isAvailable);
    void InputButtonClicked(bool _isAvailable);
    void SetSensitivity(ui::Slider* _Slider);
    void PlayTutorial();

    void RemapReferences(const engine::CloneMap& map) override;
};
