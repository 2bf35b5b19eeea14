// The battle royale's parts of the HUD: the zone's countdown with its colours and siren,
// the kill and player counts of its mode panel, the zone on the mini-map and the air drop
// of a player made during the fight.
#include "core/SoundManager.h"
#include "match/GM_PUBG.h"
#include "platform/audio/audio_source.h"
#include "player/DrawMap.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Color;
using engine::GameObject;

class HudZone : public PlayerTest {
protected:
    static NetPlayer* Own() {
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->networkView() && p->networkView()->IsMine() && p->PC) return p;
        return nullptr;
    }
    static GM_PUBG* Mode() {
        return static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    }
    static GameObject* Panel(NetPlayer* p) { return HudOf(p).m_UI->m_PUBGInGameMenu; }
    static GameObject* ChildOf(GameObject* go, int i) {
        return &go->transform().GetChild(i)->gameObject();
    }
    static std::string TextOf(GameObject* go) { return go->GetComponent<ui::Text>()->text; }
};

TEST_F(HudZone, TheCountdownTurnsYellowThenRedWithOneSirenAndKeepsItsLastTimeAtZero) {
    Profile().m_IsSFX = true;
    SoundManager::RegisterTemplate();
    engine::Object::Instantiate(SoundManager::kTemplateName);
    Step();
    ASSERT_NE(SoundManager::Instance, nullptr);
    PlayerCanvasController& hud = HudOf(Play(kDeathmatch, Team::None));
    GameObject* canvas = &hud.gameObject();
    ui::Text* text = canvas->AddComponent<ui::Text>();
    const Color white{1, 1, 1, 1};
    struct Case {
        float r;
        const char* shown;
        Color colour;
        int sirens;
    };
    const Case cases[] = {
        {75.5f, "1:15", white, 0},
        {10.5f, "0:10", white, 0},
        {10, "0:10", PlayerCanvasController::kZoneSoon, 0},
        {6.5f, "0:06", PlayerCanvasController::kZoneSoon, 0},
        {6, "0:06", white, 0},
        {5.9f, "0:05", PlayerCanvasController::kZoneNow, 1},
        {3, "0:03", PlayerCanvasController::kZoneNow, 1},  // already red: no second siren
        {0, "0:03", PlayerCanvasController::kZoneNow, 1},  // at zero the time stays
        {-4, "0:03", PlayerCanvasController::kZoneNow, 1},
        {50, "0:50", white, 1},  // the next stage's clock
        {5, "0:05", PlayerCanvasController::kZoneNow, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        hud.ShowZoneTime(text, c.r);
        EXPECT_EQ(text->text, c.shown);
        EXPECT_EQ(text->color, c.colour);
        EXPECT_EQ(audio::PlayLog::CountPlays("Siren"), c.sirens);
        SoundManager::Instance->StopSiren();  // so a second call would sound again
    }
}

TEST_F(HudZone, TheModePanelCountsPlayersBeforeTheFightAndTheZoneDuringIt) {
    Host("Rizaza", kPUBG, 45, false, true);
    ASSERT_TRUE(StepUntil([] { return Own() != nullptr; }));
    GM_PUBG* mode = Mode();
    mode->m_TimeForSphereResize = {60, 45, 30};
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ASSERT_NE(PeerPlayer(bob), nullptr);
    Step(5);
    GameObject* panel = Panel(Own());
    EXPECT_TRUE(ChildOf(panel, 4)->ActiveInHierarchy());
    EXPECT_EQ(TextOf(ChildOf(panel, 4)), "Players 2/16");
    // The fight starts: every player is made again in the air, tracking the zone.
    float passed = 0;
    mode->HasLobbyTimePassed(passed);
    world.StepSeconds(45.1f - passed);
    ASSERT_TRUE(mode->HasMatchStarted);
    ASSERT_TRUE(StepUntil([] { return Own() && Own()->PC->m_IsAirDrop; }, 10));
    NetPlayer* me = Own();
    EXPECT_FLOAT_EQ(PC(me).m_Gravity, PlayerController::kAirDropGravity);
    DrawMap& map = *HudOf(me).m_MapDawer;
    ASSERT_GT(map.mapElements.size(), size_t(DrawMap::kZoneIcon));
    EXPECT_EQ(map.mapElements[DrawMap::kZoneIcon].target.Get(), mode->m_Sphere);
    world.StepSeconds(5.5f);  // the mode lists the fighters five seconds in
    panel = Panel(me);
    EXPECT_FALSE(ChildOf(panel, 4)->ActiveSelf());
    ASSERT_EQ(mode->m_AlivePlayers, 2);
    EXPECT_EQ(TextOf(ChildOf(panel, 2)), "0/2");
    // The first stage is due 45 + 60 seconds after the stamp, some 50.7 seconds in.
    EXPECT_EQ(TextOf(ChildOf(panel, 3)), "0:54");
    world.StepSeconds(47);
    EXPECT_EQ(TextOf(ChildOf(panel, 3)), "0:07");
    EXPECT_EQ(ChildOf(panel, 3)->GetComponent<ui::Text>()->color,
              PlayerCanvasController::kZoneSoon);
    // From the last stage on the zone's clock is gone for good.
    mode->KillerSphereStage = PlayerCanvasController::kLastZoneStage;
    Step();
    EXPECT_FALSE(ChildOf(panel, 1)->ActiveSelf());
    EXPECT_FALSE(ChildOf(panel, 3)->ActiveSelf());
    mode->KillerSphereStage = 2;
    Step(3);
    EXPECT_FALSE(ChildOf(panel, 3)->ActiveSelf());
}

TEST_F(HudZone, TheSwapOfferShowsBothWeaponsAndOnlyIdsInRangePickAPicture) {
    PlayerCanvasController& hud = HudOf(Play(kDeathmatch, Team::None));
    UIContainer& ui = *hud.m_UI;
    const auto& sprites = ItemContainer::m_Instance->GetWeaponSprite();
    ASSERT_GT(sprites.size(), 4u);
    GameObject* window = ChildOf(ui.m_PubgWeaponSwapPanel, 0);
    auto icon = [&](int i) { return ChildOf(window, i)->GetComponent<ui::Image>()->sprite; };
    ui.m_PubgWeaponTakePanel->SetActive(true);
    struct Case {
        int take, swap;
        std::string takeIcon, swapIcon;
    };
    for (const Case& c : {Case{3, 4, sprites[3], sprites[4]}, Case{-1, 100000, "", ""}}) {
        SCOPED_TRACE(c.take);
        hud.ShowWeaponSwap(true, c.take, c.swap);
        EXPECT_TRUE(ui.m_PubgWeaponSwapPanel->ActiveSelf());
        EXPECT_FALSE(ui.m_PubgWeaponTakePanel->ActiveSelf());
        EXPECT_EQ(icon(1), c.takeIcon);
        EXPECT_EQ(icon(3), c.swapIcon);
    }
    hud.ShowWeaponSwap(false, 3, 4);
    EXPECT_FALSE(ui.m_PubgWeaponSwapPanel->ActiveSelf());
}

}  // namespace
}  // namespace playertest
