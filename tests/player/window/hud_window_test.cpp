// The HUD of a match in progress as the window draws it, at 1280x720 and 1920x1080: two
// players in one room (the other one firing), the round clock and scores, the bars, the
// slots with their ammunition, the corner map with both players, a kill-feed line and a
// chat line typed into the chat field; on a touch screen the controls, and a weapon box's
// swap offer with its button. The pictures are kept as hud_<W>x<H>.png in the
// test's working folder (or HUD_SHOTS when set). Without a display the test skips.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/ItemCreatorForPubg.h"
#include "platform/physics/colliders.h"
#include "platform/render/backend.h"
#include "platform/ui/sprite_files.h"
#include "player/DrawMap.h"
#include "player/ItemIconFiles.h"
#include "player/Joystick.h"
#include "player/MouseLook.h"
#include "player/PlayerMessage.h"
#include "player/PlayerMessenger.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"
#include "tests/support/shared_backend.h"

namespace playertest {
namespace {

using engine::Vector3;

using testsupport::SharedBackend;

class HudWindow : public PlayerTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        backend = SharedBackend();
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for this test)";
        auto [w, h] = GetParam();
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
        backend->Frame(1 / 60.0f);
        backend->BeginFrame();
        if (engine::Application::ScreenWidth() != w)
            GTEST_SKIP() << "the display cannot hold a " << w << "x" << h << " window";
        PlayerTest::SetUp();
        RegisterItemIconFiles();
    }
    render::Image Draw() {
        backend->BeginFrame();
        Step();
        backend->Render();
        return backend->ReadBackBuffer();
    }
    // The pixel at a UI element's centre, in image rows (top first).
    static std::array<uint8_t, 4> At(const render::Image& img, const engine::GameObject* go,
                                     engine::Vector2 shift = {0, 0}) {
        const engine::Rect r = go->GetComponent<ui::RectTransform>()->ScreenRect();
        const int x = static_cast<int>(r.x + r.width * (0.5f + shift.x));
        const int y = static_cast<int>(r.y + r.height * (0.5f + shift.y));
        return img.At(x, img.height - 1 - y);
    }
    render::Backend* backend = nullptr;
};

TEST_P(HudWindow, AMatchInProgressShowsTheHudWithFeedChatAndMap) {
    NetPlayer* me = Play(kTeamFight, Team::Blue);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    PlayerCanvasController& hud = HudOf(me);
    UIContainer& ui = *hud.m_UI;
    net::ScriptedPeer& bob = PeerJoin("Bob");
    const Vector3 ahead = me->transform().Position() + me->transform().Forward() * 6.0f;
    NetPlayer* other = PeerPlayer(bob, ahead);
    ASSERT_NE(other, nullptr);
    Send(bob, ViewOf(other), "ShowTPSMesh", Look(2, 40, 1, 1, 1), net::RpcTarget::AllBuffered);
    bob.Net().SetPlayerProperties(bob.Net().LocalPlayer()->actorNumber,
                                  {{NetPlayer::TeamProperty, Value(int32_t(Team::Blue))}});
    // Bob fires a burst; the own player took a hit and has some armour.
    for (int i = 0; i < 6; ++i) Send(bob, ViewOf(other), "PlayFireRPC", {});
    me->m_Health = 70;
    me->m_Armor = 40;
    hud.ShowHitDir(30);
    hud.SetKiller("Bob", Game().NickName(), 3, 1, 40, 17);
    // A chat line typed into the chat field and sent with Return.
    hud.ShowChatMenu(true);
    Step(2);
    ASSERT_TRUE(ui.m_ChatInputField->isFocused());
    input::InputFeed::Text("gl hf");
    Step();
    ASSERT_EQ(hud.ChatInput(), "gl hf");
    input::InputFeed::KeyDown(input::KeyCode::Return);
    Step();
    input::InputFeed::KeyUp(input::KeyCode::Return);
    SyncFrom(bob);
    ASSERT_TRUE(StepUntil([&] { return !hud.ChatLines().empty(); }, 60));
    world.StepSeconds(1.2f);  // the map picks up its team mates once a second
    me->PC->m_Camera->gameObject().GetComponent<MouseLook>()->rotationY = -5;
    const render::Image img = Draw();
    auto [w, h] = GetParam();
    const char* dir = std::getenv("HUD_SHOTS");
    const std::string name = "hud_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(backend->SaveScreenshot(dir ? std::string(dir) + "/" + name : name, nullptr));

    EXPECT_EQ(Of("feed").size(), 1u);
    EXPECT_EQ(Of("chat").back()["text"], "gl hf");
    // The health bar is green over its filled part and dark past it; armour is blue.
    const auto healthFill = At(img, &ui.m_HealthBar->gameObject(), {-0.15f, 0});
    EXPECT_GT(healthFill[1], 150);
    EXPECT_LT(healthFill[0], 120);
    const auto healthEmpty = At(img, &ui.m_HealthBar->gameObject(), {0.4f, 0});
    EXPECT_LT(healthEmpty[1], 90);
    const auto armorFill = At(img, &ui.m_ArmorBar->gameObject(), {-0.15f, 0});
    EXPECT_GT(armorFill[2], 170);
    EXPECT_LT(At(img, &ui.m_ArmorBar->gameObject(), {0.2f, 0})[2], 90);
    // The map sits in its corner with the own icon in yellow and the mate in blue.
    DrawMap& map = *hud.m_MapDawer;
    const auto mine = At(img, map.m_MapObjects[DrawMap::kPlayerIcon]);
    EXPECT_GT(mine[0], 200);
    EXPECT_GT(mine[1], 170);
    EXPECT_LT(mine[2], 120);
    ASSERT_TRUE(map.m_MapObjects[DrawMap::kZoneIcon + 1]->ActiveSelf());
    const auto mate = At(img, map.m_MapObjects[DrawMap::kZoneIcon + 1]);
    EXPECT_GT(mate[2], 170);
    const engine::Rect mapRect = map.mapUI->GetComponent<ui::RectTransform>()->ScreenRect();
    EXPECT_LT(mapRect.x, w * 0.05f);
    EXPECT_GT(mapRect.y + mapRect.height, h * 0.95f);
    // The feed line and the chat line carry their names.
    const PlayerMessage& line = *ui.m_PlayerMessenger->m_Messages[0];
    EXPECT_EQ(line.m_Killer->text, "Bob");
    EXPECT_TRUE(line.gameObject().ActiveInHierarchy());
    EXPECT_EQ(ui.m_PlayerChatMessenger->Shown().size(), 1u);
}

TEST_P(HudWindow, TheWeaponSlotsShowTheSilhouettesOfTheirWeapons) {
    NetPlayer* me = Play(kDeathmatch, Team::None);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    world.StepSeconds(0.5f);
    PlayerCanvasController& hud = HudOf(me);
    const render::Image img = Draw();
    auto [w, h] = GetParam();
    const char* dir = std::getenv("HUD_SHOTS");
    const std::string name = "hud_slots_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(backend->SaveScreenshot(dir ? std::string(dir) + "/" + name : name, nullptr));
    int checked = 0;
    for (int s = 0; s < UIContainer::kSlotCount; ++s) {
        engine::GameObject* slot = hud.m_UI->m_Slots[static_cast<size_t>(s)];
        ASSERT_NE(slot, nullptr);
        // The face on show: the selected look or the slot button.
        for (int face : {0, 1}) {
            engine::GameObject* icon = &slot->transform().GetChild(face)->GetChild(0)->gameObject();
            if (!icon->ActiveInHierarchy()) continue;
            const auto* image = icon->GetComponent<ui::Image>();
            ASSERT_NE(ui::SpriteFiles::Find(image->sprite), nullptr) << image->sprite;
            ++checked;
            const engine::Rect r = icon->GetComponent<ui::RectTransform>()->ScreenRect();
            auto px = [&](float x, float y) {
                return img.At(static_cast<int>(x), img.height - 1 - static_cast<int>(y));
            };
            // The corners show the face behind the icon, as just above the icon does.
            const auto face_ = px(r.x + 2, r.y + r.height + 3);
            for (auto corner :
                 {px(r.x + 2, r.y + 2), px(r.x + r.width - 3, r.y + 2),
                  px(r.x + 2, r.y + r.height - 3), px(r.x + r.width - 3, r.y + r.height - 3)})
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(corner[c], face_[c], 12) << image->sprite << " slot " << s;
            // The middle rows cross the light body and its outline, darker than the face.
            int light = 0, dark = 0;
            const int faceSum = face_[0] + face_[1] + face_[2];
            for (float y = r.y + r.height * 0.4f; y <= r.y + r.height * 0.6f; y += 1) {
                int rowLight = 0, rowDark = 0;
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                    const auto p = px(static_cast<float>(x), y);
                    if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++rowLight;
                    if (p[0] + p[1] + p[2] < faceSum - 60) ++rowDark;
                }
                light = std::max(light, rowLight);
                dark = std::max(dark, rowDark);
            }
            EXPECT_GT(light, r.height / 2) << image->sprite << " slot " << s;
            EXPECT_GE(dark, 2) << image->sprite << " slot " << s;
        }
    }
    EXPECT_GE(checked, 3);
}

TEST_P(HudWindow, OnATouchScreenTheStickAndTheActionButtonsShow) {
    Profile().m_IsTouchInput = true;
    NetPlayer* me = Play(kDeathmatch, Team::None);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    world.StepSeconds(0.5f);
    PlayerCanvasController& hud = HudOf(me);
    const render::Image img = Draw();
    auto [w, h] = GetParam();
    const char* dir = std::getenv("HUD_SHOTS");
    const std::string name = "hud_touch_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(backend->SaveScreenshot(dir ? std::string(dir) + "/" + name : name, nullptr));
    engine::GameObject* group = &hud.m_UI->m_ZoomButton->transform().Parent()->gameObject();
    const auto fire = At(img, &group->transform().GetChild(0)->gameObject(), {0.35f, 0.35f});
    EXPECT_GT(fire[0], fire[2] + 40);  // the red fire button
    const auto knob = At(img, &hud.MoveJoystick->m_JoystickButton->gameObject());
    const auto area = At(img, &hud.MoveJoystick->gameObject(), {0.45f, 0.45f});
    EXPECT_GT(knob[0] + knob[1] + knob[2], area[0] + area[1] + area[2] + 60);
}

TEST_P(HudWindow, OnATouchScreenABoxsSwapOfferShowsWithItsButton) {
    Profile().m_IsTouchInput = true;
    Host("Rizaza", kPUBG, 45, false, true);
    NetPlayer* me = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->IsMine() && p->PC) me = p;
        return me != nullptr;
    }));
    Step(2);
    auto& mode = *static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    auto trigger = [&](int n) {
        return mode.m_WeaponSpawnPoints[size_t(n)]->gameObject().GetComponent<engine::Collider>();
    };
    // A rifle taken from one box; the next box offers another for it.
    mode.m_WeaponSpawnPoints[1]->SwapWeapon(0, 60, 20);
    PC(me).OnTriggerEnter(trigger(1));
    PC(me).OnTriggerExit(trigger(1));
    mode.m_WeaponSpawnPoints[2]->SwapWeapon(2, 77, 9);
    PC(me).OnTriggerEnter(trigger(2));
    world.StepSeconds(0.5f);
    PlayerCanvasController& hud = HudOf(me);
    ASSERT_TRUE(hud.m_UI->m_PubgWeaponSwapPanel->ActiveInHierarchy());
    ASSERT_TRUE(hud.m_UI->m_TakeWeaponButton->ActiveInHierarchy());
    const render::Image img = Draw();
    auto [w, h] = GetParam();
    const char* dir = std::getenv("HUD_SHOTS");
    const std::string name = "hud_swap_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(backend->SaveScreenshot(dir ? std::string(dir) + "/" + name : name, nullptr));
    // The button is drawn in the accent, over the fire button and clear of it.
    const auto swap = At(img, hud.m_UI->m_TakeWeaponButton, {0.35f, 0.35f});
    EXPECT_GT(swap[0], swap[2] + 60);
    engine::GameObject* group = &hud.m_UI->m_ZoomButton->transform().Parent()->gameObject();
    const engine::Rect fire = group->transform()
                                  .GetChild(0)
                                  ->gameObject()
                                  .GetComponent<ui::RectTransform>()
                                  ->ScreenRect();
    const engine::Rect button =
        hud.m_UI->m_TakeWeaponButton->GetComponent<ui::RectTransform>()->ScreenRect();
    EXPECT_GE(button.y, fire.y + fire.height);
    EXPECT_GT(button.x + button.width, w * 0.85f) << "under the right thumb";
}

TEST_P(HudWindow, TheScoreboardAndThePausePanelOpenOverTheMatch) {
    NetPlayer* me = Play(kTeamFight, Team::Red);
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ASSERT_NE(PeerPlayer(bob), nullptr);
    Step(10);
    PlayerCanvasController& hud = HudOf(me);
    auto [w, h] = GetParam();
    const char* dir = std::getenv("HUD_SHOTS");
    auto save = [&](const std::string& what) {
        const std::string name = what + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(backend->SaveScreenshot(dir ? std::string(dir) + "/" + name : name, nullptr));
    };
    hud.ShowLeaderboard(true);
    render::Image img = Draw();
    save("hud_scoreboard");
    engine::GameObject* list = &hud.m_UI->m_LeaderboardPanel->transform().GetChild(3)->gameObject();
    ASSERT_TRUE(list->ActiveInHierarchy());  // TeamFight's list
    engine::GameObject* board = &list->transform().GetChild(0)->gameObject();
    const auto redHeader = At(img, &board->transform().GetChild(1)->gameObject());
    EXPECT_GT(redHeader[0], redHeader[2] + 60);
    hud.ShowLeaderboard(false);
    hud.Pause();
    img = Draw();
    save("hud_pause");
    engine::GameObject* window = &hud.m_UI->m_PausePanel->transform().GetChild(0)->gameObject();
    const auto resume = At(img, &window->transform().GetChild(1)->gameObject(), {0.4f, 0.3f});
    EXPECT_GT(resume[0], 200);  // the accent of the resume button
    EXPECT_GT(resume[0], resume[2] + 100);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudWindow,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace playertest
