/*
 * Builds the room browser scene in code: the controller first, then the canvas with its tabs,
 * panels and dialogs. Each builder creates one part, stores the objects the controller needs in
 * its public fields and connects the buttons to its methods. From then on presses go to the
 * controller, which works through those fields. Several parts are found by child order, so the
 * order in which objects are created matters as much as their names. Panels that are not part of
 * the first view are built and then switched off.
 */
#include "match/RoomBrowserScene.h"

#include <string>
#include <vector>

#include "core/GameProps.h"
#include "core/UiLayout.h"
#include "match/RoomController.h"
#include "match/ServerListButton.h"
#include "menus/CreateScrollList.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "rewards/BoostOfferPanel.h"
#include "rewards/VideoRewardDialog.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

const Color kBackdrop{0.08f, 0.09f, 0.12f, 1};
const Color kArea{0.12f, 0.14f, 0.19f, 1};
const Color kTab{0.20f, 0.22f, 0.28f, 1};
const Color kMuted{0.70f, 0.72f, 0.78f, 1};
// The y axis points up, so offsets from the top edge are negative: {24, -20} lies 24 to the right
// and 20 down.
const Vector2 kTopLeft{0, 1};
const Vector2 kTopRight{1, 1};

// The index is the game type: tabs pass it to SelectGameType, and the info texts are matched with
// m_GameType. Both arrays must keep the same order and length.
const char* const kModeNames[] = {"Flags", "Deathmatch", "Team Fight", "Rambo", "Battle Royale"};
const char* const kModeInfo[] = {
    "Capture the Flag\n\nTwo sides. Carry the other side's flag home to score.",
    "Deathmatch\n\nEvery player for themselves. The most kills wins the round.",
    "Team Fight\n\nRed against Blue. The side with the higher score wins.",
    "Rambo\n\nEvery player for themselves, knives only.",
    "Battle Royale\n\nUp to 16 players. The zone closes in; the last one standing wins.",
};

using Handler = void (RoomController::*)();

// Makes a button handler that holds a reference instead of a bare pointer: once the controller is
// gone, a press does nothing.
std::function<void()> Call(Ref<RoomController> rc, std::function<void(RoomController&)> fn) {
    return [rc, fn] {
        if (RoomController* c = rc.Get()) fn(*c);
    };
}

// A tab: child 0 is its chosen mark, child 1 its caption.
GameObject* Tab(const std::string& name, GameObject* parent, const std::string& caption,
                Vector2 offset, std::function<void()> onClick) {
    GameObject* go = Box(name, parent, offset, {170, 52}, kTopLeft);
    auto* image = go->AddComponent<ui::Image>();
    image->color = kTab;
    auto* button = go->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    button->onClick.AddPersistentListener(std::move(onClick));
    // Made before the caption so that it stays child 0. The anchors stretch it along the bottom
    // edge, and sizeDelta {0, 6} gives it the tab's full width and a height of 6.
    GameObject* mark = UiObject("Mark", go);
    Rect(mark).anchorMin = {0, 0};
    Rect(mark).anchorMax = {1, 0};
    Rect(mark).pivot = {0.5f, 0};
    Rect(mark).sizeDelta = {0, 6};
    mark->AddComponent<ui::Image>()->color = kAccent;
    // Lets a press on the mark go through to the tab's button.
    mark->GetComponent<ui::Image>()->raycastTarget = false;
    mark->SetActive(false);
    Label("Text", go, caption, 20, {0, 2}, {166, 48});
    return go;
}

// Builds a dropdown that starts on entry 0. The anchor places the box in its parent, so offsets
// are read from that corner.
ui::Dropdown* Drop(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size,
                   const std::vector<std::string>& entries, Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* go = Box(name, parent, offset, size, anchor);
    auto* image = go->AddComponent<ui::Image>();
    image->color = kLight;
    auto* drop = go->AddComponent<ui::Dropdown>();
    drop->SetTargetGraphic(image);
    drop->itemHeight = 40;
    // The caption is 30 narrower than the box and shifted to the left, which keeps long entries
    // away from the arrow.
    ui::Text* caption = Label("Label", go, "", 20, {-10, 0}, {size.x - 30, size.y}, kWindow,
                              ui::TextAnchor::MiddleLeft);
    drop->captionText = caption;
    Label("Arrow", go, "v", 20, {-8, 0}, {24, size.y}, kWindow, ui::TextAnchor::MiddleCenter,
          {1, 0.5f});
    drop->AddOptions(entries);
    // Needs both the caption and the options in place, or the closed box would stay blank.
    drop->RefreshShownValue();
    return drop;
}

GameObject* BuildMaps(GameObject* canvas, RoomController& rc) {
    GameObject* area = Box("MapButtons", canvas, {24, -156}, {616, 540}, kTopLeft);
    area->AddComponent<ui::Image>()->color = kArea;
    Label("Title", area, "MAP", 24, {20, -12}, {300, 36}, kAccent, ui::TextAnchor::MiddleLeft,
          kTopLeft);
    GameObject* maps = Box("Maps", area, {0, -54}, {616, 480}, {0.5f, 1});
    Ref<RoomController> ref(&rc);
    for (int i = 0; i < GameProps::kMapCount; ++i) {
        const std::string& map = GameProps::m_MapNames[static_cast<size_t>(i)];
        // Two columns, 294 apart, and rows 66 apart; i / 2 is a whole-number division. Map 3 lands
        // in the second column of the second row, at {314, -66}. Buttons of 282 by 56 leave gaps
        // of 12 and 10.
        const Vector2 at{20.0f + (i % 2) * 294.0f, -(i / 2) * 66.0f};
        // The button's place among its siblings equals the map index given to SwitchMap, so
        // nothing else may be added under "Maps" ahead of the buttons.
        ui::Button* b =
            MakeButton(map, maps, map, at, {282, 56},
                       Call(ref, [i](RoomController& c) { c.SwitchMap(i); }), kTab, kTopLeft);
        // These buttons are dark, unlike the usual ones, so the caption is recoloured to stay
        // readable.
        b->gameObject().GetComponentInChildren<ui::Text>()->color = kLight;
        auto* outline = b->gameObject().AddComponent<ui::Outline>();
        outline->effectDistance = {3, -3};
        // Marks the map the controller holds at build time; this code does not update the outline
        // later.
        outline->effectColor = i == rc.m_MapID ? rc.m_SelectedButtonColor : rc.m_DefaultButtonColor;
    }
    rc.m_Maps = maps;
    return area;
}

GameObject* BuildMainPanel(GameObject* canvas, RoomController& rc) {
    Ref<RoomController> ref(&rc);
    GameObject* panel = Box("MainPanel", canvas, {-24, -156}, {592, 540}, kTopRight);
    panel->AddComponent<ui::Image>()->color = kArea;
    GameObject* info = Box("InfoPanel", panel, {0, -24}, {552, 300}, {0.5f, 1});
    // All five texts lie on the same spot and exactly one is active, the one whose index equals
    // the controller's game type. Child i is the text for type i.
    for (int i = 0; i < 5; ++i) {
        ui::Text* t = Label(std::to_string(i), info, kModeInfo[i], 26, {0, 0}, {552, 300}, kLight,
                            ui::TextAnchor::UpperLeft);
        t->gameObject().SetActive(i == rc.m_GameType);
    }
    // Both buttons run the same method and differ only in the flag, which the object names spell
    // out after the colon.
    MakeButton("OfferBoost:true", panel, "QUICK PLAY", {-140, 70}, {252, 84},
               Call(ref, [](RoomController& c) { c.OfferBoost(true); }), kAccent, {0.5f, 0});
    MakeButton("OfferBoost:false", panel, "PLAY", {140, 70}, {252, 84},
               Call(ref, [](RoomController& c) { c.OfferBoost(false); }), kLight, {0.5f, 0});
    Label("Hint", panel, "Quick play picks a mode and a map for you.", 18, {0, 20}, {552, 30},
          kMuted, ui::TextAnchor::MiddleCenter, {0.5f, 0});
    rc.m_InfoPanel = info;
    rc.m_BoostOfferController = &rewards::BuildBoostOffer(panel, {0, 166})->gameObject();
    return panel;
}

GameObject* BuildCustomPanel(GameObject* canvas, RoomController& rc) {
    Ref<RoomController> ref(&rc);
    // Has the same corner, offset and size as the main panel, so only one of the two should be
    // active at a time.
    GameObject* panel = Box("CreateRoomPanel", canvas, {-24, -156}, {592, 540}, kTopRight);
    panel->AddComponent<ui::Image>()->color = kArea;
    Label("Title", panel, "CUSTOM ROOM", 24, {20, -12}, {400, 36}, kAccent,
          ui::TextAnchor::MiddleLeft, kTopLeft);

    const char* labels[] = {"Room name", "Minutes", "Players", "Mode"};
    // Rows are 72 apart, starting 70 below the top: -70, -142, -214 and -286. The fields below
    // repeat these numbers by hand, so a moved caption needs its field moved too.
    for (int i = 0; i < 4; ++i)
        Label(std::string("Caption") + std::to_string(i), panel, labels[i], 22,
              {24, -70.0f - i * 72}, {180, 52}, kLight, ui::TextAnchor::MiddleLeft, kTopLeft);

    GameObject* nameBox = Box("CustomRoomName", panel, {-24, -70}, {340, 52}, kTopRight);
    auto* nameImage = nameBox->AddComponent<ui::Image>();
    nameImage->color = kLight;
    auto* field = nameBox->AddComponent<ui::InputField>();
    field->SetTargetGraphic(nameImage);
    field->characterLimit = 24;
    ui::Text* typed =
        Label("Text", nameBox, "", 22, {0, 0}, {320, 52}, kWindow, ui::TextAnchor::MiddleLeft);
    ui::Text* hint = Label("Placeholder", nameBox, "Any name", 22, {0, 0}, {320, 52}, kMuted,
                           ui::TextAnchor::MiddleLeft);
    // The field writes what is typed into one text and shows the other while it is empty, so both
    // must be assigned.
    field->textComponent = typed;
    field->placeholder = hint;

    // Entry 0 is what the form starts with and goes back to.
    rc.m_CreateTimeDrop = Drop("CreateTimeDrop", panel, {-24, -142}, {340, 52},
                               {"5", "1", "3", "10", "15"}, kTopRight);
    rc.m_CreatePlayerDrop = Drop("CreatePlayerDrop", panel, {-24, -214}, {340, 52},
                                 {"10", "2", "4", "6", "8", "12", "16"}, kTopRight);
    // Battle royale is left out. As it is the last mode, entries 0 to 3 still equal the game type.
    rc.m_CreateModesDrop =
        Drop("CreateModesDrop", panel, {-24, -286}, {340, 52},
             {kModeNames[0], kModeNames[1], kModeNames[2], kModeNames[3]}, kTopRight);

    MakeButton("CreateCustomRoom", panel, "CREATE", {0, 70}, {300, 84},
               Call(ref, [](RoomController& c) { c.CreateCustomRoom(); }), kAccent, {0.5f, 0});
    ui::Text* taken = Label("RoomExists", panel, "A room of that name exists already.", 22,
                            {0, 168}, {552, 40}, kRed, ui::TextAnchor::MiddleCenter, {0.5f, 0});
    // The warning starts hidden, and m_RoomExists lets the controller show it.
    taken->gameObject().SetActive(false);
    rc.m_CustomRoomName = field;
    rc.m_RoomExists = &taken->gameObject();
    // Switched off only after its children are built and handed over, so the controller can fill
    // them while the panel is hidden.
    panel->SetActive(false);
    return panel;
}

// The list object: child 0 the row template, child 1 the viewport, whose child 0 holds the
// rows.
GameObject* BuildRoomList(GameObject* canvas, RoomController& rc) {
    Ref<RoomController> ref(&rc);
    // At 1232 it is wider than the map area and a side panel together (616 + 592 = 1208), so it is
    // meant to be shown in place of both.
    GameObject* panel = Box("ServerListPanel", canvas, {0, -156}, {1232, 540}, {0.5f, 1});
    panel->AddComponent<ui::Image>()->color = kArea;

    // The extra first entry shifts the rest by one: entry 0 filters nothing, and entry 3 is map 2.
    // The mode list is shifted in the same way and, unlike the custom room form, includes battle
    // royale.
    std::vector<std::string> maps{"Any map"};
    for (const std::string& m : GameProps::m_MapNames) maps.push_back(m);
    std::vector<std::string> modes{"Any mode"};
    for (const char* m : kModeNames) modes.push_back(m);
    // One handler serves both dropdowns and the toggle. The listeners ignore the new value they
    // receive and just ask for the list again.
    auto refresh = Call(ref, [](RoomController& c) { c.QueryServers(); });
    rc.m_MapsDrowp = Drop("MapsDrowp", panel, {20, -14}, {260, 48}, maps, kTopLeft);
    rc.m_ModesDrowp = Drop("ModesDrowp", panel, {296, -14}, {260, 48}, modes, kTopLeft);
    // Attached after the options were added, so filling the dropdowns sends no query while the
    // scene is being built.
    rc.m_MapsDrowp->onValueChanged.AddPersistentListener([refresh](int) { refresh(); });
    rc.m_ModesDrowp->onValueChanged.AddPersistentListener([refresh](int) { refresh(); });

    GameObject* rankedBox = Box("RankedToggle", panel, {580, -14}, {48, 48}, kTopLeft);
    auto* back = rankedBox->AddComponent<ui::Image>();
    back->color = kLight;
    auto* ranked = rankedBox->AddComponent<ui::Toggle>();
    ranked->SetTargetGraphic(back);
    GameObject* check = Box("Checkmark", rankedBox, {0, 0}, {30, 30});
    auto* checkImage = check->AddComponent<ui::Image>();
    checkImage->color = kAccent;
    // The mark covers part of the box and must not catch the press meant for the toggle.
    checkImage->raycastTarget = false;
    ranked->graphic = checkImage;
    ranked->onValueChanged.AddPersistentListener([refresh](bool) { refresh(); });
    Label("RankedLabel", panel, "Near my level", 22, {640, -14}, {220, 48}, kLight,
          ui::TextAnchor::MiddleLeft, kTopLeft);
    rc.m_RankedToggle = ranked;

    const char* heads[] = {"Room", "Players", "Map", "Mode"};
    // Heading positions are measured in the panel, the row's own in the row. Each of the row's is
    // 10 less (24 and 14, 520 and 510), so a column has to be moved in both arrays.
    const float columns[] = {24, 520, 700, 960};
    for (int i = 0; i < 4; ++i)
        Label(std::string("Head") + std::to_string(i), panel, heads[i], 20, {columns[i], -76},
              {240, 30}, kMuted, ui::TextAnchor::MiddleLeft, kTopLeft);

    GameObject* list = Box("ServerList", panel, {0, -112}, {1200, 416}, {0.5f, 1});
    auto* scroll = list->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;

    // The template must be created before the viewport to be child 0. It is a complete row, with
    // button and texts, so that a copy needs only its values.
    GameObject* row = Box(ServerListButton::kRowName, list, {0, 0}, {1184, 56}, kTopLeft);
    auto* rowImage = row->AddComponent<ui::Image>();
    rowImage->color = kTab;
    row->AddComponent<ui::Button>()->SetTargetGraphic(rowImage);
    auto* button = row->AddComponent<ServerListButton>();
    const float rowColumns[] = {14, 510, 690, 950};
    ui::Text* texts[4];
    const char* names[] = {"ServerName", "PeopleCount", "MapName", "GameType"};
    for (int i = 0; i < 4; ++i)
        texts[i] = Label(names[i], row, "", 22, {rowColumns[i], 0}, {i == 0 ? 480.0f : 240.0f, 56},
                         kLight, ui::TextAnchor::MiddleLeft, {0, 0.5f});
    // The texts follow the order of the headings: room, players, map, mode.
    button->m_ServerName = texts[0];
    button->m_PeopleCount = texts[1];
    button->m_MapName = texts[2];
    button->m_GameType = texts[3];
    // An inactive template is not seen or pressed; it serves only to be copied.
    row->SetActive(false);

    GameObject* viewport = UiObject("Viewport", list);
    Rect(viewport).Stretch();
    // Clips rows that are scrolled past the edge, which would otherwise be drawn over the
    // headings.
    viewport->AddComponent<ui::RectMask2D>();
    // Almost clear, yet still a target for the pointer, so the list can also be dragged by the
    // gaps between rows.
    viewport->AddComponent<ui::Image>()->color = {0, 0, 0, 0.01f};
    GameObject* content = UiObject("Content", viewport);
    // Spans the viewport's width and hangs from its top edge. With the pivot at the top, added
    // height extends downwards and the first row stays at the top.
    Rect(content).anchorMin = {0, 1};
    Rect(content).anchorMax = {1, 1};
    Rect(content).pivot = {0.5f, 1};
    Rect(content).sizeDelta = {0, 0};
    scroll->content = &Rect(content);
    scroll->viewport = &Rect(viewport);

    auto* filler = list->AddComponent<CreateScrollList>();
    // The filler gets the template to copy and the parent for the copies; the controller reaches
    // the list through it.
    filler->m_SampleButton = row;
    filler->m_ContentPanel = content;
    filler->m_Spacing = {8, 6};
    rc.m_ServerList = filler;
    panel->SetActive(false);
    return panel;
}

GameObject* BuildNotice(GameObject* canvas, RoomController& rc) {
    Ref<RoomController> ref(&rc);
    // The dimmed panel lies behind the window and covers the rest of the canvas.
    GameObject* notice = Panel("InfoPanelForPUBG", canvas, kDim);
    GameObject* window = Box("Window", notice, {0, 0}, {700, 360});
    window->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", window, "Battle Royale", 36, {0, 120}, {640, 60}, kAccent);
    Label("Message", window, "Not enough players joined the last battle royale.\nTry again soon!",
          26, {0, 20}, {640, 120});
    MakeButton("CloseInfoPanel", window, "OK", {0, -120}, {220, 70},
               Call(ref, [](RoomController& c) { c.CloseInfoPanel(); }));
    // Hidden at first; m_InfoPanelForPUBG is how the controller reaches it.
    notice->SetActive(false);
    return notice;
}

}  // namespace

void BuildRoomBrowserScene() {
    ui::EventSystem::Get();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->clearColor = kBackdrop;

    // Comes before the interface because the builders write into its fields and connect their
    // buttons to it.
    auto* rc = GameObject::Create("RoomController")->AddComponent<RoomController>();
    Ref<RoomController> ref(rc);

    GameObject* canvas = MakeCanvas("Canvas");
    // Created first so that it is drawn behind everything else on this canvas.
    Panel("Background", canvas, kBackdrop);
    MakeButton("GoToMainMenu", canvas, "BACK", {24, -20}, {150, 56},
               Call(ref, [](RoomController& c) { c.GoToMainMenu(); }), kLight, kTopLeft);
    Label("Title", canvas, "CHOOSE A MATCH", 34, {196, -20}, {500, 56}, kLight,
          ui::TextAnchor::MiddleLeft, kTopLeft);
    MakeButton("OpenPUBGTournament:true", canvas, "BATTLE ROYALE", {-316, -20}, {250, 56},
               Call(ref, [](RoomController& c) { c.OpenPUBGTournament(true); }), kRed, kTopRight);
    MakeButton("OpenWeeklyTournament", canvas, "WEEKLY TOURNAMENT", {-24, -20}, {280, 56},
               Call(ref, [](RoomController& c) { c.OpenWeeklyTournament(); }), kAccent, kTopRight);

    GameObject* tabs = Box("TabButtons", canvas, {24, -88}, {1232, 52}, kTopLeft);
    // Tabs are 170 wide and 176 apart, so seven take 6 * 176 + 170 = 1226 of the 1232 available.
    // An eighth would not fit without narrower tabs.
    for (int i = 0; i < 5; ++i)
        Tab("SelectGameType:" + std::to_string(i), tabs, kModeNames[i], {i * 176.0f, 0},
            Call(ref, [i](RoomController& c) { c.SelectGameType(i); }));
    // The two tabs without a mode follow the five modes, at child indices 5 and 6; a new mode
    // would shift both.
    Tab("OpenCustomPanel", tabs, "Custom Room", {5 * 176.0f, 0},
        Call(ref, [](RoomController& c) { c.OpenCustomPanel(); }));
    Tab("QueryServers", tabs, "Room List", {6 * 176.0f, 0},
        Call(ref, [](RoomController& c) { c.QueryServers(); }));
    rc->m_TabButtons = tabs;

    rc->m_MapButtons = BuildMaps(canvas, *rc);
    rc->m_MainPanel = BuildMainPanel(canvas, *rc);
    rc->m_CreateRoomPanel = BuildCustomPanel(canvas, *rc);
    rc->m_ServerListPanel = BuildRoomList(canvas, *rc);
    rc->m_InfoPanelForPUBG = BuildNotice(canvas, *rc);

    // Sits on a canvas of its own with order 20, under the loading panel's 100.
    rewards::BuildVideoRewardDialog(MakeCanvas("VideoCanvas", 20));
    // The hook is static and can outlive this scene, so it captures nothing and looks the dialog
    // up on each call; without a dialog it does nothing.
    RoomController::m_ShowGetBackVideo = [] {
        if (VideoRewardController* d = VideoRewardController::m_Instance)
            d->ShowDialog(false, EVideoAdZones::getBack);
    };

    // Above everything and taking every press while a room is being joined.
    GameObject* loadingCanvas = MakeCanvas("LoadingCanvas", 100);
    GameObject* loading = Panel("LoadingPanel", loadingCanvas, {0.04f, 0.05f, 0.07f, 0.92f});
    Label("Loading", loading, "Loading...", 40, {0, 0}, {800, 80});
    // Must start hidden, or it would block the whole browser from the first frame.
    loading->SetActive(false);
    rc->m_LoadingPanel = loading;
}

void RegisterRoomBrowserScene() {
    // The first registration under this name stays, so calling this twice does no harm, and a
    // scene registered earlier is not replaced.
    if (engine::SceneManager::Has(RoomController::kSceneName)) return;
    engine::SceneManager::Register(RoomController::kSceneName, BuildRoomBrowserScene);
}
