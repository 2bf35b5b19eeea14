/*
 * Tracks the live canvases in one shared list and derives from it which root canvases are drawn
 * and in what order. Constructors add to that list and the destructor removes, so a pass over it
 * meets no dead pointer. The draw walk starts from the sorted roots and goes down the tree, while
 * the group lookup goes the other way, from an object up through its parents.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace ui {

namespace {
// Every canvas alive, in creation order, so draw and hit passes need not scan the scene.
struct CanvasRegistry {
    std::vector<Canvas*> all;
};
std::vector<Canvas*>& AllCanvases() {
    return engine::Runtime::Shared<CanvasRegistry>().all;
}
}  // namespace

Canvas::Canvas() {
    AllCanvases().push_back(this);
}

// A copy has to register itself too, or it would not be drawn or hit. The fields are listed by
// hand, so a new setting must be added here or copies fall back to its default.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      renderMode(other.renderMode),
      sortingOrder(other.sortingOrder),
      referenceResolution(other.referenceResolution),
      matchWidthOrHeight(other.matchWidthOrHeight),
      scaleFactor(other.scaleFactor) {
    AllCanvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(AllCanvases(), this);
}

float Canvas::ScaleFactor() const {
    if (referenceResolution.x > 0 && referenceResolution.y > 0) {
        float w = static_cast<float>(engine::Application::ScreenWidth());
        float h = static_cast<float>(engine::Application::ScreenHeight());
        if (w <= 0 || h <= 0) return 1;
        // Logarithms make doubling and halving cancel out. With a width ratio of 2, a height ratio
        // of 0.5 and a blend of 0.5, the logs 1 and -1 meet at 0 and the scale is 1, where a plain
        // average would give 1.25.
        float lw = std::log2(w / referenceResolution.x);
        float lh = std::log2(h / referenceResolution.y);
        float m = engine::Mathf::Clamp01(matchWidthOrHeight);
        return std::exp2(lw + (lh - lw) * m);
    }
    return scaleFactor > 0 ? scaleFactor : 1.0f;
}

bool Canvas::IsRootCanvas() const {
    for (auto* t = transform().Parent(); t; t = t->Parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* found = this;
    for (auto* t = transform().Parent(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : AllCanvases())
        if (!c->IsDestroyed() && c->Enabled() && c->gameObject().ActiveInHierarchy() &&
            !c->gameObject().IsDestroyed() && c->IsRootCanvas())
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::Awake() {
    // The first call creates the event system and hooks it into the frame loop, so a scene with a
    // canvas gets pointer events without further setup.
    EventSystem::Get();
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

GroupState GroupStateOf(const engine::GameObject& go) {
    GroupState s;
    for (const engine::Transform* t = &go.transform(); t; t = t->Parent()) {
        auto* g = t->gameObject().GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        // The break comes after this group's own values are merged, so it still counts and only
        // the groups above it are left out.
        if (g->ignoreParentGroups) break;
    }
    return s;
}

}  // namespace ui
