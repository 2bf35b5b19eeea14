#pragma once
// The "Blink" animation of the widgets that blink after a credit: while the animator's
// bool "Blink" is on, the object swells and settles again.
#include "platform/anim/animator.h"

namespace uilayout {

anim::Animator* AddBlinkAnimator(engine::GameObject* go);

}  // namespace uilayout
