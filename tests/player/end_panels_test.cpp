// The death screen with its automatic respawn, and the battle royale's death and win
// screens with their result and their one payment.
#include <climits>

#include "core/InventoryController.h"
#include "match/GM_PUBG.h"
#include "match/RoomProperty.h"
#include "platform/ui/graphic.h"
#include "player/PlayerMessage.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::GameObject;

// Plays whole matches on a hosted room with scripted peers, then reads the panels' texts, the
// balances and the recorded events. A test first calls Mine for an ordinary match or Fight for the
// battle royale; both leave the own player in `me`, through which UI() finds the widgets, so UI()
// must not be used before them. Peer players collect in `others`, in joining order. Time moves on
// only when a test steps the world, so countdowns and elapsed round time can be checked against
// exact numbers.
class EndPanels : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Points are divided by these to get the payout, with fractions dropped: 142 points give 5
        // coins, 2 gems and 28 XP. They are static, so they are set afresh for each test.
        InventoryController::m_CoinDelta = 25;
        InventoryController::m_GemDelta = 50;
        InventoryController::m_XPDelta = 5;
        InventoryController::m_BoosterMP = 0;
    }
    PlayerCanvasController& Mine(int mode) {
        me = Play(mode, Team::None);
        EXPECT_NE(me, nullptr);
        Step(10);
        return HudOf(me);
    }
    // A player counts as own only once it has a network view of this client and its PC is set;
    // until then the result is null, which lets Fight poll for it.
    static NetPlayer* Own() {
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->networkView() && p->networkView()->IsMine() && p->PC) return p;
        return nullptr;
    }
    // The cast is unchecked and relies on the mode registered for GameType::PUBG being a GM_PUBG.
    static GM_PUBG* Mode() {
        return static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    }
    // The battle royale on its map with the players of `others` peers, its fight started:
    // the own player is made again for the fight.
    PlayerCanvasController& Fight(int others) {
        Host("Rizaza", kPUBG, 45, false, true);
        EXPECT_TRUE(StepUntil([] { return Own() != nullptr; }, 120));
        // Kept only to compare pointers: the wait further down must not end on the lobby's player,
        // which is still there when the fight starts.
        NetPlayer* lobbyPlayer = Own();
        Others(others);
        float passed = 0;
        // The call fills `passed` with the lobby time already gone, and the next step covers only
        // the rest: with 2 seconds gone, 43.1 remain. Waiting for the peers therefore does not
        // shift the start.
        Mode()->HasLobbyTimePassed(passed);
        world.StepSeconds(45.1f - passed);
        EXPECT_TRUE(Mode()->HasMatchStarted);
        EXPECT_TRUE(StepUntil([&] { return Own() && Own() != lobbyPlayer; }, 30));
        me = Own();
        world.StepSeconds(5.5f);  // the mode lists the fighters five seconds in
        return HudOf(me);
    }
    // Peers whose players are shown on this client.
    void Others(int n) {
        // Players stand three units apart, at x = 5, 8, 11 and so on, and others[i] belongs to the
        // peer named "P" and i.
        for (int i = 0; i < n; ++i) {
            net::ScriptedPeer& p = PeerJoin("P" + std::to_string(i));
            others.push_back(PeerPlayer(p, {5.0f + 3 * i, 1, 0}));
            EXPECT_NE(others.back(), nullptr);
        }
    }
    // The marker keeps a missing object or text component apart from an empty text, and makes a
    // failed comparison readable.
    static std::string TextOf(GameObject* go) {
        auto* t = go ? go->GetComponent<ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // The result block is found as the panel's last child, so a child appended after it would
    // break these tests.
    static GameObject* Block(GameObject* panel) {
        return &panel->transform().GetChild(panel->transform().ChildCount() - 1)->gameObject();
    }
    // The tests rely on this order in the block: 1 is the rank, 3 the gems, 4 the coins, 5 the XP,
    // 6 the kills and 7 the zone notice.
    static GameObject* Part(GameObject* block, int i) {
        return &block->transform().GetChild(i)->gameObject();
    }
    // Moves the round's start into the past instead of waiting: at network time 100, Elapsed(40)
    // writes 60. Time stepped afterwards still adds to it.
    void Elapsed(double seconds) {
        Game().SetRoomProperties(
            {{RoomProperty::StartTime, net::Value(net::Network::Time() - seconds)}});
    }
    // Counts recorded events, not visible objects, so a result reported twice shows even if the
    // panel looks the same.
    int Panels(const std::string& name) const {
        int n = 0;
        for (const auto& e : Of("panel"))
            if (e["name"] == name) ++n;
        return n;
    }
    UIContainer& UI() { return *HudOf(me).m_UI; }

    // Set by Mine or Fight. Fight replaces the lobby's player, so a pointer taken earlier is not
    // the fighter.
    NetPlayer* me = nullptr;
    std::vector<NetPlayer*> others;
};

// --- death screen -----------------------------------------------------------------------------

TEST_F(EndPanels, TheCardShowsTheKillerAndOnlyIdsInRangePickANameOrPicture) {
    PlayerCanvasController& hud = Mine(kDeathmatch);
    ASSERT_GT(InventoryController::m_Weapons.size(), 3u);
    struct Case {
        int weapon, flag;
        bool named, flagged;
    };
    // One id below the range and one far above it must both leave the fields empty. The good case
    // runs first, so the later ones also prove that old names and pictures are cleared.
    for (Case c :
         {Case{3, 5, true, true}, Case{-1, -1, false, false}, Case{100000, 100000, false, false}}) {
        SCOPED_TRACE(c.weapon);
        // The name has 10 characters of markup and letters plus 60 more, 70 in all, so the length
        // check sees a name that was cut.
        hud.ShowDieMenu("<b>Bob</b>" + std::string(60, 'x'), c.weapon, "7", 4, 2, c.flag, false);
        EXPECT_TRUE(hud.IsDeathPanelShown());
        // A find from the end limited to position 0 is a starts-with test: the tags are kept as
        // typed and, with rich text off, are drawn as plain letters.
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

// A second life is needed to prove the reset: a timer left at its end value would pass the first
// round and fail the next.
TEST_F(EndPanels, TheRespawnCountsFiveToOneAndEveryLaterCountdownStartsAtFiveAgain) {
    PlayerCanvasController& hud = Mine(kDeathmatch);
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        me->ApplyDamage(20000, ViewOf(me), 0, 0);
        Step(2);
        ASSERT_TRUE(hud.IsDeathPanelShown());
        // Half a second puts each reading in the middle of a shown number, at 0.5, 1.5 and up to
        // 4.5 seconds, away from the moments where the text changes. The last step ends at 5.5,
        // after the respawn.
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
    PlayerCanvasController& hud = Fight(2);
    // Starts above zero so that adding can be told from overwriting: the reward brings 2, and only
    // an addition ends at 11.
    Profile().m_WeeklyPoints = 9;  // not posted yet
    me->SetPointCount(120);
    me->SetKillCount(2);
    // The result is worked out from these counts, so the death must wait until both can be read
    // back.
    ASSERT_TRUE(StepUntil([&] { return me->PointCount() == 120 && me->KillCount() == 2; }));
    const int coins = InventoryController::CoinBalance, gems = InventoryController::GemBalance,
              xp = InventoryController::XPBalance;
    Elapsed(40.5);
    me->ApplyDamage(20000, ViewOf(others[0]), 3, 0);
    Step(2);
    ASSERT_TRUE(hud.IsDeathPanelShown());
    // Third of three: 120 + 100 / 3 + 40 (40.5 to even) = 193 points.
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
    // A hidden row alone would prove little, since a pending call would still bring the player
    // back.
    EXPECT_FALSE(hud.IsInvoking("AutoRespawn"));
    EXPECT_EQ(InventoryController::CoinBalance, coins + 7);
    EXPECT_EQ(InventoryController::GemBalance, gems + 3);
    EXPECT_EQ(InventoryController::XPBalance, xp + 38);
    EXPECT_EQ(Profile().m_WeeklyPoints, 11) << "added to the points not posted yet";
    EXPECT_EQ(Profile().m_CoinsCount, coins + 7) << "saved";
    // Stops the test here when no event came, because the next lines index the first one.
    ASSERT_EQ(Panels("KillPanel"), 1);
    EXPECT_EQ(Of("panel")[0]["coins"], 7);
    EXPECT_EQ(Of("panel")[0]["gems"], 3);
    EXPECT_EQ(Of("panel")[0]["xp"], 38);
    // A second death call pays nothing more.
    hud.ShowDieMenu("P0", 3, "5", 1, 0, 5, false);
    EXPECT_EQ(InventoryController::CoinBalance, coins + 7);
    EXPECT_EQ(Panels("KillPanel"), 1);
    // Longer than the five-second countdown of the other modes, so an automatic respawn would have
    // happened by now.
    world.StepSeconds(7);
    EXPECT_TRUE(hud.IsDeathPanelShown()) << "no respawn in the battle royale";
    EXPECT_FALSE(me->m_IsVisible);
}

TEST_F(EndPanels, AZoneDeathShowsTheNoticeAndNoKillerAndARoundlessStampPaysNoTime) {
    PlayerCanvasController& hud = Fight(9);
    Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(-1.0)}});
    Step(2);
    me->ApplyDamage(20000, ViewOf(me), 0, 0);  // the zone's damage comes in the own name
    Step(2);
    ASSERT_TRUE(hud.IsDeathPanelShown());
    GameObject* block = Block(UI().m_KillPanel);
    // Checked through its parents, since the notice must really be on screen; the killer's fields
    // below are checked by their own switch, since each must be turned off itself.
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
    EXPECT_EQ(TextOf(Part(block, 6)), "0x") << "the zone credits nobody";
    ASSERT_EQ(Panels("KillPanel"), 1);
    EXPECT_EQ(Of("panel")[0]["xp"], 2);
}

TEST_F(EndPanels, TheWinScreenShowsTheOwnCardPaysOnceAndALateGrenadePaysNoDeath) {
    Profile().m_PlayerName = "Ann";
    PlayerCanvasController& hud = Fight(1);
    const int coins = InventoryController::CoinBalance;
    Elapsed(40);
    ASSERT_EQ(Mode()->m_AlivePlayers, 2);
    // The other player falls: this one is the last left.
    net::ScriptedPeer& p0 = *peers.back();
    NetPlayer* other = others[0];
    // The fall is reported by the other player's own peer and not caused by this client, so the
    // winner's card still reads 0/0.
    Send(p0, ViewOf(other), "OnHealthChanged",
         {Value(int32_t(ViewOf(other))), Value(uint8_t(0)), Value(uint8_t(0))});
    // It wins once the grace for a fall of its own in the same moment has passed.
    world.StepSeconds(GM_PUBG::kLastDeathGrace);
    ASSERT_TRUE(StepUntil([&] { return hud.IsWinPanelShown(); }, 30));
    EXPECT_TRUE(UI().WonPUBGPanel->ActiveSelf());
    EXPECT_FALSE(UI().m_PlayerUI->ActiveSelf());
    EXPECT_EQ(UI().m_PUBGWInnerName->text, "Ann");
    EXPECT_EQ(UI().m_PUBGWInnerKD->text, "0/0");
    const auto& flags = ItemContainer::m_Instance->GetFlag();
    // Guards the index below; 17 is the flag the own player carries in this setup.
    ASSERT_GT(flags.size(), 17u);
    EXPECT_EQ(UI().m_PUBGWInnerFlag->texture, flags[17]);
    // 0 points + 42 seconds (the grace's two included) + 100 for the win.
    GameObject* block = Block(UI().WonPUBGPanel);
    EXPECT_EQ(TextOf(Part(block, 1)), "Rank #1/2");
    EXPECT_EQ(TextOf(Part(block, 4)), "5x");  // 140 / 25
    EXPECT_EQ(TextOf(Part(block, 5)), "28x");
    EXPECT_FALSE(Part(block, 7)->ActiveSelf());
    EXPECT_EQ(InventoryController::CoinBalance, coins + 5);
    // The last loser's grenade lands after the win: no death screen, no second pay.
    me->ApplyDamage(20000, ViewOf(other), 8, 0);
    Step(3);
    // Shows that the damage did land, so the absent death screen comes from the win and not from a
    // missed hit.
    EXPECT_FALSE(me->m_IsVisible);
    EXPECT_FALSE(hud.IsDeathPanelShown());
    EXPECT_EQ(InventoryController::CoinBalance, coins + 5);
    EXPECT_EQ(Panels("WonPUBGPanel"), 1);
    EXPECT_EQ(Panels("KillPanel"), 0);
    EXPECT_EQ(Of("reward").size(), 1u);
}

}  // namespace
}  // namespace playertest
