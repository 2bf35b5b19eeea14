#pragma once
// The main menu's income booster: a percentage bonus on match earnings in three levels, one
// level up per rewarded video, each video adding the tuning's minutes to the expiry. The
// level follows the time left on the server's clock and falls as it runs out.
#include <array>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class IncomeBooster : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<ui::Text>;

    // The label holder's vertical positions: x after level 3 and at expiry, y while the
    // button shows beside it.
    engine::Vector2 m_BoosterButtonPos{0, 0};
    TextRef m_BoostPercentage;
    TextRef m_BoostTimeLeft;
    ObjectRef m_BoosterButton;  // child 0: its text
    ObjectRef m_LabelHolder;
    ObjectRef m_Waiting;  // the main menu's waiting panel
    std::string m_ServerTime;

    void Awake() override;
    void Start() override;

    engine::Routine GetTime(std::string _FunName);
    void StartTimeChecking();
    void CheckStatus();
    void SetBoosterAmount(double _TimeDiff);
    void PurchaseBooster();
    void GetMoreBoost();
    void GoVideoAds();
    void AddIncomeBoost();

    // The three level percentages, or false (with none read) when the tuning has fewer.
    static bool Levels(std::array<int, 3>& p);
    static std::string EarningsText(int percentage);
    static std::string ButtonText(int percentage);

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    void SetButton(int nextPercentage, bool shown);
    void SetLabel(int percentage);
    void MoveHolder(float y);
    void Saved();
};
