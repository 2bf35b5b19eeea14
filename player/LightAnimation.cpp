/*
 * Plays an intensity curve on the object's light. Awake or Restart sets the delay, Activate ends
 * it, and Update advances the curve while the light is on.
 */
#include "player/LightAnimation.h"

void LightAnimation::BindMethods(engine::MethodTable& table) {
    table.Add("Activate", &LightAnimation::Activate);
}

void LightAnimation::Awake() {
    m_Light = gameObject().GetComponent<engine::Light>();
    if (m_Light && delay > 0) {
        m_Light->SetEnabled(false);
        Invoke("Activate", delay);
    }
}

void LightAnimation::Restart() {
    lightIntenseAnimTime = 0;
    // An Activate still pending from the last showing would light it too early in this one.
    CancelInvoke("Activate");
    if (!m_Light) return;
    m_Light->SetEnabled(delay <= 0);
    if (delay > 0) Invoke("Activate", delay);
}

void LightAnimation::Activate() {
    if (m_Light) m_Light->SetEnabled(true);
}

void LightAnimation::Update() {
    // Time stands still while the light is off, so the delay uses up none of the curve.
    if (!m_Light || !m_Light->Enabled()) return;
    const float end = lightIntenseCurve.LastKeyTime();
    if (lightIntenseAnimTime <= end) {
        m_Light->intensity = lightIntenseCurve.Evaluate(lightIntenseAnimTime);
        lightIntenseAnimTime += engine::Time::DeltaTime();
        return;
    }
    if (m_LoopAnimation) {
        // Between two passes the light shows the default intensity for one frame.
        m_Light->intensity = m_DefaultIntensity;
        lightIntenseAnimTime = 0;
    } else if (disableOnAnimEnd) {
        m_Light->SetEnabled(false);
    }
}
