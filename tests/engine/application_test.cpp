/*
 * Checks the engine's device and application services: the stored device id, the delivery of pause
 * and resume to components, the check of link texts and the record of opened links. Tests that
 * touch engine state hold a TestWorld, and Runtime::Reset stands in for a restart of the process:
 * what lives in memory goes, what is in the data folder stays.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using namespace engine;

TEST(DeviceTest, IdentifierIsStableAndKeptInTheDataFolder) {
    TestWorld world;
    std::string id = Device::UniqueIdentifier();
    // The id has to exist before the file is read, since asking for it is what makes sure it is
    // stored.
    EXPECT_EQ(id.size(), 32u);
    std::ifstream in(std::filesystem::path(world.DataDir()) / "device_id");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
    Runtime::Get().Reset();  // a new process reads the same file
    EXPECT_EQ(Device::UniqueIdentifier(), id);
}

TEST(ApplicationTest, PauseReachesAwokenComponentsOfActiveObjects) {
    TestWorld world;
    struct Pausable : Component {
        std::string log;
        // Writes one letter per call, so the log shows the order of the calls as well as their
        // number.
        void OnApplicationPause(bool paused) override { log += paused ? "P" : "R"; }
    };
    auto* active = GameObject::Create("A")->AddComponent<Pausable>();
    auto* hidden = GameObject::Create("B");
    auto* asleep = hidden->AddComponent<Pausable>();
    // B is hidden before the first pause, so its component must hear of neither the pause nor the
    // resume.
    hidden->SetActive(false);
    Runtime::Get().SetApplicationPaused(true);
    Runtime::Get().SetApplicationPaused(false);
    EXPECT_EQ(active->log, "PR");
    EXPECT_EQ(asleep->log, "");
}

TEST(ApplicationTest, WellFormedAbsoluteUris) {
    struct Case {
        const char* text;
        bool ok;
    };
    // A link needs a scheme that starts with a letter, followed by a colon. That refuses a bare
    // host, an empty scheme and "1http"; a blank inside the text is refused too.
    for (const Case& c : {Case{"https://example.com/a", true}, Case{"market://details?id=x", true},
                          Case{"mailto:someone@example.com", true}, Case{"example.com", false},
                          Case{"://nothing", false}, Case{"http://a b", false}, Case{"", false},
                          Case{"1http://x", false}}) {
        EXPECT_EQ(Application::IsWellFormedAbsoluteUri(c.text), c.ok) << c.text;
    }
}

TEST(ApplicationTest, OpenedUrlsAreRecordedAndResetClearsThem) {
    TestWorld world;
    // Under test the link is recorded and logged, which lets a test check it without a browser.
    Application::OpenURL("market://details?id=game");
    ASSERT_EQ(Application::OpenedURLs().size(), 1u);
    EXPECT_TRUE(Log::Contains("market://details?id=game"));
    Runtime::Get().Reset();
    EXPECT_TRUE(Application::OpenedURLs().empty());
}
