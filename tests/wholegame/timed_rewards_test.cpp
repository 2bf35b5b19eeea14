// The wheel of fortune and the daily ladder over real processes, on gamehost's clock moved
// on by its operator's time offset: a spin once per period, one ladder day per day, each
// claim paid once and posted to the account. Also the screens as they are drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Users.h"
#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

constexpr auto kLimit = 90s;
// Day 1 and day 2 of our Other.csv ladder, in coins.
constexpr int kDay1 = 50;
constexpr int kDay2 = 75;
constexpr int kStartCoins = 1000;
constexpr int kStartGems = 20;

// An account that has played before and opened its free box: the ladder runs for it.
// `shopVideos` at `shopWindow` are the shop box's videos of its current window.
std::string Record(const std::string& id, int shopVideos = 0, std::string shopWindow = "") {
    Users u = wholegame::PlayedAccount(id, kStartCoins, kStartGems, "Lucky");
    u.VideoAdShopMenuCount = shopVideos;
    if (!shopWindow.empty()) u.VideoAdShopMenuTime = shopWindow;
    return u.ToJsonText();
}

int Number(const nlohmann::json& v) {
    return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
}

// The menu is up, with its server readings in.
const std::string kMenu =
    "wait scene MainMenu 30\n"
    "wait seconds 3\n";

class TimedRewards : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    // Runs the client with this script and returns the run's result.
    const wholegame::ClientResult& RunWith(int client, const std::string& script) {
        std::ofstream(launcher.Client(client).scriptPath, std::ios::trunc) << script;
        launcher.Run(kLimit);
        return launcher.Client(client);
    }
    void Shift(long seconds) {
        ASSERT_EQ(launcher.RunHost({"time-offset", std::to_string(seconds)}).first, 0);
    }
    nlohmann::json Account(const std::string& id) {
        auto [code, text] = launcher.RunHost({"record", id});
        EXPECT_EQ(code, 0) << text;
        return nlohmann::json::parse(text, nullptr, false);
    }
    static void FailedAt(const wholegame::ClientResult& c, const std::string& name) {
        EXPECT_EQ(c.exitCode, 4) << c.log;
        EXPECT_NE(c.log.find("(press " + name + "): no active, interactable element named " + name),
                  std::string::npos)
            << c.log;
    }

    Launcher launcher;
};

TEST_F(TimedRewards, TheWheelAndTheLadderPayOncePerPeriodOnTheHostsClock) {
    const std::string id = "lucky";
    ASSERT_EQ(launcher.RunHost({"raw-record", id, Record(id)}).first, 0);
    const int c = launcher.AddClient(ClientSpec::SignedIn(id, "quit 0\n"));

    // First visit: day 1 is due and paid once; the wheel is first seen, so it waits.
    const auto& first = RunWith(c, kMenu +
                                       "press ClaimReward\n"
                                       "wait event daily day=1 5\n"
                                       "wait seconds 2\n"
                                       "press SpinWheel\n");
    ASSERT_EQ(first.Of("daily").size(), 1u) << first.log;
    EXPECT_EQ(first.Of("daily")[0]["amount"], kDay1);
    FailedAt(first, "SpinWheel");

    // Fifteen hours on: the wheel spins, stops and pays; the next day is not due yet.
    Shift(15 * 3600 + 60);
    const auto& second = RunWith(c, kMenu +
                                        "press SpinWheel\n"
                                        "wait seconds 4\n"
                                        "press ClaimPrize\n"
                                        "wait event wheel 5\n"
                                        "wait seconds 2\n"
                                        "press ClaimReward\n");
    ASSERT_EQ(second.Of("wheel").size(), 1u) << second.log;
    const int prize = second.Of("wheel")[0]["prize"].get<int>();
    EXPECT_TRUE(prize == 1 || prize == 2 || prize == 4 || prize == 8 || prize == 10) << prize;
    EXPECT_TRUE(second.Of("daily").empty());
    FailedAt(second, "ClaimReward");

    // A day and a bit after the claim: day 2 is due; the wheel, spun ten hours ago, waits.
    Shift(25 * 3600 + 120);
    const auto& third = RunWith(c, kMenu +
                                       "press ClaimReward\n"
                                       "wait event daily day=2 5\n"
                                       "wait seconds 2\n"
                                       "press SpinWheel\n");
    ASSERT_EQ(third.Of("daily").size(), 1u) << third.log;
    EXPECT_EQ(third.Of("daily")[0]["amount"], kDay2);
    EXPECT_TRUE(third.Of("wheel").empty());
    FailedAt(third, "SpinWheel");

    // Every payment went out with the account update.
    const nlohmann::json account = Account(id);
    ASSERT_FALSE(account.is_discarded());
    EXPECT_EQ(Number(account["Coins"]), kStartCoins + kDay1 + kDay2);
    EXPECT_EQ(Number(account["Gems"]), kStartGems + prize);
}

TEST_F(TimedRewards, TheShopsFreeCoinBoxTakesItsWindowsVideosOnceAndOpensAgainAfterIt) {
    const std::string id = "saver";
    ASSERT_EQ(launcher.RunHost({"raw-record", id, Record(id)}).first, 0);
    const int c = launcher.AddClient(ClientSpec::SignedIn(id, "quit 0\n"));
    const std::string toShop =
        "wait scene MainMenu 30\n"
        "wait seconds 1.5\n"
        "press OpenShop\n"
        "wait scene Shop 10\n"
        "wait seconds 2\n";
    const std::string video =
        "press ShopFreeCoin\n"
        "press WatchVideo\n"
        "wait event video zone=shop result=rewarded 15\n"
        "wait seconds 0.5\n"
        "press GetCoins\n"
        "wait event reward 5\n"
        "wait seconds 1.5\n";
    // Our tables give a window two videos: coins, then gems; then the box is shut.
    const auto& first = RunWith(c, toShop + video + video + "press ShopFreeCoin\n");
    const auto paid = first.Of("reward");
    ASSERT_EQ(paid.size(), 2u) << first.log;
    EXPECT_EQ(paid[0]["coins"], 50);
    EXPECT_EQ(paid[1]["gems"], 2);
    FailedAt(first, "ShopFreeCoin");

    // Still shut on the next visit within the window.
    Shift(3 * 3600);
    FailedAt(RunWith(c, toShop + "press ShopFreeCoin\n"), "ShopFreeCoin");

    // Four hours after the window began, a new one opens with its videos.
    Shift(4 * 3600 + 60);
    const auto& later = RunWith(c, toShop + video + "quit 0\n");
    EXPECT_EQ(later.exitCode, 0) << later.log;
    ASSERT_EQ(later.Of("reward").size(), 1u) << later.log;
    EXPECT_EQ(later.Of("reward")[0]["coins"], 50);
    const nlohmann::json account = Account(id);
    EXPECT_EQ(Number(account["Coins"]), kStartCoins + 100);
    EXPECT_EQ(Number(account["Gems"]), kStartGems + 2);
}

// Kept in TIMED_SHOTS when set, else in the run's folder (kept with WHOLEGAME_KEEP=1).
TEST_F(TimedRewards, TheLadderTheWheelAndAFreeCoinCountdownAreShotAtBothSizes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const char* env = std::getenv("TIMED_SHOTS");
    const long shift = 25 * 3600 + 120;
    // The shop box used up its videos an hour before the shifted clock's now.
    const std::int64_t unixNow = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    const std::string window = DateTime::FromUnixSeconds(unixNow + shift - 3600).Format();
    const char* sizes[] = {"1280x720", "1920x1080"};
    std::vector<int> viewers;
    for (const char* size : sizes) {
        const std::string id = std::string("viewer") + (viewers.empty() ? "a" : "b");
        ASSERT_EQ(launcher.RunHost({"raw-record", id, Record(id, 2, window)}).first, 0);
        ClientSpec spec =
            ClientSpec::SignedIn(id, kMenu + "press ClaimReward\nwait seconds 2\nquit 0\n");
        spec.windowed = true;
        spec.args = {"--window", size};
        viewers.push_back(launcher.AddClient(spec));
    }
    launcher.Run(kLimit);
    for (int v : viewers) ASSERT_EQ(launcher.Client(v).exitCode, 0) << launcher.Report();
    if (launcher.Client(viewers[0]).log.find("running headless") != std::string::npos)
        GTEST_SKIP() << "the display is taken";

    Shift(shift);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < viewers.size(); ++i) {
        const auto& c = launcher.Client(viewers[i]);
        const std::string dir =
            env ? std::string(env) : std::filesystem::path(c.dataDir).parent_path().string();
        auto file = [&](const char* what) {
            files.push_back(dir + "/" + what + "_" + sizes[i] + ".png");
            return files.back();
        };
        std::ofstream(c.scriptPath, std::ios::trunc)
            << kMenu << "screenshot " << file("main_menu")
            << "\npress OpenDailyQuest\nwait seconds 0.5\nscreenshot " << file("ladder")
            << "\npress ClaimReward\npress CloseQuestPanel\npress SpinWheel\nwait seconds 1\n"
            << "screenshot " << file("wheel_spinning") << "\nwait seconds 3\nscreenshot "
            << file("wheel_stopped")
            << "\npress ClaimPrize\nwait event wheel 5\npress OpenShop\nwait scene Shop 10\n"
            << "wait seconds 3\nscreenshot " << file("shop_free_coins") << "\nquit 0\n";
    }
    launcher.Run(kLimit);
    for (int v : viewers) EXPECT_EQ(launcher.Client(v).exitCode, 0) << launcher.Report();
    for (const std::string& f : files) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

// A new player who left the tutorial offer unanswered, fifteen hours after first seeing the
// wheel: the spin's claim panel shows alone, and the offer comes back after the claim. Kept
// in TIMED_SHOTS when set, else in the run's folder.
TEST_F(TimedRewards, ASpinPushesTheTutorialOfferAsideUntilItsPrizeIsClaimed) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const char* env = std::getenv("TIMED_SHOTS");
    const char* sizes[] = {"1280x720", "1920x1080"};
    std::vector<int> viewers;
    for (const char* size : sizes) {
        ClientSpec spec = ClientSpec::Guest(kMenu + "quit 0\n");
        spec.windowed = true;
        spec.args = {"--window", size};
        viewers.push_back(launcher.AddClient(spec));
    }
    launcher.Run(kLimit);
    for (int v : viewers) ASSERT_EQ(launcher.Client(v).exitCode, 0) << launcher.Report();
    if (launcher.Client(viewers[0]).log.find("running headless") != std::string::npos)
        GTEST_SKIP() << "the display is taken";

    Shift(15 * 3600 + 60);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < viewers.size(); ++i) {
        const auto& c = launcher.Client(viewers[i]);
        const std::string dir =
            env ? std::string(env) : std::filesystem::path(c.dataDir).parent_path().string();
        auto file = [&](const char* what) {
            files.push_back(dir + "/" + what + "_" + sizes[i] + ".png");
            return files.back();
        };
        std::ofstream(c.scriptPath, std::ios::trunc)
            << kMenu << "screenshot " << file("offer_before_spin")
            << "\npress SpinWheel\nwait seconds 4\nscreenshot " << file("spin_alone")
            << "\npress ClaimPrize\nwait event wheel 5\nwait seconds 0.5\nscreenshot "
            << file("offer_after_claim") << "\npress ShouldPlayTutorial:false\nquit 0\n";
    }
    launcher.Run(kLimit);
    for (int v : viewers) {
        EXPECT_EQ(launcher.Client(v).exitCode, 0) << launcher.Report();
        EXPECT_EQ(launcher.Client(v).Of("wheel").size(), 1u);
    }
    for (const std::string& f : files) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

}  // namespace
