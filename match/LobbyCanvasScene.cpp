/*
 * Builds the lobby's object tree in code and returns its controller. BuildLobbyCanvas makes the
 * camera and the tagged canvas, then the root panel and its sections, and stores the parts the
 * controller needs in its fields. The order of creation matters: LobbyCanvasController reaches
 * sections, join buttons and podium labels by child index, so a widget added in the middle shifts
 * those after it. Button callbacks hold a Ref to the controller and do nothing once it is gone.
 */
#include "match/LobbyCanvasScene.h"

#include <functional>
#include <string>

#include "core/UiLayout.h"
#include "match/LobbyCanvasController.h"
#include "match/MapScenes.h"
#include "match/PickupEffects.h"
#include "match/PlayerSpawner.h"
#include "match/ScoreboardPanel.h"
#include "match/WeeklyKillsUpdater.h"
#include "menus/MenuWidgets.h"
#include "platform/net/network_view.h"
#include "platform/ui/event_system.h"
#include "rewards/LevelBadge.h"
#include "rewards/PrizePanel.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

const Vector2 kPanelSize{900, 560};
const Color kMuted{0.70f, 0.72f, 0.78f, 1};

std::function<void()> Call(Ref<LobbyCanvasController> lobby,
                           std::function<void(LobbyCanvasController&)> fn) {
    return [lobby, fn] {
        if (LobbyCanvasController* c = lobby.Get()) fn(*c);
    };
}

GameObject* ModePanel(const std::string& name, GameObject* parent, bool teams,
                      Ref<LobbyCanvasController> lobby) {
    GameObject* panel = Box(name, parent, {0, -30}, kPanelSize);
    panel->AddComponent<ui::Image>()->color = kWindow;
    if (teams) {
        // The buttons are made in the order Red, Blue, either side, which is the slot order
        // EnablePlayerSpawn uses to switch them.
        MakeButton("SelectTeam:0", panel, "JOIN RED", {-300, 48}, {270, 76},
                   Call(lobby, [](auto& c) { c.SelectTeam(0); }), kRed, {0.5f, 0});
        MakeButton("SelectTeam:1", panel, "JOIN BLUE", {300, 48}, {270, 76},
                   Call(lobby, [](auto& c) { c.SelectTeam(1); }), kBlue, {0.5f, 0});
        MakeButton("ChooseAnyTeam", panel, "ANY SIDE", {0, 48}, {270, 76},
                   Call(lobby, [](auto& c) { c.ChooseAnyTeam(); }), kAccent, {0.5f, 0});
    } else {
        MakeButton("SelectTeam:-1", panel, "SPAWN", {0, 48}, {320, 76},
                   Call(lobby, [](auto& c) { c.SelectTeam(-1); }), kAccent, {0.5f, 0});
        Label("Title", panel, "EVERY PLAYER FOR THEMSELVES", 22, {-300, 48}, {260, 76}, kLight,
              ui::TextAnchor::MiddleCenter, {0.5f, 0});
        // Both labels share one position, so they are created inactive and Start shows the one
        // that fits the mode.
        for (const char* mode : {"Deathmatch", "Rambo"}) {
            ui::Text* t = Label(
                mode, panel, std::string(mode) == "Rambo" ? "RAMBO: KNIVES ONLY" : "DEATHMATCH", 26,
                {300, 48}, {260, 76}, kAccent, ui::TextAnchor::MiddleCenter, {0.5f, 0});
            t->gameObject().SetActive(false);
        }
    }
    match::BuildScoreboard(panel);
    match::ShowScoreboardLayout(panel, teams);
    // All mode panels begin hidden; LobbyCanvasController::Start activates the one it picks.
    panel->SetActive(false);
    return panel;
}

// One podium place: 0 flag, 1 name, 2 place number, 3 kills.
void Place(GameObject* podium, int index) {
    // Places 0, 1 and 2 stand at x = -250, 0 and 250, so place 1 is the middle one that
    // SetTopPlayers gives to a lone player.
    GameObject* spot = Box(std::to_string(index), podium, {(index - 1) * 250.0f, 0}, {236, 100});
    auto* back = spot->AddComponent<ui::Image>();
    back->color = kRowDark;
    back->raycastTarget = false;
    GameObject* flag = Box("Flag", spot, {10, -10}, {60, 40}, {0, 1});
    flag->AddComponent<ui::RawImage>()->raycastTarget = false;
    Label("Name", spot, "", 22, {80, -10}, {150, 40}, kLight, ui::TextAnchor::MiddleLeft, {0, 1});
    Label("Place", spot, "", 34, {10, 8}, {60, 44}, kAccent, ui::TextAnchor::MiddleLeft, {0, 0});
    Label("Kills", spot, "", 22, {80, 8}, {150, 44}, kLight, ui::TextAnchor::MiddleLeft, {0, 0});
    spot->SetActive(false);
}

GameObject* WeeklyPanel(GameObject* parent, LobbyCanvasController& lobby) {
    Ref<LobbyCanvasController> ref(&lobby);
    GameObject* panel = Panel("WeeklyPanel", parent, kDim);
    GameObject* window = Box("Window", panel, {0, 0}, {640, 380});
    window->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", window, "WEEKLY TOURNAMENT", 40, {0, 130}, {600, 60}, kAccent);
    Label("Caption", window, "Kills this round", 24, {0, 70}, {600, 40});
    ui::Text* count = Label("Count", window, "0", 64, {0, -5}, {600, 90});
    MakeButton("GetWeeklyPoints", window, "CLAIM", {0, -130}, {280, 76},
               Call(ref, [](auto& c) { c.GetWeeklyPoints(); }));
    // The updater is handed to the controller, whose AddKillsForWeeklyTournament shows this panel
    // first and then calls Init on it.
    auto* updater = panel->AddComponent<WeeklyKillsUpdater>();
    updater->m_RewardTexts = count;
    lobby.m_WeeklyKillsUpdater = updater;
    panel->SetActive(false);
    return panel;
}

}  // namespace

LobbyCanvasController* BuildLobbyCanvas() {
    ui::EventSystem::Get();
    // Not the main camera: the own player's eye is, once it spawns.
    GameObject* camera = GameObject::Create("Main Camera");
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->depth = -1;
    cam->clearColor = {0.36f, 0.48f, 0.62f, 1};
    camera->transform().SetPosition({0, 28, -42});
    camera->transform().LookAt(engine::Vector3{0, 0, 0});

    GameObject* canvasObject = MakeCanvas("LobbyCanvas", 10);
    // PrizeCheck finds the lobby by this tag; without it a round end would return early and pay
    // nothing.
    canvasObject->SetTag(LobbyCanvasController::kTag);
    // The id is a constant, so the canvas gets the same one on each client that builds this scene
    // and calls sent to it find their target.
    canvasObject->AddComponent<net::NetworkView>()->SetViewID(MapScenes::kLobbyCanvasViewId);
    canvasObject->AddComponent<PlayerSpawner>();
    auto* lobby = canvasObject->AddComponent<LobbyCanvasController>();
    // The _ID of SpawnKillBonusItem is an index into this list, so the order of kKillDrops decides
    // which drop an id makes.
    lobby->m_KillBonuses.assign(PickupEffects::kKillDrops.begin(), PickupEffects::kKillDrops.end());
    Ref<LobbyCanvasController> ref(lobby);

    // Must be the canvas's first child: Section looks for its panels under child 0, and HideLobby
    // switches that child off.
    GameObject* root = Panel("Lobby", canvasObject, {0.04f, 0.05f, 0.08f, 0.55f});

    GameObject* header = Box("Header", root, {0, 0}, {1280, 90}, {0.5f, 1});
    Label("Title", header, "LOBBY", 36, {24, -15}, {150, 60}, kAccent, ui::TextAnchor::MiddleLeft,
          {0, 1});
    MakeButton("LeaveRoom", header, "LEAVE", {-24, -17}, {150, 56},
               Call(ref, [](auto& c) { c.LeaveRoom(); }), kLight, {1, 1});

    GameObject* panels = Panel("Panels", root, {0, 0, 0, 0});
    lobby->m_TDMPanel = ModePanel("TDMPanel", panels, true, ref);
    lobby->m_DMPanel = ModePanel("DMPanel", panels, false, ref);
    lobby->m_CTFPanel = ModePanel("CTFPanel", panels, true, ref);
    lobby->m_PUBGPanel = ModePanel("PUBGPanel", panels, false, ref);

    // The footer takes index 2 under the root, which puts the reward container at 3, where
    // kPrizeContainer expects it.
    GameObject* footer = Box("Footer", root, {0, 0}, {1280, 50}, {0.5f, 0});
    Label("Hint", footer, "Pick a side to join the fight", 22, {0, 0}, {400, 36}, kLight);
    lobby->m_ServerName = Label("ServerName", footer, "", 20, {24, 0}, {400, 36}, kMuted,
                                ui::TextAnchor::MiddleLeft, {0, 0.5f});

    // The podium stands inside the reward container, above its shade, so it shows with the
    // reward and goes with the claim.
    GameObject* container = Panel("PrizeContainer", root, {0, 0, 0, 0});
    // The claim button's callback leads to GetPrize, which takes the amounts back through the
    // m_PrizeController set here.
    lobby->m_PrizeController =
        rewards::BuildPrizePanel(container, Call(ref, [](auto& c) { c.GetPrize(); }));
    GameObject* podium = Box("TopPlayer", container, {0, -14}, {760, 100}, {0.5f, 1});
    // SetTopPlayers reads the number of places from the podium's child count, so this loop alone
    // sets how many players are shown.
    for (int i = 0; i < 3; ++i) Place(podium, i);
    lobby->m_TopPlayer = podium;

    // The last three sections must keep this order, since kBalanceWidget, kLevelBadge and
    // kWeeklyPanel are the indices 4, 5 and 6.
    menus::BuildCoinGemInfo(root, {-186, -13});
    rewards::BuildLevelBadge(root, {180, -5});
    WeeklyPanel(root, *lobby);
    return lobby;
}
