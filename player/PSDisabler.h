#pragma once
// Hides its object a while after each time it is shown (an effect that is reused).
#include "platform/engine/engine.h"

class PSDisabler : public engine::Component {
public:
    ENGINE_COPYABLE(PSDisabler)
    float m_DisableAfterSec = 5;

    void OnEnable() override;
    void Hide();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
