#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

// A leaderboard row: name, place and score.
class MonthlyPlayerRow : public engine::Component {
public:
    ENGINE_COPYABLE(MonthlyPlayerRow)
    static constexpr engine::Color kCurrentPlayerColor{1, 0.92f, 0.016f, 1};

    engine::Ref<ui::Text> m_PlayerName;
    engine::Ref<ui::Text> m_Rank;
    engine::Ref<ui::Text> m_Points;

    // The player's own row is yellow in all three texts. Names show as plain text.
    void Init(int _Rank, int _Points, const std::string& _PlayerName, bool _IsCurretPlayer);

    void RemapReferences(const engine::CloneMap& map) override;
};
