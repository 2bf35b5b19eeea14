/*
 * Counts one boost down on a repeating invoke, which finds the check by the name given in
 * BindMethods. Starting stores the boost's index and a server time. A check that can read its data
 * moves that time on by one second and compares it with the saved activation plus the boost's
 * duration, then either rewrites the text or ends the boost.
 */
#include "menus/TimeCounter.h"

#include <cstdio>

#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "menus/ShopController.h"

void TimeCounter::BindMethods(engine::MethodTable& table) {
    engine::Component::BindMethods(table);
    table.Add("CheckBoostTime", &TimeCounter::CheckBoostTime);
}

std::string TimeCounter::LeftText(long long seconds) {
    if (seconds < 0) seconds = 0;
    // 90061 seconds give "1d 01:01:01".
    const long long days = seconds / 86400;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    return days > 0 ? std::to_string(days) + "d " + buf : std::string(buf);
}

void TimeCounter::StartCheckingBoostTime(int _Indx, std::string _Time) {
    if (!m_CounterText.Get()) m_CounterText = gameObject().GetComponent<ui::Text>();
    if (ui::Text* t = m_CounterText.Get()) t->text.clear();
    _CurrItemIndex = _Indx;
    m_ServerTime = std::move(_Time);
    // Drops an earlier schedule first, so that a restart leaves a single one moving m_ServerTime.
    CancelInvoke("CheckBoostTime");
    InvokeRepeating("CheckBoostTime", 0, 1);
    if (engine::Transform* parent = transform().Parent()) parent->gameObject().SetActive(true);
}

void TimeCounter::CheckBoostTime() {
    if (!InventoryController::m_PlayerData) return;
    std::vector<std::string>& times = InventoryController::m_PlayerData->GetBoostActivateTime();
    const auto i = static_cast<std::size_t>(_CurrItemIndex);
    if (_CurrItemIndex < 0 || i >= times.size() || i >= InventoryController::m_Boosts.size())
        return;
    const std::optional<DateTime> now = DateTime::Parse(m_ServerTime);
    if (!now) return;
    // An empty activation has been ended elsewhere (the process-wide poll): expired.
    const std::optional<DateTime> start = DateTime::Parse(times[i]);
    // A start that is filled but unreadable is left as it is, not taken for expired and erased.
    if (!start && !times[i].empty()) return;
    const DateTime next = now->AddSeconds(1);
    m_ServerTime = next.Format();
    // Started at 10:00:00 for one hour, a stored time of 10:59:58 becomes 10:59:59 and leaves 1;
    // the following check reaches 0 and ends the boost.
    const long long left =
        start ? start->AddHours(InventoryController::m_Boosts[i].m_BoostDuration).SecondsSince(next)
              : 0;
    if (left <= 0) {
        // An entry already empty needs no second save.
        if (!times[i].empty()) {
            times[i].clear();
            InventoryController::Save();
        }
        if (engine::Transform* parent = transform().Parent()) parent->gameObject().SetActive(false);
        if (ShopController* shop = ShopController::m_Instance) shop->BoostEnded(_CurrItemIndex);
        CancelInvoke("CheckBoostTime");
        return;
    }
    if (ui::Text* t = m_CounterText.Get()) t->text = LeftText(left);
}
