/*
 * Sells boosts that are activated on the server's time. BuyBoost and GetBoost both go through
 * Begin, which stores the one pending request and starts GetTime; its reply leads to
 * ActivateBoost, or to Fail when no time came. The pending request is the shared state: while it
 * is set, further purchases are refused and further video rewards are put back. ActivateBoost
 * takes the price, writes the activation time into the profile and starts ShowTimer, which counts
 * down on its own copy of the server's time.
 */
#include "rewards/BoostOfferController.h"

#include <cstdint>
#include <utility>

#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UiLayout.h"
#include "core/UsersController.h"
#include "platform/engine/log.h"
#include "platform/script/events.h"
#include "platform/ui/rect_transform.h"
#include "rewards/AdsManager.h"
#include "rewards/VideoRewardController.h"

namespace {

using IC = InventoryController;

// Returns the address of the balance so that the check and the later charge use the same one. A
// currency other than Gem falls to coins.
int* BalanceOf(const Boost& boost) {
    return boost.m_Currency == MoneyType::Gem ? &IC::GemBalance : &IC::CoinBalance;
}

// Ids are limited to 0 to 5 even if the catalogue is longer, because ActivateBoost only makes sure
// of six time slots. Callers must handle null.
const Boost* BoostOf(int id) {
    return id >= 0 && id < static_cast<int>(IC::m_Boosts.size()) && id < 6
               ? &IC::m_Boosts[static_cast<std::size_t>(id)]
               : nullptr;
}

// An empty activation time means the slot is idle; a slot beyond the end of the list, or a missing
// profile, counts as idle too.
bool Running(int slot) {
    if (!IC::m_PlayerData) return false;
    const std::vector<std::string>& times = IC::m_PlayerData->GetBoostActivateTime();
    return slot < static_cast<int>(times.size()) && !times[static_cast<std::size_t>(slot)].empty();
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

}  // namespace

void BoostOfferController::BindMethods(engine::MethodTable& t) {
    t.AddRoutine("GetTime", &BoostOfferController::GetTime);
    t.Add("ShowTimer", &BoostOfferController::ShowTimer);
}

void BoostOfferController::Start() {
    SetAvailableBoosts();
    // A video reward that arrived while no offer was on screen is paid now.
    AdsManager::SetRewardOwner(EVideoAdZones::offerBoost, this,
                               [self = engine::Ref<BoostOfferController>(this)](int item) {
                                   if (BoostOfferController* o = self.Get()) o->GetBoost(item);
                               });
}

void BoostOfferController::OnDestroy() {
    // A video-paid boost still waiting for its time goes back to be paid next visit.
    if (m_Request && !m_Request->paid)
        AdsManager::KeepReward(EVideoAdZones::offerBoost, m_Request->item);
    // A request to be paid from the balance is simply dropped, since nothing has been taken for it
    // yet.
    m_Request.reset();
}

// Pair k owns slots 2k and 2k + 1, and one running boost hides the whole pair: slot 3 running
// hides item 1.
bool BoostOfferController::SetAvailableBoosts() {
    bool offered[3];
    for (int k = 0; k < 3; ++k) offered[k] = !Running(2 * k) && !Running(2 * k + 1);
    SetPositionAndShow(offered[0], offered[1], offered[2]);
    return offered[0] || offered[1] || offered[2];
}

// Spreads the visible items evenly around the centre. With 400, three items stand at 400, 0 and
// -400, two at 200 and -200, and a single one keeps the initial 0. Items without a RectTransform
// are moved by their local position instead; y is kept either way.
void BoostOfferController::SetPositionAndShow(bool first, bool second, bool third) {
    const float u = m_DefaultLeftPositionX;
    float x[3] = {0, 0, 0};
    if (first && second && third) {
        x[0] = u, x[1] = 0, x[2] = -u;
    } else if (first && second) {
        x[0] = u / 2, x[1] = -u / 2;
    } else if (first && third) {
        x[0] = u / 2, x[2] = -u / 2;
    } else if (second && third) {
        x[1] = u / 2, x[2] = -u / 2;
    }
    const bool show[3] = {first, second, third};
    for (int k = 0; k < 3; ++k) {
        engine::GameObject* item = m_Boosts[static_cast<std::size_t>(k)].Get();
        if (!item) continue;
        if (auto* rect = item->GetComponent<ui::RectTransform>()) {
            rect->SetAnchoredPosition({x[k], rect->anchoredPosition().y});
        } else {
            engine::Vector3 p = item->transform().LocalPosition();
            p.x = x[k];
            item->transform().SetLocalPosition(p);
        }
        item->SetActive(show[k]);
    }
    Show(m_NoMoreBoosts, !first && !second && !third);
}

bool BoostOfferController::BuyBoost(int _ID) {
    const Boost* boost = BoostOf(_ID);
    if (!boost || m_Request) return false;
    // This only refuses early; the money is taken in ActivateBoost, which checks the balance
    // again.
    if (*BalanceOf(*boost) < kPrice) {
        script::Events::Log("refused", {{"reason", "Not enough money for the boost"}});
        return false;
    }
    return Begin({_ID, true});
}

void BoostOfferController::BuyWithAd(int _ID) {
    if (!BoostOf(_ID) || m_Request) return;
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
    // Remembered for the GetBoost overload without an argument.
    m_CurrentItem = _ID;
    if (VideoRewardController* dialog = VideoRewardController::m_Instance)
        dialog->ShowDialog(EVideoAdZones::offerBoost, _ID);
}

void BoostOfferController::GetBoost() {
    GetBoost(m_CurrentItem);
}

void BoostOfferController::GetBoost(int item) {
    if (!BoostOf(item)) return;
    if (m_Request) {
        // One boost at a time: this reward waits for the next one.
        AdsManager::KeepReward(EVideoAdZones::offerBoost, item);
        return;
    }
    Begin({item, false});
}

// The request must be stored before the coroutine starts, because ActivateBoost does nothing
// without one. The waiting panel opened here is closed on each way out of the request: success,
// failure or too little money.
bool BoostOfferController::Begin(Request request) {
    if (!gameObject().ActiveInHierarchy()) return false;
    m_Request = request;
    m_CurrentItem = request.item;
    Show(m_PurchasePanel, true);
    Show(m_MessagePanel, false);
    StartCoroutine("GetTime", engine::Arg(std::string("ActivateBoost")));
    return true;
}

engine::Routine BoostOfferController::GetTime(std::string _Name) {
    http::RequestHandle reply = ServerClock::Fetch();
    co_await reply;
    if (!reply.Error().empty()) {
        ServerClock::LogError(reply);
        Fail(kTimeFailed);
        co_return;
    }
    if (_Name == "ActivateBoost") ActivateBoost(reply.Text());
}

// The request is moved out first, so a new purchase can begin once the failure is shown. A request
// paid from the balance needs no refund, as the charge comes only after the last call to Fail.
void BoostOfferController::Fail(const std::string& message) {
    // A video's reward is not lost: it goes back to wait for this or the next offer.
    const std::optional<Request> request = std::exchange(m_Request, std::nullopt);
    Show(m_PurchasePanel, false);
    if (engine::GameObject* panel = m_MessagePanel.Get()) {
        if (engine::Transform* t = panel->transform().Find("Text"))
            if (auto* text = t->gameObject().GetComponent<ui::Text>()) text->text = message;
        panel->SetActive(true);
    }
    script::Events::Log("refused", {{"reason", message}});
    if (request && !request->paid) AdsManager::KeepReward(EVideoAdZones::offerBoost, request->item);
}

void BoostOfferController::ActivateBoost(const std::string& serverTime) {
    if (!m_Request) return;
    // Copied by value because m_Request is cleared below while the item and the payment kind are
    // still needed.
    const Request request = *m_Request;
    const Boost* boost = BoostOf(request.item);
    const std::optional<DateTime> now = DateTime::Parse(serverTime);
    if (!now || !boost || !IC::m_PlayerData) {
        engine::Log::Error("Boost offer: the server time \"" + serverTime + "\" does not read");
        Fail(kTimeFailed);
        return;
    }
    if (request.paid) {
        int* balance = BalanceOf(*boost);
        // The balance may have changed while the server's reply was awaited, so the check in
        // BuyBoost is not enough to keep it from going negative.
        if (*balance < kPrice) {
            m_Request.reset();
            Show(m_PurchasePanel, false);
            script::Events::Log("refused", {{"reason", "Not enough money for the boost"}});
            return;
        }
        *balance -= kPrice;
    }
    m_Request.reset();
    // Backdates the start so that only kRunHours remain. For a duration of 24 hours the start is
    // set 23.84 hours before now, and the boost ends 0.16 hour, or 9 minutes 36 seconds, from now.
    const DateTime activation =
        now->AddHours(-(static_cast<double>(boost->m_BoostDuration) - kRunHours));
    std::vector<std::string>& times = IC::m_PlayerData->GetBoostActivateTime();
    if (times.size() < 6) times.resize(6);  // a stored profile with a short list
    times[static_cast<std::size_t>(request.item)] = activation.Format();
    if (!request.paid) AdsManager::RewardPaid(EVideoAdZones::offerBoost, request.item);
    IC::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    Show(m_PurchasePanel, false);
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    // Runs after the new time is stored, so the bought pair disappears from the offer.
    SetAvailableBoosts();
    m_Clock = now->Format();
    m_Until = activation.AddHours(boost->m_BoostDuration).Format();
    // Stops the ticks of an earlier purchase; two repeats would advance m_Clock twice a second.
    // The timer then follows the latest boost only.
    CancelInvoke("ShowTimer");
    InvokeRepeating("ShowTimer", 0, 1);
    script::Events::Log("boost", {{"slot", request.item}, {"until", m_Until}});
}

void BoostOfferController::ShowTimer() {
    const std::optional<DateTime> now = DateTime::Parse(m_Clock);
    const std::optional<DateTime> until = DateTime::Parse(m_Until);
    ui::Text* timer = m_Timer.Get();
    if (!now || !until || !timer) return;
    const std::int64_t left = until->SecondsSince(*now);
    // The clock moves by one second per call, after the time left was taken, so the first call
    // shows the full span.
    m_Clock = now->AddSeconds(1).Format();
    engine::Transform* title = transform().Find("Title");
    if (left <= 0) {
        timer->gameObject().SetActive(false);
        if (title) title->gameObject().SetActive(true);
        CancelInvoke("ShowTimer");
        return;
    }
    if (title) title->gameObject().SetActive(false);
    const std::string span = DateTime::SpanText(static_cast<double>(left));
    // Cuts the text at the first dot after the first colon, which drops a fraction of a second but
    // keeps a dot standing before the hours. Without such a dot the whole text is used.
    timer->text = "Boost on: " + span.substr(0, span.find('.', span.find(':'))) + " left";
    timer->gameObject().SetActive(true);
}
