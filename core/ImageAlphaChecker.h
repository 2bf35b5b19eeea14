#pragma once

#include "platform/engine/engine.h"

// Lets taps on the transparent parts of an image pass through to what lies behind.
class ImageAlphaChecker : public engine::Component {
public:
    ENGINE_COPYABLE(ImageAlphaChecker)
    float m_AlphaTest = 0.5f;

    void Start() override;
};
