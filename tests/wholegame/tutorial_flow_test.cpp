// The offline tutorial on real processes: a new player takes it from the main menu's offer,
// once with the keyboard and once by touch alone, and ends in the room browser with the
// tutorial saved as played.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/InventoryController.h"
#include "core/PlayerData.h"
#include "platform/store/prefs.h"
#include "tests/wholegame/launcher.h"

namespace {

using namespace std::chrono_literals;
using wholegame::ClientSpec;
using wholegame::Launcher;

constexpr auto kLimit = 120s;

// Both input scripts start with this. The number ending a scene or event wait is its limit in
// seconds, while "wait seconds" is a plain pause. Ending on step=move keeps the first input from
// being sent before the tutorial asks for it.
const char* const kEnter =
    "wait scene MainMenu 30\n"
    "wait seconds 1.5\n"
    "press ShouldPlayTutorial:true\n"
    "wait scene Tutorial 10\n"
    "wait event tutorial step=move 5\n";

// Shared ending. It picks up at step=shop, so the input script put before it must get through all
// the earlier steps.
const char* const kLeave =
    "wait event tutorial step=shop 10\n"
    "press OpenShop\n"
    "press BuyWeapon\n"
    "wait event tutorial step=bought 5\n"
    "wait seconds 1\n"
    "press TutorialDone\n"
    "wait scene RoomBrowser 20\n"
    "quit 0\n";

// A key put down stays down until its own "up" line, hence the pairs around each one-second hold.
// Input for a later step follows the wait for that step.
const char* const kKeyboard =
    "key W down\n"
    "wait seconds 1\n"
    "key W up\n"
    "wait event tutorial step=aim 10\n"
    "look 40 0\n"
    "wait event tutorial step=shoot 10\n"
    "key Mouse0 down\n"
    "wait seconds 1\n"
    "key Mouse0 up\n"
    "tap Space\n"
    "tap R\n"
    "wait event tutorial step=grenade 10\n"
    "tap G\n"
    "wait event tutorial step=switch 10\n"
    "tap Alpha2\n"
    "wait seconds 0.5\n"
    "tap Alpha1\n";

// There is no look line and no wait for step=aim here: the one drag has to carry the client
// through to step=shoot, though the test still expects "aim" in the log.
const char* const kTouch =
    "drag Joystick 0 120 2\n"
    "wait event tutorial step=shoot 15\n"
    "press Fire\n"
    "press Jump\n"
    "press Reload\n"
    "wait event tutorial step=grenade 10\n"
    "press TakeGranade\n"
    "wait event tutorial step=switch 10\n"
    "press SwitchWeapon:1\n";

// Keeps log order and repeats, so the test can count a step as well as look for it.
std::vector<std::string> Steps(const wholegame::ClientResult& c) {
    std::vector<std::string> out;
    for (const auto& e : c.Of("tutorial")) out.push_back(e["step"]);
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class TutorialFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

TEST_F(TutorialFlow, ANewPlayerTakesItWithKeysAndByTouchAndEndsInTheRoomBrowser) {
    const int keys =
        launcher.AddClient(ClientSpec::Guest(std::string(kEnter) + kKeyboard + kLeave));
    ClientSpec touchSpec = ClientSpec::Guest(std::string(kEnter) + kTouch + kLeave);
    touchSpec.args = {"--mouse-as-touch"};
    const int touch = launcher.AddClient(touchSpec);
    launcher.Run(kLimit);

    for (int i : {keys, touch}) {
        SCOPED_TRACE(i == keys ? "keyboard" : "touch");
        const auto& c = launcher.Client(i);
        ASSERT_EQ(c.exitCode, 0) << launcher.Report();
        const std::vector<std::string> steps = Steps(c);
        for (const char* s : {"move", "aim", "shoot", "grenade", "grenade-thrown", "switch",
                              "weapon:1", "locked", "shop", "shop-open", "bought", "done"})
            EXPECT_TRUE(Has(steps, s)) << s;
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "connect"), 1);
        EXPECT_EQ(c.Of("explosion").size(), 1u) << "the one grenade burst";
        std::vector<std::string> scenes;
        for (const auto& e : c.Of("scene")) scenes.push_back(e["name"]);
        // The size is unsigned, so with fewer than two scenes the subtraction below would wrap
        // round to a huge index.
        ASSERT_GE(scenes.size(), 2u);
        EXPECT_EQ(scenes[scenes.size() - 2], "Tutorial");
        EXPECT_EQ(scenes.back(), "RoomBrowser");

        // Prefs is one store for the whole test process, so it is pointed at each client's folder
        // in turn, after that client has ended.
        store::Prefs::Open(c.dataDir);
        const auto profile =
            PlayerData::FromJsonText(store::Prefs::GetString(InventoryController::kSaveKey));
        // Done before the assertions, since a failed ASSERT returns at once and would leave Prefs
        // open on the client's folder.
        store::Prefs::OpenInMemory();
        ASSERT_TRUE(profile);
        EXPECT_TRUE(profile->m_HasPlayedTutorial);
        // Checked both ways: the keyboard client must have saved false and the touch client true.
        EXPECT_EQ(profile->m_IsTouchInput, i == touch);
    }
}

}  // namespace
