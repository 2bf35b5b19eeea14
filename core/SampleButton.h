#pragma once

#include "platform/engine/engine.h"

// Base of the rows and choice buttons that list builders clone.
class SampleButton : public engine::Component {
public:
    ENGINE_COPYABLE(SampleButton)
    virtual void ButtonClicked();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
