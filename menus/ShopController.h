#pragma once
// The shop: three tabs (weapons, gear, boosts), the weapon rows with the stats panel, and
// buying, upgrading and equipping. One per "Shop" scene.
#include <cstdint>
#include <string>
#include <vector>

#include "core/MoneyType.h"
#include "core/SceneSingleton.h"
#include "menus/ShopRows.h"
#include "menus/Tab.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class CreateScrollList;
class MenuPlayer;

class ShopController : public engine::Component,
                       public ShopRows,
                       private SceneSingleton<ShopController> {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    static inline ShopController*& m_Instance = s_Instance;

    static constexpr float kSceneLoadDelay = 1.0f;
    static constexpr int kWeaponTab = 0, kGearTab = 1, kBoostTab = 2;

    ObjectRef m_OfferWallPanel;
    std::vector<Tab> m_AllTabs;
    engine::Ref<CreateScrollList> m_HeadGearList, m_BodyGearList, m_FootGearList, m_SkinGearList,
        m_FlagList;
    engine::Ref<MenuPlayer> m_MenuPlayer;
    engine::Color m_EquipedButtonColor{0.24f, 0.36f, 0.28f, 1};
    engine::Color m_BoughtButtonColor{0.20f, 0.30f, 0.24f, 1};
    engine::Color m_DefaultButtonColor{0.20f, 0.22f, 0.28f, 1};
    // Apart from the orange, gold and green of the markers and prices, so they stay readable.
    engine::Color m_SelectedButtonColor{0.27f, 0.36f, 0.58f, 1};
    engine::Color m_TabDefaultColor{0.20f, 0.22f, 0.28f, 1};
    engine::Color m_TabSelectedColor{0.95f, 0.62f, 0.12f, 1};
    engine::Ref<ui::Text> m_WeaponName, m_WeaponDamage, m_WeaponRate, m_WeaponWeight,
        m_WeaponCapacity, m_WeaponAccuracy, m_WeaponReloadTime, m_ExtraInfo;
    engine::Ref<ui::Image> m_CurrentUpgradeLVL, m_NextUpgradeLVL;
    // Child 0 of each is its label.
    ObjectRef m_BuyButton, m_UpgradeButton, m_LeftEquipButton, m_RightEquipButton, m_DeEquipButton,
        m_OpenLootButton;
    ObjectRef m_PurchasePanel;  // the overlay while a purchase runs
    // Why the last purchase was refused; hidden until one is.
    engine::Ref<ui::Text> m_RefusalText;
    int m_SelectedButtonID = 0;
    int m_CurrentTab = 0;
    int m_CurrentTabClass = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BackToMainMenu();
    void OpenMainMenu();
    void OpenOfferWall();

    void InitWeapons();
    void SetWeaponNameAndPrice(engine::GameObject* _Item);
    void ChangeTab(int _Tab);
    void ChangeWeaponClass(int _Class);
    void WeaponButtonClicked(engine::GameObject* _Button) override;
    void SimulatedWeaponButtonClick();
    void SetWeaponStats(int _ID);

    void BuyButtonClicked();
    void UpgradeButtonClicked();
    void EquipButtonClicked();

    // Gear tab: classes 0 head, 1 body, 2 foot, 3 skins, 4 flags.
    void InitGears();
    void ChangeGearsClass(int _Class);
    void SimulatedGearButtonClick(int _ID);
    void DeEquipButtonClicked();
    void OpenLootBox();
    void OpenLootMenu();

    // Boosts tab: one row per boost, named by its index.
    void InitBoosts();
    engine::Routine GetTime(std::string _Name);
    void CheckBoostAvailability(const std::string& serverTime);
    void ChangeBoostsClass(int _Class);
    void BoostButtonClicked(engine::GameObject* _Button);
    // A row's timer reached zero: its price again, and Buy when it is the selected row.
    void BoostEnded(int index);

    // ShopRows.
    engine::Color BoughtButtonColor() const override { return m_BoughtButtonColor; }
    engine::Color SelectedButtonColor() const override { return m_SelectedButtonColor; }
    void GearButtonClicked(engine::GameObject* _Gear) override;

    // The shop class a weapon's row sits in (the grenade shares the special class).
    static int WeaponClass(int weaponID);
    // The colour prices of a currency are written in.
    static engine::Color CurrencyColor(MoneyType type);
    static const char* CurrencyName(MoneyType type);

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    std::vector<engine::GameObject*> ClassRows(int tab, int _Class) const;
    engine::GameObject* WeaponRow(int id) const;
    void HideActionButtons();
    void ShowPrice(engine::GameObject* row, int price, MoneyType currency, bool upgrade);
    float ClickLength() const;
    // Takes `price` of `currency` when the balance holds it; otherwise says why and
    // takes nothing.
    bool Charge(int price, MoneyType currency);
    // False for a second purchase in the frame of the first.
    bool FirstPurchaseThisFrame();
    void Refuse(const std::string& why);
    void AfterPurchase();
    void RaiseStat(int kind);
    std::vector<engine::GameObject*> GearRows(int _Class) const;
    void ShowBoostPrice(engine::GameObject* row, int index);
    bool BoostRunning(int index) const;
    void BuyBoost();
    void PostEquip(const char* className, int id);
    void EquipGear();

    bool m_Leaving = false;
    bool m_ServingFlagRequest = false;
    std::string m_LastServerTime;  // the boosts tab's last fetched server time
    float m_ServerTimeFetchedAt = 0;
    std::uint64_t m_LastPurchaseFrame = 0;
    bool m_Purchased = false;
};
