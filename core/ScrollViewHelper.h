#pragma once

#include "platform/engine/engine.h"
#include "platform/ui/scroll_rect.h"

// Stops a scroll view that is only drifting, so lists come to rest instead of creeping.
class ScrollViewHelper : public engine::Component {
public:
    ENGINE_COPYABLE(ScrollViewHelper)
    engine::Ref<ui::ScrollRect> _ScrollRect;

    void Start() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override { map.Remap(_ScrollRect); }
};
