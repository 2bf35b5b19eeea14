#pragma once
// The box-and-key store panel ("Panel_IAP"): boxes bought with coins (page 2), keys with gems
// (page 3), and the counters of both.
#include <array>

#include "platform/engine/engine.h"

class IAP : public engine::Component {
public:
    ENGINE_COPYABLE(IAP)
    static constexpr const char* kObjectName = "Panel_IAP";
    static constexpr int kBoxPage = 2;
    static constexpr int kKeyPage = 3;
    static constexpr float kBlinkTime = 0.45f;

    std::array<engine::Ref<engine::GameObject>, 4> m_TabButtons;
    // Sprite names of the selected and the other tab buttons.
    std::string m_Selected = "TabSelected";
    std::string m_Default = "TabDefault";
    // Pages by tab id; ids 0 and 1 have no page here.
    std::array<engine::Ref<engine::GameObject>, 4> m_IAPTabs;
    engine::Ref<engine::GameObject> m_BoxInfo;
    engine::Ref<engine::GameObject> m_KeyInfo;
    engine::Ref<engine::GameObject> m_OfferWallPanel;
    int m_PanelID = 1;
    int m_ID = 0;

    void Start() override;
    void Show(bool _Show, int _ID);
    void SetIAPPrices(bool _Show);
    void ChangeTab(int _ID);
    void HideAllTabs();
    void CloseIAPMenu();
    void UpdateKeyBoxCount();
    // False when the purchase was refused (a rarity without a price, or too little money).
    bool BuyBox(int _ID);
    bool BuyKey(int _ID);
    engine::Routine StartBlinking(int _ID);
    void Blink();
    void OpenOfferWall();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::GameObject* Panel() const;
    bool Buy(int _ID, bool key);
};
