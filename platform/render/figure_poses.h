#pragma once
// The figure's states as animation clips over its joints (see figure_builder.h).
#include "platform/anim/animator.h"

namespace render {

class FigurePoses {
public:
    // Adds "Idle", "Walk", "Run", "Jump", "Fire", "Reload" and "Dead".
    static void AddStates(anim::Animator& animator);
};

}  // namespace render
