/*
 * Carries a rewarded video from offer to payout and keeps an unclaimed prize payable when the
 * scene or the game closes first. The usual path is ShowDialog, WatchVideo, then WatchedVideo or
 * FailedToDisplayAd, and at last GetCoins; direct zones skip both the offer and the claim. m_Shown
 * holds the undoubled prize, m_OnPanel the figure on screen and m_IsDoubled whether a doubling was
 * asked for, while a stored key mirrors the figure until it is paid. A video must be counted
 * before its prize is worked out, because the count picks coins or gems.
 */
#include "rewards/VideoRewardController.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "core/VideoAds.h"
#include "menus/CoinGemInfo.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "platform/store/prefs.h"
#include "platform/ui/selectable.h"
#include "rewards/IAP.h"

VideoRewardController::Screens VideoRewardController::m_Screens;

namespace {

using IC = InventoryController;

// m_Screens is static and outlives a scene, so its callback has to be dropped explicitly; the
// lambda given to ProcessReset does that.
const ProcessReset kReset([] { VideoRewardController::m_Screens = {}; });

// The free-coin zones plus getBack, which pays a currency too but has no video counter.
bool PaysCoinsOrGems(EVideoAdZones zone) {
    return zone == EVideoAdZones::mainMenu || zone == EVideoAdZones::shop ||
           zone == EVideoAdZones::iAP || zone == EVideoAdZones::getBack;
}

bool IsFreeCoinZone(EVideoAdZones zone) {
    return zone == EVideoAdZones::mainMenu || zone == EVideoAdZones::shop ||
           zone == EVideoAdZones::iAP;
}

// Zones whose reward is handed over through AdsManager::PayOwner, with no reward panel and no
// claim.
bool IsDirectZone(EVideoAdZones zone) {
    return zone == EVideoAdZones::offerBoost || zone == EVideoAdZones::skipMission ||
           zone == EVideoAdZones::incomeBooster || zone == EVideoAdZones::doubleDailyReward;
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.Get()) t->text = value;
}

// Adds in 64 bits and caps at INT_MAX, so a balance of 2147483000 plus 1000 becomes 2147483647
// instead of overflowing. Zero and negative amounts leave the balance alone.
void AddClamped(int& balance, int amount) {
    if (amount <= 0) return;
    balance = static_cast<int>(std::min<std::int64_t>(std::int64_t(balance) + amount, INT_MAX));
}

void BlinkCounters() {
    if (engine::GameObject* panel = engine::GameObject::Find(IAP::kObjectName))
        if (IAP* iap = panel->GetComponent<IAP>()) iap->Blink();
    for (CoinGemInfo* info : engine::Object::FindObjectsOfType<CoinGemInfo>()) info->Blink();
}

void PostAccount() {
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
}

void LogClicked(const std::string& parameter) {
    if (GameProps::m_AnalyticsIsReady) services::Analytics::LogEvent("Clicked", parameter, 1);
}

// Returns the delay that DoubleReward waits before it goes on; without a SoundManager it is 0.
float Click() {
    return SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
}

AdsManager* Ads() {
    return AdsManager::m_Instance;
}

// The prize on the reward panel is saved while it waits for its claim, so a game killed
// before the claim pays it on the next run; the claim's own save forgets it.
void KeepShownPrize(const VideoRewardController::Prize& prize) {
    // A prize of 50 gems is stored as {"amount":50,"gem":true}. ShowDialog passes the figure on
    // the panel, so a finished doubling overwrites the entry with the doubled amount.
    store::Prefs::SetString(VideoRewardController::kUnclaimedPrizeKey,
                            nlohmann::json{{"amount", prize.amount}, {"gem", prize.isGem}}.dump());
    // Written out at once, because the game may be killed at any moment while the panel waits.
    store::Prefs::Save();
}

// Does not save by itself. The paying callers run it just before PayPrize, whose own save follows.
void ForgetShownPrize() {
    store::Prefs::DeleteKey(VideoRewardController::kUnclaimedPrizeKey);
}

// What an earlier run left on its reward panel, or nothing; an unreadable or out-of-range
// entry is dropped with a warning.
std::optional<VideoRewardController::Prize> LeftPrize() {
    const std::string text = store::Prefs::GetString(VideoRewardController::kUnclaimedPrizeKey, "");
    if (text.empty()) return std::nullopt;
    // With exceptions turned off, broken text gives a discarded value, which fails the is_object
    // test below.
    const nlohmann::json e = nlohmann::json::parse(text, nullptr, false);
    // The contains tests must come first: indexing a const json object with a missing key is
    // undefined.
    const bool reads = e.is_object() && e.contains("amount") && e["amount"].is_number_integer() &&
                       e.contains("gem") && e["gem"].is_boolean();
    // Read as long long so that the range check sees the large value before it is narrowed to int.
    const long long amount = reads ? e["amount"].get<long long>() : 0;
    if (!reads || amount <= 0 || amount > VideoRewardController::kMaxKeptPrize) {
        engine::Log::Warning("An unclaimed video prize does not read; dropped: " + text);
        ForgetShownPrize();
        return std::nullopt;
    }
    return VideoRewardController::Prize{static_cast<int>(amount), e["gem"].get<bool>()};
}

}  // namespace

void VideoRewardController::BindMethods(engine::MethodTable& t) {
    // The name must match the string that DoubleReward passes to Invoke.
    t.Add("CallDoubleAds", &VideoRewardController::CallDoubleAds);
}

void VideoRewardController::Awake() {
    Claim(this);
    // A prize the last run showed and never paid (it was killed before the claim).
    if (!IC::m_PlayerData) return;
    // This is reached only with a profile loaded; without one the entry stays stored for a later
    // run. It is forgotten before it is paid, so another Awake finds nothing to pay again.
    if (const auto left = LeftPrize()) {
        engine::Log::Info("Paying the video prize a closed game left unclaimed");
        ForgetShownPrize();
        PayPrize(*left);
    }
}

void VideoRewardController::OnDestroy() {
    Release(this);
    // The scene is going with a prize still on the panel: it is the player's all the same.
    // What the panel shows: a doubling that has not come back yet is paid on its own when it
    // does.
    if (m_Shown) {
        ForgetShownPrize();
        // If 50 is on the panel and its doubling video is still out, m_OnPanel is 50 and 50 is
        // paid here. Once the doubled panel has been shown, m_OnPanel is 100 and the whole 100 is
        // paid.
        PayPrize(m_OnPanel ? *m_OnPanel : *m_Shown);
    }
    m_Shown.reset();
    m_OnPanel.reset();
}

// Returns a pointer into the profile, so it must not be kept beyond the profile's life. A zone's
// counter is created on first use; a missing profile or a zone without a counter gives nullptr.
VideoAds* VideoRewardController::Counter(EVideoAdZones zone) {
    if (!IC::m_PlayerData) return nullptr;
    PlayerData& p = *IC::m_PlayerData;
    std::optional<VideoAds>* ads = zone == EVideoAdZones::mainMenu ? &p.m_VideoAdMainMenu
                                   : zone == EVideoAdZones::shop   ? &p.m_VideoAdShopMenu
                                   : zone == EVideoAdZones::iAP    ? &p.m_VideoAdIAPMenu
                                                                   : nullptr;
    if (!ads) return nullptr;
    if (!*ads) ads->emplace();
    return &**ads;
}

void VideoRewardController::SetPanels(bool offer, bool reward, bool waiting, bool failure) {
    Show(m_Panels[kOffer], offer);
    Show(m_Panels[kReward], reward);
    Show(m_Panels[kWaiting], waiting);
    Show(m_Panels[kFailure], failure);
}

// --- the offer and the video ----------------------------------------------------------------

void VideoRewardController::ShowDialog(bool watched, EVideoAdZones _Zone) {
    if (watched) {
        Show(m_Panels[kWaiting], false);
        Show(m_Panels[kFailure], false);
        // Both amounts are hidden first, since the panel may still show the one from an earlier
        // prize.
        Show(m_RewardCoin, false);
        Show(m_RewardGem, false);
        if (PaysCoinsOrGems(_Zone)) {
            // One doubling per prize: the button goes dead once the doubled figure is up.
            if (ui::Selectable* b =
                    m_DoubleButton ? m_DoubleButton->GetComponent<ui::Selectable>() : nullptr)
                b->SetInteractable(!m_IsDoubled);
            const Prize single = PrizeOf(_Zone, m_Preview);
            // The prize is fixed when it shows, so a window reset before the claim cannot
            // change it.
            if (!m_Shown) m_Shown = single;
            // m_Shown keeps the single amount and the doubling is applied on top. A prize of 50
            // shows as 100 after the doubling video while m_Shown stays 50, so GetPrize also
            // arrives at 100 and not 200.
            const Prize shown{m_IsDoubled ? m_Shown->amount * 2 : m_Shown->amount, m_Shown->isGem};
            Show(shown.isGem ? m_RewardGem : m_RewardCoin, true);
            SetText(shown.isGem ? m_RewardGemText : m_RewardCoinText, std::to_string(shown.amount));
            m_OnPanel = shown;
            KeepShownPrize(shown);
        }
        services::Analytics::LogEvent("Ads", m_IsDoubled ? "doubleReward" : ToString(_Zone), 1);
        Show(m_Panels[kReward], true);
        return;
    }
    Show(m_Panels[kWaiting], false);
    Show(m_Panels[kFailure], false);
    // Count means no offer at all. It leaves before the zone is logged or stored, so declining
    // does not touch the AdsManager.
    if (_Zone == EVideoAdZones::Count) {
        SetPanels(false, false, false, false);
        return;
    }
    LogClicked(ToString(_Zone));
    // WatchVideo passes no zone along, so it has to be left here before the button is pressed.
    if (AdsManager* ads = Ads()) ads->m_Zone = _Zone;
    if (_Zone == EVideoAdZones::getBack) {
        // The currency is drawn once, gems about half the time, and kept in m_Preview; PrizeOf
        // returns that same preview after the video.
        m_Preview = engine::Random::Range(0.0f, 1.0f) <= 0.5f ? Prize{IC::m_GemPrize, true}
                                                              : Prize{IC::m_CoinPrize, false};
    } else {
        const VideoAds* counter = Counter(_Zone);
        // The preview looks one video ahead. With m_Count at 1 the coming video raises it to 2,
        // the count for which PrizeOf gives gems; any other count, or no counter, previews coins.
        m_Preview = counter && counter->m_Count == 1 ? Prize{IC::m_GemPrize, true}
                                                     : Prize{IC::m_CoinPrize, false};
    }
    Show(m_OfferCoin, !m_Preview.isGem);
    Show(m_OfferGem, m_Preview.isGem);
    SetText(m_Preview.isGem ? m_OfferGemText : m_OfferCoinText, std::to_string(m_Preview.amount));
    Show(m_Panels[kOffer], true);
}

// Stores zone and item before starting the video, as WatchVideo takes neither. Without an
// AdsManager it stops before the waiting panel opens, since no result would come to close it.
void VideoRewardController::ShowDialog(EVideoAdZones _Zone, int item) {
    AdsManager* ads = Ads();
    if (!ads) {
        engine::Log::Warning("No AdsManager: the " + ToString(_Zone) + " video cannot play");
        return;
    }
    ads->m_Zone = _Zone;
    ads->m_RewardItem = item;
    WatchVideo();
}

void VideoRewardController::WatchVideo() {
    Click();
    Show(m_Panels[kOffer], false);
    // The waiting panel goes up before ShowAd, so a result reported from inside that call can
    // still take it down.
    Show(m_Panels[kWaiting], true);
    if (AdsManager* ads = Ads()) ads->ShowAd();
}

void VideoRewardController::WatchedVideo(EVideoAdZones _Zone, int item) {
    if (IsFreeCoinZone(_Zone)) {
        // A doubling video belongs to a prize already counted, so it must not use up another of
        // the zone's videos.
        if (!m_IsDoubled) CountVideo(_Zone);
        ShowDialog(true, _Zone);
    } else if (IsDirectZone(_Zone)) {
        AdsManager::PayOwner(_Zone, item);
        SetPanels(false, false, false, false);
    } else if (_Zone == EVideoAdZones::weaponRent || _Zone == EVideoAdZones::Count) {
        SetPanels(false, false, false, false);
    } else {
        ShowDialog(true, _Zone);
    }
}

void VideoRewardController::CountVideo(EVideoAdZones zone) {
    VideoAds* counter = Counter(zone);
    if (!counter) return;
    counter->m_Count += 1;
    // Saved before the claim, so leaving the reward unclaimed does not give the video back.
    IC::Save();
    if (counter->m_Count >= IC::m_AdShowCount && m_Screens.closeFreeCoinBox)
        m_Screens.closeFreeCoinBox(zone);
}

// --- prizes ---------------------------------------------------------------------------------

VideoRewardController::Prize VideoRewardController::PrizeOf(EVideoAdZones zone,
                                                            const Prize& preview) {
    if (zone == EVideoAdZones::getBack) return preview;
    const VideoAds* counter = IsFreeCoinZone(zone) ? Counter(zone) : nullptr;
    // The count already includes the video just watched, so the second one of a window pays gems
    // and the others pay coins.
    if (counter && counter->m_Count == 2) return {IC::m_GemPrize, true};
    return {IC::m_CoinPrize, false};
}

// Prefers the fixed prize in m_Shown; before one is shown it works from the current zone, and with
// no AdsManager that comes out as the coin prize.
VideoRewardController::Prize VideoRewardController::GetPrize() const {
    const EVideoAdZones zone = Ads() ? Ads()->m_Zone : EVideoAdZones::Count;
    const Prize single = m_Shown ? *m_Shown : PrizeOf(zone, m_Preview);
    return {m_IsDoubled ? single.amount * 2 : single.amount, single.isGem};
}

// The balance is changed and saved before the account update and the counters, which both follow
// from the new figure.
void VideoRewardController::PayPrize(const Prize& prize) {
    AddClamped(prize.isGem ? IC::GemBalance : IC::CoinBalance, prize.amount);
    IC::Save();
    PostAccount();
    BlinkCounters();
    script::Events::Log("reward", {{"coins", prize.isGem ? 0 : prize.amount},
                                   {"gems", prize.isGem ? prize.amount : 0},
                                   {"xp", 0}});
}

void VideoRewardController::GetCoins() {
    // A repeated press finds no prize and just closes the panel.
    if (!m_Shown) {
        Show(m_Panels[kReward], false);
        return;
    }
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    // Must be read before the resets below, because GetPrize depends on both m_Shown and
    // m_IsDoubled.
    const Prize prize = GetPrize();
    m_Shown.reset();
    m_OnPanel.reset();
    ForgetShownPrize();
    PayPrize(prize);
    // Cleared for the next prize; left set, the next video would go uncounted and its prize would
    // be doubled.
    m_IsDoubled = false;
    if (ui::Selectable* b =
            m_DoubleButton ? m_DoubleButton->GetComponent<ui::Selectable>() : nullptr)
        b->SetInteractable(true);
    Show(m_Panels[kReward], false);
}

void VideoRewardController::PayWithoutDialog(EVideoAdZones zone, int item) {
    if (IsDirectZone(zone)) {
        AdsManager::PayOwner(zone, item);
        return;
    }
    if (!PaysCoinsOrGems(zone)) return;
    if (IsFreeCoinZone(zone)) {
        VideoAds* counter = Counter(zone);
        if (counter) {
            // Not saved here; the PayPrize at the end saves count and balance together.
            counter->m_Count += 1;
            if (counter->m_Count >= IC::m_AdShowCount && m_Screens.closeFreeCoinBox)
                m_Screens.closeFreeCoinBox(zone);
        }
    }
    // The drawn getBack preview went with the dialog, so that zone pays coins here. The free-coin
    // zones still follow their counter, which was raised above.
    PayPrize(PrizeOf(zone, {IC::m_CoinPrize, false}));
}

// --- doubling and failure -------------------------------------------------------------------

void VideoRewardController::DoubleReward() {
    Invoke("CallDoubleAds", Click());
}

void VideoRewardController::CallDoubleAds() {
    AdsManager* ads = Ads();
    // Checked when the delayed call runs, not at the press: the prize may have been claimed
    // meanwhile, and a second press must not start a second video.
    if (!ads || !ads->CanDoubleReward() || !m_Shown || m_IsDoubled) return;
    LogClicked("doubleReward");
    // Set before ShowAd, because WatchedVideo and FailedToDisplayAd tell a doubling video from a
    // first one by this flag.
    m_IsDoubled = true;
    // Leaves the single amount with the AdsManager, which is what the doubling still owes if this
    // dialog goes away during the video.
    ads->m_DoublingPrize = *m_Shown;
    ads->ShowAd();
}

void VideoRewardController::FailedToDisplayAd(EVideoAdZones) {
    // A doubling video that failed or was closed early doubles nothing.
    if (m_IsDoubled) {
        // m_Shown is untouched, so the single prize can still be claimed or doubled with another
        // try.
        m_IsDoubled = false;
        if (ui::Selectable* b =
                m_DoubleButton ? m_DoubleButton->GetComponent<ui::Selectable>() : nullptr)
            b->SetInteractable(true);
    }
    Show(m_Panels[kWaiting], false);
    Show(m_Panels[kFailure], true);
}

void VideoRewardController::CloseVideoReward() {
    Click();
    Show(m_Panels[kFailure], false);
}

// --- offer wall -----------------------------------------------------------------------------

void VideoRewardController::AddCreditsFromOffer(int _Reward) {
    // Pays nothing; the figure is for display and the credits are taken at the claim.
    SetText(m_OfferWallAmount, std::to_string(_Reward));
    Show(m_OfferWallPanel, true);
}

void VideoRewardController::ClaimOfferWallReward() {
    AdsManager* ads = Ads();
    // The amount comes from the AdsManager and not from the label. With no manager or no credits
    // nothing is paid, and the panel still closes.
    const int credits = ads ? ads->TakeOfferWallCredits() : 0;
    if (credits > 0) PayPrize({credits, true});
    SetText(m_OfferWallAmount, "");
    Show(m_OfferWallPanel, false);
}
