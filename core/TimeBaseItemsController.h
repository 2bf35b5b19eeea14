#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/DateTime.h"
#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"
#include "platform/http/web_request.h"

// The server clock: a GET of the data host's "GetTime.php", whose reply is the server's
// date-time in the DateTime text form. Every timed reward reads it this way.
class ServerClock {
public:
    ServerClock() = delete;
    // Starts the GET of the reading; a consumer awaits it and logs a failure with LogError.
    static http::RequestHandle Fetch();
    static void LogError(const http::RequestHandle& reply);
    static std::optional<DateTime> Read(const std::string& text) { return DateTime::Parse(text); }
    // A copy advanced by `seconds`, written back in the same form; empty when unreadable.
    static std::optional<std::string> Advance(const std::string& text, std::int64_t seconds = 1);
};

// Process-wide keeper of the server time and status: polls both every 10 seconds from each
// main-menu start, expires boosts and steps the income booster on server time, and on
// pause saves, leaves any match and schedules the notifications that call the player back.
class TimeBaseItemsController : public engine::Component,
                                private SceneSingleton<TimeBaseItemsController> {
public:
    static constexpr const char* kObjectName = "TimeBaseItemsController";
    static constexpr float kPollSeconds = 10.0f;

    static inline TimeBaseItemsController*& instance = s_Instance;
    // Found by name, or made on first use. Kept across scene loads from the moment it
    // exists, so a scene load in the frame that creates it cannot take it away.
    static TimeBaseItemsController* Instance();

    std::string m_ServerTime;    // the last server-clock reading
    std::string m_ServerStatus;  // the service notice once the poll found one

    // The multiplayer service as this controller needs it; the multiplayer connector may
    // replace these. They default to the process-wide client.
    struct MatchHooks {
        std::function<bool()> inRoom;
        std::function<void()> disconnect;
    };
    static MatchHooks m_Match;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // Clears the status and restarts both polls.
    void Init();
    // Boost and income-booster upkeep against m_ServerTime.
    void CheckTime();
    void KickFromRoom();

    engine::Routine GetTime();
    engine::Routine CheckGameStatus();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    void OnPause();
    void ScheduleNotifications();
    static bool InRoom();
    static void Disconnect();
};
