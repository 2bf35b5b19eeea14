/*
 * Keeps the last server time and status notice, and applies server time to the player's timed
 * items. Init starts two coroutines: GetTime stores each reading in m_ServerTime and runs
 * CheckTime on it, while CheckGameStatus looks for a notice. CheckTime clears expired boosts and
 * lowers or ends the income booster, saving what changed. Pausing the application leaves a joined
 * room, saves and schedules notifications from the same stored reading; resuming cancels them.
 */
#include "core/TimeBaseItemsController.h"

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/LocalNotificationController.h"
#include "core/ProcessReset.h"
#include "core/SceneName.h"
#include "core/UsersController.h"
#include "platform/net/network.h"
#include "platform/services/notifications.h"

TimeBaseItemsController::MatchHooks TimeBaseItemsController::m_Match;

namespace {

constexpr const char* kTitle = "Vuzizud";
// Counted from a video zone's stored m_Time; ScheduleNotifications announces the moment it has
// passed.
constexpr std::int64_t kVideoWindowSeconds = 8 * 3600;
constexpr double kHalfDay = 43200;
constexpr double kDay = 86400;

// Empty hooks make InRoom and Disconnect fall back to net::Network.
const ProcessReset kReset([] { TimeBaseItemsController::m_Match = {}; });

bool InConnection() {
    return engine::SceneManager::ActiveSceneName() == SceneName::Connection;
}

LocalNotificationController::UserData EventType(ELocalNotification id) {
    return {{"event_type", std::string(ToString(id))}};
}

void PostAccountUpdate() {
    // Without a users controller the change stays in the local save only.
    if (UsersController::_Instance) UsersController::_Instance->UpdateUserStats();
}

}  // namespace

// --- server clock ---------------------------------------------------------------------------

http::RequestHandle ServerClock::Fetch() {
    return http::WebRequest::Get(GameProps::m_TimeLink()).Send();
}

void ServerClock::LogError(const http::RequestHandle& reply) {
    engine::Log::Error("Error occured: " + reply.Error());
}

std::optional<std::string> ServerClock::Advance(const std::string& text, std::int64_t seconds) {
    std::optional<DateTime> t = Read(text);
    if (!t) return std::nullopt;
    return t->AddSeconds(seconds).Format();
}

// --- the controller -------------------------------------------------------------------------

TimeBaseItemsController* TimeBaseItemsController::Instance() {
    // The cached pointer counts only while its object lives; after a destroy the lookup by name
    // runs again and may create a new object.
    if (instance && !instance->IsDestroyed()) return instance;
    engine::GameObject* go = engine::GameObject::Find(kObjectName);
    if (!go) go = engine::GameObject::Create(kObjectName);
    engine::Object::DontDestroyOnLoad(go);
    instance = go->GetComponent<TimeBaseItemsController>();
    if (!instance) instance = go->AddComponent<TimeBaseItemsController>();
    return instance;
}

void TimeBaseItemsController::BindMethods(engine::MethodTable& t) {
    // StartCoroutine and StopCoroutine in Init use these texts, so a renamed routine must be
    // changed in both places.
    t.Add("Init", &TimeBaseItemsController::Init);
    t.Add("CheckTime", &TimeBaseItemsController::CheckTime);
    t.Add("KickFromRoom", &TimeBaseItemsController::KickFromRoom);
    t.AddRoutine("GetTime", &TimeBaseItemsController::GetTime);
    t.AddRoutine("CheckGameStatus", &TimeBaseItemsController::CheckGameStatus);
}

void TimeBaseItemsController::Awake() {
    ClaimIfFree(this);
}

void TimeBaseItemsController::Start() {
    engine::Object::DontDestroyOnLoad(&gameObject());
}

void TimeBaseItemsController::OnDestroy() {
    Release(this);
}

bool TimeBaseItemsController::InRoom() {
    return m_Match.inRoom ? m_Match.inRoom() : net::Network::InRoom();
}

void TimeBaseItemsController::Disconnect() {
    if (m_Match.disconnect) {
        m_Match.disconnect();
    } else {
        net::Network::Disconnect();
    }
}

void TimeBaseItemsController::Init() {
    m_ServerStatus.clear();
    // Stopping by name first keeps a repeated Init from leaving two loops of the same poll running
    // side by side.
    StopCoroutine("GetTime");
    StopCoroutine("CheckGameStatus");
    StartCoroutine("GetTime");
    StartCoroutine("CheckGameStatus");
}

void TimeBaseItemsController::KickFromRoom() {
    engine::Application::Quit();
}

engine::Routine TimeBaseItemsController::GetTime() {
    for (;;) {
        http::RequestHandle reply = ServerClock::Fetch();
        co_await reply;
        co_await engine::NextFrame{};
        if (!reply.Error().empty()) {
            ServerClock::LogError(reply);
            // In "Connection" just this poll ends. In other scenes the status poll is stopped too,
            // and neither runs again until Init is called.
            if (InConnection()) co_return;
            // Treated as a lost connection: start over where the start-up checks run.
            StopAllCoroutines();
            Disconnect();
            engine::SceneManager::LoadScene(SceneName::Connection);
            co_return;
        }
        // Stored before it is checked: a reply that is not a date stays here, and CheckTime and
        // the timed notifications then do nothing until a readable one arrives.
        m_ServerTime = reply.Text();
        CheckTime();
        co_await engine::Seconds{kPollSeconds};
    }
}

engine::Routine TimeBaseItemsController::CheckGameStatus() {
    for (;;) {
        http::RequestHandle reply = http::WebRequest::Get(GameProps::m_StatusLink()).Send();
        co_await reply;
        co_await engine::NextFrame{};
        // A failed status request ends only this poll. It does not disconnect or change scene;
        // GetTime reacts to a lost connection.
        if (!reply.Error().empty()) {
            ServerClock::LogError(reply);
            co_return;
        }
        // An empty body means there is no notice, and polling goes on; any other body is taken
        // whole as the notice.
        if (!reply.Text().empty()) {
            if (InConnection()) co_return;
            // The next room exit returns to "Connection", whose status step shows it.
            StopAllCoroutines();
            Disconnect();
            // The routine returns right after this, so the clear at the bottom of the loop cannot
            // wipe the notice; it stays until Init.
            m_ServerStatus = reply.Text();
            co_return;
        }
        co_await engine::Seconds{kPollSeconds};
        m_ServerStatus.clear();
    }
}

void TimeBaseItemsController::CheckTime() {
    // Needs a loaded profile and a readable server time; without either, nothing expires and the
    // device clock is not used instead.
    if (!InventoryController::m_PlayerData) return;
    const std::optional<DateTime> now = ServerClock::Read(m_ServerTime);
    if (!now) return;
    PlayerData& p = *InventoryController::m_PlayerData;

    std::vector<std::string>& slots = p.GetBoostActivateTime();
    // Slot i belongs to boost i, so the loop stays within the slot list and kBoostCount, and slots
    // without a loaded boost are skipped.
    for (std::size_t i = 0; i < slots.size() && i < InventoryController::kBoostCount; ++i) {
        if (slots[i].empty() || i >= InventoryController::m_Boosts.size()) continue;
        const std::optional<DateTime> activated = ServerClock::Read(slots[i]);
        if (!activated) continue;
        // Slots hold the activation time, so the end is derived. A 2-hour boost started at 10:00
        // ends at 12:00, and a reading of exactly 12:00 already clears it.
        const DateTime ends = activated->AddHours(InventoryController::m_Boosts[i].m_BoostDuration);
        if (ends.SecondsSince(*now) <= 0) {
            slots[i].clear();
            InventoryController::Save();
        }
    }

    if (p.m_IncomeBoosterTime.empty()) return;
    // Unlike a boost slot, this text holds the moment the booster ends, so no duration is added.
    const std::optional<DateTime> expiry = ServerClock::Read(p.m_IncomeBoosterTime);
    if (!expiry) return;
    const std::int64_t left = expiry->SecondsSince(*now);
    if (left <= 0) {
        p.m_IncomeBoosterTime.clear();
        // The multiplier is reset together with the time: with the time empty, the early return
        // above would skip the booster on later calls and leave the old multiplier in force.
        InventoryController::m_BoosterMP = 0;
        InventoryController::Save();
        PostAccountUpdate();
        return;
    }
    // The duration of one step is in minutes. With 30, a step is 1800 seconds: 1800 left gives
    // level 1, 1801 gives level 2, 5400 gives level 3, and 5401 gives level 0.
    const std::int64_t step = 60LL * InventoryController::m_IncomeBoosterDuration;
    const std::vector<int>& power = InventoryController::m_IncomeBoosterPower;
    std::size_t level = 0;
    if (left <= step) {
        level = 1;
    } else if (left <= 2 * step) {
        level = 2;
    } else if (left <= 3 * step) {
        level = 3;
    }
    // Level 0 means more than three steps remain, and the multiplier stays as it is. Levels count
    // from 1, so level 3 needs three entries in `power`.
    if (level == 0 || level > power.size()) return;
    // CheckTime runs after each successful poll; without this comparison it would save and post
    // the account every time instead of once per step.
    if (power[level - 1] != InventoryController::m_BoosterMP) {
        InventoryController::m_BoosterMP = power[level - 1];
        InventoryController::Save();
        PostAccountUpdate();
    }
}

void TimeBaseItemsController::OnApplicationPause(bool paused) {
    if (paused) {
        OnPause();
    } else {
        LocalNotificationController::CancelAll();
    }
}

void TimeBaseItemsController::OnPause() {
    // This must come before the save and the scheduling only in the room case; outside a room the
    // current scene stays loaded.
    if (InRoom()) {
        // The match is abandoned; it starts over at "Connection".
        Disconnect();
        engine::SceneManager::LoadScene(SceneName::Connection);
    }
    InventoryController::Save();
    ScheduleNotifications();
}

void TimeBaseItemsController::ScheduleNotifications() {
    using N = ELocalNotification;
    struct Loyalty {
        N id;
        double delay;
        const char* text;
    };
    // Delays in seconds from the moment of the pause: 172800 is 2 days, 3888000 is 45. These need
    // neither a profile nor a server time, so they are sent on each pause.
    static constexpr Loyalty kLoyalty[] = {
        {N::day2, 172800, "Lets Rock !!!"},
        {N::day7, 604800, "You just unlocked 100 coins of gold!"},
        {N::day20, 1728000, "You just unlocked 250 coins of gold!"},
        {N::day30, 2592000, "You just unlocked 500 coins of gold!"},
        {N::day45, 3888000, "You just unlocked 750 coins of gold!"},
    };
    for (const Loyalty& l : kLoyalty) {
        LocalNotificationController::SendNotification(l.id, l.delay, kTitle, l.text,
                                                      EventType(l.id));
    }

    const std::optional<DateTime> now = ServerClock::Read(m_ServerTime);
    if (InventoryController::m_PlayerData) {
        const PlayerData& p = *InventoryController::m_PlayerData;
        struct Counter {
            const std::optional<VideoAds>* ads;
            N id;
            const char* text;
        };
        // Pointers to the profile's optional zones, so a zone that was never created can be told
        // apart and skipped.
        const Counter counters[] = {
            {&p.m_VideoAdMainMenu, N::FreeCoinMainMenu, "You've Just Unlocked Free Coins Box!"},
            {&p.m_VideoAdShopMenu, N::FreeCoinsShop, "Get your Free Coins at Armory!"},
            {&p.m_VideoAdIAPMenu, N::FreeCoinsIAP, "You've Just Got Free Coins at Shop!"},
        };
        for (const Counter& c : counters) {
            // Only a zone whose count has reached m_AdShowCount is waiting for its window to end;
            // below that there is nothing to announce.
            if (!*c.ads || (*c.ads)->m_Count < InventoryController::m_AdShowCount || !now) continue;
            const std::optional<DateTime> started = ServerClock::Read((*c.ads)->m_Time);
            if (!started) continue;
            // Time left of the 8 hours. A window started 6 hours ago leaves 28800 - 21600 = 7200
            // seconds; one that is already over gives 0 or less and sends nothing.
            const std::int64_t wait = started->AddSeconds(kVideoWindowSeconds).SecondsSince(*now);
            if (wait > 0) {
                LocalNotificationController::SendNotification(c.id, static_cast<double>(wait),
                                                              kTitle, c.text, EventType(c.id));
            }
        }
    }

    if (!GameProps::m_LastPlayedDate || !now) return;
    // Seconds between the last played date and the server reading, which shorten both delays
    // below. With 10000 elapsed, the first reminder comes after 33200 seconds and the daily one
    // after 76400, then every 86400.
    const double elapsed = static_cast<double>(now->SecondsSince(*GameProps::m_LastPlayedDate));
    // Once half a day has passed the 12-hour reminder has no time left to wait for, so only the
    // repeating one remains.
    if (elapsed < kHalfDay && services::LocalNotifications::Exists()) {
        LocalNotificationController::SendNotification(
            N::DailyQuest12, kHalfDay - elapsed, "Daily Rewards",
            "Dont forget to check your daily Rewards", {}, -1);
    }
    if (services::LocalNotifications::Exists() && services::LocalNotifications::IsInitialized()) {
        LocalNotificationController::SendRepeatingNotification(
            N::DailyQuest24, kDay - elapsed, kDay, "Daily Rewards", "Your daily Rewards is waiting",
            {}, -1);
    }
}
