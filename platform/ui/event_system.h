#pragma once
// Pointer events for UI objects. Every frame, at engine::Phase::UI, the event system reads
// input (the mouse as pointer -1 with its left button, each touch as the pointer of its
// finger id), hit-tests the UI top-down and delivers the events to components that
// implement the handler interfaces below, walking up from the object hit to the first
// object with a handler (all of that object's active, enabled handlers get the event).
//
// Hits: screen-space canvases only, in reverse draw order; a graphic counts when it is
// active and enabled, raycastTarget is on, no canvas group above blocks raycasts, the
// point is inside every RectMask2D above and inside its rect. A non-interactable
// selectable still catches the pointer (it covers what is below) but does not react.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace ui {

class Graphic;
class Canvas;

enum class InputButton { Left, Right, Middle };

struct PointerEventData {
    int pointerId = -1;        // -1 the mouse, else a touch's finger id
    engine::Vector2 position;  // screen pixels from the bottom-left
    engine::Vector2 delta;
    engine::Vector2 pressPosition;
    engine::Vector2 scrollDelta;
    InputButton button = InputButton::Left;
    engine::GameObject* pointerCurrentRaycast = nullptr;  // the object hit now
    engine::GameObject* pointerEnter = nullptr;
    engine::GameObject* pointerPress = nullptr;
    engine::GameObject* pointerDrag = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }
};

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect() = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect() = 0;
};

// One drawn graphic, for renderers and hit tests.
struct DrawItem {
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;  // may be null for a graphic without one (not drawn)
    Canvas* canvas = nullptr;       // the root canvas
    engine::Rect localRect;         // in the graphic's local space
    Affine2D toScreen;              // local -> screen (overlay/camera canvases)
    Affine2D toCanvas;              // local -> root canvas space (world-space canvases)
    engine::Vector2 corners[4];     // screen: bottom-left, top-left, top-right, bottom-right
    bool clipped = false;           // inside a RectMask2D: draw only within clip
    engine::Rect clip;              // screen-space clip rect
    float groupAlpha = 1;
    bool blocksRaycasts = true;
    engine::Color color;  // graphic DrawColor with groupAlpha applied
};

// Everything drawn this moment, in draw order. World-space canvases are included (their
// corners are meaningless; use toCanvas with the canvas Transform).
void CollectDrawables(std::vector<DrawItem>& out);
// The objects hit at a screen point, top-most first.
std::vector<engine::GameObject*> RaycastAll(engine::Vector2 screen);

class EventSystem {
public:
    // The one event system; using it registers the UI system (once per process).
    static EventSystem& Get();
    static EventSystem* current() { return &Get(); }

    // Pixels a pointer must move before a drag begins.
    int pixelDragThreshold = 10;
    // Off: no pointer processing (hit tests still answer).
    bool sendPointerEvents = true;

    // Whether the mouse pointer / the touch with this finger id is over a UI graphic now.
    bool IsPointerOverGameObject() const;
    bool IsPointerOverGameObject(int fingerId) const;
    // The top-most UI object at a screen point, or nullptr.
    engine::GameObject* Raycast(engine::Vector2 screen) const;

    engine::GameObject* currentSelectedGameObject() const { return m_Selected.Get(); }
    void SetSelectedGameObject(engine::GameObject* go);

    // One pass over the pointers; the UI system calls it every frame.
    void Process();
    void Reset();

private:
    EventSystem() = default;
    struct PointerState {
        engine::Ref<engine::GameObject> press, rawPress, drag, enter;
        engine::Vector2 position, pressPosition;
        bool pressed = false, dragging = false, eligibleForClick = false, useDragThreshold = true;
        bool seen = false;
    };
    void ProcessPointer(int id, engine::Vector2 pos, engine::Vector2 delta, bool down, bool up,
                        engine::Vector2 scroll);
    void ProcessPress(PointerState& s, PointerEventData& e);
    void ProcessRelease(PointerState& s, PointerEventData& e);
    void ProcessDrag(PointerState& s, PointerEventData& e);
    void ProcessEnterExit(PointerState& s, PointerEventData& e, engine::GameObject* hit);
    void ProcessTyping();
    std::map<int, PointerState> m_Pointers;
    engine::Ref<engine::GameObject> m_Selected;
};

// Which handler a component of an object receives events through, walking up from `go`.
template <class H>
engine::GameObject* FindHandlerObject(engine::GameObject* go) {
    for (; go; go = go->transform().Parent() ? &go->transform().Parent()->gameObject() : nullptr)
        for (auto& c : go->Components())
            if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
                return go;
    return nullptr;
}
// Calls fn on every active, enabled H of this object; false when there is none.
template <class H>
bool Execute(engine::GameObject* go, const std::function<void(H&)>& fn) {
    if (!go) return false;
    std::vector<engine::Ref<engine::Component>> targets;
    for (auto& c : go->Components())
        if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
            targets.emplace_back(c.get());
    for (auto& r : targets)
        if (auto* c = r.Get())
            if (c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
    return !targets.empty();
}

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
    Count
};

// Per-event listeners on one object (e.g. fire on press, stop on release).
class EventTrigger : public engine::Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
public:
    ENGINE_COPYABLE(EventTrigger)
    Event<PointerEventData&>& Get(EventTriggerType type) {
        return m_Events[static_cast<int>(type)];
    }
    int AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
        return Get(type).AddPersistentListener(std::move(fn));
    }

    void OnPointerEnter(PointerEventData& e) override {
        Get(EventTriggerType::PointerEnter).Invoke(e);
    }
    void OnPointerExit(PointerEventData& e) override {
        Get(EventTriggerType::PointerExit).Invoke(e);
    }
    void OnPointerDown(PointerEventData& e) override {
        Get(EventTriggerType::PointerDown).Invoke(e);
    }
    void OnPointerUp(PointerEventData& e) override { Get(EventTriggerType::PointerUp).Invoke(e); }
    void OnPointerClick(PointerEventData& e) override {
        Get(EventTriggerType::PointerClick).Invoke(e);
    }
    void OnBeginDrag(PointerEventData& e) override { Get(EventTriggerType::BeginDrag).Invoke(e); }
    void OnDrag(PointerEventData& e) override { Get(EventTriggerType::Drag).Invoke(e); }
    void OnEndDrag(PointerEventData& e) override { Get(EventTriggerType::EndDrag).Invoke(e); }
    void OnScroll(PointerEventData& e) override { Get(EventTriggerType::Scroll).Invoke(e); }

private:
    Event<PointerEventData&> m_Events[static_cast<int>(EventTriggerType::Count)];
};

}  // namespace ui
