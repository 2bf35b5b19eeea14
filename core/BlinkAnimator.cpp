/*
 * Gives an object an animator that rests in "Idle" and moves to "Blink" and back as the bool
 * "Blink" changes.
 */
#include "core/BlinkAnimator.h"

namespace uilayout {

anim::Animator* AddBlinkAnimator(engine::GameObject* go) {
    auto* animator = go->AddComponent<anim::Animator>();
    anim::AnimationClip blink;
    // Keys are time and scale: up to 1.18 at 0.15, back to 1 at 0.45.
    anim::AnimationCurve swell({{0, 1}, {0.15f, 1.18f}, {0.45f, 1}});
    blink.SetCurve("", anim::AnimatedProperty::ScaleX, swell);
    blink.SetCurve("", anim::AnimatedProperty::ScaleY, swell);
    animator->AddState("Idle");
    animator->AddState("Blink", blink);
    animator->defaultState = "Idle";
    using C = anim::AnimatorCondition;
    animator->AddTransition("Idle", "Blink", {{"Blink", C::Mode::If, 0}});
    animator->AddTransition("Blink", "Idle", {{"Blink", C::Mode::IfNot, 0}});
    return animator;
}

}  // namespace uilayout
