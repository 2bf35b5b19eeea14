// The in-match lobby in a room of the game client, with scripted peers as other players.
#include "core/InventoryController.h"
#include "match/LobbyCanvasController.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "player/NetPlayer.h"
#include "rewards/PrizeController.h"
#include "rewards/PrizePanel.h"
#include "tests/match/match_fixture.h"

namespace {

using namespace matchtest;

class Lobby : public MatchTest {
protected:
    void Open(int mode, int maxPlayers = 10) {
        ToLobby();
        connector->CreateRoom("R", "Arena", mode, 300, maxPlayers, false, false);
        ASSERT_TRUE(StepUntil([] { return Scene() == "Arena" && net::Network::InRoom(); }));
        Step(2);
        lobby = engine::Object::FindObjectOfType<LobbyCanvasController>();
        ASSERT_NE(lobby, nullptr);
        ASSERT_TRUE(lobby->IsUp());
    }
    // A peer in the room with a networked player on that side (2: none).
    void Player(const std::string& nick, int team, int kills = 0) {
        net::ScriptedPeer& p = PeerJoin(nick);
        p.Net().Instantiate("NetPlayer", {0, 0, 0}, {0, 0, 0, 1});
        p.Net().SetPlayerProperties(
            p.Net().LocalActor(),
            {{"Team", net::Value(int32_t(team))}, {"KillCount", net::Value(int32_t(kills))}});
        SyncFrom(p);
    }
    bool Interactable(int child) const {
        engine::GameObject* panel = lobby->m_CurrentActivePanel.Get();
        return panel->transform()
            .GetChild(child)
            ->gameObject()
            .GetComponent<ui::Button>()
            ->interactable();
    }

    LobbyCanvasController* lobby = nullptr;
};

TEST_F(Lobby, ASideIsFullAtExactlyHalfTheRoomAndRedIsLookedAtFirst) {
    struct Case {
        const char* name;
        int max, red, blue;
        bool redOn, blueOn, anyOn;
    };
    const Case cases[] = {
        {"red half of ten", 10, 5, 5, false, true, false},
        {"red past half: not full", 10, 6, 0, true, true, true},
        {"blue half of ten", 10, 3, 5, true, false, false},
        {"nine: full at five", 9, 5, 0, false, true, false},
        {"room for both", 10, 2, 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peers.clear();
        if (net::Network::InRoom()) {
            Game().LeaveRoom();
            ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser" && Game().InLobby(); }));
            Step(2);
        }
        Open(2, c.max + 1);  // the game client itself takes a place without a player
        // Players without a side count on the blue list: none here.
        for (int i = 0; i < c.red; ++i) Player("r" + std::to_string(i), 0);
        for (int i = 0; i < c.blue; ++i) Player("b" + std::to_string(i), 1);
        Step(2);
        // The limit as this client knows it: the game client holds a place of its own.
        const_cast<net::Room*>(net::Network::CurrentRoom())->maxPlayers = c.max;
        Step();
        EXPECT_EQ(Interactable(1), c.redOn);
        EXPECT_EQ(Interactable(2), c.blueOn);
        EXPECT_EQ(Interactable(3), c.anyOn);
    }
}

TEST_F(Lobby, ASideChoiceHidesTheLobbyAndTheRoundsRewardIsPaidOnce) {
    Open(2);
    InventoryController::m_CoinDelta = 25;
    InventoryController::m_GemDelta = 1000;
    InventoryController::m_XPDelta = 10;
    InventoryController::m_IncomeBoosterPower = {50, 100, 150};
    InventoryController::m_BoosterMP = 50;
    lobby->SelectTeam(0);
    EXPECT_FALSE(lobby->IsUp());
    EXPECT_FALSE(lobby->gameObject().GetComponent<ui::Canvas>()->Enabled());

    const int coins = InventoryController::CoinBalance;
    const int xp = InventoryController::XPBalance;
    // Red won 3 to 1: 100 points + 25, half again for the booster.
    lobby->CheckPrize(2, 100, Team::Red, 3, 1, false);
    lobby->EnableLobbyCanvas();
    PrizeController* prize = lobby->m_PrizeController.Get();
    ASSERT_TRUE(prize->IsOpen());
    EXPECT_EQ(prize->m_MaxCoins, 187 / 25);
    EXPECT_EQ(prize->m_MaxXP, 18);
    EXPECT_EQ(prize->m_MaxGems, 0);
    EXPECT_EQ(rewards::BoosterLabel(*prize)->text, "+50% Reward");

    // Modal: no side while the reward waits.
    lobby->SelectTeam(1);
    EXPECT_TRUE(lobby->IsUp());

    lobby->GetPrize();
    lobby->GetPrize();
    EXPECT_EQ(InventoryController::CoinBalance, coins + 7);
    EXPECT_EQ(InventoryController::XPBalance, xp + 18);
    EXPECT_FALSE(prize->IsOpen());
}

TEST_F(Lobby, ARoundWorthNothingShowsNoPanelAndLeavesWhenAsked) {
    Open(1);
    lobby->SelectTeam(-1);
    lobby->CheckPrize(0, 0, Team::None, 0, 0, true);
    EXPECT_FALSE(lobby->m_PrizeController->IsOpen());
    EXPECT_TRUE(StepUntil([] { return !net::Network::InRoom(); }));
}

TEST_F(Lobby, RoundPointsAreAddedToThePointsNotYetPosted) {
    Open(2);
    InventoryController::LoadDefaultPlayer();
    ASSERT_TRUE(InventoryController::m_PlayerData);
    InventoryController::m_PlayerData->m_MonthlyPoints = 40;
    InventoryController::m_IsKillsOrPointsForMT = false;
    lobby->CheckPrize(1, 30, Team::Red, 0, 0, false);
    EXPECT_EQ(InventoryController::m_PlayerData->m_MonthlyPoints, 70);
}

TEST_F(Lobby, TheFreeForAllWinnerComesFromTheBoardOfTheRunningRound) {
    Open(1);
    lobby->SelectTeam(-1);  // starts the round clock
    Game().SetPlayerProperties(Game().LocalActor(), {{"KillCount", net::Value(int32_t(2))}});
    Player("leader", 2, 3);
    Step(3);
    ASSERT_EQ(lobby->RoundBoard().size(), 2u);
    // Time is up; the leader's player is gone by the time this client judges the round: on
    // the live list this client would lead alone.
    Game().SetRoomProperties({{"ST", net::Value(net::Network::Time() - 1000)}});
    Step(2);
    peers[0]->Net().LeaveRoom();
    ASSERT_TRUE(
        StepUntil([] { return engine::Object::FindObjectsOfType<NetPlayer>().size() == 1; }));
    int coin = 0, gem = 0, xp = 0, hasWon = -1;
    lobby->CanGivePrize(coin, gem, xp, hasWon, 2, 0, Team::None, 0, 0);
    EXPECT_EQ(hasWon, 0);
}

}  // namespace
