#pragma once
#include "platform/anim/animation_clip.h"
#include "platform/anim/animation_curve.h"
#include "platform/anim/animator.h"
