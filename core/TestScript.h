#pragma once

#include "platform/engine/engine.h"

// Switches an object on when the scene starts.
class TestScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> m_ObjectToEnable;

    void Awake() override;
};
