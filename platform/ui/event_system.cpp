/*
 * Flattens the canvases into a back-to-front list of drawables, hit-tests that list from the
 * front, and turns mouse, touch and typing input into handler calls. Each frame Process feeds
 * typing to the focused field, runs every pointer through hover, press, drag and release, then
 * lets keyboard navigation act. Per-pointer state kept between frames links a press to its later
 * drag or click. Handlers may destroy objects or change the selection in the middle of this, so
 * targets are held as references and looked up again after calls.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/keyboard_navigation.h"

namespace ui {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;

namespace {

// Rects that do not overlap give a zero size rather than a negative one: x ranges 0 to 10 and 20
// to 30 yield a width of max(0, 10 - 20) = 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width);
    float y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The upright box around four points. For a rotated rect it is larger than the rect itself, so a
// rotated mask clips to its bounding box.
Rect Bounds(const Vector2 c[4]) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Goes round the rect starting from its origin corner, so neighbouring entries share an edge.
void Corners(const RectTransform::Layout& l, Vector2 out[4]) {
    const Rect& r = l.rect;
    out[0] = l.toScreen.Apply({r.x, r.y});
    out[1] = l.toScreen.Apply({r.x, r.y + r.height});
    out[2] = l.toScreen.Apply({r.x + r.width, r.y + r.height});
    out[3] = l.toScreen.Apply({r.x + r.width, r.y});
}

// What a component class is to the draw walk, found once per class: casting every
// component on every frame costs more than the rest of the walk.
struct Kinds {
    bool graphic = false, rect = false, canvas = false, group = false, mask = false;
};
// Typeid on the dereferenced pointer gives the object's actual class, so a derived graphic gets
// its own entry. The returned reference stays good while later classes are added, because an
// unordered_map does not move its elements when it grows.
const Kinds& KindsOf(engine::Component* c) {
    static std::unordered_map<const std::type_info*, Kinds> cache;
    const std::type_info* t = &typeid(*c);
    auto it = cache.find(t);
    if (it != cache.end()) return it->second;
    Kinds k;
    k.graphic = dynamic_cast<Graphic*>(c) != nullptr;
    k.rect = dynamic_cast<RectTransform*>(c) != nullptr;
    k.canvas = dynamic_cast<Canvas*>(c) != nullptr;
    k.group = dynamic_cast<CanvasGroup*>(c) != nullptr;
    k.mask = dynamic_cast<RectMask2D*>(c) != nullptr;
    return cache.emplace(t, k).first->second;
}

// Visits one object and then its children, appending to the output in draw order. Clip and group
// state are passed by value, so what one child changes reaches its own subtree but not its
// siblings. The layout is handed down by pointer and lives in the caller's frame during the
// recursion.
struct Walk {
    std::vector<DrawItem>& out;
    Canvas* root;

    void Visit(GameObject& go, const RectTransform::Layout* parent, bool clipped, Rect clip,
               GroupState group) {
        if (!go.ActiveInHierarchy()) return;
        // One pass over the components: this walk runs every frame.
        RectTransform* rt = nullptr;
        CanvasGroup* cg = nullptr;
        RectMask2D* mask = nullptr;
        std::vector<Graphic*> graphics;
        for (auto& c : go.Components()) {
            engine::Component* comp = c.get();
            if (comp->IsDestroyed()) continue;
            const Kinds& k = KindsOf(comp);
            if (k.graphic) {
                // Graphics are only gathered in this loop and emitted after it. The layout and
                // group must be known first, and a disabled nested canvas found later in the list
                // can still drop the whole object.
                graphics.push_back(static_cast<Graphic*>(comp));
            } else if (k.rect) {
                if (!rt) rt = static_cast<RectTransform*>(comp);
            } else if (k.canvas) {
                // A null parent marks the root canvas, whose enabled state was already checked
                // when the roots were chosen.
                if (parent && !comp->Enabled()) return;  // a nested canvas switched off
            } else if (k.group) {
                if (!cg) cg = static_cast<CanvasGroup*>(comp);
            } else if (k.mask) {
                if (!mask) mask = static_cast<RectMask2D*>(comp);
            }
        }
        RectTransform::Layout layout;
        // An object without a RectTransform passes its parent's layout through, so rects further
        // down still resolve against the nearest one above.
        if (rt)
            layout = rt->ComputeLayout(parent);
        else if (parent)
            layout = *parent;
        if (cg && cg->Enabled()) {
            // Starting afresh discards what came from above: under a parent alpha of 0.5, an
            // ignoring group of 0.8 yields 0.8 instead of 0.4.
            if (cg->ignoreParentGroups) group = GroupState{};
            group.alpha *= cg->alpha;
            group.interactable = group.interactable && cg->interactable;
            group.blocksRaycasts = group.blocksRaycasts && cg->blocksRaycasts;
        }
        for (Graphic* graphic : graphics) {
            if (!graphic->IsActiveAndEnabled()) continue;
            DrawItem item;
            item.graphic = graphic;
            item.rect = rt;
            item.canvas = root;
            item.localRect = layout.rect;
            item.toScreen = layout.toScreen;
            item.toCanvas = layout.toCanvas;
            Corners(layout, item.corners);
            item.clipped = clipped;
            item.clip = clip;
            item.groupAlpha = group.alpha;
            item.blocksRaycasts = group.blocksRaycasts;
            item.color = graphic->DrawColor();
            item.color.a *= group.alpha;
            out.push_back(item);
        }
        // Applied after this object's own graphics are emitted, so a mask clips its children but
        // not itself. Nested masks intersect, so an inner one can only narrow the area.
        if (mask && mask->Enabled() && rt) {
            Vector2 c[4];
            Corners(layout, c);
            Rect r = Bounds(c);
            clip = clipped ? Intersect(clip, r) : r;
            clipped = true;
        }
        // Children may be added by a handler later; the list is read as it stands now.
        std::vector<engine::Transform*> children = go.transform().Children();
        for (auto* child : children) Visit(child->gameObject(), &layout, clipped, clip, group);
    }
};

}  // namespace

void CollectDrawables(std::vector<DrawItem>& out) {
    out.clear();
    for (Canvas* c : Canvas::RootCanvasesInDrawOrder()) {
        Walk w{out, c};
        w.Visit(c->gameObject(), nullptr, false, Rect{}, GroupStateOf(c->gameObject()));
    }
}

// Walks the draw list backwards, so the first hit is the topmost object. The clip is tested in
// screen space, while the rect and the graphic's own shape are tested in local space, which keeps
// rotated and scaled graphics accurate.
std::vector<GameObject*> RaycastAll(Vector2 screen) {
    std::vector<DrawItem> items;
    CollectDrawables(items);
    std::vector<GameObject*> hits;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const DrawItem& d = *it;
        if (!d.rect || !d.graphic->raycastTarget || !d.blocksRaycasts) continue;
        if (d.canvas->renderMode == RenderMode::WorldSpace) continue;
        if (d.clipped && !d.clip.Contains(screen)) continue;
        Affine2D inv;
        // A transform that cannot be inverted, such as one scaled to zero, covers no area and
        // cannot be hit.
        if (!d.toScreen.Inverse(inv)) continue;
        Vector2 local = inv.Apply(screen);
        if (!d.localRect.Contains(local) || !d.graphic->HitAt(local)) continue;
        GameObject* go = &d.graphic->gameObject();
        // The walk emits an object's graphics next to each other, so comparing with the last hit
        // is enough to list each object once.
        if (hits.empty() || hits.back() != go) hits.push_back(go);
    }
    return hits;
}

// ---- EventSystem -----------------------------------------------------------------------

EventSystem& EventSystem::Get() {
    // Built on the first call, which also registers the per-frame step and the reset hook. Both
    // capture the pointer, so the instance has to stay alive as long as they can run.
    static EventSystem* instance = [] {
        auto* es = new EventSystem();
        engine::Runtime::Get().AddSystem(engine::Phase::UI, [es] { es->Process(); });
        engine::OnReset([es] { es->Reset(); });
        return es;
    }();
    return *instance;
}

// Drops open presses and the selection without calling any handlers, and puts the public settings
// back to their starting values.
void EventSystem::Reset() {
    m_Pointers.clear();
    m_Selected = {};
    pixelDragThreshold = 10;
    sendPointerEvents = true;
}

GameObject* EventSystem::Raycast(Vector2 screen) const {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject() const {
    auto p = input::Input::MousePosition();
    return Raycast({p.x, p.y}) != nullptr;
}

// A finger that is not currently tracked counts as over nothing.
bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    const input::Touch* t = input::Input::FindTouch(fingerId);
    return t && Raycast(t->position) != nullptr;
}

// The new selection is stored before any handler runs, so a handler can safely be answered by a
// nested call. If B replaces A and A's OnDeselect picks C, the nested call selects C; back here
// the selection is no longer B, so B gets no OnSelect.
void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = m_Selected.Get();
    if (old == go) return;
    m_Selected = go;
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have chosen another selection meanwhile.
    if (m_Selected.Get() == go)
        Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    // This frame's typing belongs to the field focused when it was typed, before a press
    // in the same frame moves the focus elsewhere.
    ProcessTyping();
    if (sendPointerEvents) {
        using input::Input;
        auto mp = Input::MousePosition();
        ProcessPointer(-1, {mp.x, mp.y}, Input::MouseDelta(), Input::GetMouseButtonDown(0),
                       Input::GetMouseButtonUp(0), Input::MouseScrollDelta());
        std::vector<input::Touch> touches = Input::Touches();
        // Marks every touch as unseen, while the mouse, id -1, always counts as seen and keeps its
        // entry.
        for (auto& p : m_Pointers) p.second.seen = p.first == -1;
        for (const auto& t : touches) {
            bool up = t.phase == input::TouchPhase::Ended || t.phase == input::TouchPhase::Canceled;
            ProcessPointer(t.fingerId, t.position, t.deltaPosition,
                           t.phase == input::TouchPhase::Began, up, {});
            m_Pointers[t.fingerId].seen = true;
        }
        // A finger that lifts this frame was still listed, so its entry goes on a later frame,
        // once it is no longer reported. Entries with a press still open are kept.
        std::erase_if(m_Pointers,
                      [](const auto& p) { return !p.second.seen && !p.second.pressed; });
    }
    KeyboardNavigation::Process();
}

// Runs one pointer's frame in a fixed order: hover, press, drag, release, then leaving. A press
// and release arriving in the same frame therefore both take effect. The event starts as a copy of
// the stored state, and the steps below update both where later steps depend on it.
void EventSystem::ProcessPointer(int id, Vector2 pos, Vector2 delta, bool down, bool up,
                                 Vector2 scroll) {
    PointerState& s = m_Pointers[id];
    GameObject* hit = Raycast(pos);
    PointerEventData e;
    e.pointerId = id;
    e.position = pos;
    e.delta = delta;
    e.scrollDelta = scroll;
    e.pointerCurrentRaycast = hit;
    e.pressPosition = s.pressPosition;
    e.pointerPress = s.press.Get();
    e.pointerDrag = s.drag.Get();
    e.dragging = s.dragging;
    e.eligibleForClick = s.eligibleForClick;
    e.useDragThreshold = s.useDragThreshold;
    s.position = pos;
    // The mouse hovers; a touch is over something only while it is down.
    if (id == -1 || down) ProcessEnterExit(s, e, hit);
    if (down) ProcessPress(s, e);
    if (s.pressed) ProcessDrag(s, e);
    // A release with no recorded press, for instance after a reset in mid-press, does nothing.
    if (up && s.pressed) ProcessRelease(s, e);
    // A lifted finger leaves everything it was over, and this comes after the release so that up
    // and click handlers run while it is still inside.
    if (id != -1 && up) ProcessEnterExit(s, e, nullptr);
    if (scroll.x != 0 || scroll.y != 0) {
        // Reads the target from the event rather than the local hit, because press and release
        // refresh it when a handler has destroyed the object.
        GameObject* target = FindHandlerObject<IScrollHandler>(e.pointerCurrentRaycast);
        Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(e); });
    }
}

// Compares the parent chains of the old and new targets and stops at their first shared ancestor.
// Moving from A to B inside one panel exits A and enters B, and the panel hears nothing. Exits run
// from the innermost object outwards and enters from the outermost inwards. A null hit has an
// empty chain, so everything is exited.
void EventSystem::ProcessEnterExit(PointerState& s, PointerEventData& e, GameObject* hit) {
    GameObject* old = s.enter.Get();
    if (old == hit) return;
    auto chain = [](GameObject* go) {
        std::vector<GameObject*> c;
        for (; go;
             go = go->transform().Parent() ? &go->transform().Parent()->gameObject() : nullptr)
            c.push_back(go);
        return c;
    };
    auto oldChain = chain(old), newChain = chain(hit);
    auto contains = [](const std::vector<GameObject*>& v, GameObject* g) {
        return std::find(v.begin(), v.end(), g) != v.end();
    };
    s.enter = hit;
    e.pointerEnter = hit;
    for (GameObject* g : oldChain) {
        if (contains(newChain, g)) break;
        Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    }
    std::vector<GameObject*> entering;
    for (GameObject* g : newChain) {
        if (contains(oldChain, g)) break;
        entering.push_back(g);
    }
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
        Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::ProcessPress(PointerState& s, PointerEventData& e) {
    // Handlers may destroy objects at once; look them up again after each call.
    engine::Ref<GameObject> hitRef(e.pointerCurrentRaycast);
    GameObject* hit = hitRef.Get();
    s.pressed = true;
    s.dragging = false;
    s.pressPosition = e.position;
    e.pressPosition = e.position;
    // With no movement in the press frame, ProcessDrag, which runs right after this, sends no
    // OnDrag, even if a drag begins at once because the threshold is off.
    e.delta = {};
    e.dragging = false;
    e.eligibleForClick = true;
    e.useDragThreshold = true;
    e.clickCount = 1;

    // Pressing elsewhere drops the selection (a selectable pressed selects itself).
    if (FindHandlerObject<ISelectHandler>(hit) != m_Selected.Get()) SetSelectedGameObject(nullptr);

    GameObject* press = FindHandlerObject<IPointerDownHandler>(hit);
    e.pointerPress = press;
    engine::Ref<GameObject> pressRef(press);
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    hit = hitRef.Get();
    e.pointerCurrentRaycast = hit;
    press = pressRef.Get();
    // Objects that handle clicks but not presses are remembered as well, since the release
    // compares its click target with this one.
    if (!press) press = FindHandlerObject<IPointerClickHandler>(hit);
    s.press = press;
    s.rawPress = hit;
    e.pointerPress = press;
    s.eligibleForClick = true;

    GameObject* drag = FindHandlerObject<IDragHandler>(hit);
    s.drag = drag;
    e.pointerDrag = drag;
    Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    // Read back after the call, because the handler can clear the flag on the event to have its
    // drag start without the threshold.
    s.useDragThreshold = e.useDragThreshold;
}

// Begins the drag once the pointer has moved far enough, then reports movement on every frame that
// has some. The first OnDrag can follow OnBeginDrag in the same frame.
void EventSystem::ProcessDrag(PointerState& s, PointerEventData& e) {
    GameObject* drag = s.drag.Get();
    if (!drag) return;
    if (!s.dragging) {
        Vector2 moved = e.position - s.pressPosition;
        float t = static_cast<float>(pixelDragThreshold);
        // Comparing squares avoids a root. With a threshold of 10, a move of (6, 8) gives 100,
        // which is not below 100, so the drag starts.
        if (s.useDragThreshold && moved.SqrMagnitude() < t * t) return;
        s.dragging = true;
        e.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        // The drag takes over: what was pressed is let go and will not be clicked.
        GameObject* press = s.press.Get();
        // When the same object takes both press and drag, it keeps its press and can still be
        // clicked if released over itself.
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            s.eligibleForClick = false;
            s.press = nullptr;
            e.pointerPress = nullptr;
            e.eligibleForClick = false;
        }
    }
    if (e.delta.x != 0 || e.delta.y != 0)
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

// Sends up, then click, then end of drag. A click needs the object under the pointer now to
// resolve to the one that was pressed, so sliding off a button before letting go cancels it. The
// pointer state is cleared last, because the checks between the calls still read it.
void EventSystem::ProcessRelease(PointerState& s, PointerEventData& e) {
    engine::Ref<GameObject> hitRef(e.pointerCurrentRaycast);
    GameObject* press = s.press.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The up handler may have destroyed the pressed object or the one under the pointer, so both
    // are looked up again before the click is decided.
    press = s.press.Get();
    e.pointerCurrentRaycast = hitRef.Get();
    GameObject* clickTarget = FindHandlerObject<IPointerClickHandler>(e.pointerCurrentRaycast);
    if (press && press == clickTarget && s.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    // A drag target that never passed the threshold got no OnBeginDrag, so it gets no OnEndDrag
    // either.
    if (GameObject* drag = s.drag.Get(); drag && s.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    s.pressed = false;
    s.dragging = false;
    s.eligibleForClick = false;
    s.press = nullptr;
    s.rawPress = nullptr;
    s.drag = nullptr;
}

// Being selected is not enough: typing reaches the field only while it also reports focus.
void EventSystem::ProcessTyping() {
    GameObject* sel = m_Selected.Get();
    if (!sel) return;
    if (auto* field = sel->GetComponent<InputField>(); field && field->isFocused())
        field->ProcessTyping();
}

}  // namespace ui
