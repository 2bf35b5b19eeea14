// `aim` against another client's body in a loopback room: the view turns onto it through
// mouse motion only, and a wall in between hides it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/net/scripted_peer.h"
#include "platform/physics/physics.h"
#include "platform/script/script_runner.h"
#include "tests/support/test_world.h"

namespace {

using script::ScriptRunner;

// A first-person look of its own scale, as the player's look would be.
class Look : public engine::Component {
public:
    void Update() override {
        // The factor is the look's own business: the script is never given it, so aiming has to
        // work from how far the view really turns.
        yaw += input::Input::GetAxis("Mouse X") * 0.7f;
        pitch += input::Input::GetAxis("Mouse Y") * 0.7f;
        // Pitch counts upwards as positive, while a positive turn about x tips the view down,
        // hence the minus sign.
        transform().SetEulerAngles({-pitch, yaw, 0});
    }
    float yaw = 0, pitch = 0;
};

class AimTest : public ::testing::Test {
protected:
    // Brings the client into a room with a level loaded, in the order the network needs: the level
    // and the body template are registered before they are used, and the steps between let each
    // request be answered. The test's own body is made last, at the origin, with the camera inside
    // it.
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
        Step(2);
        net::RoomOptions o;
        o.maxPlayers = 10;
        ASSERT_TRUE(net::Network::GetClient().JoinOrCreateRoom("R", o));
        Step(2);
        net::Network::LoadLevel("Map");
        Step(2);
        // Messages have to flow again after the level load, or the bodies of players who join
        // later would not appear here.
        net::Network::SetMessageQueueRunning(true);
        Step();
        camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        look = camera->AddComponent<Look>();
        // The own body holds the camera and must not hide anything.
        engine::GameObject* own = net::Network::Instantiate("NetPlayer", {0, 0, 0}, {});
        ASSERT_NE(own, nullptr);
        // The own collider surrounds the camera, so a sight line that did not skip it would be
        // blocked at once and every aim in these tests would fail.
        own->AddComponent<engine::BoxCollider>();
        camera->transform().SetParent(&own->transform(), false);
    }
    void TearDown() override { engine::Log::StopCapture(); }

    // The peer is pumped after each frame so both ends of the loopback move forward together.
    // Stepping the world alone would leave the peer's side of the exchange standing still.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.Step();
            if (peer) peer->Pump();
        }
    }

    // Another player whose body stands at `pos`; its actor number.
    int Join(engine::Vector3 pos) {
        peer = std::make_unique<net::ScriptedPeer>("P");
        // These checks are EXPECT and not ASSERT because a function that returns a value cannot
        // use ASSERT.
        EXPECT_TRUE(peer->Connect("loopback:", "1.0"));
        Step(2);
        EXPECT_TRUE(peer->JoinOrCreate("R"));
        Step(3);
        EXPECT_GT(peer->Net().Instantiate("NetPlayer", pos, {}), 0);
        Step(3);
        return peer->Net().LocalActor();
    }

    // May be called several times in a test: each call loads a new script into the same runner and
    // starts it from its first line. The view keeps the direction the previous script left it in.
    void Run(const std::string& script, int frames) {
        std::string error;
        ASSERT_TRUE(runner.LoadText("aim.txt", script, &error)) << error;
        runner.Start();
        Step(frames);
    }

    // Members are destroyed from the last to the first, so the runner and the peer go before the
    // world they work in.
    TestWorld world;
    std::unique_ptr<net::ScriptedPeer> peer;
    engine::GameObject* camera = nullptr;
    Look* look = nullptr;
    ScriptRunner runner;
};

TEST_F(AimTest, TurnsTheViewOntoTheNearestOtherPlayerAndByActorNumber) {
    const int actor = Join({10, 5, 10});
    // The look in between turns the view away, so the second aim has to find the player again by
    // number instead of passing because the view was already there.
    Run("aim nearest\nlook 90 0\naim " + std::to_string(actor) + "\nquit 0\n", 200);
    ASSERT_EQ(runner.ExitCode(), 0)
        << (engine::Log::Captured().empty() ? "" : engine::Log::Captured().back().text);
    // The player is 5 up and sqrt(10² + 10²) = 14.1 away along the ground, which gives about 19.5
    // degrees of pitch. The yaw is 45, as x and z are equal.
    const float wantPitch = std::atan2(5.0f, std::sqrt(200.0f)) / engine::Mathf::Deg2Rad;
    // The look adds up its yaw without wrapping, so whole turns are taken off first: 405 degrees
    // counts as 45.
    EXPECT_NEAR(std::remainder(look->yaw, 360.0f), 45, 1.0);
    EXPECT_NEAR(look->pitch, wantPitch, 1.0);
}

TEST_F(AimTest, AWallBetweenHidesThePlayer) {
    Join({0, 0, 10});
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    // The wall stands halfway to the player at z = 10 and is wide enough to cover the straight
    // line from the camera.
    wall->transform().SetPosition({0, 0, 5});
    wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 0.5f});
    Step(2);
    Run("aim nearest\n", 3);
    EXPECT_EQ(runner.ExitCode(), ScriptRunner::kExitFailed);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no other player is in sight"));

    engine::Object::Destroy(wall);
    Step(2);
    // The same script succeeds once the wall is gone, which shows that the wall was the reason for
    // the failure.
    Run("aim nearest\nquit 0\n", 60);
    EXPECT_EQ(runner.ExitCode(), 0);
}

// The other player's bodies here, in the order they were made.
std::vector<engine::GameObject*> OtherBodies() {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("NetPlayer"))
        if (!go->GetComponent<net::NetworkView>()->IsMine()) out.push_back(go);
    return out;
}

TEST_F(AimTest, AimLivingPassesOverBodiesThatAreDownAndGoesOnWhenNobodyIsUp) {
    Join({0, 0, 5});
    ASSERT_GT(peer->Net().Instantiate("NetPlayer", {10, 0, 0}, {}), 0);
    Step(3);
    std::vector<engine::GameObject*> bodies = OtherBodies();
    ASSERT_EQ(bodies.size(), 2u);
    for (engine::GameObject* b : bodies) b->AddComponent<engine::CharacterController>();
    // The bodies are told apart by position, so the test does not depend on the order of the
    // search: the near one stands at z = 5, the far one at z = 0.
    engine::GameObject* nearBody = bodies[0]->transform().Position().z > 1 ? bodies[0] : bodies[1];
    engine::GameObject* farBody = nearBody == bodies[0] ? bodies[1] : bodies[0];
    // A disabled CharacterController is what marks a body as down. The nearer body is passed over
    // and the view goes to (10, 0, 0), a yaw of 90.
    nearBody->GetComponent<engine::CharacterController>()->SetEnabled(false);
    Run("aim living\nquit 0\n", 200);
    ASSERT_EQ(runner.ExitCode(), 0);
    EXPECT_NEAR(std::remainder(look->yaw, 360.0f), 90, 1.0) << "onto the one still up";

    // Nobody up: the view stays as it is, and the script goes on.
    farBody->GetComponent<engine::CharacterController>()->SetEnabled(false);
    const float yaw = look->yaw;
    Run("aim living\nquit 0\n", 5);
    EXPECT_EQ(runner.ExitCode(), 0);
    EXPECT_FLOAT_EQ(look->yaw, yaw);
    // `aim nearest` still takes any body in sight.
    Run("aim nearest\nquit 0\n", 200);
    EXPECT_EQ(runner.ExitCode(), 0);
    // The body at (0, 0, 5) is the nearer of the two, so the view comes back to a yaw of 0
    // although that body is down.
    EXPECT_NEAR(std::remainder(look->yaw, 360.0f), 0, 1.0);
}

TEST_F(AimTest, AimLivingOfAPlayerWhoIsDownTurnsNothing) {
    Join({10, 0, 0});
    // The camera was parented to the own body in SetUp, so its parent is the body whose state
    // counts here.
    engine::GameObject* own = &camera->transform().Parent()->gameObject();
    own->AddComponent<engine::CharacterController>()->SetEnabled(false);
    Run("aim living\nquit 0\n", 5);
    // Being down is not a failure: the command ends without turning and the script reaches its
    // quit line.
    EXPECT_EQ(runner.ExitCode(), 0);
    EXPECT_FLOAT_EQ(look->yaw, 0);
    // The same player up again turns onto the other one.
    own->GetComponent<engine::CharacterController>()->SetEnabled(true);
    Run("aim living\nquit 0\n", 200);
    EXPECT_EQ(runner.ExitCode(), 0);
    EXPECT_NEAR(std::remainder(look->yaw, 360.0f), 90, 1.0);
}

}  // namespace
