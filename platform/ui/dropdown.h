#pragma once
// A drop-down list. Clicking it shows the options as a list of buttons on a canvas of
// its own above everything (with a full-screen blocker that closes it); choosing one sets
// the value.
#include <string>
#include <vector>

#include "platform/ui/selectable.h"

namespace ui {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::string image;  // sprite name, "" for none
    };
    Dropdown() = default;
    // A copy starts closed: the shown list is the original's.
    Dropdown(const Dropdown& other)
        : Selectable(other),
          options(other.options),
          onValueChanged(other.onValueChanged),
          captionText(other.captionText),
          captionImage(other.captionImage),
          itemHeight(other.itemHeight),
          m_Value(other.m_Value) {}
    ENGINE_COPYABLE(Dropdown)
    std::vector<OptionData> options;
    Event<int> onValueChanged;
    engine::Ref<Text> captionText;
    engine::Ref<Image> captionImage;
    // Height of one row in the shown list, in canvas units.
    float itemHeight = 30;

    int value() const { return m_Value; }
    // Clamped to the options; notifies when it changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(m_List); }
    // The shown list's root object (child i+1 is option i; child 0 is the blocker).
    engine::GameObject* ListObject() const { return m_List.Get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;
    void OnDestroy() override { Hide(); }
    void Start() override { RefreshShownValue(); }
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Set(int v, bool notify);
    int m_Value = 0;
    engine::Ref<engine::GameObject> m_List;
};

}  // namespace ui
