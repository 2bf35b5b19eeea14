#pragma once
// A networked mark (a hole, a stain) that its owner's client removes through the service
// after its lifetime, so it goes on every client at once. A local object carrying it goes
// after the same time on its own client rather than staying for good.
#include "platform/engine/engine.h"

class Decal : public engine::Component {
public:
    ENGINE_COPYABLE(Decal)
    float m_LifeTime = 5;

    void Start() override;
    void Delete();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
