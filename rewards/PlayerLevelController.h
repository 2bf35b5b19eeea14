#pragma once
// The level badge: the level, the experience against the next level's threshold and the
// player's flag, rewritten every frame; it blinks once on request.
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class PlayerLevelController : public engine::Component {
public:
    ENGINE_COPYABLE(PlayerLevelController)
    engine::Ref<ui::Text> m_PlayerLevelText;
    engine::Ref<ui::Text> m_PlayerXPText;
    engine::Ref<engine::GameObject> m_Flag;

    static constexpr float kBlinkTime = 0.45f;

    void Awake() override;
    void Update() override;
    void SetPlayerLevel();
    void Blink();
    engine::Routine StartBlinking();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;
};
