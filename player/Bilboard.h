#pragma once
// A sprite that always faces the way the camera looks.
#include "platform/engine/engine.h"

class Bilboard : public engine::Component {
public:
    ENGINE_COPYABLE(Bilboard)
    void Update() override;
};
