/*
 * Turns pointer drags into a knob position and a pair of axes. Start makes the stick the current
 * one and schedules Init, which records the knob's resting place. DragTo measures from there,
 * limits the travel by zone type, moves the knob and sets virtualAxes; Release returns both to
 * zero.
 */
#include "player/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace {

engine::Ref<Joystick> s_Current;

}  // namespace

Joystick* Joystick::Current() {
    return s_Current.Get();
}

engine::Vector2 Joystick::CurrentAxes() {
    Joystick* j = Current();
    return j ? j->virtualAxes : engine::Vector2{};
}

void Joystick::BindMethods(engine::MethodTable& table) {
    table.Add("Init", &Joystick::Init);
}

void Joystick::Start() {
    s_Current = this;
    Invoke("Init", kInitDelay);
}

void Joystick::OnDestroy() {
    // A stick started later may already have taken over, and must stay current when this one goes.
    if (s_Current.Get() == this) s_Current = nullptr;
}

// DragTo divides by the result, so a missing canvas or a scale that is not positive counts as 1.
float Joystick::Scale() const {
    auto* rt = gameObject().GetComponent<ui::RectTransform>();
    ui::Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    const float s = canvas ? canvas->ScaleFactor() : 1;
    return s > 0 ? s : 1;
}

void Joystick::Init() {
    virtualAxes = {0, 0};
    auto* knob = m_JoystickButton ? m_JoystickButton->gameObject().GetComponent<ui::RectTransform>()
                                  : nullptr;
    if (!knob) return;
    m_RestAnchored = knob->anchoredPosition();
    startPosition = knob->ScreenCenter();
}

void Joystick::PlaceKnob(engine::Vector2 offset) {
    auto* knob = m_JoystickButton ? m_JoystickButton->gameObject().GetComponent<ui::RectTransform>()
                                  : nullptr;
    if (!knob) return;
    knob->SetAnchoredPosition({m_RestAnchored.x + offset.x, m_RestAnchored.y + offset.y});
    engine::Vector3 p = knob->transform().LocalPosition();
    p.z = 0;
    knob->transform().SetLocalPosition(p);
}

void Joystick::DragTo(engine::Vector2 screen) {
    const float s = Scale();
    // Pixels become canvas units: at scale 2, a drag 100 pixels to the right is 50 units, which is
    // 0.5 on the axis for a zone of 100.
    const engine::Vector2 d{(screen.x - startPosition.x) / s, (screen.y - startPosition.y) / s};
    // A stick without travel only reads as released.
    const float zone = static_cast<float>(joystickZone);
    // This also keeps a negative zone from std::clamp, whose lower bound must not exceed the
    // upper.
    if (!(zone > 0)) {
        virtualAxes = {0, 0};
        return;
    }
    if (JoystickZoneType == JoystickType::circle) {
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Too long a drag keeps its direction and is cut to the rim: (300, 400) with zone 100 has
        // length 500 and becomes (60, 80), giving axes (0.6, 0.8).
        endPosition = len > zone ? engine::Vector2{d.x * zone / len, d.y * zone / len} : d;
        PlaceKnob(endPosition);
        virtualAxes = {endPosition.x / zone, endPosition.y / zone};
        return;
    }
    // Each axis is cut to whole units and limited by itself: (150.7, -30.9) with zone 100 gives
    // (100, -30), so axes (1, -0.3). A corner can reach (1, 1).
    const engine::Vector2 offset{std::clamp(std::trunc(d.x), -zone, zone),
                                 std::clamp(std::trunc(d.y), -zone, zone)};
    PlaceKnob(offset);
    virtualAxes = {offset.x / zone, offset.y / zone};
}

void Joystick::Release() {
    virtualAxes = {0, 0};
    PlaceKnob({0, 0});
}
