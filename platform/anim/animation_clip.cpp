/*
 * Keeps a state's curves in a flat list with one entry per path and property; replacing a curve
 * keeps its position, and the curve that ends last sets the clip's length.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>

namespace anim {

void AnimationClip::SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
    for (auto& c : m_Curves)
        if (c.path == path && c.property == property) {
            c.curve = std::move(curve);
            return;
        }
    m_Curves.push_back({std::move(path), property, std::move(curve)});
}

float AnimationClip::Length() const {
    float length = 0;
    for (auto& c : m_Curves) length = std::max(length, c.curve.LastKeyTime());
    return length;
}

}  // namespace anim
