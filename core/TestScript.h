#pragma once

#include "platform/engine/engine.h"

// Switches an object on when the scene starts.
class TestScript : public engine::Component {
public:
    ENGINE_COPYABLE(TestScript)
    engine::Ref<engine::GameObject> m_ObjectToEnable;

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override { map.Remap(m_ObjectToEnable); }
};
