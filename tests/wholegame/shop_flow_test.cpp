// The shop on real processes: screenshots of the weapon and gear tabs under a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

constexpr auto kLimit = 90s;

class ShopFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

// Kept beside the run (or in SHOP_SHOTS) to look at.
TEST_F(ShopFlow, TheWeaponAndGearTabsAreShotAtBothSizes) {
    const char* env = std::getenv("SHOP_SHOTS");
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
    const std::string dir =
        env ? std::string(env) : (std::filesystem::temp_directory_path() / "shop_shots").string();
    std::filesystem::create_directories(dir);
    std::vector<int> viewers;
    std::vector<std::string> files;
    for (const Shot& s : shots) {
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
        bool inShop = false;
        for (const auto& e : c.Of("scene")) inShop = inShop || e["name"] == "Shop";
        EXPECT_TRUE(inShop) << c.log;
    }
}

}  // namespace
