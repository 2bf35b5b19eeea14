// The free-coin videos of the loot store and the main-menu chest, and the video offered on
// coming back from a match, over real processes: one client watches each on its way through
// the screens and is paid each prize once, as the offer showed it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rewards/VideoRewardController.h"
#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientResult;
using wholegame::ClientSpec;

constexpr auto kLimit = 120s;
// Our Other.csv: a window's first video pays 50 coins, its second 2 gems.
constexpr int kCoinPrize = 50, kGemPrize = 2;
// Draws the return-from-a-match offer (a 60% chance) with this seed.
constexpr int kSeed = 7;

// The offer of a zone is up: `shot` may take its picture; then the video and the claim.
std::string Watch(const std::string& zone, const std::string& shot) {
    return "wait seconds 0.5\n" + shot +
           "press WatchVideo\n"
           "wait event video zone=" +
           zone +
           " 15\n"
           "wait seconds 0.5\n"
           "press GetCoins\n"
           "wait event reward 5\n";
}

// A new player's way: the loot store's free coins in a paid visit to the loot scene (its 500
// coins and 10 gems buy an epic box and key), the main-menu chest on the second visit of the
// menu (the first visit on a device leaves it shut), and a stay in a map's lobby that ends
// in the room browser's offer. `shot(zone)` gives the script lines that take the offer's
// picture.
std::string Route(const std::function<std::string(const std::string&)>& shot) {
    return "wait scene MainMenu 30\n"
           "wait seconds 2\n"
           "press ShouldPlayTutorial:false\n"
           "press CloseFreeLootOffer\n"
           "press OpenLootInfoPanel:0\n"
           "press ShowLootPage:1\n"
           "press BuyLoot:0\n"
           "press BuyLoot:1\n"
           "wait seconds 0.5\n"
           "press OpenLoot\n"
           "wait scene Chest_Menu 10\n"
           "wait seconds 2\n"
           "press ShowStore\n"
           "wait seconds 1.5\n"
           "press IAPFreeCoin\n" +
           Watch("iAP", shot("iAP")) +
           "press CloseIAPMenu\n"
           "press OpenMainMenu\n"
           "wait scene MainMenu 10\n"
           "wait seconds 2\n"
           "press CloseFreeLootOffer\n"
           "press MainMenuFreeCoin\n" +
           Watch("mainMenu", shot("mainMenu")) +
           "press ConnectToMaster\n"
           "wait scene RoomBrowser 30\n"
           "press OpenCustomPanel\n"
           "press Arena\n"
           "press CreateCustomRoom\n"
           "wait event lobby 30\n"
           "press LeaveRoom\n"
           "wait event left 10\n"
           "wait scene RoomBrowser 30\n"
           "wait seconds 1\n" +
           Watch("getBack", shot("getBack")) + "wait seconds 1\nquit 0\n";
}

std::vector<std::string> Videos(const ClientResult& c) {
    std::vector<std::string> out;
    for (const auto& e : c.Of("video"))
        out.push_back(e["zone"].get<std::string>() + ":" + e["result"].get<std::string>());
    return out;
}

using VideoZones = wholegame::MatchRun;

TEST_F(VideoZones, TheStoreTheChestAndTheReturnFromAMatchEachPayTheirVideoOnce) {
    const int c =
        launcher.AddClient(ClientSpec::Guest(Route([](const std::string&) { return ""; }), kSeed));
    launcher.Run(kLimit);
    const ClientResult& r = launcher.Client(c);
    ASSERT_EQ(r.exitCode, 0) << launcher.Report();
    EXPECT_EQ(Videos(r),
              (std::vector<std::string>{"iAP:rewarded", "mainMenu:rewarded", "getBack:rewarded"}));
    const auto paid = r.Of("reward");
    ASSERT_EQ(paid.size(), 3u) << r.log;
    // Each free-coin box's first video of its window: coins.
    EXPECT_EQ(paid[0]["coins"], kCoinPrize);
    EXPECT_EQ(paid[0]["gems"], 0);
    EXPECT_EQ(paid[1]["coins"], kCoinPrize);
    EXPECT_EQ(paid[1]["gems"], 0);
    // Coming back from a match: coins or gems, as the offer drew them.
    const bool gems = paid[2]["gems"].get<int>() > 0;
    EXPECT_EQ(paid[2]["coins"], gems ? 0 : kCoinPrize);
    EXPECT_EQ(paid[2]["gems"], gems ? kGemPrize : 0);

    // The box and key took all of the new player's money: the rest is the videos'.
    const auto saved = wholegame::ReadSaved(r);
    ASSERT_TRUE(saved.profile);
    const PlayerData& p = *saved.profile;
    EXPECT_EQ(p.m_CoinsCount, 2 * kCoinPrize + (gems ? 0 : kCoinPrize));
    EXPECT_EQ(p.m_GemsCount, gems ? kGemPrize : 0);
    ASSERT_TRUE(p.m_VideoAdIAPMenu);
    EXPECT_EQ(p.m_VideoAdIAPMenu->m_Count, 1);
    ASSERT_TRUE(p.m_VideoAdMainMenu);
    EXPECT_EQ(p.m_VideoAdMainMenu->m_Count, 1);
    EXPECT_EQ(p.m_VideoAdShopMenu.value_or(VideoAds{}).m_Count, 0) << "counted in no window";
}

// Killed with the loot store's prize on its panel, before the claim: the next run pays that
// prize as it starts, once.
TEST_F(VideoZones, APrizeLeftOnThePanelByAKillIsPaidOnceOnTheNextRun) {
    std::string route = Route([](const std::string&) { return ""; });
    route = route.substr(0, route.find("press IAPFreeCoin\n")) +
            "press IAPFreeCoin\n"
            "wait seconds 0.5\n"
            "press WatchVideo\n"
            "wait event video zone=iAP 15\n"
            "wait seconds 30\n";
    const int c = launcher.AddClient(ClientSpec::Guest(route, kSeed));
    // Killed as soon as the shown prize is on disk.
    ASSERT_TRUE(
        launcher.RunUntilSavedThenKill(c, VideoRewardController::kUnclaimedPrizeKey, kLimit))
        << launcher.Report();
    EXPECT_TRUE(launcher.Client(c).Of("reward").empty()) << "not claimed";

    const auto rerun = [&]() -> const ClientResult& {
        return launcher.Rerun(c, "wait scene MainMenu 30\nwait seconds 2\nquit 0\n", kLimit);
    };
    const ClientResult& again = rerun();
    ASSERT_EQ(again.exitCode, 0) << launcher.Report();
    ASSERT_EQ(again.Of("reward").size(), 1u) << again.log;
    EXPECT_EQ(again.Of("reward")[0]["coins"], kCoinPrize);
    const ClientResult& third = rerun();
    ASSERT_EQ(third.exitCode, 0) << launcher.Report();
    EXPECT_TRUE(third.Of("reward").empty()) << "paid once";
    const auto saved = wholegame::ReadSaved(third);
    ASSERT_TRUE(saved.profile);
    // The box and key took all of the new player's money.
    EXPECT_EQ(saved.profile->m_CoinsCount, kCoinPrize);
}

// The offers as drawn at both sizes, in VIDEO_SHOTS when set (else the run's folder, kept
// with WHOLEGAME_KEEP=1).
TEST_F(VideoZones, EachZonesOfferIsShotAtBothSizes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const char* env = std::getenv("VIDEO_SHOTS");
    const char* sizes[] = {"1280x720", "1920x1080"};
    std::vector<std::string> files;
    std::vector<int> viewers;
    for (const char* size : sizes) {
        ClientSpec spec = ClientSpec::Guest("quit 0\n", kSeed);
        spec.windowed = true;
        spec.args = {"--window", size};
        const int v = launcher.AddClient(spec);
        const ClientResult& c = launcher.Client(v);
        const std::string dir =
            env ? std::string(env) : std::filesystem::path(c.dataDir).parent_path().string();
        const auto shot = [&](const std::string& zone) {
            files.push_back(dir + "/video_" + zone + "_" + size + ".png");
            return "screenshot " + files.back() + "\n";
        };
        std::ofstream(c.scriptPath, std::ios::trunc) << Route(shot);
        viewers.push_back(v);
    }
    launcher.Run(kLimit);
    for (int v : viewers) {
        const ClientResult& c = launcher.Client(v);
        if (c.log.find("running headless") != std::string::npos)
            GTEST_SKIP() << "the display is taken";
        EXPECT_EQ(c.exitCode, 0) << launcher.Report();
        EXPECT_EQ(c.Of("reward").size(), 3u);
    }
    for (const std::string& f : files) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

}  // namespace
