// The death and battle-royale end screens as the window draws them, at 1280x720 and
// 1920x1080: the death screen with its countdown, the battle-royale death screen with its
// result, and the win screen. The pictures are kept as <screen>_<W>x<H>.png in the test's
// working folder (or HUD_SHOTS when set). Without a display the test skips.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/RoomProperty.h"
#include "platform/render/backend.h"
#include "player/DrawMap.h"
#include "player/ItemIconFiles.h"
#include "player/PlayerMessenger.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"
#include "tests/support/readable_layout.h"
#include "tests/support/shared_backend.h"

namespace playertest {
namespace {

using testsupport::SharedBackend;

// Plays matches up to their end screens and checks the drawn result by element positions and by
// single pixels. SetUp fits the shared window to the size under test before the player fixture
// starts. A test then brings a player into a match, through Play or Fight, and causes the event
// whose screen it wants. Shot steps and draws one frame, keeps the picture and returns it for At
// to sample. Many elements are found by child index, so reordering a panel's children changes what
// these tests look at.
class EndPanelsWindow : public PlayerTest,
                        public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // GTEST_SKIP returns from SetUp at once and the test body does not run, so the player fixture
    // is set up only when the window really has the wanted size.
    void SetUp() override {
        backend = SharedBackend();
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for this test)";
        auto [w, h] = GetParam();
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
        // Runs a frame and begins another after the resize, before the screen width is compared
        // with the wanted one.
        backend->Frame(1 / 60.0f);
        backend->BeginFrame();
        if (engine::Application::ScreenWidth() != w)
            GTEST_SKIP() << "the display cannot hold a " << w << "x" << h << " window";
        PlayerTest::SetUp();
        RegisterItemIconFiles();
    }
    // Advances the world by one step, so texts and timers read afterwards belong to the frame in
    // the picture. The back buffer is read after Render. A file name comes out as
    // "death_1280x720.png".
    render::Image Shot(const std::string& what) {
        backend->BeginFrame();
        Step();
        backend->Render();
        render::Image img = backend->ReadBackBuffer();
        auto [w, h] = GetParam();
        const char* dir = std::getenv("HUD_SHOTS");
        const std::string name = what + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        // An expectation, so the image is still returned for the pixel checks when saving fails.
        EXPECT_TRUE(backend->SaveScreenshot(dir ? std::string(dir) + "/" + name : name, nullptr));
        return img;
    }
    // The pixel at a UI element's centre moved by a share of its size, in image rows.
    static std::array<uint8_t, 4> At(const render::Image& img, const engine::GameObject* go,
                                     engine::Vector2 shift = {0, 0}) {
        // The rectangle's y grows upwards while image rows count from the top, hence the flip: in
        // a 720-pixel image, y 10 is row 709. A shift of 0.4 and 0.35 lands at 90% of the width
        // and 85% of the height, near the upper right corner.
        const engine::Rect r = go->GetComponent<ui::RectTransform>()->ScreenRect();
        return img.At(static_cast<int>(r.x + r.width * (0.5f + shift.x)),
                      img.height - 1 - static_cast<int>(r.y + r.height * (0.5f + shift.y)));
    }
    // True when the rectangles do not overlap; edges that just touch still count as apart.
    static bool Apart(const engine::GameObject* a, const engine::GameObject* b) {
        const engine::Rect p = a->GetComponent<ui::RectTransform>()->ScreenRect();
        const engine::Rect q = b->GetComponent<ui::RectTransform>()->ScreenRect();
        return p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
               q.y + q.height <= p.y;
    }
    // Counts children from the end: 0 is the last one, 1 the one before it. The panel needs more
    // than fromEnd children.
    static engine::GameObject* Last(engine::GameObject* panel, int fromEnd = 0) {
        return &panel->transform()
                    .GetChild(panel->transform().ChildCount() - 1 - fromEnd)
                    ->gameObject();
    }
    // Null until a player exists that is both owned here and has its PC set, which lets callers
    // poll it with StepUntil.
    static NetPlayer* Own() {
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->networkView() && p->networkView()->IsMine() && p->PC) return p;
        return nullptr;
    }
    // The battle royale on its map with Bob's player, its fight started.
    NetPlayer* Fight() {
        // Returns the own player of the fight, not the one of the lobby, and null if it never
        // appears, so callers assert on it. It also sets the member other, which a test can use as
        // the source of damage.
        Host("Rizaza", kPUBG, 45, false, true);
        EXPECT_TRUE(StepUntil([] { return Own() != nullptr; }, 120));
        // Kept only to be compared: the fight brings a new player object, and the wait below ends
        // when Own returns a different one.
        NetPlayer* lobbyPlayer = Own();
        net::ScriptedPeer& bob = PeerJoin("Bob");
        other = PeerPlayer(bob, {0, 1, 6});
        EXPECT_NE(other, nullptr);
        auto* mode = static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
        float passed = 0;
        mode->HasLobbyTimePassed(passed);
        // Steps only the rest of the lobby time. With 3 s already passed, that is 42.1 s.
        world.StepSeconds(45.1f - passed);
        EXPECT_TRUE(StepUntil([&] { return Own() && Own() != lobbyPlayer; }, 30));
        world.StepSeconds(5.5f);
        return Own();
    }
    NetPlayer* other = nullptr;
    render::Backend* backend = nullptr;
};

TEST_P(EndPanelsWindow, TheDeathScreenShowsTheKillerAndCountsDown) {
    NetPlayer* me = Play(kDeathmatch, Team::None);
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob, {0, 1, 6});
    ASSERT_NE(other, nullptr);
    Step(10);
    me->ApplyDamage(20000, ViewOf(other), 3, 0);
    // Together with the single step in Shot, this is the time after which the countdown must read
    // 4.
    world.StepSeconds(1.5f);
    PlayerCanvasController& hud = HudOf(me);
    ASSERT_TRUE(hud.IsDeathPanelShown());
    UIContainer& ui = *hud.m_UI;
    const render::Image img = Shot("death");
    EXPECT_EQ(ui.m_RespawnButtons->text, "Auto Spawn in 4");
    testlayout::ExpectReadable(*ui.m_KillPanel);
    // The last child of the kill panel is the battle-royale block, so the part with the respawn
    // button is the one before it.
    EXPECT_TRUE(
        Apart(&ui.m_KillerName->transform().Parent()->gameObject(), Last(ui.m_KillPanel, 1)));
    EXPECT_TRUE(Apart(&ui.m_KillerName->transform().Parent()->gameObject(),
                      &ui.m_PlayerMessenger->gameObject()));
    // The respawn button in its accent colour.
    const auto button =
        At(img, &Last(ui.m_KillPanel, 1)->transform().GetChild(1)->gameObject(), {0.4f, 0.35f});
    EXPECT_GT(button[0], 200);
    // Compares channels with a wide margin instead of matching an exact colour.
    EXPECT_GT(button[0], button[2] + 100);
}

TEST_P(EndPanelsWindow, TheBattleRoyaleHudShowsTheZoneClockAndTheMapItsZone) {
    NetPlayer* me = Fight();
    ASSERT_NE(me, nullptr);
    auto* mode = static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    PlayerCanvasController& hud = HudOf(me);
    world.StepSeconds(47);  // seven seconds to the zone's first stage
    hud.ShowMap();
    hud.PlayUISphereResize(0);
    world.StepSeconds(0.5f);
    const render::Image img = Shot("br_hud");
    UIContainer& ui = *hud.m_UI;
    // The clock is reached as the fourth child of the in-game menu.
    engine::GameObject* clock = &ui.m_PUBGInGameMenu->transform().GetChild(3)->gameObject();
    EXPECT_EQ(clock->GetComponent<ui::Text>()->color, PlayerCanvasController::kZoneSoon);
    DrawMap& map = *hud.m_MapDawer;
    ASSERT_TRUE(map.IsShown());
    engine::GameObject* zone = map.m_MapObjects[DrawMap::kZoneIcon];
    ASSERT_TRUE(zone->ActiveInHierarchy());
    EXPECT_EQ(map.mapElements[DrawMap::kZoneIcon].target.Get(), mode->m_Sphere);
    // The zone's rim is drawn in white strokes on the map.
    const auto rim = At(img, &zone->transform().GetChild(9)->gameObject());
    // The three channels sum to at most 765, so over 600 means an average above 200, close to
    // white.
    EXPECT_GT(rim[0] + rim[1] + rim[2], 600);
}

TEST_P(EndPanelsWindow, TheBattleRoyaleScreensShowTheirResults) {
    NetPlayer* me = Fight();
    ASSERT_NE(me, nullptr);
    // Moves the start of the match 40.5 s into the past, so that the result has a running time
    // without stepping through it. The steps after it come before the fatal hit.
    Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(net::Network::Time() - 40.5)}});
    me->SetPointCount(120);
    Step(5);
    PlayerCanvasController& hud = HudOf(me);
    UIContainer& ui = *hud.m_UI;
    // The hit is credited to Bob's player, which Fight stored.
    me->ApplyDamage(20000, ViewOf(other), 3, 0);
    Step(3);
    ASSERT_TRUE(hud.IsDeathPanelShown());
    render::Image img = Shot("br_death");
    engine::GameObject* block = Last(ui.m_KillPanel);
    ASSERT_TRUE(block->ActiveInHierarchy());
    testlayout::ExpectReadable(*ui.m_KillPanel);
    EXPECT_TRUE(Apart(&ui.m_KillerName->transform().Parent()->gameObject(), block));
    // The leave button in red.
    const auto leave = At(img, &block->transform().GetChild(8)->gameObject(), {0.4f, 0.35f});
    EXPECT_GT(leave[0], leave[2] + 80);

    // The win screen as a fresh match would show it.
    ui.m_KillPanel->SetActive(false);
    // The own player has already died in this test, so the HUD's result flags and the player's
    // visibility are put back by hand before the win panel is asked for.
    hud.m_ResultPaid = false;
    hud.m_WinPanel = false;
    me->m_IsVisible = true;
    hud.ShowPUBGWinPanel();
    // No pixel of this image is read; the call keeps the picture and steps one frame before the
    // layout is checked.
    img = Shot("br_win");
    ASSERT_TRUE(ui.WonPUBGPanel->ActiveInHierarchy());
    testlayout::ExpectReadable(*ui.WonPUBGPanel);
    EXPECT_TRUE(Apart(&ui.WonPUBGPanel->transform().GetChild(0)->gameObject(),
                      &ui.m_PlayerMessenger->gameObject()));
}

// Each test above runs once per size, so three tests make six runs.
INSTANTIATE_TEST_SUITE_P(Sizes, EndPanelsWindow,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             // Gives names such as "1280x720" in place of a plain index.
                             // GoogleTest allows only letters, digits and underscores here, and
                             // this form keeps to them.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace playertest
