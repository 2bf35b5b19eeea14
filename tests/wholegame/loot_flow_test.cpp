// Loot on real processes: a box and a key bought in the main menu, opened in "Chest_Menu"
// and every card turned; the cards kept across start-ups and on gamehost, also when the
// game is killed between the box being used and the cards being credited.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::AccountRecord;
using wholegame::ClientSpec;
using wholegame::Launcher;
using wholegame::ReadSaved;
using wholegame::RecordList;
using wholegame::RecordNumber;

constexpr auto kLimit = 90s;
// Our Other.csv: the legendary box costs 1000 coins, its key 20 gems.
constexpr int kCoins = 5000, kGems = 100;
constexpr int kBoxPrice = 1000, kKeyPrice = 20;

// From the main menu: the legendary page, a box and a key, the opening, the box tapped.
const std::string kBuyAndOpen =
    "wait scene MainMenu 30\n"
    "wait seconds 1.5\n"
    "press OpenLootInfoPanel:0\n"
    "press ShowLootPage:2\n"
    "press BuyLoot:0\n"
    "wait event purchase kind=box id=2 5\n"
    "press BuyLoot:1\n"
    "wait event purchase kind=key id=2 5\n"
    "press OpenLoot\n"
    "wait scene Chest_Menu 10\n"
    "wait seconds 1.5\n"
    "press TapLoot:2\n"
    "wait event loot-open rarity=2 5\n";
const std::string kStartAndQuit = "wait scene MainMenu 30\nwait seconds 2\nquit 0\n";

const std::vector<int>* OwnedOf(const PlayerData& p, int category) {
    switch (category) {
        case 1:
            return p.m_BoughtSkins ? &*p.m_BoughtSkins : nullptr;
        case 2:
            return p.m_HeadGear ? &*p.m_HeadGear : nullptr;
        case 3:
            return p.m_BodyGear ? &*p.m_BodyGear : nullptr;
        case 4:
            return p.m_FootGear ? &*p.m_FootGear : nullptr;
        default:
            return nullptr;
    }
}

// Every card ("category_index,...") of the opening is in the profile's owned lists.
void ExpectOwned(const PlayerData& p, const nlohmann::json& cards) {
    const std::vector<std::string> each = GameProps::StringToStringList(cards.get<std::string>());
    ASSERT_EQ(each.size(), 3u) << cards.dump();
    for (const std::string& c : each) {
        const std::size_t cut = c.find('_');
        ASSERT_NE(cut, std::string::npos) << c;
        const std::vector<int>* owned = OwnedOf(p, std::stoi(c.substr(0, cut)));
        ASSERT_NE(owned, nullptr) << c;
        EXPECT_NE(std::find(owned->begin(), owned->end(), std::stoi(c.substr(cut + 1))),
                  owned->end())
            << c;
    }
}

// The device and gamehost agree on the balances, the owned items and the boxes.
void ExpectSameAsHost(Launcher& launcher, const std::string& id, const PlayerData& p) {
    auto [code, text] = launcher.RunHost({"record", id});
    ASSERT_EQ(code, 0) << text;
    const auto record = nlohmann::json::parse(text);
    EXPECT_EQ(RecordNumber(record, "Coins"), p.m_CoinsCount);
    EXPECT_EQ(RecordNumber(record, "Gems"), p.m_GemsCount);
    EXPECT_EQ(RecordList(record, "Skins"), p.m_BoughtSkins.value_or(std::vector<int>{}));
    EXPECT_EQ(RecordList(record, "HeadGear"), p.m_HeadGear.value_or(std::vector<int>{}));
    EXPECT_EQ(RecordList(record, "BodyGear"), p.m_BodyGear.value_or(std::vector<int>{}));
    EXPECT_EQ(RecordList(record, "FootGear"), p.m_FootGear.value_or(std::vector<int>{}));
    EXPECT_EQ(record["Loots"], p.m_Loots.value_or(""));
}

class LootFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        // A second start-up comes more than a second after the first one's last status.
        launcher.hostOptions = {"--online-window", "1"};
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

TEST_F(LootFlow, ABoughtBoxIsOpenedAndItsCardsAreKeptAcrossStartUpsAndOnGamehost) {
    const std::string id = "opener";
    ASSERT_EQ(launcher.RunHost({"raw-record", id, AccountRecord(id, kCoins, kGems)}).first, 0);
    const int c =
        launcher.AddClient(ClientSpec::SignedIn(id, kBuyAndOpen + "wait seconds 3.5\n"
                                                                  "press TapCard:0\n"
                                                                  "press TapCard:1\n"
                                                                  "press TapCard:2\n"
                                                                  "wait event loot rarity=2 5\n"
                                                                  "wait seconds 2\n"
                                                                  "quit 0\n"));
    launcher.Run(kLimit);
    const auto& client = launcher.Client(c);
    ASSERT_EQ(client.exitCode, 0) << launcher.Report();
    const auto opened = client.Of("loot-open");
    ASSERT_EQ(opened.size(), 1u);
    const auto loot = client.Of("loot");
    ASSERT_EQ(loot.size(), 1u);
    const int items = loot[0]["items"].get<int>(), duplicates = loot[0]["duplicates"].get<int>();
    EXPECT_EQ(items + duplicates, 3);

    auto saved = ReadSaved(client);
    ASSERT_TRUE(saved.profile.has_value());
    EXPECT_FALSE(saved.pendingLoot.has_value()) << *saved.pendingLoot;
    ExpectOwned(*saved.profile, opened[0]["cards"]);
    // Paid for, used up; duplicates only ever add.
    EXPECT_EQ(saved.profile->m_Loots, "0,0,0,0,0,0");
    EXPECT_GE(saved.profile->m_CoinsCount, kCoins - kBoxPrice);
    EXPECT_GE(saved.profile->m_GemsCount, kGems - kKeyPrice);
    if (duplicates == 0) {
        EXPECT_EQ(saved.profile->m_CoinsCount, kCoins - kBoxPrice);
        EXPECT_EQ(saved.profile->m_GemsCount, kGems - kKeyPrice);
    }
    ExpectSameAsHost(launcher, id, *saved.profile);
    const PlayerData before = *saved.profile;

    std::ofstream(client.scriptPath, std::ios::trunc) << kStartAndQuit;
    launcher.Run(kLimit);
    ASSERT_EQ(client.exitCode, 0) << launcher.Report();
    saved = ReadSaved(client);
    ASSERT_TRUE(saved.profile.has_value());
    ExpectOwned(*saved.profile, opened[0]["cards"]);
    EXPECT_EQ(saved.profile->m_CoinsCount, before.m_CoinsCount);
    EXPECT_EQ(saved.profile->m_GemsCount, before.m_GemsCount);
    ExpectSameAsHost(launcher, id, *saved.profile);
}

TEST_F(LootFlow, AGameKilledBeforeItsCardsAreCreditedGetsThemAtTheNextStart) {
    const std::string id = "killed";
    ASSERT_EQ(launcher.RunHost({"raw-record", id, AccountRecord(id, kCoins, kGems)}).first, 0);
    // Left looking at the face-down cards until it is killed.
    const int c =
        launcher.AddClient(ClientSpec::SignedIn(id, kBuyAndOpen + "wait seconds 60\nquit 0\n"));
    bool killed = false;
    launcher.Run(kLimit, [&] {
        if (killed) return;
        for (const auto& e : launcher.EventsSoFar(c))
            if (e["ev"] == "loot-open") {
                launcher.KillClient(c);
                killed = true;
                return;
            }
    });
    const auto& client = launcher.Client(c);
    ASSERT_TRUE(killed) << launcher.Report();
    EXPECT_FALSE(client.exitCode.has_value());
    EXPECT_TRUE(client.Of("loot").empty());
    const auto opened = client.Of("loot-open");
    ASSERT_EQ(opened.size(), 1u);
    auto saved = ReadSaved(client);
    ASSERT_TRUE(saved.profile.has_value());
    // The box and key are gone and the three cards wait, all in the same save.
    EXPECT_EQ(saved.profile->m_Loots, "0,0,0,0,0,0");
    ASSERT_TRUE(saved.pendingLoot.has_value());
    EXPECT_EQ(std::count(saved.pendingLoot->begin(), saved.pendingLoot->end(), ','), 2)
        << *saved.pendingLoot;

    std::ofstream(client.scriptPath, std::ios::trunc) << kStartAndQuit;
    launcher.Run(kLimit);
    ASSERT_EQ(client.exitCode, 0) << launcher.Report();
    saved = ReadSaved(client);
    ASSERT_TRUE(saved.profile.has_value());
    EXPECT_FALSE(saved.pendingLoot.has_value()) << *saved.pendingLoot;
    ExpectOwned(*saved.profile, opened[0]["cards"]);
    EXPECT_GE(saved.profile->m_CoinsCount, kCoins - kBoxPrice);
    EXPECT_GE(saved.profile->m_GemsCount, kGems - kKeyPrice);
    ExpectSameAsHost(launcher, id, *saved.profile);
}

}  // namespace

namespace {

// Kept beside the run (or in LOOT_SHOTS) to look at: the main menu's info page, the box
// rattling, bursting open, and the turned cards beside the figure wearing what they hold.
TEST_F(LootFlow, TheOpeningIsShotAtBothSizes) {
    const char* env = std::getenv("LOOT_SHOTS");
    // A folder of this process's own: other checkouts may run the same test meanwhile.
    const std::string dir =
        env ? std::string(env)
            : (std::filesystem::temp_directory_path() / ("loot_shots-" + std::to_string(getpid())))
                  .string();
    std::filesystem::create_directories(dir);
    const char* const sizes[] = {"1280x720", "1920x1080"};
    const char* const moments[] = {"page", "box", "open", "cards"};
    std::vector<int> viewers;
    for (const char* size : sizes) {
        const auto shot = [&](const char* moment) {
            const std::string file = dir + "/loot_" + moment + "_" + size + ".png";
            std::filesystem::remove(file);
            return "screenshot " + file + "\n";
        };
        // A new player's 500 coins and 10 gems buy exactly an epic box and its key.
        ClientSpec spec = ClientSpec::Guest(
            "wait scene MainMenu 30\n"
            "wait seconds 1.5\n"
            "press ShouldPlayTutorial:false\n"
            "press CloseFreeLootOffer\n"
            "press OpenLootInfoPanel:0\n"
            "press ShowLootPage:1\n"
            "press BuyLoot:0\n"
            "press BuyLoot:1\n"
            "wait seconds 0.5\n" +
            shot("page") +
            "press OpenLoot\n"
            "wait scene Chest_Menu 10\n"
            "wait seconds 1.95\n" +
            shot("box") +
            "press TapLoot:1\n"
            "wait seconds 0.6\n" +
            shot("open") +
            "wait seconds 2.4\n"
            "press TapCard:0\n"
            "press TapCard:1\n"
            "wait seconds 1.7\n" +
            shot("cards") + "quit 0\n");
        spec.windowed = true;
        spec.args = {"--window", size};
        viewers.push_back(launcher.AddClient(spec));
    }
    launcher.Run(kLimit);
    for (std::size_t v = 0; v < viewers.size(); ++v) {
        const auto& c = launcher.Client(viewers[v]);
        if (c.log.find("no window") != std::string::npos) GTEST_SKIP() << "no display";
        EXPECT_EQ(c.exitCode, 0) << launcher.Report();
        for (const char* moment : moments) {
            const std::string file = dir + "/loot_" + moment + "_" + sizes[v] + ".png";
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        }
        EXPECT_EQ(c.Of("loot").size(), 1u) << c.log;
    }
}

}  // namespace
