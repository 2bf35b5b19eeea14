#pragma once
// What moves in the loot scene: the box dropping in, shaking while it waits and bursting
// open; the cards popping in, flipping to their face and going away.
#include "platform/anim/animator.h"
#include "platform/engine/math.h"

namespace rewards {

// Lengths the controller waits on.
constexpr float kBoxDropLength = 0.6f;
constexpr float kBoxOpenLength = 1.0f;
constexpr float kCardFlipLength = 0.36f;

// On the box model's animator: "DropDown" (then "Shake", looping) and "Open". The model has
// the children "Lid" (turning about its back edge) and "Glow" (hidden until the lid lifts).
void AddBoxStates(anim::Animator& animator);
// On a card's animator: "Show" (growing in) and "Hide" (shrinking away).
void AddCardStates(anim::Animator& animator);
// A card's "Open": it narrows to an edge, turns its face (children "Back" off, "Name",
// "Rarity" and "Preview" on, the face colour) and widens again.
anim::AnimationClip CardFlip(engine::Color back, engine::Color face);

}  // namespace rewards
