#pragma once
// A figure that wanders between way points: it heads straight for one drawn at random and
// draws the next (perhaps the same) once within kReach of it.
#include <vector>

#include "platform/engine/engine.h"

class GhostController : public engine::Component {
public:
    ENGINE_COPYABLE(GhostController)
    static constexpr float kReach = 0.5f;

    std::vector<engine::GameObject*> m_Points;
    float m_Speed = 5;
    engine::GameObject* m_Destination = nullptr;

    void Start() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Pick();
};
