// The battle royale's parts of the HUD: the zone's countdown with its colours and siren,
// and the weapon box's swap offer.
#include "core/SoundManager.h"
#include "platform/audio/audio_source.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Color;
using engine::GameObject;

class HudZone : public PlayerTest {
protected:
    static GameObject* ChildOf(GameObject* go, int i) {
        return &go->transform().GetChild(i)->gameObject();
    }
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
