/*
 * Walks a figure from one random way point to the next. Start picks the first; Update steps
 * towards it and picks again on arrival.
 */
#include "player/GhostController.h"

void GhostController::RemapReferences(const engine::CloneMap& map) {
    // A clone must walk between its own copies of the points, so both the list and the current
    // target are remapped.
    map.Remap(m_Points);
    map.Remap(m_Destination);
}

void GhostController::Pick() {
    if (m_Points.empty()) {
        engine::Log::Error("GhostController: no way points");
        m_Destination = nullptr;
        return;
    }
    m_Destination = m_Points[size_t(engine::Random::Range(0, int(m_Points.size())))];
    if (m_Destination) transform().LookAt(m_Destination->transform().Position());
}

void GhostController::Start() {
    Pick();
}

void GhostController::Update() {
    // Without a destination the figure stands still, since Pick runs only at the start and on
    // arrival.
    if (!m_Destination) return;
    const engine::Vector3 to = m_Destination->transform().Position();
    if (engine::Vector3::Distance(transform().Position(), to) < kReach) {
        Pick();
        return;
    }
    // The step scales with frame time: at speed 5, a 0.02 s frame moves it 0.1 units.
    transform().SetPosition(engine::Vector3::MoveTowards(transform().Position(), to,
                                                         m_Speed * engine::Time::DeltaTime()));
}
