/*
 * Checks reading and writing integer properties of the network player who owns a view, and the
 * call that quits the app. The fixture registers a player template and loads a scene; a test that
 * needs an owner then joins a room. Without a view or an owner, reads give the caller's default
 * and writes have no effect.
 */
#include <gtest/gtest.h>

#include "core/GameProps.h"
#include "platform/engine/engine.h"
#include "platform/net/network.h"
#include "platform/services/app_exit.h"
#include "tests/support/test_world.h"

namespace {

class PlayerPropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Register("Map", [] {});
        // The template has a NetworkView, so a view exists whether the player is made through the
        // network or by a plain Instantiate.
        engine::Templates::Register("Player", [] {
            auto* go = engine::GameObject::Create("Player");
            go->AddComponent<net::NetworkView>();
            return go;
        });
        engine::SceneManager::LoadScene("Map");
        world.Step();
    }

    // The steps depend on each other: connect, let the world step, join, step again, and only then
    // expect to be in a room. The message queue is switched on last, followed by one more step.
    void JoinRoom() {
        net::Network::SetAutoJoinLobby(false);
        ASSERT_TRUE(net::Network::ConnectUsingSettings("1.0"));
        world.Step(2);
        ASSERT_TRUE(net::Network::GetClient().JoinOrCreateRoom("R", net::RoomOptions{}));
        world.Step(2);
        ASSERT_TRUE(net::Network::InRoom());
        net::Network::SetMessageQueueRunning(true);
        world.Step();
    }

    TestWorld world;
};

TEST_F(PlayerPropsTest, OwnersPropertiesAreReadAndWritten) {
    JoinRoom();
    engine::GameObject* go = net::Network::Instantiate("Player", {}, {});
    ASSERT_NE(go, nullptr);
    const auto* view = go->GetComponent<net::NetworkView>();
    ASSERT_NE(view->Owner(), nullptr);

    EXPECT_EQ(GameProps::GetCustomProperty(view, "KillCount", -1), -1);
    GameProps::SetCustomProperty(view, "KillCount", 3);
    EXPECT_EQ(GameProps::GetCustomProperty(view, "KillCount", -1), 3);

    // Written through the client because the value is a text, while the helper is used here for
    // integers. Reading it as an integer must give the default, 7.
    net::Network::GetClient().SetPlayerProperties(view->Owner()->actorNumber,
                                                  {{"Rank", net::Value("high")}});
    EXPECT_EQ(GameProps::GetCustomProperty(view, "Rank", 7), 7);  // not an integer
}

TEST_F(PlayerPropsTest, NoViewOrNoOwnerGivesTheDefaultAndSendsNothing) {
    EXPECT_EQ(GameProps::GetCustomProperty(nullptr, "KillCount", 5), 5);
    // There is nothing to compare here; the call only has to return without failing.
    GameProps::SetCustomProperty(nullptr, "KillCount", 1);

    engine::GameObject* go = engine::Object::Instantiate("Player");  // not in a room
    const auto* view = go->GetComponent<net::NetworkView>();
    // The view exists but has no owner, so the 1 is not kept and the read below still gives its
    // default, 5.
    GameProps::SetCustomProperty(view, "KillCount", 1);
    EXPECT_EQ(GameProps::GetCustomProperty(view, "KillCount", 5), 5);
}

TEST_F(PlayerPropsTest, QuitNativeUsesTheAppExitService) {
    // Compared with the count before the call, so exits counted earlier do not matter.
    const int before = services::AppExit::ExitCount();
    GameProps::QuitNative();
    EXPECT_EQ(services::AppExit::ExitCount(), before + 1);
}

}  // namespace
