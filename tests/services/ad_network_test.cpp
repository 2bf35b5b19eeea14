/*
 * Drives the ad service in a world stepped at 0.25 s and checks what comes back through its
 * callbacks. The fixture's handlers append to `events` and `credits`, and the tests look at those
 * lists before and after a step, because results arrive on a later frame and not inside the call.
 * A video ends once its watch time has passed, while a refused video or a request for credits is
 * answered at the next step.
 */
#include "platform/services/ad_network.h"

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/services/services.h"
#include "tests/support/test_world.h"

namespace {

using services::AdNetwork;

class AdNetworkTest : public ::testing::Test {
protected:
    // The watch time of 1.0 s set here is four steps of the 0.25 s world; tests that count steps
    // rely on both numbers.
    void SetUp() override {
        AdNetwork::OnRewarded([this](const std::string& p) { events.push_back("rewarded:" + p); });
        AdNetwork::OnClosed([this] { events.push_back("closed"); });
        AdNetwork::OnOfferwallCredited([this](const auto& info) { credits.push_back(info); });
        AdNetwork::SetClientSideCallbacks(true);
        AdNetwork::Init("app-key");
        AdNetwork::SetWatchSeconds(1.0);
    }
    TestWorld world{0.25f};
    std::vector<std::string> events;
    std::vector<std::map<std::string, std::string>> credits;
};

TEST_F(AdNetworkTest, WatchedVideoReportsRewardedThenClosedAfterTheWatch) {
    ASSERT_TRUE(AdNetwork::IsRewardedVideoAvailable());
    ASSERT_TRUE(AdNetwork::ShowRewardedVideo("mainMenu"));
    EXPECT_TRUE(AdNetwork::IsShowingVideo());
    // While one video is showing no other is on offer; it becomes available again once the first
    // has closed.
    EXPECT_FALSE(AdNetwork::IsRewardedVideoAvailable());
    world.Step(3);  // 0.75 s
    EXPECT_TRUE(events.empty());
    world.Step(1);  // 1.0 s
    // The comparison covers order too: the reward has to come before the close, so a game that
    // resumes on close already has it.
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded:mainMenu", "closed"}));
    EXPECT_EQ(AdNetwork::ShownPlacements(), (std::vector<std::string>{"mainMenu"}));
    EXPECT_TRUE(AdNetwork::IsRewardedVideoAvailable());
}

TEST_F(AdNetworkTest, VideoClosedWithoutRewardReportsOnlyClosed) {
    AdNetwork::SetVideosRewarded(false);
    ASSERT_TRUE(AdNetwork::ShowRewardedVideo("skipMission"));
    world.Step(4);
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
}

// The refused call returns false and still ends in a closed event, so code that waits for the
// close goes on. The placement is not counted as shown.
TEST_F(AdNetworkTest, UnavailableVideoIsRefusedButStillCloses) {
    AdNetwork::SetVideoAvailable(false);
    EXPECT_FALSE(AdNetwork::IsRewardedVideoAvailable());
    EXPECT_FALSE(AdNetwork::ShowRewardedVideo("shop"));
    EXPECT_TRUE(events.empty());  // not in the same frame
    world.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
    EXPECT_TRUE(AdNetwork::ShownPlacements().empty());
}

TEST_F(AdNetworkTest, InitNeedsAnAppKey) {
    // SetUp has already initialised the service with a key, so that state is dropped before the
    // empty key is tried.
    services::Reset();
    AdNetwork::Init("");
    EXPECT_FALSE(AdNetwork::IsInitialized());
    EXPECT_FALSE(AdNetwork::IsRewardedVideoAvailable());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no application key"));
}

TEST_F(AdNetworkTest, PendingCreditsAreReportedOnce) {
    AdNetwork::GetOfferwallCredits();  // nothing waiting
    world.Step();
    EXPECT_TRUE(credits.empty());
    AdNetwork::SetPendingCredits(25);
    AdNetwork::GetOfferwallCredits();
    EXPECT_TRUE(credits.empty());
    world.Step();
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].at("credits"), "25");
    // The first report used up the pending 25, so asking again adds nothing and the size stays 1.
    AdNetwork::GetOfferwallCredits();
    world.Step();
    EXPECT_EQ(credits.size(), 1u);
}

TEST_F(AdNetworkTest, CreditsNeedClientSideReporting) {
    AdNetwork::SetClientSideCallbacks(false);
    AdNetwork::SetPendingCredits(10);
    AdNetwork::GetOfferwallCredits();
    world.Step();
    EXPECT_TRUE(credits.empty());
}

TEST_F(AdNetworkTest, OfferWallAndPauseHook) {
    AdNetwork::ShowOfferwall();
    EXPECT_EQ(AdNetwork::OfferwallShown(), 1);
    AdNetwork::OnApplicationPause(true);
    EXPECT_TRUE(AdNetwork::IsPaused());
    AdNetwork::OnApplicationPause(false);
    EXPECT_FALSE(AdNetwork::IsPaused());
}

TEST_F(AdNetworkTest, ConfigureFromText) {
    std::string error;
    ASSERT_TRUE(AdNetwork::Configure("video=closed,watch=0.5", &error)) << error;
    ASSERT_TRUE(AdNetwork::ShowRewardedVideo("shop"));
    world.Step(2);  // 0.5 s
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));

    ASSERT_TRUE(AdNetwork::Configure("video=none", &error));
    EXPECT_FALSE(AdNetwork::IsRewardedVideoAvailable());
    // The trailing comma is accepted, and `video=rewarded` takes back the `video=none` set just
    // before.
    ASSERT_TRUE(AdNetwork::Configure("video=rewarded,credits=25,", &error));
    EXPECT_TRUE(AdNetwork::IsRewardedVideoAvailable());
    AdNetwork::GetOfferwallCredits();
    world.Step();
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].at("credits"), "25");

    // Values have to be whole and in range: an unknown word or key, a negative or empty time, a
    // unit after the number and a fractional count are each refused, with an error that names the
    // option.
    for (const char* bad : {"video=maybe", "watch=-1", "watch=", "credits=2.5", "credits=1e9",
                            "colour=red", "watch=3s"}) {
        error.clear();
        EXPECT_FALSE(AdNetwork::Configure(bad, &error)) << bad;
        EXPECT_NE(error.find("--ads"), std::string::npos) << bad;
    }
}

}  // namespace
