/*
 * Covers the native exit call, the video player component and the way an engine reset clears the
 * services. The player needs a clip and 0.5 s of stepped time before it is prepared, and playback
 * waits for that. The last test gives several services some state and expects a single engine
 * reset to wipe it all.
 */
#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/services/ad_network.h"
#include "platform/services/app_exit.h"
#include "platform/services/games_service.h"
#include "platform/services/notifications.h"
#include "platform/services/social_login.h"
#include "platform/services/video_player.h"
#include "tests/support/test_world.h"

namespace {

TEST(AppExit, QuitsTheApplication) {
    TestWorld world;
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    // Quitting is only a request here: the process runs on, so the call can be counted and the
    // flag read.
    services::AppExit::QuitNative();
    EXPECT_EQ(services::AppExit::ExitCount(), 1);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// The object is created in the global runtime, so the callers set up their TestWorld before they
// call this.
services::VideoPlayer* MakePlayer() {
    return engine::Runtime::Get().NewObject("HouseAd")->AddComponent<services::VideoPlayer>();
}

TEST(VideoPlayer, PreparesAfterASimulatedTime) {
    TestWorld world(0.25f);
    auto* player = MakePlayer();
    player->SetClip("promo");
    player->Prepare();
    world.Step(1);
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->Texture(), "");
    world.Step(1);  // 0.5 s
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->Texture(), "VideoTexture:promo");
    // Preparing does not start playback; that takes a call to Play.
    EXPECT_FALSE(player->IsPlaying());
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
}

TEST(VideoPlayer, PlayBeforePreparedStartsWhenReady) {
    TestWorld world(0.25f);
    auto* player = MakePlayer();
    player->SetClip("promo");
    // Play without an earlier Prepare starts the preparation itself and is remembered, so playback
    // begins two steps later with no second call.
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    world.Step(2);
    EXPECT_TRUE(player->IsPlaying());
}

TEST(VideoPlayer, NoClipNeverPrepares) {
    TestWorld world(0.25f);
    auto* player = MakePlayer();
    player->Prepare();
    // Eight steps are 2 s, four times what a player with a clip needs, so this is not just a slow
    // start.
    world.Step(8);
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no clip"));
}

}  // namespace

namespace {

// Each service first gets state that differs from a fresh start, since otherwise the checks after
// the reset would pass without it.
TEST(ServicesReset, EngineResetForgetsEveryService) {
    TestWorld world;
    services::LocalNotifications::Initialize();
    services::Notification n;
    n.id = 6;
    services::LocalNotifications::Schedule(n);
    services::SocialLogin::ShareLink("market://details?id=x", "t", "d");
    services::AdNetwork::Init("key");
    services::AdNetwork::OnApplicationPause(true);
    services::GamesService::ShowLeaderboardUI();
    services::AppExit::QuitNative();
    engine::Runtime::Get().Reset();
    EXPECT_FALSE(services::LocalNotifications::IsInitialized());
    EXPECT_TRUE(services::LocalNotifications::Scheduled().empty());
    EXPECT_TRUE(services::SocialLogin::Shares().empty());
    EXPECT_FALSE(services::AdNetwork::IsInitialized());
    EXPECT_FALSE(services::AdNetwork::IsPaused());
    EXPECT_EQ(services::GamesService::LeaderboardUIShown(), 0);
    EXPECT_EQ(services::AppExit::ExitCount(), 0);
}

}  // namespace
