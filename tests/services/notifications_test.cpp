/*
 * Schedules local notifications and checks the lists the service keeps of scheduled, cancelled and
 * delivered ones. Scheduling is refused until Initialize has been called. After that an id stands
 * for one entry, which leaves the schedule when it is cancelled or, unless it repeats, when it
 * falls due. Those that fall due on the same frame reach the received handler together as one
 * batch.
 */
#include "platform/services/notifications.h"

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "tests/support/test_world.h"

namespace {

using services::LocalNotifications;
using services::Notification;

// An empty event type leaves the key out of `userData`, so looking it up with `at` would throw for
// such a notification.
Notification Make(int id, double delay, std::string text, std::string eventType = "") {
    Notification n;
    n.id = id;
    n.delaySeconds = delay;
    n.title = "Vuzizud";
    n.text = std::move(text);
    n.profile = "vask";
    n.badge = 1;
    if (!eventType.empty()) n.userData["event_type"] = eventType;
    return n;
}

TEST(Notifications, SchedulingBeforeInitialiseIsRefused) {
    TestWorld world;
    EXPECT_FALSE(LocalNotifications::Exists());
    EXPECT_FALSE(LocalNotifications::Schedule(Make(6, 172800, "Lets Rock !!!", "day2")));
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "not initialised"));
}

TEST(Notifications, ScheduledOnesAreListedAndLogged) {
    TestWorld world;
    LocalNotifications::Initialize();
    EXPECT_TRUE(LocalNotifications::Exists());
    EXPECT_TRUE(LocalNotifications::IsInitialized());
    ASSERT_TRUE(LocalNotifications::Schedule(Make(6, 172800, "Lets Rock !!!", "day2")));
    ASSERT_TRUE(LocalNotifications::Schedule(Make(7, 604800, "100 coins", "day7")));
    ASSERT_TRUE(LocalNotifications::Schedule(Make(6, 100, "again", "day2")));  // replaces id 6

    const auto& list = LocalNotifications::Scheduled();
    ASSERT_EQ(list.size(), 2u);
    // Replacing an id also moves it to the end: scheduling 6, 7 and then 6 again leaves 7, 6.
    EXPECT_EQ(list[0].id, 7);
    EXPECT_EQ(list[1].id, 6);
    EXPECT_EQ(list[1].text, "again");
    EXPECT_EQ(list[1].userData.at("event_type"), "day2");
    EXPECT_EQ(list[1].profile, "vask");
    EXPECT_EQ(list[1].badge, 1);
    EXPECT_DOUBLE_EQ(list[1].repeatSeconds, 0);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "Notification 7 \"Vuzizud\""));
}

TEST(Notifications, RepeatingFirstDelayMovesToTheNextFutureShowing) {
    TestWorld world;
    LocalNotifications::Initialize();
    struct Case {
        double first;
        double expected;
    };
    // A first delay that is not above zero moves on by whole periods of 86400 s until it is: -3600
    // + 86400 = 82800, and -90000 + 2 * 86400 = 82800. Both 0 and -86400 give 86400, because a
    // delay of exactly zero does not count as future.
    const Case cases[] = {
        {14400, 14400}, {0, 86400}, {-3600, 82800}, {-86400, 86400}, {-90000, 82800}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LocalNotifications::ScheduleRepeating(Make(12, 0, "daily"), c.first, 86400));
        EXPECT_DOUBLE_EQ(LocalNotifications::Scheduled().back().delaySeconds, c.expected)
            << c.first;
        EXPECT_DOUBLE_EQ(LocalNotifications::Scheduled().back().repeatSeconds, 86400);
    }
    // Each case reused id 12, so each replaced the one before and a single entry is left.
    EXPECT_EQ(LocalNotifications::Scheduled().size(), 1u);
    // A repeat period of zero is refused, as adding it could never move a past showing into the
    // future.
    EXPECT_FALSE(LocalNotifications::ScheduleRepeating(Make(13, 0, "bad"), 10, 0));
}

TEST(Notifications, CancelByIdAndAllAreRecorded) {
    TestWorld world;
    LocalNotifications::Initialize();
    for (int id : {6, 7, 8}) LocalNotifications::Schedule(Make(id, 1000, "t"));
    LocalNotifications::Cancel(7);
    LocalNotifications::Cancel(99);  // unknown: nothing
    ASSERT_EQ(LocalNotifications::Cancelled().size(), 1u);
    EXPECT_EQ(LocalNotifications::Cancelled()[0].id, 7);
    LocalNotifications::CancelAll();
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    // CancelAll adds the two that were still scheduled, 6 and 8, behind the 7 that was cancelled
    // by itself.
    ASSERT_EQ(LocalNotifications::Cancelled().size(), 3u);
    EXPECT_EQ(LocalNotifications::Cancelled()[2].id, 8);
    EXPECT_TRUE(engine::Log::Contains("All notifications cancelled"));
}

TEST(Notifications, DueNotificationsReachTheReceivedHandler) {
    TestWorld world(0.5f);
    std::vector<std::vector<Notification>> batches;
    LocalNotifications::SubscribeReceived([&](const auto& batch) { batches.push_back(batch); });
    LocalNotifications::Initialize();
    LocalNotifications::Schedule(Make(7, 1.0, "a", "day7"));
    LocalNotifications::Schedule(Make(8, 1.0, "b", "day20"));
    LocalNotifications::ScheduleRepeating(Make(12, 0, "daily"), 2.0, 2.0);
    world.Step(1);
    EXPECT_TRUE(batches.empty());
    world.Step(1);  // t = 1.0
    ASSERT_EQ(batches.size(), 1u);
    // Both fall due at 1.0 s, so they share one call of the handler, in the order they were
    // scheduled.
    ASSERT_EQ(batches[0].size(), 2u);
    EXPECT_EQ(batches[0][0].userData.at("event_type"), "day7");
    EXPECT_EQ(batches[0][1].userData.at("event_type"), "day20");
    world.Step(6);  // t = 4.0: the repeating one twice
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[2][0].id, 12);
    ASSERT_EQ(LocalNotifications::Scheduled().size(), 1u);  // the series goes on
    // The series was shown at 2.0 s and 4.0 s in a batch of its own each time: three batches in
    // all, but 2 + 1 + 1 = 4 notifications.
    EXPECT_EQ(LocalNotifications::Delivered().size(), 4u);
}

}  // namespace
