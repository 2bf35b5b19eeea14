#pragma once
// A figure that rises and spins, keeps its size for a second, then shrinks as it goes on
// rising, and is gone after its lifetime.
#include "platform/engine/engine.h"

class AngelController : public engine::Component {
public:
    ENGINE_COPYABLE(AngelController)
    static constexpr float kSpinDegreesPerSecond = 200;

    float m_LifeTime = 5;
    float m_Speed = 2;
    float m_SpawnTime = 0;

    void Start() override;
    void Update() override;
    void Delete();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
