#pragma once
// The on-screen stick: a drag inside its area moves the knob and sets virtualAxes, each
// axis in [-1, 1]; a release centres it. Offsets are in canvas units, so the travel looks
// the same at every window size.
#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"

enum class JoystickType : int { square = 0, circle = 1 };

class Joystick : public engine::Component,
                 public ui::IPointerUpHandler,
                 public ui::IPointerDownHandler,
                 public ui::IDragHandler {
public:
    static constexpr float kInitDelay = 0.2f;

    engine::Vector2 virtualAxes;
    engine::Transform* m_JoystickButton = nullptr;
    int joystickZone = 100;
    engine::Vector2 startPosition;
    engine::Vector2 endPosition;
    JoystickType JoystickZoneType = JoystickType::circle;

    // The stick the own player's controller reads, or null.
    static Joystick* Current();
    static engine::Vector2 CurrentAxes();

    void Init();
    // The drag at this screen point (pixels from the bottom-left).
    void DragTo(engine::Vector2 screen);
    void Release();

    void OnPointerUp(ui::PointerEventData& e) override { Release(); }
    void OnPointerDown(ui::PointerEventData& e) override { DragTo(e.position); }
    void OnDrag(ui::PointerEventData& e) override { DragTo(e.position); }

    void Start() override;
    void OnDestroy() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    float Scale() const;
    void PlaceKnob(engine::Vector2 offset);
    engine::Vector2 m_RestAnchored;
};
