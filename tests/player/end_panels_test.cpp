// The death screen with its automatic respawn, and the battle royale's death and win
// screens with their result and their one payment.
#include <climits>

#include "core/InventoryController.h"
#include "match/RoomProperty.h"
#include "platform/ui/graphic.h"
#include "player/PlayerMessage.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::GameObject;

class EndPanels : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        InventoryController::m_CoinDelta = 25;
        InventoryController::m_GemDelta = 50;
        InventoryController::m_XPDelta = 5;
        InventoryController::m_BoosterMP = 0;
    }
    PlayerCanvasController& Mine(int mode) {
        if (mode == kPUBG) {
            // The battle royale's lobby makes the own player by itself.
            Host("Arena", mode);
            EXPECT_TRUE(StepUntil([&] { return (me = Own()) != nullptr; }, 120));
        } else {
            me = Play(mode, Team::None);
        }
        EXPECT_NE(me, nullptr);
        Step(10);
        return HudOf(me);
    }
    static NetPlayer* Own() {
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->networkView() && p->networkView()->IsMine()) return p;
        return nullptr;
    }
    // Peers whose players are shown on this client.
    void Others(int n) {
        for (int i = 0; i < n; ++i) {
            net::ScriptedPeer& p = PeerJoin("P" + std::to_string(i));
            EXPECT_NE(PeerPlayer(p, {5.0f + 3 * i, 1, 0}), nullptr);
        }
    }
    static std::string TextOf(GameObject* go) {
        auto* t = go ? go->GetComponent<ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    static GameObject* Block(GameObject* panel) {
        return &panel->transform().GetChild(panel->transform().ChildCount() - 1)->gameObject();
    }
    static GameObject* Part(GameObject* block, int i) {
        return &block->transform().GetChild(i)->gameObject();
    }
    void Elapsed(double seconds) {
        Game().SetRoomProperties(
            {{RoomProperty::StartTime, net::Value(net::Network::Time() - seconds)}});
    }
    int Panels(const std::string& name) const {
        int n = 0;
        for (const auto& e : Of("panel"))
            if (e["name"] == name) ++n;
        return n;
    }
    UIContainer& UI() { return *HudOf(me).m_UI; }

    NetPlayer* me = nullptr;
};

// --- death screen -----------------------------------------------------------------------------

TEST_F(EndPanels, TheCardShowsTheKillerAndOnlyIdsInRangePickANameOrPicture) {
    PlayerCanvasController& hud = Mine(kDeathmatch);
    ASSERT_GT(InventoryController::m_Weapons.size(), 3u);
    struct Case {
        int weapon, flag;
        bool named, flagged;
    };
    for (Case c :
         {Case{3, 5, true, true}, Case{-1, -1, false, false}, Case{100000, 100000, false, false}}) {
        SCOPED_TRACE(c.weapon);
        hud.ShowDieMenu("<b>Bob</b>" + std::string(60, 'x'), c.weapon, "7", 4, 2, c.flag, false);
        EXPECT_TRUE(hud.IsDeathPanelShown());
        EXPECT_EQ(UI().m_KillerName->text.rfind("<b>Bob</b>", 0), 0u);
        EXPECT_FALSE(UI().m_KillerName->richText);
        EXPECT_EQ(UI().m_KillerName->text.size(), PlayerMessage::kMaxNameLength);
        EXPECT_EQ(UI().m_KillerWeaponName->text,
                  c.named ? InventoryController::m_Weapons[3].m_WeaponName : "");
        EXPECT_EQ(UI().m_KillerWeapon->sprite.empty(), !c.named);
        EXPECT_EQ(UI().m_KillerFlag->texture.empty(), !c.flagged);
        EXPECT_EQ(UI().m_KD->text, "4/2");
        EXPECT_EQ(UI().m_KillerRank->text, "7");
        EXPECT_TRUE(UI().m_KillerName->gameObject().ActiveInHierarchy());
        // Outside the battle royale there is no result and nothing is paid.
        EXPECT_FALSE(Block(UI().m_KillPanel)->ActiveSelf());
    }
    EXPECT_TRUE(Of("panel").empty());
    // No kill camera to take over: the own view stays; with one shown it gives way.
    EXPECT_TRUE(PC(me).m_Camera->Enabled());
    GameObject* killCam = GameObject::Create("KillCam");
    PC(me).m_KillCamera = killCam;
    hud.ShowDieMenu("Bob", 3, "7", 4, 2, 5, false);
    EXPECT_FALSE(PC(me).m_Camera->Enabled());
    PC(me).m_KillCamera = nullptr;
}

TEST_F(EndPanels, TheRespawnCountsFiveToOneAndEveryLaterCountdownStartsAtFiveAgain) {
    PlayerCanvasController& hud = Mine(kDeathmatch);
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        me->ApplyDamage(20000, ViewOf(me), 0, 0);
        Step(2);
        ASSERT_TRUE(hud.IsDeathPanelShown());
        world.StepSeconds(0.5f);
        for (int shown = 5; shown >= 1; --shown) {
            EXPECT_EQ(UI().m_RespawnButtons->text, "Auto Spawn in " + std::to_string(shown));
            EXPECT_TRUE(hud.IsDeathPanelShown());
            world.StepSeconds(1);
        }
        EXPECT_FALSE(hud.IsDeathPanelShown());
        EXPECT_TRUE(me->m_IsVisible);
        EXPECT_EQ(hud.m_AutoSpawnTimer, PlayerCanvasController::kAutoSpawnTime);
        world.StepSeconds(3.5f);  // past protection
    }
}

// --- battle royale ---------------------------------------------------------------------------

TEST_F(EndPanels, ABattleRoyaleDeathShowsThePlaceAndPaysItsRewardOnce) {
    PlayerCanvasController& hud = Mine(kPUBG);
    Others(2);
    world.StepSeconds(121);
    Profile().m_WeeklyPoints = 9;  // not posted yet
    me->SetPointCount(40);
    me->SetKillCount(2);
    ASSERT_TRUE(StepUntil([&] { return me->PointCount() == 40 && me->KillCount() == 2; }));
    const int coins = InventoryController::CoinBalance, gems = InventoryController::GemBalance,
              xp = InventoryController::XPBalance;
    me->m_IsVisible = false;
    Elapsed(120.5);
    hud.ShowDieMenu("P0", 3, "5", 1, 0, 5, false);
    // Third of three: 40 + 100 / 3 + 120 = 193 points.
    GameObject* block = Block(UI().m_KillPanel);
    EXPECT_TRUE(block->ActiveSelf());
    EXPECT_EQ(TextOf(Part(block, 1)), "Rank #3/3");
    EXPECT_EQ(TextOf(Part(block, 3)), "3x");   // 193 / 50
    EXPECT_EQ(TextOf(Part(block, 4)), "7x");   // 193 / 25
    EXPECT_EQ(TextOf(Part(block, 5)), "38x");  // 193 / 5
    EXPECT_EQ(TextOf(Part(block, 6)), "2x");
    EXPECT_FALSE(Part(block, 7)->ActiveSelf());
    // The countdown's row is hidden and nothing counts down.
    GameObject* respawn = &UI().m_KillPanel->transform()
                               .GetChild(UI().m_KillPanel->transform().ChildCount() - 2)
                               ->gameObject();
    EXPECT_FALSE(respawn->ActiveSelf());
    EXPECT_FALSE(hud.IsInvoking("AutoRespawn"));
    EXPECT_EQ(InventoryController::CoinBalance, coins + 7);
    EXPECT_EQ(InventoryController::GemBalance, gems + 3);
    EXPECT_EQ(InventoryController::XPBalance, xp + 38);
    EXPECT_EQ(Profile().m_WeeklyPoints, 11) << "added to the points not posted yet";
    EXPECT_EQ(Profile().m_CoinsCount, coins + 7) << "saved";
    ASSERT_EQ(Panels("KillPanel"), 1);
    EXPECT_EQ(Of("panel")[0]["coins"], 7);
    EXPECT_EQ(Of("panel")[0]["gems"], 3);
    EXPECT_EQ(Of("panel")[0]["xp"], 38);
    // A second death call pays nothing more.
    hud.ShowDieMenu("P0", 3, "5", 1, 0, 5, false);
    EXPECT_EQ(InventoryController::CoinBalance, coins + 7);
    EXPECT_EQ(Panels("KillPanel"), 1);
    world.StepSeconds(7);
    EXPECT_TRUE(hud.IsDeathPanelShown()) << "no respawn in the battle royale";
    EXPECT_FALSE(me->m_IsVisible);
}

TEST_F(EndPanels, AZoneDeathShowsTheNoticeAndNoKillerAndARoundlessStampPaysNoTime) {
    PlayerCanvasController& hud = Mine(kPUBG);
    Others(9);
    me->m_IsVisible = false;
    Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(-1.0)}});
    world.StepSeconds(30);
    hud.ShowDieMenu("", 0, "0", 0, 0, 0, true);
    GameObject* block = Block(UI().m_KillPanel);
    EXPECT_TRUE(Part(block, 7)->ActiveInHierarchy());
    for (GameObject* go : {&UI().m_KillerName->gameObject(), &UI().m_KillerWeaponName->gameObject(),
                           &UI().m_KillerWeapon->gameObject(), &UI().m_KD->gameObject(),
                           &UI().m_KillerRank->gameObject(), &UI().m_KillerFlag->gameObject(),
                           &UI().m_KillerFlag->transform().Parent()->GetChild(0)->gameObject()})
        EXPECT_FALSE(go->ActiveSelf()) << go->Name();
    // The first of ten, no round: 100 / 10 = 10 points and no time, so no coin and 2 XP.
    EXPECT_EQ(TextOf(Part(block, 1)), "Rank #10/10");
    EXPECT_EQ(TextOf(Part(block, 4)), "0x");
    EXPECT_EQ(TextOf(Part(block, 5)), "2x");
    ASSERT_EQ(Panels("KillPanel"), 1);
    EXPECT_EQ(Of("panel")[0]["xp"], 2);
}

TEST_F(EndPanels, TheWinScreenShowsTheOwnCardPaysFourHundredForAnEmptyWinAndOnlyOnce) {
    Mine(kPUBG);
    Others(1);
    Profile().m_PlayerName = "Ann";
    const int coins = InventoryController::CoinBalance;
    world.StepSeconds(301);
    Elapsed(300);
    // The lobby is over: the fight made the own player anew, dropped from the air.
    ASSERT_TRUE(StepUntil([&] { return (me = Own()) != nullptr && me->PC; }));
    Step(3);
    PlayerCanvasController& hud = HudOf(me);
    hud.ShowPUBGWinPanel();
    EXPECT_TRUE(hud.IsWinPanelShown());
    EXPECT_TRUE(UI().WonPUBGPanel->ActiveSelf());
    EXPECT_EQ(UI().m_PUBGWInnerName->text, "Ann");
    EXPECT_EQ(UI().m_PUBGWInnerKD->text, "0/0");
    const auto& flags = ItemContainer::m_Instance->GetFlag();
    ASSERT_GT(flags.size(), 17u);
    EXPECT_EQ(UI().m_PUBGWInnerFlag->texture, flags[17]);
    GameObject* block = Block(UI().WonPUBGPanel);
    EXPECT_EQ(TextOf(Part(block, 1)), "Rank #1/2");
    EXPECT_EQ(TextOf(Part(block, 4)), "16x");  // 400 / 25
    EXPECT_EQ(TextOf(Part(block, 5)), "80x");
    EXPECT_FALSE(Part(block, 7)->ActiveSelf());
    EXPECT_EQ(InventoryController::CoinBalance, coins + 16);
    // A grenade thrown by the last loser lands after the win: no death screen, no pay.
    me->ApplyDamage(20000, ViewOf(me), 0, 0);
    Step(3);
    hud.ShowPUBGWinPanel();
    EXPECT_FALSE(hud.IsDeathPanelShown());
    EXPECT_EQ(InventoryController::CoinBalance, coins + 16);
    EXPECT_EQ(Panels("WonPUBGPanel"), 1);
    EXPECT_EQ(Panels("KillPanel"), 0);
    EXPECT_EQ(Of("reward").size(), 1u);
}

}  // namespace
}  // namespace playertest
