#pragma once
// The weekly tournament's count-up on the lobby: the round's kills counted up from 0 on
// the panel, then claimed through the lobby.
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class WeeklyKillsUpdater : public engine::Component {
public:
    ENGINE_COPYABLE(WeeklyKillsUpdater)
    static constexpr float kCountDelay = 0.6f;

    engine::Ref<ui::Text> m_RewardTexts;
    int m_CurrNumber = 0;
    int m_KillsCount = 0;

    void Init(int _Kills);
    void StartCounting();
    engine::Routine NumberCounter();
    void ClearMenu();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;
};
