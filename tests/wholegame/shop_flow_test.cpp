// The shop on real processes: a purchase kept across start-ups and on gamehost, the way to
// the loot scene, and screenshots of the weapon and gear tabs under a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/wholegame/account_record.h"
#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

// The longest script here, the buyer's first, may wait up to 70 seconds in all: 42 to reach the
// shop, 25 for its five events and 3 at the end. This limit leaves room above that.
constexpr auto kLimit = 90s;

// The AK47's row of our Weapons.csv: bought for 1800 coins, levels 1 to 3 for 250, 375, 500.
constexpr int kAK47 = 2;
// Enough for everything the buyer does over both runs: 1800 + 250 + 375 + 500 = 2925, which leaves
// 2075.
constexpr int kStartCoins = 5000;
// 5000 - 2425 = 2575. The third level's 500 is left out because it is bought only in the second
// run.
constexpr int kAfterFirstRun = kStartCoins - 1800 - 250 - 375;

// Unlike MatchRunOf, this fixture does not skip a build without the in-match lobby: these scripts
// stay in the menu, shop and loot scenes and never spawn. gtest builds a new fixture for each
// test, so no launcher or client list is shared between them.
class ShopFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no client is launched when
        // the servers did not start.
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

TEST_F(ShopFlow, ABoughtUpgradedAndEquippedWeaponIsKeptAcrossStartUpsAndOnGamehost) {
    const std::string id = "buyer";
    // The account must be on gamehost before the client signs in under the same id, or the
    // purchases would not start from the 5000 coins the sums below count on.
    ASSERT_EQ(
        launcher.RunHost({"raw-record", id, wholegame::AccountRecord(id, kStartCoins, 50)}).first,
        0);
    // Used by both runs of the buyer. It has no presses for the tutorial or free box offers, which
    // the guest scripts in this file do have to close.
    const char* const kToShop =
        "wait scene MainMenu 30\n"
        "wait seconds 1.5\n"
        "press OpenShop\n"
        "wait scene Shop 10\n"
        "wait seconds 0.5\n";
    const int buyer = launcher.AddClient(ClientSpec::SignedIn(
        id, std::string(kToShop) +
                "press 2\n"
                "press BuyButtonClicked\n"
                "wait event purchase kind=weapon id=2 5\n"
                "press UpgradeButtonClicked\n"
                "wait event purchase kind=upgrade id=2 5\n"
                "press UpgradeButtonClicked\n"
                "wait event purchase kind=upgrade id=2 5\n"
                // Buying put it into its class; the M4A back in, then the AK47 again.
                "press 0\n"
                "press EquipButtonClicked\n"
                "wait event equip class=Primary id=0 5\n"
                "press 2\n"
                "press EquipButtonClicked\n"
                "wait event equip class=Primary id=2 5\n"
                // The account update is on its way; give it time to land.
                "wait seconds 3\n"
                "quit 0\n"));
    launcher.Run(kLimit);
    // Held by reference because the checks after the second run read the exit code, events and
    // saved profile through it again.
    const auto& c = launcher.Client(buyer);
    ASSERT_EQ(c.exitCode, 0) << launcher.Report();
    const auto purchases = c.Of("purchase");
    // Fatal on purpose: the loop below indexes three prices by the purchase's position, so a
    // fourth event would read past the array.
    ASSERT_EQ(purchases.size(), 3u);
    const int prices[] = {1800, 250, 375};
    for (std::size_t i = 0; i < purchases.size(); ++i) {
        EXPECT_EQ(purchases[i]["price"], prices[i]) << i;
        EXPECT_EQ(purchases[i]["currency"], "coins") << i;
    }

    // Asks gamehost for its own copy of the account, so these checks do not depend on what the
    // client logged or saved.
    auto [code, text] = launcher.RunHost({"record", id});
    ASSERT_EQ(code, 0) << text;
    auto record = nlohmann::json::parse(text);
    EXPECT_EQ(wholegame::RecordNumber(record, "Coins"), kAfterFirstRun);
    const std::vector<int> owned = wholegame::RecordList(record, "Weapons");
    EXPECT_NE(std::find(owned.begin(), owned.end(), kAK47), owned.end()) << text;
    // Upgrades is indexed by weapon id, so it needs at least three entries before entry 2 can be
    // read on the next line.
    ASSERT_GT(wholegame::RecordList(record, "Upgrades").size(), std::size_t{kAK47}) << text;
    EXPECT_EQ(wholegame::RecordList(record, "Upgrades")[kAK47], 2);
    // The Primary weapon is the first entry. The script put id 0 there and then id 2 again, so
    // this shows that the last equip won, not merely that buying equipped it.
    EXPECT_EQ(wholegame::RecordList(record, "CurrentWeapons").front(), kAK47);

    // A second process: the weapon is still owned at level 2 (its next level costs 500),
    // still equipped, and the balances on the device and on gamehost agree.
    std::ofstream(c.scriptPath, std::ios::trunc) << kToShop
                                                 << "press 2\n"
                                                    "press UpgradeButtonClicked\n"
                                                    "wait event purchase kind=upgrade id=2 5\n"
                                                    "wait seconds 3\n"
                                                    "quit 0\n";
    // Runs the same client again with its rewritten script, against the servers that are still up.
    launcher.Run(kLimit);
    ASSERT_EQ(c.exitCode, 0) << launcher.Report();
    // This start-up's one purchase: the third level.
    const auto again = c.Of("purchase");
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back()["kind"], "upgrade");
    // The price shows which level was remembered: a weapon back at level 0 would have cost 250 and
    // one at level 1 375.
    EXPECT_EQ(again.back()["price"], 500);
    const auto profile = wholegame::ReadSaved(c).profile;
    ASSERT_TRUE(profile.has_value());
    // 2575 - 500 = 2075 in the profile saved on the device.
    EXPECT_EQ(profile->m_CoinsCount, kAfterFirstRun - 500);
    ASSERT_TRUE(profile->m_WeaponIDs.has_value());
    EXPECT_EQ(profile->m_WeaponIDs->front(), kAK47);
    ASSERT_TRUE(profile->m_WeaponUpgrades.has_value());
    EXPECT_EQ((*profile->m_WeaponUpgrades)[kAK47], 3);
    // Assigns a new exit code and text to the pair unpacked earlier, so the first run's record is
    // not compared by mistake.
    std::tie(code, text) = launcher.RunHost({"record", id});
    ASSERT_EQ(code, 0) << text;
    record = nlohmann::json::parse(text);
    // With the device's coins already checked against 2075, equality here fixes gamehost's figure
    // too. Gems are compared only between the two sides.
    EXPECT_EQ(wholegame::RecordNumber(record, "Coins"), profile->m_CoinsCount);
    EXPECT_EQ(wholegame::RecordNumber(record, "Gems"), profile->m_GemsCount);
}

TEST_F(ShopFlow, TheOpenBoxButtonOfAnUnownedItemLeadsToTheLegendaryBox) {
    const int c =
        launcher.AddClient(ClientSpec::Guest("wait scene MainMenu 30\n"
                                             "wait seconds 1.5\n"
                                             "press ShouldPlayTutorial:false\n"
                                             "press CloseFreeLootOffer\n"
                                             "press OpenShop\n"
                                             "wait scene Shop 10\n"
                                             "wait seconds 0.5\n"
                                             "press ChangeTab:1\n"
                                             "press ChangeGearsClass:0\n"
                                             "press OpenLootBox\n"
                                             "wait scene Chest_Menu 10\n"
                                             "wait seconds 1\n"
                                             // The box on show is the legendary one.
                                             "press TapLoot:2\n"
                                             "wait seconds 0.5\n"
                                             "quit 0\n"));
    launcher.Run(kLimit);
    // The script does the checking: it has to get through its wait for Chest_Menu and the tap on
    // box 2 to reach its quit with 0.
    EXPECT_EQ(launcher.Client(c).exitCode, 0) << launcher.Report();
}

// Kept beside the run (or in SHOP_SHOTS) to look at.
TEST_F(ShopFlow, TheWeaponAndGearTabsAreShotAtBothSizes) {
    const char* env = std::getenv("SHOP_SHOTS");
    // One picture: the file's base name, the window size, and the script lines that bring up the
    // tab. Those lines must end in a newline, since another command is appended straight after
    // them.
    struct Shot {
        const char* name;
        const char* window;
        const char* open;
    };
    const Shot shots[] = {
        {"shop_weapons_1280x720", "1280x720", "press ChangeWeaponClass:0\n"},
        {"shop_weapons_1920x1080", "1920x1080", "press ChangeWeaponClass:4\n"},
        {"shop_gear_1280x720", "1280x720", "press ChangeTab:1\npress ChangeGearsClass:1\n"},
        {"shop_gear_1920x1080", "1920x1080", "press ChangeTab:1\n"},
    };
    // A folder of this process's own: other checkouts may run the same test meanwhile.
    const std::string dir =
        env ? std::string(env)
            : (std::filesystem::temp_directory_path() / ("shop_shots-" + std::to_string(getpid())))
                  .string();
    std::filesystem::create_directories(dir);
    std::vector<int> viewers;
    // Filled in step with viewers: files[v] is the picture of client viewers[v].
    std::vector<std::string> files;
    for (const Shot& s : shots) {
        // There is no quit in this script. The frame count given below ends the client, and the
        // long last wait keeps the shop open until then.
        ClientSpec spec = ClientSpec::Guest(std::string("wait scene MainMenu 30\n"
                                                        "wait seconds 1.5\n"
                                                        "press ShouldPlayTutorial:false\n"
                                                        "press CloseFreeLootOffer\n"
                                                        "press OpenShop\n"
                                                        "wait scene Shop 10\n"
                                                        "wait seconds 0.5\n") +
                                            s.open + "wait seconds 60\n");
        spec.windowed = true;
        files.push_back(dir + "/" + s.name + ".png");
        // With SHOP_SHOTS set the folder outlives the run, and an old picture would satisfy the
        // existence check below.
        std::filesystem::remove(files.back());
        // About ten seconds at 60 frames a second: the menu, the click's second, the shop.
        spec.args = {"--window", s.window, "--frames", "600", "--screenshot", files.back()};
        viewers.push_back(launcher.AddClient(spec));
    }
    launcher.Run(kLimit);
    for (std::size_t v = 0; v < viewers.size(); ++v) {
        const auto& c = launcher.Client(viewers[v]);
        EXPECT_EQ(c.exitCode, 0) << launcher.Report();
        EXPECT_NE(c.log.find("Screenshot written"), std::string::npos) << c.log;
        EXPECT_TRUE(std::filesystem::exists(files[v])) << files[v];
        // Looks through all the scene events, because a picture is written even if the client
        // never left the menu.
        bool inShop = false;
        for (const auto& e : c.Of("scene")) inShop = inShop || e["name"] == "Shop";
        EXPECT_TRUE(inShop) << c.log;
    }
}

}  // namespace
