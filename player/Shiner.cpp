/*
 * Runs the sweep as a chain of delayed calls: Shine books its own next step one frame's time
 * ahead, and Pause books the start of the next sweep.
 */
#include "player/Shiner.h"

#include "platform/ui/graphic.h"

void Shiner::BindMethods(engine::MethodTable& table) {
    table.Add("Shine", &Shiner::Shine);
}

void Shiner::Awake() {
    if (!m_Image) m_Image = gameObject().GetComponent<ui::Graphic>();
}

void Shiner::Set(float t) {
    if (m_Image) m_Image->material.SetFloat(kTimeController, t);
}

void Shiner::Pause() {
    Invoke("Shine", engine::Random::Range(m_Range.x, m_Range.y));
}

void Shiner::Start() {
    Set(0);
    Pause();
}

void Shiner::Shine() {
    m_CurrentTime += m_Speed * engine::Time::DeltaTime();
    // The value 1 is not written; the sweep drops straight back to 0.
    if (m_CurrentTime >= 1) {
        m_CurrentTime = 0;
        Set(0);
        Pause();
        return;
    }
    Set(m_CurrentTime);
    Invoke("Shine", engine::Time::DeltaTime());
}
