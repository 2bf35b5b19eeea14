/*
 * Builds the whole main menu in code: the camera, the controller, the screen with its buttons and
 * profile panel, and the stacked canvases for pop-ups, ads, waiting and loading. Wiring runs both
 * ways: a press reaches the controller through a reference checked at that moment, and the
 * controller is handed references to the panels it shows and fills. It finds several texts by
 * child index, so the order in which a panel's children are made is part of the contract. Build
 * order matters too, as some parts need objects that earlier steps made.
 */
#include "menus/MainMenuScene.h"

#include <functional>
#include <memory>
#include <string>

#include "core/FBController.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/UiLayout.h"
#include "match/MultiplayerConnector.h"
#include "menus/CharacterPreview.h"
#include "menus/CreateScrollList.h"
#include "menus/MainMenuController.h"
#include "menus/MenuWidgets.h"
#include "menus/MonthlyPlayerRow.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/services/video_player.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "rewards/DailyQuests.h"
#include "rewards/DailyQuestsPanel.h"
#include "rewards/FreeCoinButtons.h"
#include "rewards/HouseAdsController.h"
#include "rewards/IncomeBoosterPanel.h"
#include "rewards/LevelBadge.h"
#include "rewards/LootInfo.h"
#include "rewards/LootScene.h"
#include "rewards/MissionsMenuBoard.h"
#include "rewards/PrizePanel.h"
#include "rewards/VideoRewardDialog.h"
#include "rewards/WheelOfFortuneController.h"
#include "rewards/WheelOfFortunePanel.h"

namespace menus {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

using Menu = MainMenuController;
using Action = std::function<void(Menu&)>;

const Color kBackdrop{0.07f, 0.08f, 0.11f, 1};
const Color kArea{0.10f, 0.12f, 0.16f, 0.92f};
const Color kMuted{0.62f, 0.65f, 0.72f, 1};
const Color kGreen{0.25f, 0.70f, 0.35f, 1};
// Corners as fractions of the parent, x to the right and y upwards, so offsets from a top or right
// corner are negative to move inwards.
const Vector2 kTopLeft{0, 1};
const Vector2 kTopRight{1, 1};
const Vector2 kBottomLeft{0, 0};

// Wraps a controller method for a button. The lambda keeps a reference instead of a bare pointer
// and looks it up on each press, so a press does nothing once the menu object is gone.
std::function<void()> Call(Ref<Menu> menu, Action action) {
    return [menu, action] {
        if (Menu* m = menu.Get()) action(*m);
    };
}

// Close action for panels that need no bookkeeping by the controller: it only switches the object
// off, and runs none of the menu's own code.
std::function<void()> Hide(Ref<GameObject> panel) {
    return [panel] {
        if (GameObject* p = panel.Get()) p->SetActive(false);
    };
}

// A modal panel: a shade over the screen (it takes every press) with a window.
GameObject* Modal(const std::string& name, GameObject* canvas, Vector2 size, GameObject** window) {
    GameObject* panel = Panel(name, canvas, kDim);
    GameObject* w = Box("Window", panel, {0, 0}, size);
    w->AddComponent<ui::Image>()->color = kWindow;
    *window = w;
    // Starts hidden. The caller still adds its texts and buttons to the window afterwards, so they
    // first appear when the panel is switched on.
    panel->SetActive(false);
    return panel;
}

// An offer: a window over the middle of the screen without a shade, so the rest of the menu
// stays in reach.
GameObject* Offer(const std::string& name, GameObject* canvas) {
    GameObject* panel = Box(name, canvas, {0, -120}, {470, 260});
    panel->AddComponent<ui::Image>()->color = kWindow;
    panel->SetActive(false);
    return panel;
}

// For windows made by Modal, whose children are not looked up by index. Panels with fixed child
// positions make their title themselves, directly under the panel.
ui::Text* Title(GameObject* window, const std::string& text, float y) {
    return Label("Title", window, text, 38, {0, y}, {700, 56}, kAccent);
}

// The right-hand column of the screen's main buttons.
void MainButtons(GameObject* canvas, Ref<Menu> ref, Menu& menu) {
    GameObject* column = Box("MainButtons", canvas, {-24, -110}, {340, 520}, kTopRight);
    MakeButton("ConnectToMaster", column, "PLAY", {0, 200}, {340, 100},
               Call(ref, [](Menu& m) { m.ConnectToMaster(); }));
    MakeButton("PlayPUBG", column, "BATTLE ROYALE", {0, 88}, {340, 80},
               Call(ref, [](Menu& m) { m.PlayPUBG(); }), kBlue);
    GameObject* shop = &MakeButton("OpenShop", column, "SHOP", {0, -8}, {340, 72},
                                   Call(ref, [](Menu& m) { m.OpenShop(); }), kGreen)
                            ->gameObject();
    // The new-items badge on the shop button: child 1 holds the count.
    GameObject* badge = Box("Badge", shop, {-12, 12}, {44, 44}, kTopRight);
    badge->AddComponent<ui::Image>()->color = kRed;
    // The badge hangs over the shop button's corner; its image takes no presses, so it does not
    // block that part of the button.
    badge->GetComponent<ui::Image>()->raycastTarget = false;
    // Has to be made before the count: this label is child 0, which puts the count at child 1,
    // where the controller expects it.
    Label("Icon", badge, "!", 22, {0, 14}, {44, 20});
    Label("Count", badge, "0", 22, {0, -4}, {44, 32});
    badge->SetActive(false);
    menu.m_Badge = badge;

    GameObject* monthly =
        &MakeButton("OpenMonthlyLeaderboard", column, "MONTHLY TOURNAMENT", {0, -96}, {340, 64},
                    Call(ref, [](Menu& m) { m.OpenMonthlyLeaderboard(); }), kLight)
             ->gameObject();
    // Hidden from the start, unlike the weekly button below; the controller gets the reference
    // with which it can be shown.
    monthly->SetActive(false);
    menu.m_MonthlyTournamentButton = monthly;
    MakeButton("OpenWeeklyLeaderboard", column, "WEEKLY TOURNAMENT", {0, -172}, {340, 64},
               Call(ref,
                    [](Menu& m) {
                        // Opens the board first, then looks for a prize only when the player data
                        // is loaded and holds a weekly reward. The null test must stay in front,
                        // since the second test reads through the pointer.
                        m.OpenWeeklyLeaderboard();
                        if (InventoryController::m_PlayerData &&
                            !InventoryController::m_PlayerData->m_WeeklyReward.empty())
                            m.CheckForWeeklyPrize();
                    }),
               kLight);
    // Boxes and keys: the info pages lead to the store and to a paid opening.
    MakeButton("OpenLootInfoPanel:0", column, "LOOT BOXES", {0, -240}, {340, 56}, [] {
        // Looked up at the press, not captured: the info pages are built after this column, so
        // there is nothing to hold yet. Without such an object in the scene the press does
        // nothing.
        if (auto* info = engine::Object::FindObjectOfType<LootInfo>()) info->OpenLootInfoPanel(0);
    });
}

// The profile panel: the name widget (child 1 the shown name), the name field and the
// social buttons.
void ProfilePanel(GameObject* canvas, Ref<Menu> ref, Menu& menu) {
    GameObject* panel = Box("ProfilePanel", canvas, {24, -110}, {400, 330}, kTopLeft);
    panel->AddComponent<ui::Image>()->color = kArea;
    GameObject* nameWidget = Box("PlayerName", panel, {0, 120}, {380, 70});
    // Child 0 of the widget; the shown name made next is child 1. A label put in front of either
    // would shift the index the controller uses.
    Label("Caption", nameWidget, "PILOT", 20, {0, 22}, {380, 26}, kMuted);
    ui::Text* shown = Label("Name", nameWidget, "Player", 34, {0, -12}, {380, 44}, kLight);
    shown->gameObject().AddComponent<anim::Animator>();
    menu.m_PlayerName = nameWidget;

    GameObject* fieldBox = Box("PlayerNameField", panel, {-70, 40}, {220, 56});
    auto* back = fieldBox->AddComponent<ui::Image>();
    back->color = kRowDark;
    auto* field = fieldBox->AddComponent<ui::InputField>();
    field->SetTargetGraphic(back);
    // The field stops at the same cap of 16 that applies to kept names, so the player sees the
    // limit while typing and does not lose the end of a name on saving.
    field->characterLimit = MainMenuController::kMaxPlayerNameLength;
    field->contentType = ui::InputField::ContentType::Standard;
    ui::Text* typed =
        Label("Text", fieldBox, "", 24, {0, 0}, {200, 56}, kLight, ui::TextAnchor::MiddleLeft);
    ui::Text* hint = Label("Placeholder", fieldBox, "Your name", 24, {0, 0}, {200, 56}, kMuted,
                           ui::TextAnchor::MiddleLeft);
    field->textComponent = typed;
    field->placeholder = hint;
    // The button gets a reference to the field and hands over the field itself at the press, so
    // the controller works with what has been typed by then and not with the text at build time.
    Ref<ui::InputField> fieldRef(field);
    MakeButton("SetPlayerName", panel, "SAVE", {120, 40}, {130, 56}, [ref, fieldRef] {
        if (Menu* m = ref.Get()) m->SetPlayerName(fieldRef.Get());
    });

    ui::Button* login = MakeButton("InitFB", panel, "SIGN IN", {-96, -48}, {180, 60},
                                   Call(ref, [](Menu& m) { m.InitFB(); }), kBlue);
    // Shares its place and size with the sign-in button above. Only one of the two may be active
    // at a time; at the start that is sign-in, and the controller holds both to swap them.
    ui::Button* share = MakeButton("Share", panel, "SHARE", {-96, -48}, {180, 60},
                                   Call(ref, [](Menu& m) { m.Share(); }), kBlue);
    share->gameObject().SetActive(false);
    menu.m_FBButton = &login->gameObject();
    menu.m_ShareButton = &share->gameObject();
    MakeButton("OpenLikePage", panel, "FOLLOW US", {96, -48}, {180, 60},
               Call(ref, [](Menu& m) { m.OpenLikePage(); }), kLight);
    MakeButton("ShowAchievements", panel, "TROPHIES", {-96, -124}, {180, 60},
               Call(ref, [](Menu& m) { m.ShowAchievements(); }), kLight);
    MakeButton("ShowLeaderBoard", panel, "RANKINGS", {96, -124}, {180, 60},
               Call(ref, [](Menu& m) { m.ShowLeaderBoard(); }), kLight);
}

// A board: 0 window, 1 title, 2 countdown, 3 close, 4 the list (child 0 the rows), 5 the
// waiting indicator, 6 the column heads, 7 the row template, 8 the score line, then the
// two login prompts.
GameObject* BuildBoard(GameObject* canvas, const std::string& name, const std::string& title,
                       std::function<void()> onClose, Ref<Menu> ref,
                       Ref<CreateScrollList>& listOut) {
    // Every direct child made from here on counts towards the indexes listed above. The list's
    // content, the heads' labels and the row's labels hang one level deeper and do not. Add a new
    // direct child at the end, or the controller's lookups move.
    GameObject* board = Panel(name, canvas, kDim);
    GameObject* window = Box("Window", board, {0, 0}, {980, 640});
    window->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", board, title, 40, {0, 282}, {900, 56}, kAccent);
    ui::Text* countdown = Label("Countdown", board, "", 24, {0, 242}, {900, 36});
    countdown->richText = true;
    // The button's name follows from the board's name: "MonthlyBoard" gives the monthly close
    // name, and any other name gives the weekly one. A third board would need its own case here.
    MakeButton(name == "MonthlyBoard" ? "CloseMonthlyLeaderboard" : "CloseWeeklyLeaderboard", board,
               "CLOSE", {400, 282}, {140, 56}, std::move(onClose), kLight);

    GameObject* list = Box("List", board, {0, -12}, {920, 420});
    list->AddComponent<ui::Image>()->color = kArea;
    // Clips the rows to the list's rectangle, so scrolled rows do not run over the heads above or
    // the score line below.
    list->AddComponent<ui::RectMask2D>();
    GameObject* content = UiObject("Content", list);
    // Stretched over the list's full width and hung from its top edge: with the pivot at the top,
    // added height grows downwards and the first row stays at the top. The height starts at 0
    // because there are no rows yet.
    Rect(content).anchorMin = {0, 1};
    Rect(content).anchorMax = {1, 1};
    Rect(content).pivot = {0.5f, 1};
    Rect(content).sizeDelta = {0, 0};
    auto* scroll = list->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    scroll->content = &Rect(content);
    scroll->viewport = &Rect(list);

    GameObject* waiting = Box("Waiting", board, {0, -12}, {400, 80});
    Label("Text", waiting, "Loading", 30, {-30, 0}, {200, 60});
    BuildLoadingDots(waiting, {90, 0}, 30);

    // The heads fit just over the list: 420 high around -12, the list ends at -12 + 210 = 198, and
    // the heads, 24 high around 211, begin at 199. Their labels use the same offsets from the
    // edges as the row's labels, to line up as columns.
    GameObject* heads = Box("Heads", board, {0, 211}, {920, 24});
    Label("Rank", heads, "#", 20, {24, 0}, {80, 30}, kMuted, ui::TextAnchor::MiddleLeft, {0, 0.5f});
    Label("Name", heads, "PLAYER", 20, {120, 0}, {400, 30}, kMuted, ui::TextAnchor::MiddleLeft,
          {0, 0.5f});
    Label("Points", heads, "SCORE", 20, {-24, 0}, {200, 30}, kMuted, ui::TextAnchor::MiddleRight,
          {1, 0.5f});

    // The template for the rows. It is a child of the board and not of the content, so it is not
    // one of the listed rows, and it stays inactive. Its width of 904 is 16 less than the list's
    // 920, twice the horizontal spacing of 8 set on the filler.
    GameObject* row = Box("Row", board, {0, 0}, {904, 48}, kTopLeft);
    row->AddComponent<ui::Image>()->color = kRowDark;
    auto* player = row->AddComponent<MonthlyPlayerRow>();
    player->m_Rank = Label("Rank", row, "", 24, {24, 0}, {80, 48}, kLight,
                           ui::TextAnchor::MiddleLeft, {0, 0.5f});
    player->m_PlayerName = Label("PlayerName", row, "", 24, {120, 0}, {520, 48}, kLight,
                                 ui::TextAnchor::MiddleLeft, {0, 0.5f});
    player->m_Points = Label("Points", row, "", 24, {-24, 0}, {200, 48}, kLight,
                             ui::TextAnchor::MiddleRight, {1, 0.5f});
    row->SetActive(false);

    ui::Text* score = Label("ScoreLine", board, "", 28, {-200, -258}, {520, 48}, kAccent,
                            ui::TextAnchor::MiddleLeft);
    score->richText = true;

    // Prompt and button share the bottom strip with the score line, at the same height of -258,
    // and start hidden. The score line starts active but empty, so nothing shows there until the
    // controller decides which applies.
    ui::Text* prompt = Label("LoginPrompt", board, "Sign in to take part and see your score", 24,
                             {-160, -258}, {600, 48}, kLight);
    prompt->gameObject().SetActive(false);
    ui::Button* login = MakeButton("InitFB", board, "SIGN IN", {330, -258}, {200, 56},
                                   Call(ref, [](Menu& m) { m.InitFB(); }), kBlue);
    login->gameObject().SetActive(false);

    // The filler sits on the list object and gets the template and the content to put rows under.
    // It goes back through the out parameter, because the return value is the board itself.
    auto* filler = list->AddComponent<CreateScrollList>();
    filler->m_SampleButton = row;
    filler->m_ContentPanel = content;
    filler->m_Spacing = {8, 6};
    listOut = filler;
    board->SetActive(false);
    return board;
}

// Makes the pop-ups, all hidden at first, and stores each in its controller field. The one window
// pointer is overwritten by each Modal call, so a dialog's texts and buttons must be added before
// the next dialog is made.
void Panels(GameObject* canvas, Ref<Menu> ref, Menu& menu) {
    GameObject* window = nullptr;

    // Exit confirmation.
    GameObject* exit = Modal("ExitPanel", canvas, {640, 300}, &window);
    Title(window, "Leave the game?", 80);
    MakeButton("ExitGame", window, "QUIT", {-130, -70}, {220, 70},
               Call(ref, [](Menu& m) { m.ExitGame(); }));
    MakeButton("CloseExitPanel", window, "STAY", {130, -70}, {220, 70}, Hide(exit), kLight);
    menu.m_ExitPanel = exit;

    // Tutorial offer.
    // The offers sit over the character, clear of the play buttons: Play stays pressable.
    GameObject* tutorial = Offer("TutorialPanel", canvas);
    Label("Title", tutorial, "New here?", 30, {0, 90}, {460, 44}, kAccent);
    Label("Text", tutorial, "Learn to move, aim and shoot\nin a short training.", 22, {0, 24},
          {460, 70});
    // Both answers go to the same method and neither hides the offer here: closing it is left to
    // the controller. The free box offer below differs, as its refusal only hides the window.
    MakeButton("ShouldPlayTutorial:true", tutorial, "TRAIN", {-110, -80}, {200, 64},
               Call(ref, [](Menu& m) { m.ShouldPlayTutorial(true); }));
    MakeButton("ShouldPlayTutorial:false", tutorial, "SKIP", {110, -80}, {200, 64},
               Call(ref, [](Menu& m) { m.ShouldPlayTutorial(false); }), kLight);
    menu.m_TutorialPanel = tutorial;

    // Free loot box offer.
    GameObject* loot = Offer("FreeLootOfferPanel", canvas);
    Label("Title", loot, "A free box for you", 30, {0, 90}, {460, 44}, kAccent);
    Label("Text", loot, "Open a free loot box\nand see what is inside.", 22, {0, 24}, {460, 70});
    MakeButton("OpenFreeLoot", loot, "OPEN", {-110, -80}, {200, 64},
               Call(ref, [](Menu& m) { m.OpenFreeLoot(); }));
    MakeButton("CloseFreeLootOffer", loot, "LATER", {110, -80}, {200, 64}, Hide(loot), kLight);
    menu.m_FreeLootOfferPanel = loot;

    // Notices: 4 the text, 5 the notice's close, 6 the one-time text's button.
    GameObject* info = Panel("InfoMenu", canvas, kDim);
    Box("Window", info, {0, 0}, {760, 420})->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", info, "Notice", 40, {0, 150}, {700, 60}, kAccent);
    Box("Divider", info, {0, 112}, {680, 4})->AddComponent<ui::Image>()->color = kAccent;
    // Empty and without size: it only fills child index 3, so that the text becomes child 4 and
    // the two buttons 5 and 6. Removing it would shift all three.
    Box("Spacer", info, {0, 0}, {0, 0});
    Label("Text", info, "", 26, {0, 10}, {700, 180});
    MakeButton("CloseKVDInfo", info, "OK", {0, -150}, {220, 70},
               Call(ref, [](Menu& m) { m.CloseKVDInfo(); }));
    // Lies exactly over the notice's button, so only one of the two should be active at a time.
    // This one just hides the panel, while the other goes through the controller.
    MakeButton("CloseCustomInfo", info, "AGREE", {0, -150}, {220, 70}, Hide(info));
    info->SetActive(false);
    menu.m_InfoMenu = info;

    // Account choice after a login.
    GameObject* account = Modal("DBUserPanel", canvas, {760, 360}, &window);
    Title(window, "Account found", 120);
    Label("Text", window,
          "This account has progress saved.\nPlay with the account's progress or "
          "keep the progress on this device?",
          24, {0, 30}, {700, 110});
    // The two choices are the only buttons, and the shade takes the presses meant for the menu, so
    // the player has to pick one. The flag tells the controller which: true for the account's
    // progress, false for the device's.
    MakeButton("UpdateOrGetNewUser:true", window, "USE ACCOUNT", {-170, -110}, {300, 70},
               Call(ref, [](Menu& m) { m.UpdateOrGetNewUser(true); }));
    MakeButton("UpdateOrGetNewUser:false", window, "KEEP THIS DEVICE", {170, -110}, {300, 70},
               Call(ref, [](Menu& m) { m.UpdateOrGetNewUser(false); }), kLight);
    menu.m_DBUserPanel = account;

    GameObject* online = Modal("UserIsOnline", canvas, {700, 300}, &window);
    Title(window, "Account in use", 90);
    Label("Text", window, "Your account is playing on another device.", 26, {0, 10}, {640, 80});
    MakeButton("CloseUserIsOnline", window, "OK", {0, -90}, {220, 70}, Hide(online));
    menu.m_UserIsOnline = online;

    // Skip-mission dialog (opened by the mission board).
    GameObject* skip = Modal("SkipMissionPanel", canvas, {700, 300}, &window);
    Title(window, "Skip this mission?", 90);
    Label("Text", window, "A new mission takes its place.", 26, {0, 10}, {640, 80});
    // The confirm carries no slot number; the controller has to know it from the opening of the
    // dialog, so the panel should be opened through OpenSkipMission and not just switched on.
    MakeButton("SkipMission", window, "SKIP", {-130, -90}, {220, 70},
               Call(ref, [](Menu& m) { m.SkipMission(); }));
    MakeButton("CloseSkipMission", window, "KEEP", {130, -90}, {220, 70}, Hide(skip), kLight);
    menu.m_SkipMissionPanel = skip;

    // Loyalty reward: child 2 of child 5 shows the amount.
    GameObject* loyalty = Panel("LoyaltyRewardPanel", canvas, kDim);
    Box("Window", loyalty, {0, 0}, {640, 360})->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", loyalty, "Welcome back!", 40, {0, 120}, {600, 60}, kAccent);
    Label("Text", loyalty, "Thanks for playing. Here is your loyalty reward:", 24, {0, 60},
          {600, 40});
    // Fills child index 3. With the window 0, title 1, text 2 and button 4, the amount box lands
    // on 5, as the controller needs.
    Box("Spacer", loyalty, {0, 0}, {0, 0});
    MakeButton("GetPrizeFromPush", loyalty, "CLAIM", {0, -120}, {240, 70},
               Call(ref, [](Menu& m) { m.GetPrizeFromPush(); }));
    GameObject* amountBox = Box("Amount", loyalty, {0, -10}, {400, 80});
    // An empty label that holds index 0 in the box, so that the caption is 1 and the value 2.
    Label("Coin", amountBox, "", 20, {-120, 0}, {0, 0});
    Label("Caption", amountBox, "COINS", 28, {110, 0}, {160, 60}, kMuted);
    Label("Value", amountBox, "0", 48, {-40, 0}, {200, 70}, kAccent);
    loyalty->SetActive(false);
    menu.m_LoyaltyRewardPanel = loyalty;

    // Tournament prizes: the claim is "GetPrize" on both.
    rewards::PrizePanelTexts monthlyTexts;
    // All three entries are alike, so the heading reads the same whichever of them the panel
    // picks.
    monthlyTexts.titles = {"MONTHLY PRIZE", "MONTHLY PRIZE", "MONTHLY PRIZE"};
    menu.m_MonthlyPrizeController =
        rewards::BuildPrizePanel(canvas, Call(ref, [](Menu& m) { m.GetTournamentPrize(0); }),
                                 monthlyTexts, "MonthlyPrizePanel");
    rewards::PrizePanelTexts weeklyTexts;
    weeklyTexts.titles = {"WEEKLY PRIZE", "WEEKLY PRIZE", "WEEKLY PRIZE"};
    menu.m_WeeklyPrizeController =
        rewards::BuildPrizePanel(canvas, Call(ref, [](Menu& m) { m.GetTournamentPrize(1); }),
                                 weeklyTexts, "WeeklyPrizePanel");

    // One local serves both boards: BuildBoard overwrites it, so it must be copied into the
    // monthly field before the weekly board is built.
    Ref<CreateScrollList> list;
    menu.m_MonthlyBoard =
        BuildBoard(canvas, "MonthlyBoard", "MONTHLY TOURNAMENT",
                   Call(ref, [](Menu& m) { m.CloseMonthlyLeaderboard(); }), ref, list);
    menu.m_MonthlyLeaderboardList = list;
    menu.m_WeeklyBoard =
        BuildBoard(canvas, "WeeklyBoard", "WEEKLY TOURNAMENT",
                   Call(ref, [](Menu& m) { m.CloseWeeklyLeaderboard(); }), ref, list);
    menu.m_WeeklyLeaderboardList = list;

    // Settings.
    auto settingsObject = std::make_shared<Ref<GameObject>>();
    SettingsPanel* settings = BuildSettingsPanel(canvas, "CloseSettings", [ref, settingsObject] {
        if (Menu* m = ref.Get()) m->PlayButtonClick();
        if (GameObject* s = settingsObject->Get()) s->SetActive(false);
    });
    *settingsObject = &settings->gameObject();
    menu.m_SettingsPanel = settings;
    settings->gameObject().SetActive(false);
}

// The promoted game's video over a shade, its store button and a close button.
HouseAdsController* BuildHouseAd(GameObject* canvas) {
    // The controller and the video player sit on this root, which stays active, while only the
    // child panel is hidden and shown. Hiding the root instead would switch both components off
    // along with the picture.
    GameObject* root = UiObject("HouseAds", canvas);
    Rect(root).anchorMin = {0, 0};
    Rect(root).anchorMax = {1, 1};
    Rect(root).sizeDelta = {0, 0};
    auto* house = root->AddComponent<HouseAdsController>();
    auto* player = root->AddComponent<services::VideoPlayer>();
    player->SetClip("promo");
    house->m_VideoPlayer = player;
    GameObject* panel = Panel("HouseAdsPanel", root, kDim);
    GameObject* window = Box("Window", panel, {0, 0}, {900, 600});
    window->AddComponent<ui::Image>()->color = kWindow;
    GameObject* screen = Box("Video", window, {0, 40}, {840, 440});
    house->m_RawImage = screen->AddComponent<ui::RawImage>();
    Ref<HouseAdsController> ref(house);
    MakeButton("OpenLink", window, "GET IT", {-130, -245}, {240, 70}, [ref] {
        if (HouseAdsController* h = ref.Get()) h->OpenLink();
    });
    MakeButton("CloseHouseAds", window, "CLOSE", {130, -245}, {240, 70}, Hide(panel), kLight);
    panel->SetActive(false);
    return house;
}

}  // namespace

void BuildMainMenuScene() {
    ui::EventSystem::Get();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->clearColor = kBackdrop;

    GameObject* root = GameObject::Create("MainMenu");
    auto* menu = root->AddComponent<MainMenuController>();
    Ref<Menu> ref(menu);
    MultiplayerConnector::CreateInstance();
    BuildCharacterPreview(camera, *menu);

    GameObject* canvas = MakeCanvas("Canvas");
    rewards::BuildLevelBadge(canvas, {24, -20});
    BuildCoinGemInfo(canvas, {-24, -20});
    ui::Text* version = Label("Version", canvas, "Ver:", 18, {24, 16}, {240, 28}, kMuted,
                              ui::TextAnchor::MiddleLeft, kBottomLeft);
    menu->m_VersionText = &version->gameObject();
    ProfilePanel(canvas, ref, *menu);
    MainButtons(canvas, ref, *menu);
    // Made without an action because the settings panel does not exist yet; the listener is added
    // further down, once Panels has built it.
    ui::Button* settingsButton =
        MakeButton("OpenSettings", canvas, "SETTINGS", {-24, 20}, {200, 60}, {}, kLight, {1, 0});
    GameObject* offerWall =
        &MakeButton("OpenOfferWall", canvas, "FREE GEMS", {-244, 20}, {200, 60},
                    Call(ref, [](Menu& m) { m.OpenOfferWall(); }), kLight, {1, 0})
             ->gameObject();
    // The controller's field holds this button itself, not a panel behind it; it stays hidden
    // until switched on.
    offerWall->SetActive(false);
    menu->m_OfferWallPanel = offerWall;

    // The second argument sets the stacking: daily 5, these panels 10, house ad 15, video dialog
    // 20, waiting 90 and loading 100. A higher canvas covers the lower ones, so the loading shade
    // lies over everything else.
    GameObject* modals = MakeCanvas("PanelCanvas", 10);
    Panels(modals, ref, *menu);
    rewards::BuildLootInfo(modals);
    rewards::BuildStorePanel(modals);
    // Under the menu's own panels, over its screen.
    DailyQuests* daily = rewards::BuildDailyQuests(MakeCanvas("DailyCanvas", 5), canvas, {24, 46});
    WheelOfFortuneController* wheel = rewards::BuildWheelOfFortune(camera, canvas, modals);
    ui::Button* claim = wheel->m_ClaimButton.Get();
    // The order is the priority, first entry first. It can only be filled here, after Panels, the
    // daily quests and the wheel are built. The wheel offers its claim button, so the panel is
    // taken as that button's parent.
    menu->m_OneAtATime = {&claim->transform().Parent()->gameObject(), daily->m_ClaimMenu,
                          menu->m_TutorialPanel, menu->m_FreeLootOfferPanel};
    rewards::BuildMainMenuChest(camera, canvas);
    Ref<SettingsPanel> settings = menu->m_SettingsPanel;
    // The panel is switched on before Init runs, so it is set up again at each opening, on an
    // active object.
    settingsButton->onClick.AddPersistentListener([ref, settings] {
        if (Menu* m = ref.Get()) m->OpenSettings();
        if (SettingsPanel* s = settings.Get()) {
            s->gameObject().SetActive(true);
            s->Init();
        }
    });

    menu->m_HouseAdsPanel = BuildHouseAd(MakeCanvas("HouseAdCanvas", 15));
    rewards::BuildVideoRewardDialog(MakeCanvas("VideoCanvas", 20));

    GameObject* waitingCanvas = MakeCanvas("WaitingCanvas", 90);
    GameObject* waiting = Panel("Waiting", waitingCanvas, kDim);
    BuildLoadingDots(waiting, {0, 0}, 48);
    waiting->SetActive(false);
    menu->m_Waiting = waiting;
    // The waiting panel is shared: the controller, this booster and the mission board all get the
    // same object, so it has to be built before these calls.
    rewards::BuildIncomeBooster(canvas, {24, -456}, waiting);
    rewards::BuildMenuMissionBoard(camera, waiting);

    GameObject* loadingCanvas = MakeCanvas("LoadingCanvas", 100);
    GameObject* loading = Panel("LoadingPanel", loadingCanvas, {0.04f, 0.05f, 0.07f, 0.94f});
    Label("Loading", loading, "LOADING", 40, {-30, 0}, {400, 80});
    BuildLoadingDots(loading, {120, 0}, 40);
    loading->SetActive(false);
    menu->m_LoadingPanel = loading;
}

void RegisterMainMenuScene() {
    // Each template is registered only when missing, so one set up earlier is kept. The scene
    // itself is registered without such a test. The placeholder's registration gives way to an
    // existing scene of this name, so when this runs first the placeholder stays out.
    if (!engine::Templates::Has(SoundManager::kTemplateName)) SoundManager::RegisterTemplate();
    if (!engine::Templates::Has(FBController::kTemplateName)) FBController::RegisterTemplate();
    engine::SceneManager::Register(SceneName::MainMenu, BuildMainMenuScene);
}

}  // namespace menus
