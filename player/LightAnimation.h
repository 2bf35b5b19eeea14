#pragma once
// A light whose intensity follows a curve over seconds: after an optional dark delay it runs
// the curve once, then starts again (loop), switches the light off, or keeps the last value.
// Templates name it with or without the product namespace; both are this class.
#include "platform/anim/animation_curve.h"
#include "platform/engine/engine.h"

class LightAnimation : public engine::Component {
public:
    ENGINE_COPYABLE(LightAnimation)
    anim::AnimationCurve lightIntenseCurve;
    float m_DefaultIntensity = 1;
    bool disableOnAnimEnd = false;
    bool m_LoopAnimation = false;
    float lightIntenseAnimTime = 0;
    float delay = 0;
    engine::Light* m_Light = nullptr;

    void Awake() override;
    void Update() override;
    void Activate();
    // The curve from its start again, after the delay: a pooled effect shown once more.
    void Restart();

protected:
    void BindMethods(engine::MethodTable& table) override;
};

namespace Orvane {
using LightAnimation = ::LightAnimation;
}
