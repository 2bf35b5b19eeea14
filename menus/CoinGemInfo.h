#pragma once
// The balance widget: the live coin and gem balances; it blinks when a reward is credited.
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class CoinGemInfo : public engine::Component {
public:
    ENGINE_COPYABLE(CoinGemInfo)
    engine::Ref<ui::Text> m_Coins;
    engine::Ref<ui::Text> m_Gems;

    static constexpr float kBlinkTime = 0.45f;

    // At every physics step, while a profile is loaded. The widget never writes balances.
    void FixedUpdate() override;
    void Blink();
    engine::Routine StartBlinking();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;
};
