#pragma once
// Interactive widgets. A selectable tints its target graphic by state (a renderer reads
// Graphic::DrawColor, which includes the tint); not interactable, it ignores the pointer
// but still covers what lies below it.
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace ui {

struct ColorBlock {
    engine::Color normalColor = engine::Color::white();
    engine::Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    engine::Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    engine::Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    engine::Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

class Selectable : public engine::Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };
    ColorBlock colors;

    Selectable() = default;

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool v) { m_Interactable = v; }
    // Interactable, active and enabled, and no canvas group above forbids it.
    bool IsInteractable() const;

    // Defaults to the Graphic on the same object (whichever of the two came first).
    Graphic* targetGraphic() const { return m_Target.Get(); }
    void SetTargetGraphic(Graphic* g);
    State CurrentState() const;
    engine::Color CurrentTint() const;
    bool IsPressed() const { return m_Pressed; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override { m_Hovered = true; }
    void OnPointerExit(PointerEventData& e) override { m_Hovered = false; }
    void OnSelect() override { m_Selected = true; }
    void OnDeselect() override { m_Selected = false; }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    // A copy starts unpressed, unhovered and unselected.
    Selectable(const Selectable& other)
        : Component(other),
          colors(other.colors),
          m_Target(other.m_Target),
          m_Interactable(other.m_Interactable) {}

private:
    engine::Ref<Graphic> m_Target;
    bool m_Interactable = true;
    bool m_Pressed = false;
    bool m_Hovered = false;
    bool m_Selected = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    ENGINE_COPYABLE(Button)
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    ENGINE_COPYABLE(Toggle)
    Event<bool> onValueChanged;
    // The check mark: faded out while off.
    engine::Ref<Graphic> graphic;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return m_Group.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void Start() override { ShowGraphic(); }
    void OnDestroy() override;
    // Joins its group's copy, or the same group when that is outside the cloned tree.
    void RemapReferences(const engine::CloneMap& map) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool m_IsOn = false;
    engine::Ref<ToggleGroup> m_Group;
};

// At most one toggle of the group on (exactly one unless allowSwitchOff).
class ToggleGroup : public engine::Component {
public:
    ToggleGroup() = default;
    // The copied toggles join a copy themselves.
    ToggleGroup(const ToggleGroup& other)
        : Component(other), allowSwitchOff(other.allowSwitchOff) {}
    ENGINE_COPYABLE(ToggleGroup)
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

private:
    friend class Toggle;
    void NotifyOn(Toggle* t, bool notify);
    std::vector<engine::Ref<Toggle>> m_Toggles;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    ENGINE_COPYABLE(Slider)
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Event<float> onValueChanged;
    Direction direction = Direction::LeftToRight;
    // The fill stretches from the start to the value; the handle sits at the value.
    engine::Ref<RectTransform> fillRect;
    engine::Ref<RectTransform> handleRect;

    float minValue() const { return m_Min; }
    float maxValue() const { return m_Max; }
    bool wholeNumbers() const { return m_Whole; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool v);
    float value() const { return m_Value; }
    // Clamped to [min, max] (rounded with whole numbers); notifies when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnEnable() override { UpdateVisuals(); }
    // Fill and handle may be assigned after the value.
    void Start() override { UpdateVisuals(); }
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& e);
    float m_Min = 0, m_Max = 1, m_Value = 0;
    bool m_Whole = false;
};

}  // namespace ui
