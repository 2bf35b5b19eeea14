// The shop's boosts tab: six boosts with their effect and price, running ones with the
// time left on the server clock, and buying a boost that is not running.
#include <algorithm>
#include <cmath>

#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "menus/ShopController.h"
#include "menus/ShopStats.h"
#include "menus/TimeCounter.h"
#include "platform/script/events.h"

namespace {

using IC = InventoryController;

// A null parent or an index out of range gives null, so lookups can be nested, as in CounterOf,
// and the result passed straight to SetActive or SetText.
engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform().ChildCount()) return nullptr;
    return &go->transform().GetChild(index)->gameObject();
}

void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(engine::GameObject* go, const std::string& text) {
    if (ui::Text* t = go ? go->GetComponent<ui::Text>() : nullptr) t->text = text;
}

// A row's object name is the number of its boost: "3" gives 3, while "Row3" or an empty name gives
// -1, which BoostOf turns into null. The limit of nine digits keeps std::stoi within int. The row
// must not be null.
int IdOf(const engine::GameObject* row) {
    const std::string& name = row->Name();
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), ::isdigit))
        return -1;
    return std::stoi(name);
}

const Boost* BoostOf(int i) {
    return i >= 0 && i < static_cast<int>(IC::m_Boosts.size())
               ? &IC::m_Boosts[static_cast<std::size_t>(i)]
               : nullptr;
}

std::string Hours(float hours) {
    // Shortest form: 1 for one hour, 1.5 for ninety minutes.
    std::string s = ShopStats::Rounded(hours);
    return s;
}

// The counter sits on the first child of the row's child 4, the block that is hidden while the
// boost is not running.
TimeCounter* CounterOf(engine::GameObject* row) {
    engine::GameObject* text = ChildOf(ChildOf(row, 4), 0);
    return text ? text->GetComponent<TimeCounter>() : nullptr;
}

}  // namespace

// A boost counts as running while its stored start time is not empty. No clock is read here, so
// one whose time is up still counts until CheckBoostAvailability clears the entry.
bool ShopController::BoostRunning(int index) const {
    if (!IC::m_PlayerData) return false;
    const std::vector<std::string>& times = IC::m_PlayerData->GetBoostActivateTime();
    return index >= 0 && index < static_cast<int>(times.size()) &&
           !times[static_cast<std::size_t>(index)].empty();
}

// Child 3 of the row is the price block: child 0 is the price text, child 1 is shown for coins and
// child 2 for gems. Weapon rows have the last two the other way round, so this cannot be swapped
// for ShowPrice.
void ShopController::ShowBoostPrice(engine::GameObject* row, int index) {
    const Boost* boost = BoostOf(index);
    engine::GameObject* block = ChildOf(row, 3);
    if (!boost || !block) return;
    engine::GameObject* price = ChildOf(block, 0);
    SetText(price, std::to_string(boost->m_BuyPrice));
    if (ui::Text* t = price ? price->GetComponent<ui::Text>() : nullptr)
        t->color = CurrencyColor(boost->m_Currency);
    SetActive(ChildOf(block, 1), boost->m_Currency == MoneyType::Coin);
    SetActive(ChildOf(block, 2), boost->m_Currency == MoneyType::Gem);
    SetActive(block, true);
}

void ShopController::InitBoosts() {
    if (m_AllTabs.size() <= static_cast<std::size_t>(kBoostTab)) return;
    for (const ObjectRef& ref : m_AllTabs[static_cast<std::size_t>(kBoostTab)]._Tab._ItemsInPanel) {
        engine::GameObject* row = ref.Get();
        if (!row) continue;
        const int i = IdOf(row);
        const Boost* boost = BoostOf(i);
        if (!boost) continue;
        SetText(ChildOf(row, 0), boost->m_Name);
        SetText(ChildOf(row, 1), "+" + std::to_string(boost->m_BoostCount) + "% " + boost->m_Name +
                                     " for " + Hours(boost->m_BoostDuration) + " hour");
        if (BoostRunning(i)) {
            // Just the price is hidden here. The countdown needs the server's time and is started
            // from CheckBoostAvailability when the reply comes.
            SetActive(ChildOf(row, 3), false);
        } else {
            ShowBoostPrice(row, i);
            SetActive(ChildOf(row, 4), false);
        }
    }
    // Any check still waiting is stopped first, so opening the tab repeatedly does not leave
    // several replies to be handled.
    StopCoroutine("GetTime");
    StartCoroutine("GetTime", engine::Arg(std::string("CheckBoostAvailability")));
}

engine::Routine ShopController::GetTime(std::string _Name) {
    http::RequestHandle reply = ServerClock::Fetch();
    co_await reply;
    // On an error the stored server time stays as it was; if none was ever fetched, BuyBoost
    // refuses the purchase.
    if (!reply.Error().empty()) {
        ServerClock::LogError(reply);
        co_return;
    }
    if (_Name == "CheckBoostAvailability") CheckBoostAvailability(reply.Text());
}

void ShopController::CheckBoostAvailability(const std::string& serverTime) {
    if (!IC::m_PlayerData || m_AllTabs.size() <= static_cast<std::size_t>(kBoostTab)) return;
    const std::optional<DateTime> now = DateTime::Parse(serverTime);
    if (!now) return;
    // The server's time is kept together with the local clock's reading at that moment. BuyBoost
    // needs the pair to work out the server's time later without another request, so the two must
    // be set together.
    m_LastServerTime = now->Format();
    m_ServerTimeFetchedAt = engine::Time::RealtimeSinceStartup();
    std::vector<std::string>& times = IC::m_PlayerData->GetBoostActivateTime();
    for (const ObjectRef& ref : m_AllTabs[static_cast<std::size_t>(kBoostTab)]._Tab._ItemsInPanel) {
        engine::GameObject* row = ref.Get();
        if (!row) continue;
        const int i = IdOf(row);
        const Boost* boost = BoostOf(i);
        // The list of start times may be shorter than the list of boosts; a boost without an entry
        // has nothing to check.
        if (!boost || i >= static_cast<int>(times.size())) continue;
        const std::optional<DateTime> start = DateTime::Parse(times[static_cast<std::size_t>(i)]);
        if (!start) continue;
        // Seconds until the boost ends. Started at 10:00 with a duration of 1.5 hours, it has 1800
        // left at 11:00; at 11:30 the result is 0 and the boost is over.
        const long long left = start->AddHours(boost->m_BoostDuration).SecondsSince(*now);
        if (left <= 0) {
            // Clearing the entry is what makes BoostRunning false, so it comes before BoostEnded
            // offers the boost for sale again.
            times[static_cast<std::size_t>(i)].clear();
            IC::Save();
            BoostEnded(i);
        } else if (TimeCounter* counter = CounterOf(row)) {
            counter->StartCheckingBoostTime(i, m_LastServerTime);
        }
    }
}

// Puts the row back to its price; the start time itself is cleared by CheckBoostAvailability
// beforehand. The buy button returns only if this boost is still the selected one on the open tab,
// since it would otherwise act on another item.
void ShopController::BoostEnded(int index) {
    if (m_AllTabs.size() <= static_cast<std::size_t>(kBoostTab)) return;
    for (const ObjectRef& ref : m_AllTabs[static_cast<std::size_t>(kBoostTab)]._Tab._ItemsInPanel)
        if (engine::GameObject* row = ref.Get(); row && IdOf(row) == index) {
            ShowBoostPrice(row, index);
            SetActive(ChildOf(row, 4), false);
        }
    if (m_CurrentTab == kBoostTab && m_SelectedButtonID == index)
        SetActive(m_BuyButton.Get(), true);
}

// Boosts have no separate classes to show: the number is just stored, and the first row is
// selected.
void ShopController::ChangeBoostsClass(int _Class) {
    m_CurrentTabClass = _Class;
    if (m_AllTabs.size() <= static_cast<std::size_t>(kBoostTab)) return;
    const auto& rows = m_AllTabs[static_cast<std::size_t>(kBoostTab)]._Tab._ItemsInPanel;
    if (!rows.empty()) BoostButtonClicked(rows.front().Get());
}

void ShopController::BoostButtonClicked(engine::GameObject* _Button) {
    if (!_Button || m_AllTabs.size() <= static_cast<std::size_t>(kBoostTab)) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayButtonClick();
    for (const ObjectRef& ref : m_AllTabs[static_cast<std::size_t>(kBoostTab)]._Tab._ItemsInPanel)
        if (engine::GameObject* row = ref.Get()) {
            // All rows go back to the default color before the clicked one is painted below, so
            // one row at most looks selected.
            if (ui::Image* image = row->GetComponent<ui::Image>())
                image->color = m_DefaultButtonColor;
            if (!BoostRunning(IdOf(row))) SetActive(ChildOf(row, 3), true);
        }
    const int id = IdOf(_Button);
    // The button shows for a known boost that is not running. A row whose name is no number gives
    // -1 and gets no button.
    SetActive(m_BuyButton.Get(), BoostOf(id) && !BoostRunning(id));
    if (ui::Image* image = _Button->GetComponent<ui::Image>()) image->color = m_SelectedButtonColor;
    m_SelectedButtonID = id;
}

void ShopController::BuyBoost() {
    const int i = m_SelectedButtonID;
    const Boost* boost = BoostOf(i);
    // A negative price is turned down because Charge subtracts it and would add to the balance; a
    // price of zero goes through.
    if (!IC::m_PlayerData || !boost || BoostRunning(i) || boost->m_BuyPrice < 0) return;
    const std::optional<DateTime> fetched = DateTime::Parse(m_LastServerTime);
    if (!fetched) {
        Refuse("Waiting for the server's time, try again in a moment");
        return;
    }
    // Asked after the checks above, because a true result uses up this frame's one purchase.
    if (!FirstPurchaseThisFrame()) return;
    SetActive(m_PurchasePanel.Get(), true);
    if (!Charge(boost->m_BuyPrice, boost->m_Currency)) {
        SetActive(m_PurchasePanel.Get(), false);
        return;
    }
    // The fetched time moved on by what has passed here since.
    const auto since = static_cast<long long>(
        std::floor(engine::Time::RealtimeSinceStartup() - m_ServerTimeFetchedAt));
    // If the server's time was 12:00:00 when fetched and 90.7 seconds have passed, the boost
    // starts at 12:01:30. A negative difference counts as zero, so the start never lies before the
    // fetched time.
    const std::string now = fetched->AddSeconds(std::max(0LL, since)).Format();
    std::vector<std::string>& times = IC::m_PlayerData->GetBoostActivateTime();
    times[static_cast<std::size_t>(i)] = now;
    IC::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    script::Events::Log("purchase", {{"kind", "boost"},
                                     {"id", i},
                                     {"price", boost->m_BuyPrice},
                                     {"currency", CurrencyName(boost->m_Currency)}});
    for (const ObjectRef& ref : m_AllTabs[static_cast<std::size_t>(kBoostTab)]._Tab._ItemsInPanel)
        if (engine::GameObject* row = ref.Get(); row && IdOf(row) == i) {
            SetActive(ChildOf(row, 3), false);
            // The counter is given the worked-out time of purchase as the current server time,
            // where CheckBoostAvailability passes the fetched one.
            if (TimeCounter* counter = CounterOf(row)) counter->StartCheckingBoostTime(i, now);
        }
    SetActive(m_BuyButton.Get(), false);
    if (SoundManager::Instance) SoundManager::Instance->PlayBuySound();
    SetActive(m_PurchasePanel.Get(), false);
}
