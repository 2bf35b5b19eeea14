#pragma once
// Canvases, canvas groups and rect masks.
//
// Draw order (and, reversed, hit-test order): root canvases by sortingOrder, ties by
// creation order; inside a canvas, depth-first in child order, an object's graphics before
// its children's. Later drawn is on top. A disabled Canvas hides its whole subtree.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace ui {

// Camera canvases are laid out and hit like overlay ones. World-space canvases are laid
// out in their own units (use LocalToCanvas with the canvas Transform) and take no pointer.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public engine::Component {
public:
    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;
    ENGINE_COPYABLE(Canvas)

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // Scaling with the screen size: with a reference resolution (non-zero), the scale
    // factor blends the width and height ratios (0 = match width, 1 = match height) in
    // log space. Without one, scaleFactor applies as is.
    engine::Vector2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;

    float ScaleFactor() const;
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // Enabled root canvases on active objects, in draw order (see above).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

    void Awake() override;
};

// Fades and gates a subtree: alpha multiplies the drawn colour; interactable false makes
// every selectable below non-interactable; blocksRaycasts false lets the pointer through.
class CanvasGroup : public engine::Component {
public:
    ENGINE_COPYABLE(CanvasGroup)
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips the subtree to this object's rect, for drawing and for hits (scroll viewports).
class RectMask2D : public engine::Component {
public:
    ENGINE_COPYABLE(RectMask2D)
};

// Subtree state the draw walk accumulates; also used for single lookups.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
// The combined canvas-group state over an object (itself included).
GroupState GroupStateOf(const engine::GameObject& go);

}  // namespace ui
