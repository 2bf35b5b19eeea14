/*
 * Runs a timed earnings bonus whose level follows the seconds left until the expiry stored in the
 * profile. A rewarded video leads through AddIncomeBoost to GetTime, which fetches the server
 * clock and then invokes PurchaseBooster by name; that raises the level, extends the expiry and
 * restarts the one-second tick of CheckStatus. Each tick moves m_ServerTime on and lets
 * SetBoosterAmount lower the level as time shrinks. GetTime has to succeed before the tick or a
 * purchase can work, since both read m_ServerTime.
 */
#include "rewards/IncomeBooster.h"

#include <cstdint>

#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "platform/script/events.h"
#include "platform/ui/rect_transform.h"
#include "rewards/AdsManager.h"
#include "rewards/VideoRewardController.h"

namespace {

using IC = InventoryController;

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

double MinutesPerVideo() {
    return IC::m_IncomeBoosterDuration;
}

}  // namespace

// GetTime, Awake and the timers name their targets by these strings, so a renamed method needs the
// same change here and at each call.
void IncomeBooster::BindMethods(engine::MethodTable& t) {
    t.AddRoutine("GetTime", &IncomeBooster::GetTime);
    t.Add("StartTimeChecking", &IncomeBooster::StartTimeChecking);
    t.Add("CheckStatus", &IncomeBooster::CheckStatus);
    t.Add("PurchaseBooster", &IncomeBooster::PurchaseBooster);
    t.Add("GoVideoAds", &IncomeBooster::GoVideoAds);
}

bool IncomeBooster::Levels(std::array<int, 3>& p) {
    const std::vector<int>& power = IC::m_IncomeBoosterPower;
    if (power.size() < 3) return false;
    p = {power[0], power[1], power[2]};
    return true;
}

std::string IncomeBooster::EarningsText(int percentage) {
    return "+" + std::to_string(percentage) + "% earnings";
}

std::string IncomeBooster::ButtonText(int percentage) {
    return "+" + std::to_string(percentage) + "% to all earnings";
}

void IncomeBooster::SetButton(int nextPercentage, bool shown) {
    if (engine::GameObject* button = m_BoosterButton.Get()) {
        // The caption is child 0; a button without one is still shown or hidden.
        if (button->transform().ChildCount() > 0)
            if (auto* text = button->transform().GetChild(0)->gameObject().GetComponent<ui::Text>())
                text->text = ButtonText(nextPercentage);
        button->SetActive(shown);
    }
}

void IncomeBooster::SetLabel(int percentage) {
    if (ui::Text* label = m_BoostPercentage.Get()) label->text = EarningsText(percentage);
}

void IncomeBooster::MoveHolder(float y) {
    if (engine::GameObject* holder = m_LabelHolder.Get())
        if (auto* rect = holder->GetComponent<ui::RectTransform>())
            rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
}

void IncomeBooster::Saved() {
    IC::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
}

void IncomeBooster::Awake() {
    std::array<int, 3> p{};
    if (!Levels(p)) {
        Show(m_BoosterButton, false);
        return;
    }
    // With no booster running there is nothing to count down, so the first level is offered and no
    // clock is requested.
    if (IC::m_BoosterMP < 1) {
        SetButton(p[0], true);
        return;
    }
    // The saved level is drawn below without waiting for this request; the first tick then
    // corrects it if time ran down while the game was closed.
    StartCoroutine("GetTime", engine::Arg(std::string("StartTimeChecking")));
    if (IC::m_BoosterMP == p[0] || IC::m_BoosterMP == p[1]) {
        MoveHolder(m_BoosterButtonPos.y);
        SetLabel(IC::m_BoosterMP);
        SetButton(IC::m_BoosterMP == p[0] ? p[1] : p[2], true);
    } else if (IC::m_BoosterMP == p[2]) {
        Show(m_BoosterButton, false);
        SetLabel(p[2]);
    }
    if (ui::Text* label = m_BoostPercentage.Get()) label->gameObject().SetActive(true);
}

void IncomeBooster::Start() {
    // The callback goes through a Ref and tests it, so a reward that arrives once the component is
    // gone is not delivered to a dead object.
    AdsManager::SetRewardOwner(EVideoAdZones::incomeBooster, this,
                               [self = engine::Ref<IncomeBooster>(this)](int) {
                                   if (IncomeBooster* b = self.Get()) b->AddIncomeBoost();
                               });
}

engine::Routine IncomeBooster::GetTime(std::string _FunName) {
    http::RequestHandle reply = ServerClock::Fetch();
    co_await reply;
    if (!reply.Error().empty()) {
        // Silent, but the waiting panel of a video's reward does not stay up for good.
        Show(m_Waiting, false);
        // Only a purchase has a video's reward at stake. When the request came from Awake, a
        // failure just means the countdown does not start.
        if (_FunName == "PurchaseBooster") AdsManager::KeepReward(EVideoAdZones::incomeBooster, -1);
        co_return;
    }
    m_ServerTime = reply.Text();
    Invoke(_FunName, engine::Time::DeltaTime());
}

void IncomeBooster::StartTimeChecking() {
    // Without this a second call, as after each purchase, would leave two repeating ticks and
    // m_ServerTime would run at double speed.
    CancelInvoke("CheckStatus");
    InvokeRepeating("CheckStatus", 0, 1);
}

void IncomeBooster::CheckStatus() {
    if (!IC::m_PlayerData) return;
    const std::optional<DateTime> now = DateTime::Parse(m_ServerTime);
    const std::optional<DateTime> expiry = DateTime::Parse(IC::m_PlayerData->m_IncomeBoosterTime);
    // An unreadable time is not taken as expired: level and profile stay as they are for this
    // tick.
    if (!now || !expiry) return;
    // The fetched clock is moved on by hand, one second per tick, so the device's own clock has no
    // part in the countdown. An expiry 60 seconds after the fetched time shows 59 on the first
    // tick.
    const DateTime next = now->AddSeconds(1);
    m_ServerTime = next.Format();
    const std::int64_t left = expiry->SecondsSince(next);
    std::array<int, 3> p{};
    if (left > 0) {
        std::string span = DateTime::SpanText(static_cast<double>(left));
        // Days show as the span's leading "d." part; whole seconds need no cut here.
        if (ui::Text* t = m_BoostTimeLeft.Get()) {
            // The search for the dot starts at the first colon, so a day count survives: a text
            // such as 1.02:03:04.5 is cut to 1.02:03:04.
            t->text = span.substr(0, span.find('.', span.find(':')));
            t->gameObject().SetActive(true);
        }
        SetBoosterAmount(static_cast<double>(left));
        return;
    }
    // Expiry and level are both cleared before Saved, so the profile and the account receive the
    // ended state together.
    IC::m_PlayerData->m_IncomeBoosterTime.clear();
    IC::m_BoosterMP = 0;
    Saved();
    if (ui::Text* t = m_BoostTimeLeft.Get()) t->gameObject().SetActive(false);
    if (Levels(p)) SetButton(p[0], true);
    MoveHolder(m_BoosterButtonPos.x);
    if (ui::Text* label = m_BoostPercentage.Get()) label->gameObject().SetActive(false);
    CancelInvoke("CheckStatus");
}

// Picks the level from bands one video long. With 30 minutes per video d is 1800: 1800 seconds
// left give p[0], 1801 give p[1] and 3601 give p[2]. Beyond 3 * d the level is left as it is.
void IncomeBooster::SetBoosterAmount(double _TimeDiff) {
    std::array<int, 3> p{};
    if (!Levels(p)) return;
    const double d = MinutesPerVideo() * 60.0;
    if (_TimeDiff <= d) {
        // This runs every second; returning on an unchanged level keeps each tick from saving and
        // posting the account.
        if (IC::m_BoosterMP == p[0]) return;
        IC::m_BoosterMP = p[0];
        SetButton(p[1], true);
        SetLabel(p[0]);
    } else if (_TimeDiff <= 2 * d) {
        if (IC::m_BoosterMP == p[1]) return;
        IC::m_BoosterMP = p[1];
        SetButton(p[2], true);
        SetLabel(p[1]);
    } else if (_TimeDiff <= 3 * d) {
        if (IC::m_BoosterMP == p[2]) return;
        IC::m_BoosterMP = p[2];
        Show(m_BoosterButton, false);
        SetLabel(p[2]);
    } else {
        return;
    }
    Saved();
}

void IncomeBooster::PurchaseBooster() {
    Show(m_Waiting, false);
    CancelInvoke("CheckStatus");
    std::array<int, 3> p{};
    const std::optional<DateTime> now = DateTime::Parse(m_ServerTime);
    if (!IC::m_PlayerData || !Levels(p) || !now) {
        // Nothing to grant against: the video's reward waits for a readable clock.
        AdsManager::KeepReward(EVideoAdZones::incomeBooster, -1);
        return;
    }
    // One video lifts the level by one step. At p[2] no branch applies and the video only adds
    // time.
    if (IC::m_BoosterMP == 0) {
        IC::m_BoosterMP = p[0];
        SetButton(p[1], true);
        SetLabel(p[0]);
        MoveHolder(m_BoosterButtonPos.y);
    } else if (IC::m_BoosterMP == p[0]) {
        IC::m_BoosterMP = p[1];
        SetButton(p[2], true);
        SetLabel(p[1]);
        MoveHolder(m_BoosterButtonPos.y);
    } else if (IC::m_BoosterMP == p[1]) {
        IC::m_BoosterMP = p[2];
        SetLabel(p[2]);
        Show(m_BoosterButton, false);
        MoveHolder(m_BoosterButtonPos.x);
    }
    if (ui::Text* label = m_BoostPercentage.Get()) label->gameObject().SetActive(true);
    // An expiry that has already passed (not yet cleared by a tick) counts from now, so the
    // video is never spent on a booster that ends at once.
    std::string& stored = IC::m_PlayerData->m_IncomeBoosterTime;
    const std::optional<DateTime> current = DateTime::Parse(stored);
    // With 30 minutes per video, an expiry ten minutes ahead becomes forty minutes from now, and
    // one in the past becomes thirty.
    const DateTime from = current && *current > *now ? *current : *now;
    const DateTime expiry = from.AddSeconds(static_cast<std::int64_t>(MinutesPerVideo() * 60.0));
    stored = expiry.Format();
    // Placed after the early return and the new expiry, so a video counts as paid only once its
    // time has been added.
    AdsManager::RewardPaid(EVideoAdZones::incomeBooster, -1);
    Saved();
    StartTimeChecking();
    if (ui::Text* t = m_BoostTimeLeft.Get()) t->gameObject().SetActive(true);
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    script::Events::Log("boost", {{"slot", "income"}, {"until", stored}});
}

void IncomeBooster::GetMoreBoost() {
    // The value returned by the click sound is the delay before the dialog opens; without a
    // SoundManager it opens with no delay.
    const float click = SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
    Invoke("GoVideoAds", click);
}

void IncomeBooster::GoVideoAds() {
    if (VideoRewardController* dialog = VideoRewardController::m_Instance)
        dialog->ShowDialog(EVideoAdZones::incomeBooster);
}

void IncomeBooster::AddIncomeBoost() {
    // The panel covers the clock request. PurchaseBooster takes it down on success and GetTime
    // does so on an error.
    Show(m_Waiting, true);
    StartCoroutine("GetTime", engine::Arg(std::string("PurchaseBooster")));
}
