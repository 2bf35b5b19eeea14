#pragma once
// What an animator state moves: curves over the state's time, each bound to an object by
// its path below the animator's object ("" for that object, "Body/Arm_L" through
// children) and to one property of it. Properties not bound keep whatever they have.
#include <string>
#include <vector>

#include "platform/anim/animation_curve.h"

namespace engine {
class GameObject;
}

namespace anim {

enum class AnimatedProperty {
    // Local placement; rotation as local Euler angles in degrees.
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    // The colour of the object's UI graphic.
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    // The alpha of the object's canvas group (the whole subtree fades).
    GroupAlpha,
    // Active while the curve is above 0.5.
    Active,
};

struct CurveBinding {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    AnimationCurve curve;
};

class AnimationClip {
public:
    // Replaces the curve bound to the same path and property.
    void SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
    const std::vector<CurveBinding>& Curves() const { return m_Curves; }
    // The time of the latest key over all curves.
    float Length() const;
    bool Empty() const { return m_Curves.empty(); }

private:
    std::vector<CurveBinding> m_Curves;
};

}  // namespace anim
