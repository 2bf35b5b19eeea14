#pragma once
// Removes its object after a lifetime: a local object on each client by its own timer, a
// networked one through the service by its owner's client only, so it goes everywhere
// at once. Plays the object's audio source at start when asked and sound effects are on.
#include "platform/engine/engine.h"

class NetworkObjectDestroy : public engine::Component {
public:
    ENGINE_COPYABLE(NetworkObjectDestroy)
    float m_LifeTime = 5;
    bool m_IsNetwork = false;
    bool m_CanPlayAudio = false;

    void Start() override;
    void Delete();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
