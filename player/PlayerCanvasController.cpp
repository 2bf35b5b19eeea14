/*
 * Drives the player's screen during a match. Init ties the canvas to one controller, makes it the
 * current one and picks the layout for the running mode; Update then refreshes scores, clock,
 * health and the team-switch offer. Other code pushes in hits, kills, chat and weapon changes, and
 * the button handlers pass input on to PC and its player. Widgets are often found by child index,
 * so the child order of the canvas is part of the contract. Timed pop-ups run as coroutines
 * started by the names registered in BindMethods.
 */
#include "player/PlayerCanvasController.h"
#include "player/CanvasChildren.h"

#include <charconv>
#include <cmath>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/SoundManager.h"
#include "match/GM_PUBG.h"
#include "match/GameMode.h"
#include "match/GameModeManager.h"
#include "match/GameType.h"
#include "match/RoomProperty.h"
#include "menus/SettingsPanel.h"
#include "platform/net/network.h"
#include "platform/net/network_view.h"
#include "platform/script/events.h"
#include "platform/ui/rect_transform.h"
#include "player/DrawMap.h"
#include "player/Joystick.h"
#include "player/ManageMap.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasLayout.h"
#include "player/PlayerController.h"
#include "player/PlayerMessage.h"
#include "player/PlayerMessenger.h"
#include "player/UIContainer.h"
#include "player/WeaponController.h"
#include "rewards/MissionsController.h"
#include "rewards/MissionsUI.h"

namespace {

using engine::GameObject;
using hud::Child;
using hud::ChildText;
using hud::Show;
using hud::Shown;

// The canvas that ran Init last. OnDestroy clears it only if it is still the same one.
engine::Ref<PlayerCanvasController> s_Current;

GameMode* Mode() {
    return GameModeManager::CurrentGamemode();
}

// GameType::Count stands for no running mode, so comparisons with a real mode fail without a null
// check.
GameType ModeType() {
    GameMode* m = Mode();
    return m ? m->GetGamemodeType() : GameType::Count;
}

// These modes play with one weapon slot, number 2: SetTouchInput hides the others and SlotOf
// redirects to it.
bool IsWeeklyOrRambo() {
    return (GameModeManager::Instance && GameModeManager::Instance->m_IsWeeklyRoom) ||
           ModeType() == GameType::Rambo;
}

// A name from a peer or the service as one line of plain text.
const std::string& Item(const std::vector<std::string>& names, int id) {
    // Returned by reference for an id outside the list, so it has to outlive the call.
    static const std::string none;
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)]
                                                             : none;
}

// The whole string must be a number: "12" gives 12, while "12a" and an empty name give -1. Used to
// read weapon ids back from button names.
int ParseId(const std::string& name) {
    int v = -1;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || p != name.data() + name.size()) return -1;
    return v;
}

// The chat line "nick: text" with the name in yellow. Lines come without markup.
std::string Coloured(const std::string& line) {
    // Only the first ": " splits the line. In "Ann: see: here" the name and its colon turn yellow
    // and the rest stays plain; a line without the separator is returned unchanged.
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return line;
    return "<color=yellow>" + line.substr(0, colon + 1) + "</color>" + line.substr(colon + 1);
}

// A weapon name that fits its slot on one line: cut at a word where it can be.
std::string SlotName(const std::string& name) {
    constexpr size_t kFits = 10;
    std::string shown = PlayerMessage::Shown(name, 64);
    if (shown.size() <= kFits) return shown;
    // Searching from index 10 also accepts a space right behind ten fitting characters. "Sniper
    // Rifle" becomes "Sniper", while "Flamethrower" has no space and is cut to "Flamethrow". A
    // space at index 0 is ignored, as cutting there would leave nothing.
    const size_t space = shown.rfind(' ', kFits);
    return shown.substr(0, space != std::string::npos && space > 0 ? space : kFits);
}

// Takes the angle brackets out of chat text so it cannot carry markup. It has to run before
// Coloured, which adds tags of its own.
std::string StripAngles(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '<' && c != '>') out += c;
    return out;
}

}  // namespace

void PlayerCanvasController::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] { return hud::BuildPlayerCanvas(); });
}

PlayerCanvasController* PlayerCanvasController::Current() {
    return s_Current.Get();
}

// Invoke and StartCoroutine look methods up by these strings. "ShowEnemyHit" leads to
// ShowEnemyHitRoutine, not to the plain method of the same name, and "ShowMissionComlete" must
// keep this spelling at its start call too.
void PlayerCanvasController::BindMethods(engine::MethodTable& table) {
    table.Add("ClearWeaponInfo", &PlayerCanvasController::ClearWeaponInfo);
    table.Add("RefreshMates", &PlayerCanvasController::RefreshMates);
    table.Add("FocusChat", &PlayerCanvasController::FocusChat);
    table.Add("AutoRespawn", &PlayerCanvasController::AutoRespawn);
    table.AddRoutine("SetKillerPoint", &PlayerCanvasController::SetKillerPoint);
    table.AddRoutine("HideKillCountInfo", &PlayerCanvasController::HideKillCountInfo);
    table.AddRoutine("HideHitDir", &PlayerCanvasController::HideHitDir);
    table.AddRoutine("ShowEnemyHit", &PlayerCanvasController::ShowEnemyHitRoutine);
    table.AddRoutine("ShowMissionComlete", &PlayerCanvasController::ShowMissionComlete);
}

void PlayerCanvasController::PlayClick() const {
    if (SoundManager::Instance) SoundManager::Instance->PlayButtonClick();
}

NetPlayer* PlayerCanvasController::Own() const {
    return PC ? PC->m_Owner : nullptr;
}

// --- set-up -----------------------------------------------------------------------------------

void PlayerCanvasController::Init(PlayerController* pc) {
    // PC and s_Current come first because the calls further down, such as SetTeamColor, reach the
    // player through PC.
    PC = pc;
    s_Current = this;
    PlayerController::s_JoystickAxes = Joystick::CurrentAxes;
    // The callback asks for the current canvas when it fires instead of capturing this one, so it
    // never holds a pointer to a destroyed canvas.
    MissionsController::m_Screens.showBanner = [](int slot) {
        if (PlayerCanvasController* hud = Current()) hud->ShowMissionComplete(slot);
    };
    UIContainer& ui = *m_UI;
    GameObject* panels[] = {ui.m_CTFInGameMenu, ui.m_TDMInGameMenu, ui.m_DMInGameMenu,
                            ui.m_PUBGInGameMenu};
    // With no known mode the menu that was active before stays chosen.
    GameObject* chosen = m_CurrentActiveInGameMenu;
    switch (ModeType()) {
        case GameType::Flags:
            chosen = ui.m_CTFInGameMenu;
            break;
        case GameType::TeamFight:
            chosen = ui.m_TDMInGameMenu;
            break;
        case GameType::PUBG:
            chosen = ui.m_PUBGInGameMenu;
            break;
        case GameType::Deathmatch:
        case GameType::Rambo:
            chosen = ui.m_DMInGameMenu;
            break;
        default:
            break;
    }
    // At most one of the four menus is left visible; Deathmatch and Rambo share theirs.
    for (GameObject* p : panels) Show(p, p == chosen);
    m_CurrentActiveInGameMenu = chosen;
    m_OldSelectedButton = m_FirstWeaponButton;
    engine::Transform* me = PC ? &PC->transform() : nullptr;
    if (ModeType() == GameType::PUBG) {
        // The battle royale starts with slot 2 selected instead of the first weapon button.
        m_OldSelectedButton = SlotButton(2);
        Show(ui.m_ChatButton, false);
        GM_PUBG* pubg = BattleRoyale();
        // The zone and the mode's own map manager may both be absent; the map then gets no zone
        // and falls back to the manager of the current scene.
        if (m_MapDawer) {
            GameObject* zone = pubg ? pubg->m_Sphere : nullptr;
            m_MapDawer->Init(me, zone ? &zone->transform() : nullptr,
                             pubg && pubg->m_MiniMapManager ? pubg->m_MiniMapManager
                                                            : ManageMap::ForCurrentScene());
            Show(m_MapDawer->mapUI, false);
        }
        Show(ui.m_MapButton, true);
        if (pubg && pubg->HasMatchStarted && PC) {
            // Made during the fight: this player drops from the air.
            PC->m_IsAirDrop = true;
            PC->m_Gravity = PlayerController::kAirDropGravity;
        }
    } else if (m_MapDawer) {
        // Outside the battle royale the map stays in its corner with the team mates.
        m_MapDawer->Init(me, nullptr, ManageMap::ForCurrentScene());
        Show(m_MapDawer->mapUI, true);
        Show(ui.m_MapButton, false);
        // Starts at once and repeats every second, which spares a search for the mates in each
        // frame.
        InvokeRepeating("RefreshMates", 0, 1);
    }
    if (m_SettingsPanel) m_SettingsPanel->Init();
    if (MissionsUI* board = m_Missions.Get()) board->UpdateMissionUI();
    SetTouchInput();
    const std::string room = GameModeManager::Instance ? GameModeManager::Instance->m_RoomName : "";
    if (ui.m_ServerName)
        ui.m_ServerName->text = "Server: " + PlayerMessage::Shown(room, kMaxRoomNameLength);
    // Comes after the choice of menu, since the badge is skipped while its parent is hidden.
    SetTeamColor();
}

void PlayerCanvasController::OnDestroy() {
    // If another canvas has run Init meanwhile, the reference and the banner callback belong to it
    // and must stay.
    if (s_Current.Get() == this) {
        s_Current = nullptr;
        MissionsController::m_Screens.showBanner = {};
    }
}

void PlayerCanvasController::OnClean() {
    engine::Object::Destroy(&gameObject());
}

// Applies the touch setting and the slot layout of the mode. Pause calls it again when the pause
// panel opens.
void PlayerCanvasController::SetTouchInput() {
    UIContainer& ui = *m_UI;
    const auto& profile = InventoryController::m_PlayerData;
    Show(ui.m_TouchControls, profile && profile->m_IsTouchInput);
    GameObject* zoomGroup =
        ui.m_ZoomButton ? &ui.m_ZoomButton->transform().Parent()->gameObject() : nullptr;
    // A slot has two looks: child 0 is the selected one, child 1 the button for choosing it.
    // Showing the first and hiding the second marks the slot as selected.
    auto selectedLook = [&](int slot) {
        Show(Child(ui.m_Slots[static_cast<size_t>(slot)], 0), true);
        Show(Child(ui.m_Slots[static_cast<size_t>(slot)], 1), false);
    };
    if (IsWeeklyOrRambo()) {
        // Only slot 2 remains of the weapon slots, shown as selected.
        for (int s : {0, 1, 3, 4}) Show(ui.m_Slots[static_cast<size_t>(s)], false);
        selectedLook(2);
        Show(Child(zoomGroup, 4), false);
    } else if (ModeType() == GameType::PUBG) {
        // Slot 0 goes back to its unselected look, because the battle royale starts on slot 2.
        Show(Child(ui.m_Slots[0], 0), false);
        Show(Child(ui.m_Slots[0], 1), true);
        selectedLook(2);
        Show(Child(zoomGroup, 4), false);
    }
}

// --- every frame --------------------------------------------------------------------------

void PlayerCanvasController::Update() {
    GameMode* mode = Mode();
    if (!mode) return;
    // In the battle royale only while its match runs and the own player is in it.
    if (!mode->IsRoundFinished() && (ModeType() != GameType::PUBG || ShowsBattleRoyaleStats()))
        CalculateGameStats();
    if (m_ShowLeaderboard && m_UI->m_LeaderboardPanel) {
        const GameType t = ModeType();
        // Rambo and the battle royale share list 2; other modes use their enum value plus one.
        // ShowLeaderboard has the same rule, so change both together.
        const int child =
            (t == GameType::Rambo || t == GameType::PUBG) ? 2 : static_cast<int>(t) + 1;
        GameProps::ShowLeaderBoardForTeamPlay(Child(m_UI->m_LeaderboardPanel, child));
    }
    // The offer sits on these two panels, and counting the teams searches the scene for players,
    // so it is done only while one of them is open.
    if (Shown(m_UI->m_PausePanel) || Shown(m_UI->m_KillPanel)) CheckTeamSwitch();
}

void PlayerCanvasController::CalculateGameStats() {
    GameObject* panel = m_CurrentActiveInGameMenu;
    if (!panel || !net::Network::InRoom()) return;
    const net::Room* room = net::Network::CurrentRoom();
    const net::Hashtable* props = room ? &room->customProperties : nullptr;
    // Reads one room property. A missing one gives an empty optional, and an exception during the
    // read is treated the same way, so a bad value shows the default instead of breaking the
    // frame.
    auto read = [&](const auto& key) {
        try {
            return props ? key.Read(*props) : std::nullopt;
        } catch (const std::exception&) {
            return decltype(key.Read(*props)){};
        }
    };
    NetPlayer* own = Own();
    const GameType type = ModeType();
    if (type == GameType::Flags || type == GameType::TeamFight) {
        // The text positions are fixed: child 2 is the red score and child 1 the blue one. In the
        // modes without team scores child 2 holds the own kills.
        if (ui::Text* t = ChildText(panel, 2))
            t->text = std::to_string(read(RoomProperty::RedScore).value_or(0));
        if (ui::Text* t = ChildText(panel, 1))
            t->text = std::to_string(read(RoomProperty::BlueScore).value_or(0));
    } else if (type == GameType::PUBG) {
        // Its kill text, with the rest below.
    } else if (ui::Text* t = ChildText(panel, 2)) {
        t->text = std::to_string(own ? own->KillCount() : 0);
    }
    const std::optional<double> start = read(RoomProperty::StartTime);
    // A start time that is missing or 0 means the clock has not started, so no time has passed.
    const float passed =
        start && *start > 0 ? static_cast<float>(net::Network::Time() - *start) : 0.0f;
    const float health = own ? own->Health() : 0;
    const float armor = own ? own->Armor() : 0;
    UIContainer& ui = *m_UI;
    // The bars take fractions: health is divided by the configured maximum, armour by 100.
    if (ui.m_HealthBar) ui.m_HealthBar->SetFillAmount(health / NetPlayer::GetConfigHealth());
    if (ui.m_ArmorBar) ui.m_ArmorBar->SetFillAmount(armor / 100.0f);
    // Rounded up, so 0.4 health reads 1 and not 0 while the player lives; values below zero read
    // 0.
    if (ui.m_HealthText)
        ui.m_HealthText->text = std::to_string(std::max(0, static_cast<int>(std::ceil(health))));
    if (ui.m_ArmorText)
        ui.m_ArmorText->text = std::to_string(std::max(0, static_cast<int>(std::ceil(armor))));
    // The battle royale fills in its own texts. The health and armour above are common to all
    // modes, so they come before this return.
    if (type == GameType::PUBG) {
        CalculatePUBGStats(panel, passed);
        return;
    }
    if (ui::Text* t = ChildText(panel, 3)) t->text = GameProps::GetTimeLeftString(passed);
}

// Offers a change of side when the teams are uneven. It only sets up the two buttons; ChangeTeam
// does the switch.
void PlayerCanvasController::CheckTeamSwitch() {
    NetPlayer* own = Own();
    if (!PC || !own || !own->networkView()) return;
    const int myTeam = own->TeamMember();
    if (myTeam == static_cast<int>(Team::None) || ModeType() == GameType::Deathmatch) return;
    UIContainer& ui = *m_UI;
    // With both panels open the offer on the death panel is the one updated.
    GameObject* offer = Shown(ui.m_KillPanel) ? ui.m_SwitchTeamDeath : ui.m_SwitchTeamPause;
    if (!offer) return;
    int red = 0, other = 0;
    // Everyone who is not Red counts as the other side, players without a team included.
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
        (p->TeamMember() == static_cast<int>(Team::Red) ? red : other)++;
    if (red == other) {
        Show(offer, false);
        return;
    }
    const bool blue = myTeam == static_cast<int>(Team::Blue);
    // A Blue player may go to Red when Red is empty or at least two behind: 2 against 4 offers it,
    // 3 against 4 does not.
    const bool offerRed = (blue && (red == 0 || other >= red + 2)) || (!blue && red == 0);
    const bool offerBlue =
        other == 0 || (myTeam == static_cast<int>(Team::Red) && red >= other + 2);
    // With 3 against 4 neither side is offered and the panel keeps its present state; only equal
    // teams hide it.
    if (!offerRed && !offerBlue) return;
    // Child 0 is the red button and child 1 the blue one. The side on offer gets its colour and
    // can be pressed, the other turns grey and inert.
    auto paint = [&](int child, bool on, engine::Color colour) {
        GameObject* b = Child(offer, child);
        if (!b) return;
        if (auto* img = b->GetComponent<ui::Image>()) {
            img->sprite = on ? ui.m_DefaultButton : ui.m_ClickedButton;
            img->color = on ? colour : ui.m_DefaultButtonColor;
        }
        if (auto* s = b->GetComponent<ui::Selectable>()) s->SetInteractable(on);
    };
    paint(0, offerRed, ui.m_RedTeamColor);
    paint(1, !offerRed, ui.m_BlueTeamColor);
    Show(offer, true);
}

// --- menus --------------------------------------------------------------------------------

bool PlayerCanvasController::IsPaused() const {
    // Without a controller the panel itself tells whether the game is paused.
    return PC ? PC->m_IsGamePaused : Shown(m_UI->m_PausePanel);
}

bool PlayerCanvasController::IsPausePanelShown() const {
    return Shown(m_UI->m_PausePanel);
}

bool PlayerCanvasController::IsChatMenuOpen() const {
    return Shown(m_UI->m_ChatMenu);
}

bool PlayerCanvasController::IsMapOpen() const {
    // Only the battle royale's map is a screen of its own; the corner map never stops play.
    return ModeType() == GameType::PUBG && m_MapDawer && m_MapDawer->IsShown();
}

bool PlayerCanvasController::IsDeathPanelShown() const {
    return Shown(m_UI->m_KillPanel);
}

bool PlayerCanvasController::IsKnifeButtonShown() const {
    return Shown(m_UI->m_KnifeForCustomGM);
}

std::string PlayerCanvasController::ChatInput() const {
    return m_UI->m_ChatInputField ? m_UI->m_ChatInputField->text() : std::string();
}

// The argument is the state before the press, not the one wanted: Pause(false) opens the panel and
// Pause(true) closes it. Opening also refreshes the touch layout and the mission board.
void PlayerCanvasController::Pause(bool isPaused) {
    if (!isPaused) SetTouchInput();
    if (!isPaused)
        if (MissionsUI* board = m_Missions.Get()) board->UpdateMissionUI();
    if (PC) PC->m_IsGamePaused = !isPaused;
    Show(m_UI->m_PausePanel, !isPaused);
    PlayClick();
}

void PlayerCanvasController::ShowChatMenu(bool show) {
    Show(m_UI->m_ChatMenu, show);
    // Focused from the next frame, so the key that opened the menu is not typed into it.
    if (show) {
        Invoke("FocusChat", 0);
    } else if (ui::InputField* f = m_UI->m_ChatInputField) {
        f->DeactivateInputField();
    }
    PlayClick();
}

void PlayerCanvasController::FocusChat() {
    // The menu may have closed again in the frame since ShowChatMenu, so it is checked once more
    // before the field takes the keyboard.
    if (Shown(m_UI->m_ChatMenu) && m_UI->m_ChatInputField)
        m_UI->m_ChatInputField->ActivateInputField();
}

void PlayerCanvasController::ShowMap() {
    if (ModeType() != GameType::PUBG || !m_MapDawer) return;
    PlayClick();
    m_MapDawer->ShowMap();
}

void PlayerCanvasController::ShowLeaderboard(bool show) {
    // Died asks to hide the list at each death; when it is already hidden this returns before the
    // click sound.
    if (show == m_ShowLeaderboard) return;
    PlayClick();
    m_ShowLeaderboard = !m_ShowLeaderboard;
    GameType t =
        GameModeManager::Instance ? GameModeManager::Instance->SelectedGameType : GameType::Count;
    const int child = (t == GameType::Rambo || t == GameType::PUBG) ? 2 : static_cast<int>(t) + 1;
    if (GameObject* list = Child(m_UI->m_LeaderboardPanel, child)) {
        Show(list, show);
        // The list is prepared for the selected mode before the panel around it appears.
        hud::ShowScoreboardFor(list, t);
    }
    Show(m_UI->m_LeaderboardPanel, show);
}

void PlayerCanvasController::ShowZoomScope(bool isZoom) {
    Show(Child(m_UI->m_Sight, 0), !isZoom);
    Show(m_UI->m_ZoomScope, isZoom);
}

bool PlayerCanvasController::IsZoomScopeShown() const {
    return Shown(m_UI->m_ZoomScope);
}

void PlayerCanvasController::ShowInGameMenu() {
    Show(m_UI->m_PlayerUI, true);
    Show(m_UI->m_KillPanel, false);
    Show(m_UI->m_ChatMenu, false);
    // Ends a hit animation that was still showing when the screen was hidden.
    if (m_UI->m_HitAnimator) m_UI->m_HitAnimator->Play("Idle");
}

void PlayerCanvasController::HideInGameMenu() {
    Show(m_UI->m_ZoomScope, false);
    Show(m_UI->m_PlayerUI, false);
    Show(m_UI->m_ChatMenu, false);
    // Passing true closes an open pause panel, see Pause.
    if (IsPaused()) Pause(true);
}

void PlayerCanvasController::SetTeamColor() {
    ui::Text* badge = m_UI->m_TeamName;
    if (!badge) return;
    engine::Transform* parent = badge->transform().Parent();
    // While the badge's parent is hidden nothing is set; a later call, such as the one in
    // ChangeTeam, can fill it in.
    if (parent && !parent->gameObject().ActiveInHierarchy()) return;
    NetPlayer* own = Own();
    const int team = own ? own->TeamMember() : static_cast<int>(Team::None);
    // Only Blue and Red have a badge; any other team value leaves it as it is.
    if (team != static_cast<int>(Team::Blue) && team != static_cast<int>(Team::Red)) return;
    const bool blue = team == static_cast<int>(Team::Blue);
    badge->color = blue ? m_UI->m_BlueTeamColor : m_UI->m_RedTeamColor;
    badge->text = blue ? "Blue team" : "Red team";
    Show(&badge->gameObject(), true);
    if (auto* a = badge->gameObject().GetComponent<anim::Animator>()) a->Play("Team");
}

engine::Color PlayerCanvasController::RedTeamColor() const {
    return m_UI->m_RedTeamColor;
}

engine::Color PlayerCanvasController::BlueTeamColor() const {
    return m_UI->m_BlueTeamColor;
}

// --- buttons -------------------------------------------------------------------------------

void PlayerCanvasController::FireButtonClicked(bool isClicked) {
    if (PC) PC->m_IsFireButtonDown = isClicked;
}

void PlayerCanvasController::ReloadButtonClicked() {
    if (PC) PC->ReloadButtonClicked();
}

void PlayerCanvasController::Zoom() {
    if (PC) PC->m_isZoom = !PC->m_isZoom;
}

void PlayerCanvasController::ThrowGranade() {
    if (PC) PC->TakeGranade();
}

void PlayerCanvasController::Jump() {
    if (PC) PC->Jump();
}

void PlayerCanvasController::TakeWeaponButtonClicked() {
    if (PC) PC->SwapWeapons();
}

void PlayerCanvasController::CustomKnifeButton() {
    if (PC && PC->m_WeaponController) PC->m_WeaponController->CustomKnifeSwitch();
    Show(m_UI->m_KnifeForCustomGM, false);
    ClearWeaponInfo();
}

void PlayerCanvasController::LeaveRoom() {
    // The cursor is released before leaving, so that it can be used in the menus that follow.
    engine::Application::SetCursorLock(engine::CursorLockMode::None);
    engine::Application::SetCursorVisible(true);
    PlayClick();
    if (NetPlayer* own = Own()) own->LeaveRoom();
    GameProps::m_EnoughPlayer = -1;
}

// A victim watches its killer's camera, which can be on any player, so the cameras of all players
// are switched off before the own one is enabled again.
void PlayerCanvasController::TurnOffKillCam() {
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>()) {
        if (!p->networkView() || !p->PC || !p->PC->m_KillCamera) continue;
        p->PC->m_KillCamera->SetActive(false);
    }
    if (PC && PC->m_Camera) PC->m_Camera->SetEnabled(true);
}

void PlayerCanvasController::Respawn() {
    // The modes with a single slot keep their weapon; the others go back to the first one.
    if (!IsWeeklyOrRambo()) ChangeWeaponButton(m_FirstWeaponButton);
    TurnOffKillCam();
    // Pressing the button replaces the automatic respawn, which would otherwise fire later for a
    // living player. The countdown is reset for the next death.
    CancelInvoke("AutoRespawn");
    m_AutoSpawnTimer = kAutoSpawnTime;
    PlayClick();
    // The player's own respawn: every copy shows it and the controller resets with it.
    if (NetPlayer* own = PC ? Own() : nullptr) own->Respawn();
    if (MoveJoystick) MoveJoystick->Release();
}

// Moves the player to the other side and respawns it there at once. Players without a team are
// left alone.
void PlayerCanvasController::ChangeTeam() {
    NetPlayer* own = Own();
    if (!own || own->TeamMember() == static_cast<int>(Team::None)) return;
    CancelInvoke("AutoRespawn");
    m_AutoSpawnTimer = kAutoSpawnTime;
    PlayClick();
    const Team next = own->TeamMember() == static_cast<int>(Team::Blue) ? Team::Red : Team::Blue;
    // Set before the badge is updated below, as SetTeamColor reads the team back from the player.
    own->SetTeamMember(static_cast<int>(next));
    if (!IsWeeklyOrRambo()) ChangeWeaponButton(m_FirstWeaponButton);
    if (PC) own->Respawn();
    if (MoveJoystick) MoveJoystick->Init();
    if (GameMode* mode = Mode()) {
        if (engine::Transform* point = mode->GetSpawnPoint(next)) {
            // Teleport placed a dead player at a point for the old team, so it is moved again to
            // one of the new team.
            own->transform().SetPosition(point->Position());
            own->transform().SetRotation(point->LocalRotation());
        }
    }
    Show(m_UI->m_SwitchTeamPause, false);
    Show(m_UI->m_SwitchTeamDeath, false);
    SetTeamColor();
    TurnOffKillCam();
}

void PlayerCanvasController::ShowWeaponSwap(bool show, int takeWeaponID, int swapWeaponID) {
    // The panel for simply taking a weapon gives way whether the swap panel is being shown or
    // hidden.
    Show(m_UI->m_PubgWeaponTakePanel, false);
    if (show && ItemContainer::m_Instance) {
        const auto& sprites = ItemContainer::m_Instance->GetWeaponSprite();
        GameObject* window = Child(m_UI->m_PubgWeaponSwapPanel, 0);
        // In the window child 1 pictures the weapon on offer and child 3 the one given up. An id
        // outside the sprite list leaves the picture empty.
        if (auto* take = Child(window, 1) ? Child(window, 1)->GetComponent<ui::Image>() : nullptr)
            take->sprite = Item(sprites, takeWeaponID);
        if (auto* swap = Child(window, 3) ? Child(window, 3)->GetComponent<ui::Image>() : nullptr)
            swap->sprite = Item(sprites, swapWeaponID);
    }
    Show(m_UI->m_PubgWeaponSwapPanel, show);
    Show(m_UI->m_TakeWeaponButton, show);
}

// --- weapon slots --------------------------------------------------------------------------

int PlayerCanvasController::SlotOf(int index) const {
    // In the modes with one slot every weapon index lands on slot 2. Indices outside the weapon
    // slots, negative ones included, pass through unchanged and are left to the caller to check.
    if (index >= 0 && index < UIContainer::kSlotCount && IsWeeklyOrRambo()) return 2;
    return index;
}

// The button is child 1 of the slot, and its name holds the weapon id. Slots out of range give
// null.
GameObject* PlayerCanvasController::SlotButton(int slot) const {
    if (slot < 0 || slot > UIContainer::kGrenadeSlot) return nullptr;
    return Child(m_UI->m_Slots[static_cast<size_t>(slot)], 1);
}

// Returns -1 for a slot without a button or without a valid id in its name.
int PlayerCanvasController::SlotWeaponId(int slot) const {
    GameObject* b = SlotButton(slot);
    return b ? ParseId(b->Name()) : -1;
}

void PlayerCanvasController::SetWeaponUI(const std::string& _image, WeaponType _WeaponType,
                                         int _WeaponID) {
    // The numeric value of the weapon type is the slot index.
    const int slot = SlotOf(static_cast<int>(_WeaponType));
    if (slot < 0 || slot > UIContainer::kGrenadeSlot) return;
    GameObject* s = m_UI->m_Slots[static_cast<size_t>(slot)];
    const auto& weapons = InventoryController::m_Weapons;
    const std::string name = _WeaponID >= 0 && static_cast<size_t>(_WeaponID) < weapons.size()
                                 ? weapons[static_cast<size_t>(_WeaponID)].m_WeaponName
                                 : std::string();
    // Both looks of the slot get the same picture and label, because a later selection swaps one
    // for the other without filling them again.
    for (int part : {0, 1}) {
        GameObject* p = Child(s, part);
        if (auto* icon = Child(p, 0) ? Child(p, 0)->GetComponent<ui::Image>() : nullptr) {
            icon->sprite = _image;
            // An empty slot shows no picture rather than a blank plate.
            icon->SetEnabled(!_image.empty());
        }
        if (ui::Text* label = ChildText(p, 1)) label->text = SlotName(name);
    }
    // The name is the slot's only record of its weapon; SlotWeaponId and ChangeWeaponButton parse
    // it back. An id of -1 marks the slot as empty.
    if (GameObject* b = Child(s, 1)) b->SetName(std::to_string(_WeaponID));
}

// One entry for each slot in order, -1 where a slot is empty, with the grenade always last. A
// position in the list is therefore a slot number.
std::vector<int> PlayerCanvasController::GetCurrentWeapons() const {
    std::vector<int> ids;
    for (int s = 0; s < UIContainer::kSlotCount; ++s) ids.push_back(SlotWeaponId(s));
    ids.push_back(WeaponController::kGrenadeID);
    return ids;
}

void PlayerCanvasController::ChangeWeaponAmmoStatus(int _AmmoStatus, int _WeaponIndex) {
    // A negative index means no weapon is held: the count in slot 2 is cleared and nothing else
    // changes.
    if (_WeaponIndex < 0) {
        if (ui::Text* t = ChildText(m_UI->m_Slots[2], 2)) t->text.clear();
        return;
    }
    const int slot = SlotOf(_WeaponIndex);
    if (slot > UIContainer::kGrenadeSlot) return;
    GameObject* s = m_UI->m_Slots[static_cast<size_t>(slot)];
    if (!s) return;
    // Both the slot and its button stop reacting at 0 ammo and work again at any other count.
    for (GameObject* go : {s, Child(s, 1)})
        if (auto* b = go ? go->GetComponent<ui::Selectable>() : nullptr)
            b->SetInteractable(_AmmoStatus != 0);
    if (ui::Text* t = ChildText(s, 2)) t->text = std::to_string(_AmmoStatus);
}

void PlayerCanvasController::ChangeWeaponAmmoStatus(const std::string& _AmmoStatus,
                                                    int _WeaponIndex) {
    // This overload writes text only and leaves the buttons' state alone. A negative index clears
    // slot 2, as in the numeric one.
    const int slot = _WeaponIndex < 0 ? 2 : SlotOf(_WeaponIndex);
    if (slot > UIContainer::kGrenadeSlot) return;
    if (ui::Text* t = ChildText(m_UI->m_Slots[static_cast<size_t>(slot)], 2))
        t->text = _WeaponIndex < 0 ? std::string() : _AmmoStatus;
}

void PlayerCanvasController::ChangeWeapon(int slot) {
    ChangeWeaponButton(SlotButton(slot));
}

// Marks the button's slot as selected and has the controller switch to the weapon named on it.
void PlayerCanvasController::ChangeWeaponButton(GameObject* button) {
    if (!button) return;
    const int id = ParseId(button->Name());
    // An empty slot parses to -1, so pressing it changes neither the marking nor the weapon.
    if (id < 0) return;
    // Goes from a button up to its slot and returns child 0, the selected look.
    auto look = [](GameObject* b) {
        engine::Transform* parent = b ? b->transform().Parent() : nullptr;
        return parent ? Child(&parent->gameObject(), 0) : nullptr;
    };
    if (m_OldSelectedButton) {
        // The old slot is reset before the new one is marked. In this order, choosing the same
        // slot twice still leaves it selected; reversed, it would end up unselected.
        Show(look(m_OldSelectedButton), false);
        Show(m_OldSelectedButton, true);
        m_OldSelectedButton = button;
        Show(button, false);
        Show(look(button), true);
    } else {
        // With no earlier selection there is nothing to reset, so the button is only remembered.
        m_OldSelectedButton = button;
    }
    if (PC) PC->SwitchWeapon(id);
}

// Moves the marking back to the first weapon without telling the controller to switch. The battle
// royale is left out, as it starts on slot 2.
void PlayerCanvasController::SelectDefaultButtons() {
    if (ModeType() == GameType::PUBG || !m_FirstWeaponButton) return;
    engine::Transform* parent = m_FirstWeaponButton->transform().Parent();
    if (m_OldSelectedButton && m_OldSelectedButton != m_FirstWeaponButton) {
        engine::Transform* old = m_OldSelectedButton->transform().Parent();
        Show(old ? Child(&old->gameObject(), 0) : nullptr, false);
        Show(m_OldSelectedButton, true);
    }
    m_OldSelectedButton = m_FirstWeaponButton;
    Show(parent ? Child(&parent->gameObject(), 0) : nullptr, true);
    Show(m_FirstWeaponButton, false);
}

void PlayerCanvasController::SetWeaponInfo(int _ID, float _ClearTime) {
    ui::Text* line = m_UI->m_WeaponInfo;
    switch (_ID) {
        case kInfoClear:
            Show(m_UI->m_KnifeForCustomGM, false);
            ClearWeaponInfo();
            break;
        case kInfoReloading:
            if (line) line->text = "Reloading";
            // The text goes by itself after the given time, normally as long as the reload lasts.
            Invoke("ClearWeaponInfo", _ClearTime);
            break;
        case kInfoNeedAmmo:
            // Sets no timer, so this message stays until a later call clears it. Rambo also offers
            // the knife button here.
            if (line) line->text = "Need Ammo";
            if (ModeType() == GameType::Rambo) Show(m_UI->m_KnifeForCustomGM, true);
            break;
        default:
            // Other ids write nothing and only schedule the clearing of whatever text is there.
            Invoke("ClearWeaponInfo", _ClearTime);
            break;
    }
}

void PlayerCanvasController::ClearWeaponInfo() {
    if (m_UI->m_WeaponInfo) m_UI->m_WeaponInfo->text.clear();
}

void PlayerCanvasController::ShowCustomKnifeButton(bool _Show) {
    Show(m_UI->m_KnifeForCustomGM, _Show);
}

void PlayerCanvasController::SetSightScale(engine::Vector3 scale) {
    if (m_UI->m_Sight) m_UI->m_Sight->transform().SetLocalScale(scale);
}

void PlayerCanvasController::ShowZoomButton(bool _Zoom) {
    Show(m_UI->m_ZoomButton, _Zoom);
}

// --- feed, chat and pop-ups ----------------------------------------------------------------

void PlayerCanvasController::SetKiller(const std::string& killer, const std::string& killed,
                                       int weaponId, int killerTeam, int killerFlag,
                                       int killedFlag) {
    // The pictures stay empty when the item container is missing or an id lies outside its lists;
    // the line still appears with the names.
    std::string icon, flagA, flagB;
    if (ItemContainer* items = ItemContainer::m_Instance) {
        icon = Item(items->GetWeaponSprite(), weaponId);
        flagA = Item(items->GetFlag(), killerFlag);
        flagB = Item(items->GetFlag(), killedFlag);
    }
    const std::string a = PlayerMessage::Shown(killer, PlayerMessage::kMaxNameLength);
    const std::string b = PlayerMessage::Shown(killed, PlayerMessage::kMaxNameLength);
    script::Events::Log("feed", {{"killer", a}, {"victim", b}});
    if (m_UI->m_PlayerMessenger)
        m_UI->m_PlayerMessenger->SendMessageToPlayer(a, b, icon, killerTeam, flagA, flagB);
}

void PlayerCanvasController::AddChatText(const std::string& msg) {
    // Cleaned first and coloured last: the other way round, StripAngles would damage the colour
    // tags just added.
    const std::string line =
        Coloured(StripAngles(PlayerMessage::Shown(msg, 4 * NetPlayer::kMaxChatLength)));
    if (GameObject* history = m_UI->m_ContentPanel) {
        // Moves each line one row down, starting at the bottom so that no text is overwritten
        // before it was copied. With three rows, 1 goes to 2 and 0 to 1, then the new line fills
        // row 0 and the oldest is lost.
        for (int i = history->transform().ChildCount() - 2; i >= 0; --i) {
            ui::Text* from = ChildText(history, i);
            ui::Text* to = ChildText(history, i + 1);
            if (from && to) to->text = from->text;
        }
        if (ui::Text* first = ChildText(history, 0)) first->text = line;
    }
    if (m_UI->m_PlayerChatMessenger) m_UI->m_PlayerChatMessenger->SendMessageToPlayer(line);
}

std::vector<std::string> PlayerCanvasController::ChatLines() const {
    std::vector<std::string> out;
    GameObject* history = m_UI->m_ContentPanel;
    if (!history) return out;
    // Row 0 holds the newest line, so counting down returns the history oldest first. Empty rows
    // are skipped.
    for (int i = history->transform().ChildCount() - 1; i >= 0; --i)
        if (ui::Text* t = ChildText(history, i); t && !t->text.empty())
            out.push_back(t->PlainText());
    return out;
}

void PlayerCanvasController::SendChatText() {
    const std::string text = ChatInput();
    // An empty field sends nothing and leaves the menu open.
    if (text.empty()) return;
    if (PC) PC->SetChatText(text);
    if (ui::InputField* f = m_UI->m_ChatInputField) f->SetText("");
    // Back to the match once the line is out.
    ShowChatMenu(false);
}

void PlayerCanvasController::SetPointToUI(int point, int bonusPoint, bool isHeadShot, bool isFlag) {
    GameObject* pop = m_UI->m_KillPoint;
    if (!pop) return;
    // The icon is also the child index: 2 for a flag, 1 for a head shot, 0 for a plain kill. A
    // flag wins over a head shot.
    const int icon = isFlag ? 2 : isHeadShot ? 1 : 0;
    for (int i = 0; i < 3; ++i) Show(Child(pop, i), i == icon);
    if (ui::Text* t = ChildText(pop, 3)) {
        // The parts are shown, not their sum: 100 with a bonus of 2 reads "100 +2 Points".
        t->text = bonusPoint <= 0
                      ? std::to_string(point) + " Points"
                      : std::to_string(point) + " +" + std::to_string(bonusPoint) + " Points";
    }
    Show(pop, true);
    if (gameObject().ActiveInHierarchy()) StartCoroutine("SetKillerPoint");
}

// Empties the pop-up after its time but leaves the object itself active; SetPointToUI fills it
// again.
engine::Routine PlayerCanvasController::SetKillerPoint() {
    co_await engine::Seconds{kPointSeconds};
    GameObject* pop = m_UI->m_KillPoint;
    for (int i = 0; i < 3; ++i) Show(Child(pop, i), false);
    if (ui::Text* t = ChildText(pop, 3)) t->text.clear();
}

void PlayerCanvasController::SetKillInfo(int count) {
    GameObject* banners = m_UI->m_KillCountInfo;
    const int n = banners ? banners->transform().ChildCount() : 0;
    // No banner for a streak that has not started, and none to show without banners.
    const int index = std::min(count, n) - 1;
    // Streaks beyond the last banner repeat it: with five banners, seven kills give index 4. The
    // mission step and the sound below use this same capped index.
    if (index < 0) return;
    if (MissionsController* missions = MissionsController::Instance())
        missions->UpdateMission(MissionsController::kStreakStep, index);
    for (int i = 0; i < n; ++i) Show(Child(banners, i), i == index);
    if (SoundManager::Instance) SoundManager::Instance->PlayKillCountSound(index);
    if (gameObject().ActiveInHierarchy()) StartCoroutine("HideKillCountInfo", index);
}

// Hides only the banner it was started for, so the timer of the first kill does not cut short the
// banner of the second.
engine::Routine PlayerCanvasController::HideKillCountInfo(int index) {
    co_await engine::Seconds{kStreakSeconds};
    Show(Child(m_UI->m_KillCountInfo, index), false);
}

void PlayerCanvasController::ShowHitDir(float angle) {
    // An angle that is not a finite number is refused before it reaches the transform. ApplyDamage
    // supplies it in degrees.
    if (!gameObject().ActiveInHierarchy() || !m_UI->m_HitDir || !std::isfinite(angle)) return;
    m_UI->m_HitDir->transform().SetLocalEulerAngles({0, 0, angle});
    Show(m_UI->m_HitDir, true);
    StartCoroutine("HideHitDir");
}

engine::Routine PlayerCanvasController::HideHitDir() {
    co_await engine::Seconds{kHitDirSeconds};
    if (gameObject().ActiveInHierarchy()) Show(m_UI->m_HitDir, false);
}

void PlayerCanvasController::ShowHit() {
    anim::Animator* a = m_UI->m_HitAnimator;
    if (a && a->gameObject().ActiveInHierarchy()) a->Play("Hit");
}

// The string names the registered routine, so this does not call itself.
void PlayerCanvasController::ShowEnemyHit() {
    if (gameObject().ActiveInHierarchy()) StartCoroutine("ShowEnemyHit");
}

engine::Routine PlayerCanvasController::ShowEnemyHitRoutine() {
    if (SoundManager::Instance) SoundManager::Instance->PlayHitMarkerSound();
    Show(m_UI->m_HitEnemy, true);
    co_await engine::Seconds{kEnemyHitSeconds};
    Show(m_UI->m_HitEnemy, false);
}

void PlayerCanvasController::ShowMissionComplete(int slot) {
    if (gameObject().ActiveInHierarchy()) StartCoroutine("ShowMissionComlete", slot);
}

engine::Routine PlayerCanvasController::ShowMissionComlete(int _ID) {
    // Shows only: the missions credited the experience when the slot completed.
    const auto& xp = InventoryController::m_MissionRewardEXP;
    // The first two children are not reward banners: slot 0 uses child 2. The id must also have an
    // entry in the reward table.
    GameObject* banner = _ID >= 0 && static_cast<size_t>(_ID) < xp.size()
                             ? Child(m_UI->m_MissionComplete, _ID + 2)
                             : nullptr;
    if (!banner) {
        // An unknown slot shows nothing and the routine ends after a second.
        co_await engine::Seconds{1};
        co_return;
    }
    if (ui::Text* t = ChildText(banner, 1))
        t->text = "+" + std::to_string(xp[static_cast<size_t>(_ID)]) + " XP";
    Show(m_UI->m_MissionComplete, true);
    Show(banner, true);
    if (auto* a = banner->GetComponent<anim::Animator>()) a->Play("Show");
    co_await engine::Seconds{kMissionSeconds};
    // Only this banner is hidden; the parent stays active so a banner of another slot can finish.
    Show(banner, false);
}

void PlayerCanvasController::PlayUISphereResize(int stage) {
    if (m_MapDawer) m_MapDawer->ResizeZone(stage);
}

void PlayerCanvasController::RefreshMates() {
    NetPlayer* own = Own();
    // Repeats on a timer, so it may run while there is no player yet; the next run tries again.
    if (!m_MapDawer || !own) return;
    GameMode* mode = Mode();
    std::vector<engine::Transform*> mates;
    if (mode && mode->IsUsingTeams()) {
        // Mates on the same team who are alive; a dead player is not visible and drops off the map
        // until it respawns.
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p != own && p->TeamMember() == own->TeamMember() && p->IsVisible())
                mates.push_back(&p->transform());
    }
    // Passed on even when empty, so mates who left or died disappear, and modes without teams show
    // none.
    m_MapDawer->SetMates(mates);
}
