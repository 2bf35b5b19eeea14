#pragma once
// A short-lived effect (explosion flash, fire, smoke and sound) that is kept when its time is
// up and shown again for the next one of its template: bursts come several a frame in a
// fight, and building and destroying each one cost more than the rest of its life. A resting
// effect is inactive, so scene searches do not see it; a scene change removes it with the
// scene.
#include <string>

#include "platform/engine/engine.h"

class EffectPool : public engine::Component {
public:
    ENGINE_COPYABLE(EffectPool)
    float m_LifeTime = 3;
    bool m_CanPlayAudio = false;

    // The effect of the template at `at`: a resting one shown again, else a new one. Null
    // when there is no such template.
    static engine::GameObject* Spawn(const std::string& templateName, engine::Vector3 at);
    // How many effects of the template rest, ready for reuse.
    static int Resting(const std::string& templateName);

    void Start() override;
    void Rest();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    // A life: its sound when sound effects are on, and its rest after the lifetime.
    void Begin();
    // Flash, fire and smoke from their start again.
    void Replay();
};
