/*
 * Runs the daily reward ladder on a copy of the server's time that CheckForBonus advances by a
 * second per call. StartLadder waits for a reading, restores the stored progress and then either
 * offers day 1 or lets CheckForBonus decide between countdown, next day and restart. An offered
 * day sets m_IsDue, which holds further days back until ClaimReward pays it and stores count and
 * date. A doubling video only sets m_IsDouble and the shown amount; the money moves in
 * ClaimReward.
 */
#include "rewards/DailyQuests.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "platform/store/prefs.h"
#include "player/Shiner.h"
#include "rewards/AdsManager.h"

namespace {

// Zone and item are set before ShowAd so that the reward is filed under the zone this ladder
// registers for. The item is -1 because a doubling belongs to no particular item, and the same
// pair is used when it is kept or reported as paid.
DailyQuests::DoubleVideo AdsDoubleVideo() {
    return {[] { return AdsManager::m_Instance && AdsManager::m_Instance->CanDoubleReward(); },
            [] {
                if (AdsManager* ads = AdsManager::m_Instance) {
                    ads->m_Zone = EVideoAdZones::doubleDailyReward;
                    ads->m_RewardItem = -1;
                    ads->ShowAd();
                }
            }};
}

}  // namespace

DailyQuests::DoubleVideo DailyQuests::m_DoubleVideo = AdsDoubleVideo();

namespace {

// Puts the ad manager's functions back, so a replacement does not last beyond a reset.
const ProcessReset kReset([] { DailyQuests::m_DoubleVideo = AdsDoubleVideo(); });

// A missing object or child gives null, which SetActive, SetText and ChildOf itself accept, so
// lookups can be nested without checks in between.
engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go) return nullptr;
    engine::Transform* child = go->transform().GetChild(index);
    return child ? &child->gameObject() : nullptr;
}

void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* t = go->GetComponent<ui::Text>()) t->text = text;
}

// Adds in 64 bits and stops at the largest int, so a full balance cannot wrap to a negative one.
// Amounts of 0 or less change nothing.
void AddClamped(int& balance, int amount) {
    if (amount <= 0) return;
    balance = static_cast<int>(std::min<std::int64_t>(std::int64_t(balance) + amount, INT_MAX));
}

void Click() {
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
}

}  // namespace

void DailyQuests::BindMethods(engine::MethodTable& t) {
    t.AddRoutine("StartLadder", &DailyQuests::StartLadder);
    t.Add("CheckForBonus", &DailyQuests::CheckForBonus);
    t.Add("CallDoubleReward", &DailyQuests::CallDoubleReward);
}

void DailyQuests::Start() {
    TakeDoublings();
    StartCoroutine("StartLadder");
}

// Called from Start and again by ShowRewardPanel. A doubling delivered at Start comes before the
// ladder is active, so GetDoubleRewrad puts it back, and the second registration picks it up once
// a day is due.
void DailyQuests::TakeDoublings() {
    engine::Ref<DailyQuests> self(this);
    AdsManager::SetRewardOwner(EVideoAdZones::doubleDailyReward, this, [self](int) {
        if (DailyQuests* d = self.Get()) d->GetDoubleRewrad();
    });
}

// Without a server reading the routine restarts itself and so tries again after another second. A
// missing profile, an m_FreeLootOffer of 1 or a reward table shorter than the ladder ends it for
// good, and m_Active stays false, which keeps ticks and claims from doing anything.
engine::Routine DailyQuests::StartLadder() {
    co_await engine::Seconds{1.0f};
    TimeBaseItemsController* clock = TimeBaseItemsController::instance;
    const std::optional<DateTime> reading =
        clock ? ServerClock::Read(clock->m_ServerTime) : std::nullopt;
    if (!reading) {
        // No server reading yet: the ladder never falls back on the device clock.
        StartCoroutine("StartLadder");
        co_return;
    }
    const auto& profile = InventoryController::m_PlayerData;
    if (!profile || profile->m_FreeLootOffer == 1) co_return;
    const std::vector<int>& rewards = InventoryController::m_DailyRewards;
    if (static_cast<int>(rewards.size()) < kDays) {
        engine::Log::Error("Daily rewards: the table holds " + std::to_string(rewards.size()) +
                           " amounts, the ladder needs " + std::to_string(kDays));
        co_return;
    }
    m_Active = true;
    for (int i = 0; i < kDays; ++i)
        SetText(ChildOf(ChildOf(m_GiftsPanel.Get(), i), 0),
                std::to_string(rewards[static_cast<std::size_t>(i)]));
    if (ui::Button* b = m_GiftButton.Get()) {
        b->SetInteractable(true);
        if (auto* a = b->gameObject().GetComponent<anim::Animator>()) a->SetEnabled(true);
        if (auto* s = b->gameObject().GetComponent<Shiner>()) s->SetEnabled(true);
    }
    m_LocalTime = *reading;
    for (int i = 0; i < kDays; ++i) MarkCell(i, false, false);

    // A count written by another version or by hand is kept within the ladder.
    m_DailyBonusCount = std::clamp(store::Prefs::GetInt(kCountKey, -1), -1, kDays - 1);
    // A missing or unreadable date counts as now, which starts a full 24-hour wait instead of a
    // restart.
    GameProps::m_LastPlayedDate =
        DateTime::Parse(store::Prefs::GetString(kDateKey, m_LocalTime.Format()))
            .value_or(m_LocalTime);
    // -1 means that nothing has been claimed in this run. The count becomes 0 before the panel
    // opens, because the title, the amount and the marked cell are all taken from it.
    if (m_DailyBonusCount == -1) {
        SetReadyMarker(true);
        m_DailyBonusCount = 0;
        ShowRewardPanel();
        // The copy of the clock runs on while the day waits, so the claim stores its time.
        InvokeRepeating("CheckForBonus", 1.0f, 1.0f);
        co_return;
    }
    MarkClaimedUpTo(m_DailyBonusCount);
    // Judges the time since the stored claim at once and starts the one-second repeat.
    CheckForBonus();
}

void DailyQuests::OpenDailyQuest() {
    Click();
    // Only child 0 is switched, here and in CloseQuestPanel; this object stays as it is, so the
    // ladder does not depend on its window being open.
    SetActive(ChildOf(&gameObject(), 0), true);
}

void DailyQuests::CloseQuestPanel() {
    Click();
    SetActive(ChildOf(&gameObject(), 0), false);
}

// The count is a zero-based index: 6 stands for day 7. An index outside the table is worth 0.
int DailyQuests::Amount() const {
    const std::vector<int>& rewards = InventoryController::m_DailyRewards;
    if (m_DailyBonusCount < 0 || m_DailyBonusCount >= static_cast<int>(rewards.size())) return 0;
    return rewards[static_cast<std::size_t>(m_DailyBonusCount)];
}

void DailyQuests::ShowRewardPanel() {
    SetReadyMarker(false);
    engine::GameObject* menu = m_ClaimMenu.Get();
    // Both currency panels are hidden first, since the previous offer may have used the other one.
    SetActive(ChildOf(menu, 5), false);
    SetActive(ChildOf(menu, 6), false);
    SetText(ChildOf(menu, 3), "Day " + std::to_string(m_DailyBonusCount + 1) + " Reward");
    if (engine::GameObject* d = ChildOf(menu, 8))
        if (auto* b = d->GetComponent<ui::Button>()) b->SetInteractable(true);
    const bool gems = IsGemDay(m_DailyBonusCount);
    engine::GameObject* panel = ChildOf(menu, gems ? 6 : 5);
    SetText(ChildOf(panel, 2), std::to_string(Amount()) + (gems ? " Gems" : " Coins"));
    SetActive(panel, true);
    SetActive(menu, true);
    // MarkCell turns child 4 on and child 5 off, so the two calls that mark the day as due must
    // follow it.
    MarkCell(m_DailyBonusCount, false, false);
    SetActive(ChildOf(ChildOf(m_GiftsPanel.Get(), m_DailyBonusCount), 4), false);
    SetActive(ChildOf(ChildOf(m_GiftsPanel.Get(), m_DailyBonusCount), 5), true);
    // Both flags must be set before TakeDoublings below, which may deliver a kept doubling at
    // once: GetDoubleRewrad needs a due day, and clearing m_IsDouble afterwards would lose the
    // doubling.
    m_IsDue = true;
    m_IsDouble = false;
    // A doubling kept for this day (its screen went during the video) applies now.
    TakeDoublings();
}

// Serves as the repeating tick and as a direct call after a start, claim or reset. The IsInvoking
// check keeps a direct call from adding a second repeat, which would make the clock run at double
// speed.
void DailyQuests::CheckForBonus() {
    if (!m_Active) return;
    m_LocalTime = m_LocalTime.AddSeconds(1);
    if (!IsInvoking("CheckForBonus")) InvokeRepeating("CheckForBonus", 1.0f, 1.0f);
    // An offered day waits for its claim; the next one is counted from that claim.
    if (m_IsDue) return;
    const DateTime last = GameProps::m_LastPlayedDate.value_or(m_LocalTime);
    const std::int64_t e = m_LocalTime.SecondsSince(last);
    if (e >= kDaySeconds) {
        SetCountdown("", "");
        SetReadyMarker(true);
        // From 86400 seconds the next day is due; from 172800 seconds, or after day 21 (index 20),
        // the ladder starts over.
        if (m_DailyBonusCount >= kDays - 1 || e >= 2 * kDaySeconds) {
            ResetLadder();
            return;
        }
        m_DailyBonusCount += 1;
        // Only the values in memory move on. The preference keys keep the last claim until
        // ClaimReward writes them, so an unclaimed day is not recorded as claimed if the player
        // leaves.
        GameProps::m_LastPlayedDate = m_LocalTime;
        ShowRewardPanel();
        return;
    }
    if (e < 0) {
        // The server clock went back behind the reference: start again.
        ResetLadder();
        return;
    }
    // One hour after the claim 82800 seconds are left, shown as "23:00:00".
    const std::string left = CountdownText(last.AddSeconds(kDaySeconds).SecondsSince(m_LocalTime));
    SetCountdown("Next Reward in " + left, left);
}

void DailyQuests::ResetLadder() {
    m_DailyBonusCount = 0;
    GameProps::m_LastPlayedDate = m_LocalTime;
    // Nothing is claimed yet in the new run, so day 1 stays due should the player leave.
    store::Prefs::SetInt(kCountKey, -1);
    store::Prefs::SetString(kDateKey, m_LocalTime.Format());
    store::Prefs::Save();
    for (int i = 0; i < kDays; ++i) MarkCell(i, false, false);
    ShowRewardPanel();
    // ShowRewardPanel has just set m_IsDue, so this call returns early and the two methods do not
    // keep calling each other.
    CheckForBonus();
}

// Clears m_IsDue before anything is paid, so a second press finds nothing to claim. The stored
// date is the moment of the claim, not the moment the day became due, so the next 24 hours run
// from here.
void DailyQuests::ClaimReward() {
    // The claim pays once per offered day.
    if (!m_Active || !m_IsDue) return;
    m_IsDue = false;
    store::Prefs::SetInt(kCountKey, m_DailyBonusCount);
    store::Prefs::SetString(kDateKey, m_LocalTime.Format());
    store::Prefs::Save();
    GameProps::m_LastPlayedDate = m_LocalTime;
    MarkClaimedUpTo(m_DailyBonusCount);
    // Must be read before m_IsDouble is cleared below. A doubling is reported as paid only when it
    // really counts in this amount.
    const int amount = Amount() * (m_IsDouble ? 2 : 1);
    if (m_IsDouble) AdsManager::RewardPaid(EVideoAdZones::doubleDailyReward, -1);
    AddClamped(IsGemDay(m_DailyBonusCount) ? InventoryController::GemBalance
                                           : InventoryController::CoinBalance,
               amount);
    InventoryController::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    script::Events::Log("daily", {{"day", m_DailyBonusCount + 1}, {"amount", amount}});
    SetActive(m_ClaimMenu.Get(), false);
    for (CoinGemInfo* info : engine::Object::FindObjectsOfType<CoinGemInfo>()) info->Blink();
    m_IsDouble = false;
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    SetReadyMarker(false);
    // Shows the next countdown without waiting for the tick: the clock is now one second past the
    // claim, so the text starts at "23:59:59".
    CheckForBonus();
}

// The video waits for the time PlayButtonClick returns, or starts with no delay when there is no
// sound manager.
void DailyQuests::DoubleRewardClicked() {
    const float delay = SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
    Invoke("CallDoubleReward", delay);
}

void DailyQuests::CallDoubleReward() {
    // Checked here rather than at the click, because the day may have been claimed or doubled
    // during the delay. The functions are tested before use, since calling an empty std::function
    // throws.
    if (!m_IsDue || m_IsDouble || !m_DoubleVideo.canShow || !m_DoubleVideo.canShow()) return;
    if (GameProps::m_AnalyticsIsReady)
        services::Analytics::LogEvent("Clicked", "doubleDailyReward", 1);
    if (m_DoubleVideo.show) m_DoubleVideo.show();
}

void DailyQuests::GetDoubleRewrad() {
    // Only a day on offer can be doubled. A doubling handed over before the ladder has read
    // its days (one kept from a screen that went) waits for the day; one that finds the
    // ladder running with no day on offer, or the day doubled already, adds nothing.
    if (!m_IsDue && !m_Active) {
        AdsManager::KeepReward(EVideoAdZones::doubleDailyReward, -1);
        return;
    }
    if (!m_IsDue || m_IsDouble) {
        AdsManager::RewardPaid(EVideoAdZones::doubleDailyReward, -1);
        store::Prefs::Save();
        return;
    }
    // From here ClaimReward pays twice the amount. The button is disabled so that no second video
    // is offered for the same day, and the label shows the new sum: 50 becomes 100.
    m_IsDouble = true;
    engine::GameObject* menu = m_ClaimMenu.Get();
    if (engine::GameObject* d = ChildOf(menu, 8))
        if (auto* b = d->GetComponent<ui::Button>()) b->SetInteractable(false);
    const bool gems = IsGemDay(m_DailyBonusCount);
    SetText(ChildOf(ChildOf(menu, gems ? 6 : 5), 2),
            std::to_string(Amount() * 2) + (gems ? " Gems" : " Coins"));
}

// 3661 seconds give "01:01:01", and a negative value gives "00:00:00". Hours are not wrapped at a
// day, so 90000 gives "25:00:00".
std::string DailyQuests::CountdownText(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

// Child 1 is the claimed mark and child 3 the highlight; child 4 shows only when neither is on.
// Child 5, the due mark set by ShowRewardPanel, is cleared on each call.
void DailyQuests::MarkCell(int index, bool claimed, bool highlighted) {
    engine::GameObject* cell = ChildOf(m_GiftsPanel.Get(), index);
    SetActive(ChildOf(cell, 1), claimed);
    SetActive(ChildOf(cell, 3), highlighted);
    SetActive(ChildOf(cell, 4), !claimed && !highlighted);
    SetActive(ChildOf(cell, 5), false);
}

void DailyQuests::MarkClaimedUpTo(int index) {
    index = std::min(index, kDays - 1);
    for (int i = 0; i <= index; ++i) MarkCell(i, true, false);
    // The latest claimed day is highlighted over its claimed mark.
    if (engine::GameObject* cell = ChildOf(m_GiftsPanel.Get(), index))
        SetActive(ChildOf(cell, 3), true);
}

// The marker has no field of its own: it is reached as the first child of the button text's
// parent, so the order of children in that layout matters.
void DailyQuests::SetReadyMarker(bool on) {
    ui::Text* t = m_ButtonTimeText.Get();
    engine::Transform* parent = t ? t->transform().Parent() : nullptr;
    if (engine::Transform* marker = parent ? parent->GetChild(0) : nullptr)
        marker->gameObject().SetActive(on);
}

void DailyQuests::SetCountdown(const std::string& window, const std::string& button) {
    if (ui::Text* t = m_TimeLeftText.Get()) t->text = window;
    if (ui::Text* t = m_ButtonTimeText.Get()) t->text = button;
}
