#pragma once
// The main menu's 21-day reward ladder. A player who comes back at least 24 hours after the
// previous day claims the next day's reward (gems on days 7, 14 and 21, coins otherwise);
// 48 hours or more, or the end of day 21, restart it at day 1. A rewarded video doubles the
// reward being claimed. Times are server times; progress lives in two preference keys.
// A due day stays offered until it is claimed: neither a restart nor the tick takes it away.
#include <cstdint>
#include <functional>
#include <string>

#include "core/DateTime.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

class DailyQuests : public engine::Component {
public:
    static constexpr int kDays = 21;
    static constexpr std::int64_t kDaySeconds = 24 * 3600;
    static constexpr const char* kCountKey = "DailyBonusCount";
    static constexpr const char* kDateKey = "LastPlayedDate";
    static constexpr const char* kPanelName = "Panel_DailyGift";

    engine::Ref<engine::GameObject> m_GiftsPanel;  // 21 cells in day order
    // 3 title, 5 coin panel and 6 gem panel (child 2 of each the amount), 8 double button.
    engine::Ref<engine::GameObject> m_ClaimMenu;
    engine::Ref<ui::Button> m_GiftButton;
    engine::Ref<ui::Text> m_TimeLeftText;
    engine::Ref<ui::Text> m_ButtonTimeText;  // its parent's first child: the ready marker
    DateTime m_LocalTime;
    int m_DailyBonusCount = 0;
    bool m_IsDouble = false;

    // The doubling video: the ad manager's, unless a test replaces it.
    struct DoubleVideo {
        std::function<bool()> canShow;
        std::function<void()> show;
    };
    static DoubleVideo m_DoubleVideo;

    void Start() override;

    engine::Routine StartLadder();
    void OpenDailyQuest();
    void CloseQuestPanel();
    void ShowRewardPanel();
    void CheckForBonus();
    void ResetLadder();
    void ClaimReward();
    void DoubleRewardClicked();
    void CallDoubleReward();
    // The doubling video has paid.
    void GetDoubleRewrad();

    bool IsActive() const { return m_Active; }
    // A day is offered and not claimed yet.
    bool IsDue() const { return m_IsDue; }
    static std::string CountdownText(std::int64_t seconds);
    static bool IsGemDay(int index) { return (index + 1) % 7 == 0; }

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    // Registers for the doubling videos, taking any kept for it.
    void TakeDoublings();
    int Amount() const;
    void MarkCell(int index, bool claimed, bool highlighted);
    void MarkClaimedUpTo(int index);
    void SetReadyMarker(bool on);
    void SetCountdown(const std::string& window, const std::string& button);

    bool m_Active = false;
    bool m_IsDue = false;
};
