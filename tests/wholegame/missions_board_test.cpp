// The main menu's mission board over real processes: a player claims a completed contract
// and skips one in progress for a video, each once, and the saved profile shows both.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DailyMission.h"
#include "core/DateTime.h"
#include "platform/store/prefs.h"
#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientResult;
using wholegame::ClientSpec;

constexpr auto kLimit = 90s;
constexpr int kSeed = 11;

// A new player's first visit: past the offers, so the next visit opens on the board.
constexpr const char* kFirstVisit =
    "wait scene MainMenu 30\n"
    "wait seconds 2\n"
    "press ShouldPlayTutorial:false\n"
    "press CloseFreeLootOffer\n"
    "wait seconds 1\n"
    "quit 0\n";

// The second visit: the claim of slot 0, then the skip of slot 1 for a video (its shade
// covers the board and the skip dialog while it plays); `shot` takes pictures on the way.
std::string SecondVisit(const std::string& shot = "", const std::string& claimedShot = "",
                        const std::string& then = "quit 0\n") {
    return "wait scene MainMenu 30\n"
           "wait seconds 2\n"
           "press CloseFreeLootOffer\n"
           "wait seconds 0.5\n" +
           shot +
           "press-object Mission 0\n"
           "wait seconds 2\n" +
           claimedShot +
           "press-object SkipMission 1\n"
           "wait seconds 0.5\n"
           "press SkipMission\n"
           "wait event video zone=skipMission 15\n"
           "wait seconds 1\n" +
           then;
}

// On into a deathmatch of one's own and its pause panel, with the contract cards beside it.
std::string PauseShot(const std::string& file) {
    return "press ConnectToMaster\n"
           "wait scene RoomBrowser 30\n"
           "press OpenCustomPanel\n"
           "press CreateModesDrop\n"
           "press \"Item 1: Deathmatch\"\n"
           "press Arena\n"
           "press CreateCustomRoom\n"
           "wait event lobby mode=1 30\n"
           "press SelectTeam:-1\n"
           "wait event spawn 10\n"
           "wait seconds 1\n"
           "press Pause\n"
           "wait seconds 1.5\n"
           "screenshot " +
           file +
           "\n"
           "quit 0\n";
}

DailyMission& SlotOf(PlayerData& p, int i) {
    return (*p.m_DailyMission)[static_cast<std::size_t>(i)];
}

// Slots 0 and 2 complete and slot 1 part way, as matches would have left them; the one
// clean-up of an installation's missions is behind it.
PlayerData Progressed(const ClientResult& c) {
    std::optional<PlayerData> p = wholegame::ReadSaved(c).profile;
    EXPECT_TRUE(p && p->m_DailyMission);
    PlayerData out = p.value_or(PlayerData{});
    if (!out.m_DailyMission) return out;
    DailyMission& done = SlotOf(out, 0);
    done.m_CompleteAmount = done.CurrentMission->m_CompleteAmount;
    SlotOf(out, 1).m_CompleteAmount = 1;
    DailyMission& alsoDone = SlotOf(out, 2);
    alsoDone.m_CompleteAmount = alsoDone.CurrentMission->m_CompleteAmount;
    store::Prefs::Open(c.dataDir);
    store::Prefs::SetString("Save", out.ToJsonText());
    store::Prefs::SetInt("Clean", 999);
    store::Prefs::Save();
    store::Prefs::OpenInMemory();
    return out;
}

using MissionsBoard = wholegame::MatchRun;

TEST_F(MissionsBoard, AClaimPaysOnceAndAVideoSkipDealsTheSlotANewContractOnce) {
    ClientSpec spec = ClientSpec::Guest(kFirstVisit, kSeed);
    spec.args = {"--ads", "watch=1"};
    const int c = launcher.AddClient(spec);
    launcher.Run(kLimit);
    ASSERT_EQ(launcher.Client(c).exitCode, 0) << launcher.Report();
    const PlayerData before = Progressed(launcher.Client(c));
    ASSERT_TRUE(before.m_DailyMission);
    const Mission claimed = *(*before.m_DailyMission)[0].CurrentMission;

    std::ofstream(launcher.Client(c).scriptPath, std::ios::trunc) << SecondVisit();
    launcher.Run(kLimit);
    const ClientResult& r = launcher.Client(c);
    ASSERT_EQ(r.exitCode, 0) << launcher.Report();
    std::vector<std::string> videos;
    for (const auto& e : r.Of("video"))
        videos.push_back(e["zone"].get<std::string>() + ":" + e["result"].get<std::string>());
    EXPECT_EQ(videos, std::vector<std::string>{"skipMission:rewarded"});

    std::optional<PlayerData> after = wholegame::ReadSaved(r).profile;
    ASSERT_TRUE(after && after->m_DailyMission);
    // The claim: paid once in its currency, cooling down from the server's time.
    const bool coins = claimed.m_RewardType == MoneyType::Coin;
    EXPECT_EQ(after->m_CoinsCount, before.m_CoinsCount + (coins ? claimed.m_RewardAmount : 0));
    EXPECT_EQ(after->m_GemsCount, before.m_GemsCount + (coins ? 0 : claimed.m_RewardAmount));
    EXPECT_TRUE(DateTime::Parse(SlotOf(*after, 0).m_CompleteTime)) << "claimed on the clock";
    EXPECT_EQ(SlotOf(*after, 0).CurrentMission, claimed);
    // The skip: slot 1 starts over on a mission of its class; slot 2, complete too, waits
    // for a claim of its own.
    const DailyMission& skipped = SlotOf(*after, 1);
    ASSERT_TRUE(skipped.CurrentMission);
    EXPECT_EQ(skipped.CurrentMission->m_Class, 1);
    EXPECT_EQ(skipped.m_CompleteAmount, 0.0f);
    EXPECT_TRUE(skipped.m_CompleteTime.empty());
    EXPECT_EQ(SlotOf(*after, 2), (*before.m_DailyMission)[2]);
}

// The menu's board as drawn at both sizes, before and after the claim, and the pause
// panel's in a match after it, in MISSION_SHOTS when set (else the run's folder, kept with
// WHOLEGAME_KEEP=1).
TEST_F(MissionsBoard, TheBoardIsShotAtBothSizes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const char* env = std::getenv("MISSION_SHOTS");
    std::vector<std::string> files;
    std::vector<int> viewers;
    for (const char* size : {"1280x720", "1920x1080"}) {
        ClientSpec spec = ClientSpec::Guest(kFirstVisit, kSeed);
        spec.windowed = true;
        spec.args = {"--window", size, "--ads", "watch=1"};
        viewers.push_back(launcher.AddClient(spec));
    }
    launcher.Run(kLimit);
    for (int v : viewers) {
        const ClientResult& c = launcher.Client(v);
        ASSERT_EQ(c.exitCode, 0) << launcher.Report();
        Progressed(c);
        const std::string dir =
            env ? std::string(env) : std::filesystem::path(c.dataDir).parent_path().string();
        const std::string size = v == viewers[0] ? "1280x720" : "1920x1080";
        const std::string board = dir + "/menu_board_" + size + ".png";
        const std::string claimed = dir + "/menu_board_claimed_" + size + ".png";
        const std::string pause = dir + "/pause_board_" + size + ".png";
        files.insert(files.end(), {board, claimed, pause});
        std::ofstream(c.scriptPath, std::ios::trunc) << SecondVisit(
            "screenshot " + board + "\n", "screenshot " + claimed + "\n", PauseShot(pause));
    }
    launcher.Run(kLimit);
    for (int v : viewers) EXPECT_EQ(launcher.Client(v).exitCode, 0) << launcher.Report();
    for (const std::string& f : files) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

}  // namespace
