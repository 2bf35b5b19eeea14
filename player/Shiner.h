#pragma once
// A shine that sweeps across an interface image: the image material's "_TimeController"
// runs from 0 to 1 at m_Speed sweeps a second, with a random pause between sweeps.
#include "platform/engine/engine.h"

namespace ui {
class Graphic;
}

class Shiner : public engine::Component {
public:
    ENGINE_COPYABLE(Shiner)
    static constexpr const char* kTimeController = "_TimeController";

    float m_Speed = 1;
    engine::Vector2 m_Range{2, 4};
    ui::Graphic* m_Image = nullptr;
    float m_CurrentTime = 0;

    void Awake() override;
    void Start() override;
    void Shine();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    void Set(float t);
    void Pause();
};
