/*
 * Turns pointer events into widget state. The base class keeps pressed, hovered and selected flags
 * and works out state and tint from them on demand, so nothing has to be refreshed when a flag
 * changes. Toggle and slider send public setters and pointer input through one private Set, which
 * checks the value, stores it, updates the visuals and then fires the event. A toggle and its
 * group call each other, so a toggle stores its own state before it tells the group.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clone_map.h"
#include "platform/ui/canvas.h"

namespace ui {

// ---- Selectable ------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    return m_Interactable && IsActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

void Selectable::SetTargetGraphic(Graphic* g) {
    m_Target = g;
    if (g) g->m_Tinter = this;
}

// The order of the tests is the priority: a widget both pressed and hovered reads Pressed, and one
// that stops being interactable in mid-press reads Disabled although m_Pressed is still set.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (m_Pressed) return State::Pressed;
    if (m_Hovered) return State::Highlighted;
    if (m_Selected) return State::Selected;
    return State::Normal;
}

engine::Color Selectable::CurrentTint() const {
    engine::Color c;
    switch (CurrentState()) {
        case State::Normal:
            c = colors.normalColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Selected:
            c = colors.selectedColor;
            break;
        case State::Disabled:
            c = colors.disabledColor;
            break;
    }
    float m = colors.colorMultiplier;
    // The multiplier scales alpha as well and nothing is clamped here: the default disabled colour
    // with a multiplier of 2 gives 1.56 for red and 1 for alpha.
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::RemapReferences(const engine::CloneMap& map) {
    Component::RemapReferences(map);
    map.Remap(m_Target);
}

void Selectable::Awake() {
    EventSystem::Get();
    // A target set before Awake is kept. Going through the setter also gives the graphic its link
    // back to this widget.
    if (!m_Target) SetTargetGraphic(gameObject().GetComponent<Graphic>());
}

void Selectable::OnDisable() {
    // Without this, a widget disabled while held would still read Pressed when enabled again if no
    // release reached it. Selection is left to OnDeselect.
    m_Pressed = m_Hovered = false;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    EventSystem::Get().SetSelectedGameObject(&gameObject());
    m_Pressed = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Unlike the press, the release does not ask IsInteractable, so a widget switched off while
    // held still lets go.
    if (e.button == InputButton::Left) m_Pressed = false;
}

// ---- Button ----------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& e) {
    // Asked again at click time, so a button switched off between press and release does not fire.
    if (e.button != InputButton::Left || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- Toggle ----------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

// Setting the current value again does nothing and fires nothing. With A on, turning B on stores B
// first, then the group switches A off (A's event says false), and B's event says true last, so
// B's listeners find the group settled.
void Toggle::Set(bool on, bool notify) {
    if (m_IsOn == on) return;
    ToggleGroup* g = m_Group.Get();
    // The last toggle on in a group that needs one stays on.
    if (!on && g && !g->allowSwitchOff && g->ActiveToggles().size() == 1) return;
    m_IsOn = on;
    ShowGraphic();
    if (on && g) g->NotifyOn(this, notify);
    if (notify) onValueChanged.Invoke(m_IsOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetAlphaMultiplier(m_IsOn ? 1.0f : 0.0f);
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Leaving comes first even when g is the same group, so a toggle is not listed twice.
    if (ToggleGroup* old = m_Group.Get())
        std::erase_if(old->m_Toggles,
                      [this](const engine::Ref<Toggle>& r) { return r.Get() == this; });
    m_Group = g;
    if (g) {
        g->m_Toggles.emplace_back(this);
        // A toggle that is on when it joins wins: the others go off and their listeners are told.
        if (m_IsOn) g->NotifyOn(this, true);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    SetIsOn(!m_IsOn);
}

void Toggle::RemapReferences(const engine::CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(graphic);
    ToggleGroup* g = m_Group.Get();
    map.Remap(g);
    m_Group = g;
    if (!g) return;
    // Quietly off when its group already has one on.
    if (m_IsOn && !g->ActiveToggles().empty()) m_IsOn = false;
    // Joining comes after the check above, so that check sees just the toggles already in the
    // group and not this one.
    g->m_Toggles.emplace_back(this);
}

void Toggle::OnEnable() {
    ShowGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* old = m_Group.Get())
        std::erase_if(old->m_Toggles,
                      [this](const engine::Ref<Toggle>& r) { return r.Get() == this; });
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

// Builds a new list, so callers can switch toggles off while walking it.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : m_Toggles)
        if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Toggle::Set refuses to switch off the last toggle while this is false, so it is raised for
    // the loop and then put back. Listeners called from the loop see it raised.
    allowSwitchOff = true;
    for (Toggle* t : ActiveToggles()) t->Set(false, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
    bool old = allowSwitchOff;
    allowSwitchOff = true;
    // The toggle coming on has already stored its state and is in this list too, hence the test
    // that skips it.
    for (Toggle* t : ActiveToggles())
        if (t != on) t->Set(false, notify);
    allowSwitchOff = old;
}

// ---- Slider ----------------------------------------------------------------------------

void Slider::SetMinValue(float v) {
    m_Min = v;
    // Setting the value again pulls it into the new range: a value of 0.8 becomes 0.5 when the
    // maximum drops to 0.5, and listeners hear of it.
    Set(m_Value, true);
}

void Slider::SetMaxValue(float v) {
    m_Max = v;
    Set(m_Value, true);
}

void Slider::SetWholeNumbers(bool v) {
    m_Whole = v;
    Set(m_Value, true);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    // NaN and infinity fall back to the minimum; a NaN would otherwise compare unequal to itself
    // and count as a change on each call.
    if (!std::isfinite(v)) v = m_Min;
    // The bounds may be given in reverse, such as min 10 and max 0, so they are sorted for the
    // clamp.
    float lo = std::min(m_Min, m_Max), hi = std::max(m_Min, m_Max);
    v = engine::Mathf::Clamp(v, lo, hi);
    if (m_Whole) v = engine::Mathf::RoundHalfEven(v);
    bool changed = v != m_Value;
    m_Value = v;
    // Runs even when the value is the same, because a new range moves the fill and handle too.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: min 10, max 0 and value 7.5 give
    // -2.5 / -10 = 0.25.
    if (engine::Mathf::Approximately(m_Min, m_Max)) return 0;
    return engine::Mathf::Clamp01((m_Value - m_Min) / (m_Max - m_Min));
}

void Slider::SetNormalizedValue(float v) {
    SetValue(m_Min + (m_Max - m_Min) * engine::Mathf::Clamp01(v));
}

namespace {
int AxisOf(Slider::Direction d) {
    return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft ? 0 : 1;
}
bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
float& At(engine::Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

void Slider::RemapReferences(const engine::CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(fillRect);
    map.Remap(handleRect);
}

// Places both parts by anchors, as fractions of their parent. At 0.25 LeftToRight the fill spans 0
// to 0.25 and the handle sits at 0.25; RightToLeft the fill spans 0.75 to 1 and the handle sits at
// 0.75. The other axis stays stretched from 0 to 1.
void Slider::UpdateVisuals() {
    int axis = AxisOf(direction);
    bool rev = Reversed(direction);
    float nv = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        engine::Vector2 mn{0, 0}, mx{1, 1};
        if (rev)
            At(mn, axis) = 1 - nv;
        else
            At(mx, axis) = nv;
        fill->anchorMin = mn;
        fill->anchorMax = mx;
    }
    if (RectTransform* handle = handleRect.Get()) {
        engine::Vector2 mn{0, 0}, mx{1, 1};
        At(mn, axis) = At(mx, axis) = rev ? 1 - nv : nv;
        handle->anchorMin = mn;
        handle->anchorMax = mx;
    }
}

// Measures along the handle's parent, else the fill's parent, else the slider's own rect. With a
// left edge of -50 and a width of 200, a local x of 0 gives 50 / 200 = 0.25, or 0.75 for
// RightToLeft. The clamp keeps a drag beyond the end at the end value.
void Slider::SetFromPointer(const PointerEventData& e) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.Get()) area = h->ParentRect();
    if (!area)
        if (RectTransform* f = fillRect.Get()) area = f->ParentRect();
    if (!area) area = gameObject().GetComponent<RectTransform>();
    if (!area) return;
    engine::Vector2 local;
    if (!area->ScreenToLocal(e.position, local)) return;
    engine::Rect r = area->rect();
    int axis = AxisOf(direction);
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
    t = engine::Mathf::Clamp01(t);
    if (Reversed(direction)) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The base call returns nothing when it refuses the press, so the same conditions are tested
    // again before the value jumps to the pointer.
    if (e.button == InputButton::Left && IsInteractable()) SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == InputButton::Left && IsInteractable()) SetFromPointer(e);
}

}  // namespace ui
