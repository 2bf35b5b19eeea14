#pragma once
// One to three dots that grow every 0.3 seconds on waiting panels. The cycle empties the
// whole text, so the dots want a label of their own.
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class Loading : public engine::Component {
public:
    ENGINE_COPYABLE(Loading)
    engine::Ref<ui::Text> m_Text;
    int m_Count = 0;

    static constexpr float kPeriod = 0.3f;

    void Start() override;
    void Animate();

    void RemapReferences(const engine::CloneMap& map) override { map.Remap(m_Text); }

protected:
    void BindMethods(engine::MethodTable& table) override;
};
