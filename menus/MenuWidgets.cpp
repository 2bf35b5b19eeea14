/*
 * Builds menu pieces in code: the coin and gem box, the loading text and the settings window. Each
 * builder creates its objects under the given parent, wires the component's fields to them and
 * returns that component for the caller to use. Button and slider callbacks reach the settings
 * panel through an engine reference that is looked up at the time of the event, so they do nothing
 * once it no longer resolves.
 */
#include "menus/MenuWidgets.h"

#include <utility>

#include "core/BlinkAnimator.h"
#include "core/UiLayout.h"

namespace menus {

using engine::GameObject;
using engine::Vector2;
using namespace uilayout;

namespace {

const engine::Color kGem{0.45f, 0.75f, 1.0f, 1};
const engine::Color kOff{0.42f, 0.44f, 0.50f, 1};

// The icon sits left of the box's centre offset x and the number right of it, so two balances fit
// side by side at -95 and 95. The text starts at "0" until something writes the real amount.
ui::Text* Balance(const std::string& name, GameObject* box, float x, engine::Color icon) {
    GameObject* mark = Box(name + "Icon", box, {x - 62, 0}, {40, 40});
    auto* image = mark->AddComponent<ui::Image>();
    image->color = icon;
    image->raycastTarget = false;
    return Label(name, box, "0", 30, {x + 24, 0}, {130, 56}, kLight, ui::TextAnchor::MiddleLeft);
}

// The two buttons of a switch at one spot; the one matching the setting shows.
void Switch(SettingsPanel::Switcher& s, GameObject* window, const std::string& method,
            const std::string& caption, float y, engine::Ref<SettingsPanel> panel,
            void (SettingsPanel::*handler)(bool)) {
    Label(caption, window, caption, 30, {-150, y}, {300, 60}, kLight, ui::TextAnchor::MiddleLeft);
    // Makes one click handler per direction. It captures the reference and the member function by
    // value, since both must outlive this call.
    auto bind = [panel, handler](bool on) {
        return [panel, handler, on] {
            if (SettingsPanel* p = panel.Get()) (p->*handler)(on);
        };
    };
    // The caption tells the present state, while the name tells what the click passes: the button
    // reading "OFF" calls the handler with true.
    ui::Button* turnOn =
        MakeButton(method + ":true", window, "OFF", {170, y}, {160, 60}, bind(true), kOff);
    ui::Button* turnOff =
        MakeButton(method + ":false", window, "ON", {170, y}, {160, 60}, bind(false), kAccent);
    s.m_OnButton = &turnOn->gameObject();
    s.m_OffButton = &turnOff->gameObject();
    // Both buttons share one spot, so only one may be active. Every switch starts out showing
    // "OFF"; the panel holds both buttons and can swap them.
    turnOff->gameObject().SetActive(false);
}

ui::Slider* SensitivitySlider(GameObject* window, float y) {
    Label("Sensitivity", window, "Sensitivity", 30, {-150, y}, {300, 60}, kLight,
          ui::TextAnchor::MiddleLeft);
    GameObject* go = Box("SetSensitivity", window, {170, y}, {300, 60});
    auto* back = go->AddComponent<ui::Image>();
    back->color = kRowDark;
    auto* slider = go->AddComponent<ui::Slider>();
    slider->SetTargetGraphic(back);
    slider->SetMinValue(0.5f);
    slider->SetMaxValue(5.0f);
    // Fully transparent panels serve as the areas that the fill and the handle are placed in.
    GameObject* fillArea = Panel("FillArea", go, {0, 0, 0, 0});
    GameObject* fill = Panel("Fill", fillArea, kAccent);
    // The fill must not catch presses meant for the slider beneath it.
    fill->GetComponent<ui::Image>()->raycastTarget = false;
    slider->fillRect = fill->GetComponent<ui::RectTransform>();
    GameObject* handleArea = Panel("HandleArea", go, {0, 0, 0, 0});
    GameObject* handle = UiObject("Handle", handleArea);
    Rect(handle).sizeDelta = {28, 12};  // the track's height and a little more
    handle->AddComponent<ui::Image>()->color = kLight;
    slider->handleRect = handle->GetComponent<ui::RectTransform>();
    return slider;
}

}  // namespace

CoinGemInfo* BuildCoinGemInfo(GameObject* parent, Vector2 offset, Vector2 anchor) {
    GameObject* box = Box("CoinGemInfo", parent, offset, {380, 64}, anchor);
    auto* back = box->AddComponent<ui::Image>();
    back->color = kWindow;
    back->raycastTarget = false;
    auto* info = box->AddComponent<CoinGemInfo>();
    info->m_Coins = Balance("Coins", box, -95, kAccent);
    info->m_Gems = Balance("Gems", box, 95, kGem);
    AddBlinkAnimator(box);
    return info;
}

Loading* BuildLoadingDots(GameObject* parent, Vector2 offset, int fontSize) {
    // The text starts empty, and its box is one and a half times the font size high: size 40 gives
    // 60.
    ui::Text* text = Label("Loading", parent, "", fontSize, offset, {200, fontSize * 1.5f}, kLight,
                           ui::TextAnchor::MiddleLeft);
    return text->gameObject().AddComponent<Loading>();
}

SettingsPanel* BuildSettingsPanel(GameObject* parent, const std::string& closeName,
                                  std::function<void()> onClose) {
    GameObject* root = Panel("SettingsPanel", parent, kDim);  // takes every press below it
    auto* panel = root->AddComponent<SettingsPanel>();
    engine::Ref<SettingsPanel> ref(panel);
    GameObject* window = Box("Window", root, {0, 0}, {700, 560});
    window->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", window, "SETTINGS", 44, {0, 225}, {600, 70}, kAccent)->fontStyle =
        ui::FontStyle::Bold;
    Switch(panel->m_Music, window, "MusicButtonClicked", "Music", 130, ref,
           &SettingsPanel::MusicButtonClicked);
    Switch(panel->m_Sound, window, "SFXButtonClicked", "Sound effects", 50, ref,
           &SettingsPanel::SFXButtonClicked);
    Switch(panel->m_Input, window, "InputButtonClicked", "Touch controls", -30, ref,
           &SettingsPanel::InputButtonClicked);
    ui::Slider* slider = SensitivitySlider(window, -110);
    panel->m_SensSlider = slider;
    engine::Ref<ui::Slider> sliderRef(slider);
    // The listener ignores the value it is handed and passes the slider itself, which
    // SetSensitivity takes.
    slider->onValueChanged.AddPersistentListener([ref, sliderRef](float) {
        if (SettingsPanel* p = ref.Get()) p->SetSensitivity(sliderRef.Get());
    });
    // An empty callback means a window without a Close button, and the Tutorial button then moves
    // from -140 to the centre. The test is stored before the callback is moved into its button.
    const bool closes = static_cast<bool>(onClose);
    MakeButton("PlayTutorial", window, "Tutorial", {closes ? -140.0f : 0.0f, -210}, {240, 70},
               [ref] {
                   if (SettingsPanel* p = ref.Get()) p->PlayTutorial();
               });
    if (closes) MakeButton(closeName, window, "Close", {140, -210}, {240, 70}, std::move(onClose));
    return panel;
}

}  // namespace menus
