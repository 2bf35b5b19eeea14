#pragma once

#include "platform/engine/engine.h"

// Fits an orthographic main camera to the screen's aspect, keeping either the width or the
// height it was laid out with.
class CameraScreenResolution : public engine::Component {
public:
    ENGINE_COPYABLE(CameraScreenResolution)
    bool maintainWidth = true;
    int adaptPosition = 0;
    float defaultWidth = 0;
    float defaultHeight = 0;
    engine::Vector3 CameraPos;

    void Start() override;
    void SetSize();
};
