/*
 * Decides when a free-coin box can be used, from the server's time and the zone's video count.
 * Start shows the current state and runs GetTime, which passes the fetched time to CheckBoxEnable;
 * CheckWindow then starts or resumes the window and sets off a tick of one second. The tick
 * advances a local copy of the clock, opens or shuts the box by the count, and asks the server
 * again once a shut box's window has run out. State changes go through EnableInteraction, which
 * keeps flag, button, countdown and saved profile in step.
 */
#include "rewards/FreeCoinController.h"

#include <algorithm>
#include <cstdio>

#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "platform/engine/log.h"
#include "rewards/IAPFreeCoin.h"
#include "rewards/MainMenuFreeCoin.h"
#include "rewards/ShopFreeCoin.h"
#include "rewards/VideoRewardController.h"

std::function<void(EVideoAdZones zone)> FreeCoinController::m_OpenVideoOffer;

namespace {

const ProcessReset kReset([] { FreeCoinController::m_OpenVideoOffer = nullptr; });

// 4 hours give 14400 whole seconds.
constexpr std::int64_t kWindowSeconds =
    static_cast<std::int64_t>(FreeCoinController::kWindowHours * 3600);

}  // namespace

// These strings must equal the names given to StartCoroutine, InvokeRepeating and CancelInvoke.
// CheckFreeCoin is virtual, so the tick reaches an override through this pointer as well.
void FreeCoinController::BindMethods(engine::MethodTable& t) {
    t.AddRoutine("GetTime", &FreeCoinController::GetTime);
    t.Add("CheckFreeCoin", &FreeCoinController::CheckFreeCoin);
}

FreeCoinController* FreeCoinController::BoxOf(EVideoAdZones zone) {
    switch (zone) {
        case EVideoAdZones::mainMenu:
            return MainMenuFreeCoin::m_Instance;
        case EVideoAdZones::shop:
            return ShopFreeCoin::m_Instance;
        case EVideoAdZones::iAP:
            return IAPFreeCoin::m_Instance;
        default:
            return nullptr;
    }
}

void FreeCoinController::Start() {
    // The dialog shuts the zone's box when a video uses up the window; only a live box.
    VideoRewardController::m_Screens.closeFreeCoinBox = [](EVideoAdZones zone) {
        if (FreeCoinController* box = BoxOf(zone)) box->EnableInteraction(false);
    };
    // Called directly because EnableInteraction returns early when the flag does not change, which
    // would leave the button undrawn at the start.
    ShowInteraction(m_IsFreeCoinAvailable);
    RefreshCountdown();
    StartCoroutine("GetTime");
}

engine::Routine FreeCoinController::GetTime() {
    http::RequestHandle reply = ServerClock::Fetch();
    co_await reply;
    // A failed request is logged and leaves the box as it was: no window is checked and no tick is
    // started.
    if (!reply.Error().empty()) {
        ServerClock::LogError(reply);
        co_return;
    }
    CheckBoxEnable(reply.Text());
}

// The base box has no record, so the time is dropped; an override can pass it to CheckWindow.
void FreeCoinController::CheckBoxEnable(const std::string&) {}

void FreeCoinController::CheckFreeCoin() {
    std::optional<VideoAds>* record = Record();
    // Two separate cases: a null pointer means there is no record to reach, an empty optional
    // means the zone has not started its first window.
    if (!record || !*record) return;
    // The copy of the clock moves on every tick, so a box shut later in the visit does not
    // reopen late by the time it spent usable.
    const std::optional<DateTime> now = ServerClock::Read(m_Time);
    const std::optional<DateTime> start = ServerClock::Read((*record)->m_Time);
    if (now) m_Time = now->AddSeconds(1).Format();
    // While videos are left the box stays usable whatever the clock says; the window's end is
    // looked at only after the count is used up.
    if ((*record)->m_Count < InventoryController::m_AdShowCount) {
        EnableInteraction(true);
        RefreshCountdown();
        return;
    }
    if (!now || !start) return;
    // The time is compared after this tick's second. With a start at 08:00:00 and a stored clock
    // of 11:59:59, the end is 12:00:00, the difference is 0 and the window is over.
    if (start->AddHours(kWindowHours).SecondsSince(now->AddSeconds(1)) <= 0) {
        // The tick stops before the request, so the end of a window asks the server once and not
        // every second. CheckWindow starts it again with the fetched time.
        CancelInvoke("CheckFreeCoin");
        StartCoroutine("GetTime");
        return;
    }
    EnableInteraction(false);
    RefreshCountdown();
}

void FreeCoinController::CheckWindow(const std::string& serverTime) {
    m_Time = serverTime;
    std::optional<VideoAds>* record = Record();
    if (!record) return;
    if (!*record) {
        // The zone's first window starts at the server's current time.
        record->emplace();
        (*record)->m_Time = serverTime;
        EnableInteraction(true);
    } else {
        const std::optional<DateTime> now = ServerClock::Read(serverTime);
        const std::optional<DateTime> start = ServerClock::Read((*record)->m_Time);
        if (!now || !start) return;
        // Elapsed 14399 seconds keep the old window, 14400 start a new one with the count back at
        // 0. Inside a running window nothing is opened here; the first tick, which has no delay,
        // decides by the count.
        if (now->SecondsSince(*start) >= kWindowSeconds) {
            (*record)->m_Count = 0;
            (*record)->m_Time = serverTime;
            // Saved here because EnableInteraction saves only when the flag changes, and the box
            // may already be open.
            InventoryController::Save();
            if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
            EnableInteraction(true);
        }
    }
    // The tick runs in every case: it shuts the box once the videos of the window are used
    // up, and opens the next window when this one ends.
    CancelInvoke("CheckFreeCoin");
    // The cancel above keeps a repeated check from leaving two ticks running, which would move the
    // clock two seconds at a time.
    InvokeRepeating("CheckFreeCoin", 0.0f, 1.0f);
}

void FreeCoinController::EnableInteraction(bool isActive) {
    // The tick calls this every second, so without this return the profile would be saved every
    // second.
    if (isActive == m_IsFreeCoinAvailable) return;
    m_IsFreeCoinAvailable = isActive;
    ShowInteraction(isActive);
    RefreshCountdown();
    InventoryController::Save();
}

void FreeCoinController::ShowInteraction(bool isActive) {
    if (ui::Button* b = m_Button.Get()) b->SetInteractable(isActive);
}

void FreeCoinController::ButtonClick() {
    if (!m_IsFreeCoinAvailable) return;
    // The window's videos may have been used up since the last tick.
    std::optional<VideoAds>* record = Record();
    if (record && *record && (*record)->m_Count >= InventoryController::m_AdShowCount) {
        EnableInteraction(false);
        return;
    }
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
    OpenVideoOffer();
}

void FreeCoinController::OpenVideoOffer() {
    if (m_OpenVideoOffer) {
        m_OpenVideoOffer(m_Zone);
    } else if (VideoRewardController* dialog = VideoRewardController::m_Instance) {
        dialog->ShowDialog(false, m_Zone);
    } else {
        engine::Log::Error("Free coins: no video dialog in this scene");
    }
}

std::optional<std::int64_t> FreeCoinController::SecondsLeft() const {
    if (m_IsFreeCoinAvailable) return std::nullopt;
    // Record is not const because other callers write through it; here the record is only read.
    std::optional<VideoAds>* record = const_cast<FreeCoinController*>(this)->Record();
    if (!record || !*record) return std::nullopt;
    const std::optional<DateTime> now = ServerClock::Read(m_Time);
    const std::optional<DateTime> start = ServerClock::Read((*record)->m_Time);
    if (!now || !start) return std::nullopt;
    // With a start at 08:00:00 and a clock of 10:30:00, 5400 seconds are left. A clock past the
    // end gives 0, not a negative time.
    return std::max<std::int64_t>(0, start->AddHours(kWindowHours).SecondsSince(*now));
}

// Hours are not wrapped at a day. 14399 seconds become "03:59:59".
std::string FreeCoinController::CountdownText(std::int64_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

void FreeCoinController::RefreshCountdown() {
    ui::Text* text = m_CountdownText.Get();
    if (!text) return;
    const std::optional<std::int64_t> left = SecondsLeft();
    // A shut box that lacks a record or a readable time shows an empty caption.
    text->text = left ? CountdownText(*left) : (m_IsFreeCoinAvailable ? "FREE COINS" : "");
}
