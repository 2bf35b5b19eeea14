// `walk X Z` in a loopback room: the own body turns to the point through mouse motion and
// goes there on the stick, and a walk that stops short fails naming where it stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/script/script_runner.h"
#include "tests/support/test_world.h"

namespace {

using script::ScriptRunner;

// A player's body as far as walking goes: the mouse turns it, the stick moves it forward at
// ten units a second, and nothing lets it past z = `wall`.
class Walker : public engine::Component {
public:
    void Update() override {
        yaw += input::Input::GetAxis("Mouse X") * 0.7f;
        transform().SetEulerAngles({0, yaw, 0});
        const float step = input::Input::GetAxis("Vertical") * 10 * engine::Time::DeltaTime();
        engine::Vector3 at = transform().Position() + transform().Forward() * step;
        at.z = std::min(at.z, wall);
        transform().SetPosition(at);
    }
    float yaw = 0;
    float wall = 1e9f;
};

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::StartCapture();
        engine::SceneManager::Register("Map", [] {});
        engine::Templates::Register("NetPlayer", [] {
            auto* go = engine::GameObject::Create("NetPlayer");
            go->SetTag("NetPlayer");
            go->AddComponent<net::NetworkView>();
            return go;
        });
        net::Network::SetAutoJoinLobby(false);
        ASSERT_TRUE(net::Network::ConnectUsingSettings("1.0"));
        world.Step(2);
        ASSERT_TRUE(net::Network::GetClient().JoinOrCreateRoom("R", {}));
        world.Step(2);
        net::Network::LoadLevel("Map");
        world.Step(2);
        net::Network::SetMessageQueueRunning(true);
        world.Step();
        body = net::Network::Instantiate("NetPlayer", {0, 0, 0}, {});
        ASSERT_NE(body, nullptr);
        walker = body->AddComponent<Walker>();
        engine::GameObject* camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        camera->transform().SetParent(&body->transform(), false);
        camera->transform().SetLocalPosition({0, 1.6f, 0});
    }
    void TearDown() override {
        input::InputFeed::ReleaseAll();
        engine::Log::StopCapture();
    }
    void Run(const std::string& script, int frames) {
        std::string error;
        ASSERT_TRUE(runner.LoadText("walk.txt", script, &error)) << error;
        runner.Start();
        world.Step(frames);
    }
    std::string LastLog() const {
        return engine::Log::Captured().empty() ? "" : engine::Log::Captured().back().text;
    }

    TestWorld world;
    engine::GameObject* body = nullptr;
    Walker* walker = nullptr;
    ScriptRunner runner;
};

TEST_F(WalkTest, TurnsAndWalksToEachPointInTurnAndLetsTheStickGo) {
    // Behind and to the left first: it turns round before it walks.
    Run("walk -6 -8\nwalk 3 4\nquit 0\n", 600);
    ASSERT_EQ(runner.ExitCode(), 0) << LastLog();
    const engine::Vector3 at = body->transform().Position();
    EXPECT_NEAR(at.x, 3, 0.25);
    EXPECT_NEAR(at.z, 4, 0.25);
    EXPECT_EQ(input::Input::GetAxis("Vertical"), 0) << "standing still once there";
}

TEST_F(WalkTest, AWalkThatComesNoNearerFailsAndSaysWhereItStopped) {
    walker->wall = 5;
    Run("walk 0 10 20\nquit 0\n", 400);
    EXPECT_EQ(runner.ExitCode(), ScriptRunner::kExitFailed);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "walk.txt:1")) << LastLog();
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "stopped at 0 5")) << LastLog();
    EXPECT_EQ(input::Input::GetAxis("Vertical"), 0);
}

TEST_F(WalkTest, AWalkNeedsTwoNumbersAndAPositiveTimeOut) {
    for (const char* line : {"walk 1", "walk a 2", "walk 1 2 0", "walk 1 2 3 4"}) {
        std::string error;
        EXPECT_FALSE(runner.LoadText("walk.txt", line, &error)) << line;
        EXPECT_NE(error.find("walk X Z [TIMEOUT_S]"), std::string::npos) << error;
    }
}

}  // namespace
