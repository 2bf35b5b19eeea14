// Rewarded videos, the offer wall and boosts on real processes over the ad-network stand-in:
// each video pays once and only when watched, and boosts start on gamehost's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "core/DateTime.h"
#include "core/PlayerData.h"
#include "core/Users.h"
#include "platform/store/prefs.h"
#include "rewards/AdsManager.h"
#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

constexpr auto kLimit = 90s;
// gamehost tells a time a day ahead of this machine's: what starts on its clock shows it.
constexpr int kOffset = 86400;
constexpr int kStartCoins = 5000, kStartGems = 50;

std::string Record(const std::string& id) {
    return wholegame::AccountRecord(id, kStartCoins, kStartGems, "Viewer");
}

std::optional<PlayerData> SavedProfile(const ClientResult& c) {
    store::Prefs::Open(c.dataDir);
    auto profile = PlayerData::FromJsonText(store::Prefs::GetString("Save"));
    store::Prefs::OpenInMemory();
    return profile;
}

// Seconds from gamehost's now to a time it told.
std::int64_t FromHostNow(const std::string& text) {
    const auto t = DateTime::Parse(text);
    if (!t) return INT64_MIN;
    return t->UnixSeconds() - (static_cast<std::int64_t>(std::time(nullptr)) + kOffset);
}

std::vector<std::string> Videos(const ClientResult& c) {
    std::vector<std::string> out;
    for (const auto& e : c.Of("video"))
        out.push_back(e["zone"].get<std::string>() + ":" + e["result"].get<std::string>());
    return out;
}

class AdsFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        setenv("GAME_MAP_DIR", GAME_SOURCE_DIR "/assets/maps", 0);
        launcher.hostOptions = {"--time-offset", std::to_string(kOffset)};
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

TEST_F(AdsFlow, WatchedVideosPayOnceUnwatchedOnesNothingAndBoostsRunOnHostTime) {
    const std::string id = "viewer";
    ASSERT_EQ(launcher.RunHost({"raw-record", id, Record(id)}).first, 0);
    // Watches the income booster's video in the main menu, then in the room browser a
    // boost's video and buys another boost for 15 coins.
    ClientSpec viewer = ClientSpec::SignedIn(id,
                                             "wait scene MainMenu 30\n"
                                             "wait seconds 1.5\n"
                                             "press GetMoreBoost\n"
                                             "wait event video zone=incomeBooster 10\n"
                                             "wait event boost slot=income 10\n"
                                             "press ConnectToMaster\n"
                                             "wait scene RoomBrowser 30\n"
                                             "wait seconds 1\n"
                                             "press BuyWithAd:2\n"
                                             "wait event video zone=offerBoost 10\n"
                                             "wait event boost slot=2 10\n"
                                             "press BuyBoost:0\n"
                                             "wait event boost slot=0 10\n"
                                             "wait seconds 3\n"
                                             "quit 0\n");
    viewer.args = {"--ads", "watch=1"};
    const int a = launcher.AddClient(viewer);
    // Videos that close without their reward; offer-wall credits waiting at the network.
    ClientSpec skipper = ClientSpec::Guest(
        "wait scene MainMenu 30\n"
        "wait seconds 2\n"
        "press ClaimOfferWallReward\n"
        "wait event reward gems=25 5\n"
        "press ShouldPlayTutorial:false\n"
        "press CloseFreeLootOffer\n"
        "press GetMoreBoost\n"
        "wait event video zone=incomeBooster result=closed 10\n"
        "press CloseVideoReward\n"
        "press ConnectToMaster\n"
        "wait scene RoomBrowser 30\n"
        "wait seconds 1\n"
        "press BuyWithAd:4\n"
        "wait event video zone=offerBoost result=closed 10\n"
        "press CloseVideoReward\n"
        "wait seconds 1\n"
        "quit 0\n");
    skipper.args = {"--ads", "video=closed,watch=1,credits=25"};
    const int b = launcher.AddClient(skipper);
    launcher.Run(kLimit);

    const ClientResult& va = launcher.Client(a);
    ASSERT_EQ(va.exitCode, 0) << launcher.Report();
    EXPECT_EQ(Videos(va),
              (std::vector<std::string>{"incomeBooster:rewarded", "offerBoost:rewarded"}));
    const auto boosts = va.Of("boost");
    ASSERT_EQ(boosts.size(), 3u);
    EXPECT_EQ(boosts[0]["slot"], "income");
    // One video's 60 minutes, and boosts that run 9 min 36 s, all on gamehost's clock.
    EXPECT_NEAR(static_cast<double>(FromHostNow(boosts[0]["until"])), 3600, 90);
    EXPECT_EQ(boosts[1]["slot"], 2);
    EXPECT_NEAR(static_cast<double>(FromHostNow(boosts[1]["until"])), 576, 90);
    EXPECT_EQ(boosts[2]["slot"], 0);
    EXPECT_NEAR(static_cast<double>(FromHostNow(boosts[2]["until"])), 576, 90);
    const auto profile = SavedProfile(va);
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->BoostActivateTime);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ((*profile->BoostActivateTime)[static_cast<std::size_t>(slot)].empty(),
                  slot != 0 && slot != 2)
            << slot;
    EXPECT_EQ(profile->m_BoosterMP, 100);
    auto [code, text] = launcher.RunHost({"record", id});
    ASSERT_EQ(code, 0) << text;
    const auto record = nlohmann::json::parse(text);
    const auto number = [](const nlohmann::json& v) {
        return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
    };
    EXPECT_EQ(number(record["Coins"]), kStartCoins - 15) << "the one price, posted";
    EXPECT_EQ(number(record["Gems"]), kStartGems);

    const ClientResult& vb = launcher.Client(b);
    ASSERT_EQ(vb.exitCode, 0) << launcher.Report();
    EXPECT_EQ(Videos(vb), (std::vector<std::string>{"incomeBooster:closed", "offerBoost:closed"}));
    EXPECT_TRUE(vb.Of("boost").empty());
    ASSERT_EQ(vb.Of("reward").size(), 1u) << "the offer wall's credits, once";
    const auto guest = SavedProfile(vb);
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->m_BoosterMP, 0);
    EXPECT_EQ(guest->m_GemsCount - 10, 25);
}

TEST_F(AdsFlow, ABoostVideoWhoseOfferWentIsKeptThroughAKillAndPaidOnceOnTheNextVisit) {
    const std::string toBrowser =
        "wait scene MainMenu 30\n"
        "wait seconds 2\n"
        "press CloseFreeLootOffer\n"
        "press ConnectToMaster\n"
        "wait scene RoomBrowser 30\n";
    // The boost's video starts, and the player is back in the main menu before it ends: its
    // reward waits for the next offer. The game is killed before it comes.
    ClientSpec spec = ClientSpec::Guest(
        "wait scene MainMenu 30\n"
        "wait seconds 2\n"
        "press ShouldPlayTutorial:false\n" +
        toBrowser.substr(toBrowser.find("press CloseFreeLootOffer")) +
        "wait seconds 1\n"
        "press BuyWithAd:2\n"
        "wait seconds 0.2\n"
        "tap Escape\n"
        "wait scene MainMenu 10\n"
        "wait event video zone=offerBoost result=rewarded 10\n"
        "wait seconds 30\n");
    spec.args = {"--ads", "watch=1"};
    const int c = launcher.AddClient(spec);
    // Killed as soon as the kept reward is on disk.
    ASSERT_TRUE(launcher.RunUntilSavedThenKill(c, AdsManager::kKeptRewardsKey, kLimit))
        << launcher.Report();
    EXPECT_TRUE(launcher.Client(c).Of("boost").empty());

    const auto rerun = [&](const std::string& script) -> const ClientResult& {
        return launcher.Rerun(c, script, kLimit);
    };
    // Started again on the same data: the offer takes the kept reward as it opens, once.
    const ClientResult& again =
        rerun(toBrowser + "wait event boost slot=2 10\nwait seconds 1\nquit 0\n");
    ASSERT_EQ(again.exitCode, 0) << launcher.Report();
    ASSERT_EQ(again.Of("boost").size(), 1u);
    EXPECT_NEAR(static_cast<double>(FromHostNow(again.Of("boost")[0]["until"])), 576, 90);
    EXPECT_TRUE(again.Of("video").empty()) << "no second video was needed";
    const ClientResult& third = rerun(toBrowser + "wait seconds 2\nquit 0\n");
    ASSERT_EQ(third.exitCode, 0) << launcher.Report();
    EXPECT_TRUE(third.Of("boost").empty()) << "paid once";
    const auto profile = SavedProfile(third);
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->BoostActivateTime);
    EXPECT_FALSE((*profile->BoostActivateTime)[2].empty());
    EXPECT_EQ(profile->m_CoinsCount, 500) << "nothing charged for it";
}

}  // namespace
