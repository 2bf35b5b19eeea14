#pragma once
// The info page of one rarity: boxes and keys held with their prices, one-tap purchases
// through the store panel, and the button that opens a box.
#include <array>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class LootInfo : public engine::Component {
public:
    ENGINE_COPYABLE(LootInfo)
    static constexpr const char* kLootSceneName = "Chest_Menu";

    std::array<engine::Ref<engine::GameObject>, 3> m_LootsPanel;
    std::array<engine::Ref<ui::Text>, 3> m_BoxCount;
    std::array<engine::Ref<ui::Text>, 3> m_KeyCount;

    void Awake() override;
    void UpdateLootTexts();
    void OpenLootInfoPanel(int _Type);
    void CloseLootInfoPanel();
    void UpdateLootCount();
    void BuyLoot(int _ID);
    void OpenLoot();
    void OpenShopLevel();
    // Whether a box of this rarity can be opened: at least one box and one key.
    static bool CanOpen(int _Type);
    // The held counters of a rarity (0 common, 1 epic, anything else legendary).
    static int& BoxCounter(int _Type);
    static int& KeyCounter(int _Type);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::GameObject* InfoPanel() const;
};
