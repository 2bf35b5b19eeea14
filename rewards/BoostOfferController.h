#pragma once
// The room browser's boost offer: the six catalogue boosts in three pairs (armour,
// ammunition, damage), each pair offered while neither of its boosts runs, for 15 coins or
// gems or a rewarded video. A bought boost starts on the server's clock set back so that it
// runs for the last 0.16 hour of its duration. The price is taken only once the server time
// has read and the boost is active; a failed or unreadable time closes the waiting panel
// with a message and charges nothing.
#include <array>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class BoostOfferController : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    static constexpr int kPrice = 15;
    static constexpr double kRunHours = 0.16;
    static constexpr const char* kTimeFailed =
        "The server's time could not be read. Nothing was charged; please try again.";

    float m_DefaultLeftPositionX = 400;
    std::array<ObjectRef, 3> m_Boosts;  // the offer items 0, 1, 2
    ObjectRef m_NoMoreBoosts;
    ObjectRef m_PurchasePanel;
    ObjectRef m_MessagePanel;       // child text "Text"
    engine::Ref<ui::Text> m_Timer;  // the time left of the boost bought here
    int m_CurrentItem = -1;

    void Start() override;
    void OnDestroy() override;

    bool SetAvailableBoosts();
    void SetPositionAndShow(bool first, bool second, bool third);
    // False when refused: too little money, a boost already on its way, or an unknown id.
    bool BuyBoost(int _ID);
    void BuyWithAd(int _ID);
    // The video's reward for the boost its request carried.
    void GetBoost();
    void GetBoost(int item);
    engine::Routine GetTime(std::string _Name);
    void ActivateBoost(const std::string& serverTime);
    bool IsBuying() const { return m_Request.has_value(); }
    // Once a second after a purchase: the bought boost's time left on the server clock.
    void ShowTimer();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    struct Request {
        int item = -1;
        bool paid = false;  // 15 of the boost's currency, taken at activation
    };
    bool Begin(Request request);
    void Fail(const std::string& message);
    std::optional<Request> m_Request;
    std::string m_Clock, m_Until;
};
