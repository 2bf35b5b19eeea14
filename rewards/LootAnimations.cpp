/*
 * Builds the loot scene's clips from hand-written keys, each a time in seconds and a value. Curves
 * address the animated object itself by an empty path and its children by name, so the names here
 * have to match the models and cards. LootController plays the states by name and uses some of the
 * lengths for its own timing, so changing a clip can put sounds and waits out of step.
 */
#include "rewards/LootAnimations.h"

#include <initializer_list>
#include <utility>

namespace rewards {

namespace {

using anim::AnimatedProperty;
using anim::AnimationClip;
using anim::AnimationCurve;
using anim::Keyframe;

AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys) {
    AnimationCurve c;
    for (auto [t, v] : keys) c.AddKey(Keyframe(t, v));
    return c;
}

// Held at `before` until t, then `after`.
AnimationCurve Step(float t, float before, float after) {
    // Two keys a millisecond apart make a jump instead of a slope. Step(0.42f, 0, 1) holds 0 up to
    // 0.419 and is 1 from 0.42 on; t has to exceed 0.001 to keep the keys in order.
    return Keys({{0, before}, {t - 0.001f, before}, {t, after}, {t + 0.001f, after}});
}

// Drives all three axes from one curve so the object keeps its proportions.
void Uniform(AnimationClip& clip, const std::string& path, AnimationCurve c) {
    clip.SetCurve(path, AnimatedProperty::ScaleX, c);
    clip.SetCurve(path, AnimatedProperty::ScaleY, c);
    clip.SetCurve(path, AnimatedProperty::ScaleZ, std::move(c));
}

}  // namespace

void AddBoxStates(anim::Animator& animator) {
    AnimationClip drop;
    // Falls in, lands with a bounce and a squash.
    drop.SetCurve("", AnimatedProperty::PositionY,
                  Keys({{0, 3.2f}, {0.38f, 0}, {0.48f, 0.18f}, {kBoxDropLength, 0}}));
    drop.SetCurve("", AnimatedProperty::ScaleY,
                  Keys({{0, 1}, {0.38f, 1}, {0.42f, 0.82f}, {0.5f, 1.06f}, {kBoxDropLength, 1}}));
    // The constant Glow and Lid curves put the model back to closed and dark, undoing the lit glow
    // and raised lid that Open ends with.
    drop.SetCurve("Glow", AnimatedProperty::Active, Keys({{0, 0}, {kBoxDropLength, 0}}));
    drop.SetCurve("Lid", AnimatedProperty::RotationX, Keys({{0, 0}, {kBoxDropLength, 0}}));
    animator.AddState("DropDown", drop);

    AnimationClip shake;
    // Rests, then rattles as if something inside wants out.
    shake.SetCurve("", AnimatedProperty::RotationZ,
                   Keys({{0, 0},
                         {0.7f, 0},
                         {0.76f, 7},
                         {0.82f, -7},
                         {0.88f, 6},
                         {0.94f, -5},
                         {1.0f, 3},
                         {1.06f, 0},
                         {1.4f, 0}}));
    shake.SetCurve("", AnimatedProperty::PositionY,
                   Keys({{0, 0}, {0.7f, 0}, {0.8f, 0.12f}, {0.95f, 0}, {1.4f, 0}}));
    shake.SetCurve("Lid", AnimatedProperty::RotationX,
                   Keys({{0, 0}, {0.76f, 0}, {0.82f, -8}, {0.9f, 0}, {1.4f, 0}}));
    // All three curves start and end at 0, so the loop repeats without a jump.
    animator.AddState("Shake", shake, true);
    animator.AddTransition("DropDown", "Shake");

    AnimationClip open;
    // A hard shake, the lid flung back, the light from inside.
    open.SetCurve("", AnimatedProperty::RotationZ,
                  Keys({{0, 0},
                        {0.05f, 10},
                        {0.1f, -10},
                        {0.15f, 9},
                        {0.2f, -9},
                        {0.25f, 7},
                        {0.3f, -6},
                        {0.35f, 0},
                        {kBoxOpenLength, 0}}));
    open.SetCurve("", AnimatedProperty::PositionY,
                  Keys({{0, 0}, {0.35f, 0}, {0.45f, 0.25f}, {0.6f, 0}, {kBoxOpenLength, 0}}));
    // The lid starts up at 0.38, overshoots to -125, swings back to -112 and settles at -115.
    open.SetCurve("Lid", AnimatedProperty::RotationX,
                  Keys({{0, 0}, {0.38f, 0}, {0.55f, -125}, {0.62f, -112}, {kBoxOpenLength, -115}}));
    // The glow comes on just after the lid starts to move, so it is not seen through a closed box.
    open.SetCurve("Glow", AnimatedProperty::Active, Step(0.42f, 0, 1));
    Uniform(open, "Glow", Keys({{0, 0.01f}, {0.42f, 0.01f}, {0.7f, 1.3f}, {kBoxOpenLength, 1}}));
    open.SetCurve("Glow", AnimatedProperty::PositionY,
                  Keys({{0, 0.6f}, {0.42f, 0.6f}, {kBoxOpenLength, 1.1f}}));
    animator.AddState("Open", open);
}

void AddCardStates(anim::Animator& animator) {
    AnimationClip show;
    // The card grows past full size to 1.08 and settles at 1 by 0.28 seconds.
    Uniform(show, "", Keys({{0, 0.05f}, {0.2f, 1.08f}, {0.28f, 1}}));
    animator.AddState("Show", show);
    AnimationClip hide;
    Uniform(hide, "", Keys({{0, 1}, {0.08f, 1.06f}, {0.3f, 0.02f}}));
    // The card switches off only after the shrink has ended at 0.3; going earlier would cut the
    // movement short.
    hide.SetCurve("", AnimatedProperty::Active, Keys({{0, 1}, {0.3f, 1}, {0.31f, 0}}));
    animator.AddState("Hide", hide);
}

AnimationClip CardFlip(engine::Color back, engine::Color face) {
    // The swap happens at 0.18 seconds, when the card is 0.02 wide, so the change of colour and
    // children is hardly visible.
    const float half = kCardFlipLength / 2;
    AnimationClip flip;
    flip.SetCurve("", AnimatedProperty::ScaleX,
                  Keys({{0, 1}, {half, 0.02f}, {kCardFlipLength, 1}}));
    // A little lift while it turns.
    flip.SetCurve("", AnimatedProperty::ScaleY,
                  Keys({{0, 1}, {half, 1.08f}, {kCardFlipLength, 1}}));
    // The colour channels jump rather than blend, so no mix of back and face colour appears during
    // the turn.
    flip.SetCurve("", AnimatedProperty::ColorR, Step(half, back.r, face.r));
    flip.SetCurve("", AnimatedProperty::ColorG, Step(half, back.g, face.g));
    flip.SetCurve("", AnimatedProperty::ColorB, Step(half, back.b, face.b));
    flip.SetCurve("Back", AnimatedProperty::Active, Step(half, 1, 0));
    // These children stay off until the midpoint, which lets the caller fill in their texts before
    // the turn starts.
    for (const char* side : {"Name", "Rarity", "Preview"})
        flip.SetCurve(side, AnimatedProperty::Active, Step(half, 0, 1));
    return flip;
}

}  // namespace rewards
