/*
 * Start notes the time and schedules Delete by the name registered in BindMethods; Update moves
 * the object each frame and measures its age from that time.
 */
#include "player/AngelController.h"

void AngelController::BindMethods(engine::MethodTable& table) {
    table.Add("Delete", &AngelController::Delete);
}

void AngelController::Start() {
    m_SpawnTime = engine::Time::time();
    Invoke("Delete", m_LifeTime);
}

void AngelController::Update() {
    const float dt = engine::Time::DeltaTime();
    engine::Transform& t = transform();
    t.Rotate(engine::Vector3(0, 1, 0), kSpinDegreesPerSecond * dt);
    t.Translate(engine::Vector3(0, m_Speed * dt, 0));
    if (engine::Time::time() - m_SpawnTime > 1)
        t.SetLocalScale(t.LocalScale() - t.LocalScale() * (dt * m_Speed));
}

void AngelController::Delete() {
    engine::Object::Destroy(&gameObject());
}
