/*
 * Builds the in-game HUD in code: one canvas whose objects are created, placed and wired to a
 * PlayerCanvasController, with the parts it needs later stored in UIContainer. Small helpers make
 * the repeated pieces, and BuildPlayerCanvas puts them together from back to front, since later
 * siblings draw over earlier ones. Other code finds many parts by child index, so the order of
 * creation is part of the contract, and some empty boxes exist just to hold an index. Panels for
 * particular moments start hidden, and button presses go straight to the controller's methods.
 */
#include "player/PlayerCanvasLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/UiLayout.h"
#include "match/ScoreboardPanel.h"
#include "menus/MenuWidgets.h"
#include "platform/anim/animator.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "player/DrawMap.h"
#include "player/Joystick.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerMessage.h"
#include "player/PlayerMessenger.h"
#include "player/UIContainer.h"
#include "rewards/MissionsBoardPanel.h"
#include "rewards/MissionsUI.h"

namespace hud {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace uilayout;

const Color kShade{0, 0, 0, 0.45f};
const Color kPanel{0.08f, 0.09f, 0.12f, 0.7f};
const Color kHealth{0.30f, 0.85f, 0.35f, 1};
const Color kArmor{0.35f, 0.65f, 1, 1};
// Faint, so the game stays visible under the touch buttons.
const Color kTouch{1, 1, 1, 0.22f};
const Color kYellow{1, 0.85f, 0.2f, 1};

// Raycasts are off unless asked for, so a decorative picture does not swallow touches meant for a
// button or the look area behind it.
ui::Image* Fill(GameObject* go, Color c, bool hits = false) {
    auto* img = go->AddComponent<ui::Image>();
    img->color = c;
    img->raycastTarget = hits;
    return img;
}

// Returns its argument, so an object can be built, hidden and stored in one expression.
GameObject* Hidden(GameObject* go) {
    go->SetActive(false);
    return go;
}

// A clip on the object's own graphic or group: scale pulse, or colour alpha.
anim::AnimationClip Pulse(float from) {
    anim::AnimationClip clip;
    // Goes from the given scale to 1.08 at 0.18 s and settles at 1 at 0.35 s. Pulse(1.4f)
    // therefore shrinks into place, while Pulse(0.6f) grows and slightly overshoots.
    anim::AnimationCurve c({{0, from}, {0.18f, 1.08f}, {0.35f, 1}});
    // The empty path means the animated object itself. X and Y share one curve, which keeps the
    // proportions.
    clip.SetCurve("", anim::AnimatedProperty::ScaleX, c);
    clip.SetCurve("", anim::AnimatedProperty::ScaleY, c);
    return clip;
}

// The effect waits under its own state name and Idle is the default, so nothing plays when the
// object is created. Pass an idle clip when the resting look has to be held by animation, as the
// hit flash does.
anim::Animator* AddAnimator(GameObject* go, const std::string& state, anim::AnimationClip clip,
                            anim::AnimationClip idle = {}) {
    auto* a = go->AddComponent<anim::Animator>();
    if (idle.Empty())
        a->AddState("Idle");
    else
        a->AddState("Idle", idle);
    a->AddState(state, clip);
    a->defaultState = "Idle";
    return a;
}

// Reorders the arguments for Label and defaults to light, centred text. The anchor sets the point
// the offset counts from, so a right-hand anchor goes with a negative x.
ui::Text* Text(GameObject* parent, const std::string& name, const std::string& text, int size,
               Vector2 offset, Vector2 box, ui::TextAnchor align = ui::TextAnchor::MiddleCenter,
               Vector2 anchor = {0.5f, 0.5f}, Color color = kLight) {
    return Label(name, parent, text, size, offset, box, color, align, anchor);
}

// The click may be null for a button that is driven by other events, as the fire button is.
ui::Button* Button(GameObject* parent, const std::string& name, const std::string& caption,
                   Vector2 offset, Vector2 size, std::function<void()> click, Color color,
                   Vector2 anchor) {
    ui::Button* b =
        MakeButton(name, parent, caption, offset, size, std::move(click), color, anchor);
    // The caption is the button's first child. Its size is held to 16..24: a computed 40 becomes
    // 24 and a 12 becomes 16.
    if (auto* t = b->gameObject().transform().GetChild(0)->gameObject().GetComponent<ui::Text>())
        t->fontSize = std::clamp(t->fontSize, 16, 24);
    return b;
}

// child 1 blue score, 2 red score or kills, 3 time, 4 player count.
GameObject* ModePanel(GameObject* parent, const std::string& name, bool teams, bool players) {
    GameObject* p = Box(name, parent, {0, -10}, {420, 64}, {0.5f, 1});
    Fill(p, kPanel);
    // Empty, but it takes index 0, so the score, kills, time and count land on the indices 1 to 4
    // that the panel's readers use.
    Box("Back", p, {0, 0}, {0, 0});
    ui::Text* blue =
        Text(p, "Blue", "0", 30, {16, 0}, {100, 56}, ui::TextAnchor::MiddleLeft, {0, 0.5f}, kBlue);
    ui::Text* red = Text(p, teams ? "Red" : "Kills", "0", 30, {-16, 0}, {100, 56},
                         ui::TextAnchor::MiddleRight, {1, 0.5f}, teams ? kRed : kLight);
    Text(p, "Time", "0:00", 30, {0, 0}, {160, 56});
    ui::Text* count = Text(p, "Players", "", 18, {0, -4}, {200, 24}, ui::TextAnchor::MiddleCenter,
                           {0.5f, 0}, kLight);
    // Without teams child 1 turns into the caption "Kills" and child 2 carries the number, so the
    // indices stay the same for both kinds of panel.
    if (!teams) {
        blue->text = "Kills";
        blue->fontSize = 20;
        blue->color = kLight;
        red->color = kAccent;
    }
    // Hidden rather than left out, so child 4 exists in every mode panel.
    if (!players) count->gameObject().SetActive(false);
    p->SetActive(false);
    return p;
}

// A slot: 0 the selected look (icon, name), 1 the button named by its weapon id (icon,
// name), 2 the ammunition text.
GameObject* Slot(GameObject* parent, const std::string& name, Vector2 offset, Vector2 size,
                 Vector2 anchor, const std::string& caption, PlayerCanvasController* hud) {
    GameObject* slot = Box(name, parent, offset, size, anchor);
    ui::Image* back = Fill(slot, kPanel, true);
    auto* state = slot->AddComponent<ui::Button>();
    state->SetTargetGraphic(back);
    // Must be created before the button: the selected look is child 0 and the button child 1, and
    // code below fetches the button by that index.
    GameObject* look = Hidden(Panel("Selected", slot, {kAccent.r, kAccent.g, kAccent.b, 0.85f}));
    look->GetComponent<ui::Image>()->raycastTarget = false;
    // The name is data: it holds the weapon id, and -1 marks a slot without a weapon.
    GameObject* button = Panel("-1", slot, {0.2f, 0.22f, 0.28f, 0.9f});
    auto* b = button->AddComponent<ui::Button>();
    b->SetTargetGraphic(button->GetComponent<ui::Image>());
    GameObject* self = button;
    // The handler gets the button object itself, so the weapon can be read from its name at the
    // time of the press.
    b->onClick.AddPersistentListener([hud, self] { hud->ChangeWeaponButton(self); });
    // Both faces get an icon as child 0 and a name as child 1, so either can be filled the same
    // way. In a 100 by 76 slot the icon box is 88 wide and about 27 high.
    for (GameObject* face : {look, button}) {
        // Between the ammunition above and the name below, as wide as the face allows.
        GameObject* icon = Box("Icon", face, {0, 1}, {size.x - 12, size.y * 0.36f}, {0.5f, 0.5f});
        ui::Image* picture = Fill(icon, {1, 1, 1, 0.95f});
        picture->preserveAspect = true;
        // Shown once the slot holds a weapon.
        picture->SetEnabled(false);
        Text(face, "Name", caption, 16, {0, 4}, {size.x - 8, 22}, ui::TextAnchor::MiddleCenter,
             {0.5f, 0});
    }
    // Added last to be child 2 of the slot.
    Text(slot, "Ammo", "", 18, {0, -2}, {size.x - 8, 24}, ui::TextAnchor::MiddleCenter, {0.5f, 1});
    return slot;
}

// Returns the coloured fill, whose filled part shows the amount, and hands the number's label back
// through value. That pointer must not be null.
ui::Image* Bar(GameObject* parent, const std::string& name, Vector2 offset, Color color,
               ui::Text** value, const std::string& caption) {
    GameObject* bar = Box(name, parent, offset, {256, 24}, {0.5f, 0});
    // Nearly opaque: the held weapon behind it must not read as a fill.
    Fill(bar, {0.04f, 0.05f, 0.07f, 0.92f});
    GameObject* fill = Panel("Fill", bar, color);
    auto* img = fill->GetComponent<ui::Image>();
    // The Filled type cuts the picture off instead of resizing it, so the bar's object keeps its
    // full size at any value.
    img->type = ui::Image::Type::Filled;
    img->fillMethod = ui::Image::FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->raycastTarget = false;
    // Light with a dark edge: readable over the fill and over the empty part alike.
    ui::Text* label = Text(bar, "Caption", caption, 16, {8, 0}, {60, 24},
                           ui::TextAnchor::MiddleLeft, {0, 0.5f}, kLight);
    *value = Text(bar, "Value", "100", 18, {-8, 0}, {60, 24}, ui::TextAnchor::MiddleRight,
                  {1, 0.5f}, kLight);
    // Both labels need the edge, as the fill can end under either of them.
    for (ui::Text* t : {label, *value}) {
        auto* edge = t->gameObject().AddComponent<ui::Outline>();
        edge->effectColor = {0, 0, 0, 0.9f};
        edge->effectDistance = {1.5f, -1.5f};
    }
    return img;
}

void KillLine(GameObject* feed, int i) {
    GameObject* line = Box(std::to_string(i), feed, {0, -i * 32.0f}, {440, 30}, {1, 1});
    Fill(line, kPanel);
    auto* m = line->AddComponent<PlayerMessage>();
    // The flag starts disabled, so a line without a known flag shows no blank rectangle.
    auto flag = [&](const std::string& name, float x) {
        GameObject* f = Box(name, line, {x, 0}, {30, 20}, {0, 0.5f});
        auto* raw = f->AddComponent<ui::RawImage>();
        raw->raycastTarget = false;
        raw->SetEnabled(false);
        return raw;
    };
    // From left to right: flag 4 to 34, killer 38 to 188, weapon 194 to 246, killed 252 to 402,
    // flag 406 to 436, inside a width of 440. The killer's name is right-aligned and the victim's
    // left-aligned, so both sit close to the weapon. Changing one width means moving what follows
    // it.
    m->m_KillerFlag = flag("KillerFlag", 4);
    m->m_Killer =
        Text(line, "Killer", "", 18, {38, 0}, {150, 28}, ui::TextAnchor::MiddleRight, {0, 0.5f});
    GameObject* wp = Box("Weapon", line, {194, 0}, {52, 20}, {0, 0.5f});
    m->m_WeaponImg = Fill(wp, kLight);
    m->m_WeaponImg->preserveAspect = true;
    m->m_WeaponImg->SetEnabled(false);
    m->m_Killed =
        Text(line, "Killed", "", 18, {252, 0}, {150, 28}, ui::TextAnchor::MiddleLeft, {0, 0.5f});
    m->m_KilledFlag = flag("KilledFlag", 406);
    line->SetActive(false);
}

void ChatLine(GameObject* overlay, int i) {
    GameObject* line = Box(std::to_string(i), overlay, {0, -i * 28.0f}, {380, 26}, {0, 1});
    Fill(line, kPanel);
    // The same component as in the kill feed, but with just m_Killer set, which carries the whole
    // chat line. Code handling chat lines must expect the weapon and flag fields to be unset.
    auto* m = line->AddComponent<PlayerMessage>();
    m->m_Killer =
        Text(line, "Text", "", 17, {6, 0}, {368, 26}, ui::TextAnchor::MiddleLeft, {0, 0.5f});
    m->m_Killer->richText = true;  // only the HUD's own colour tag: lines come without markup
    line->SetActive(false);
}

// Both buttons call the same ChangeTeam, which is not told a side, so the caption alone tells them
// apart. They span -186 to -6 and 6 to 186, which leaves 12 between them in a box of 380. Used on
// the death screen and in the pause window.
GameObject* TeamOffer(GameObject* parent, const std::string& name, Vector2 offset,
                      PlayerCanvasController* hud) {
    GameObject* offer = Box(name, parent, offset, {380, 56}, {0.5f, 0.5f});
    Button(offer, "ChangeTeam", "Join red", {-96, 0}, {180, 52}, [hud] { hud->ChangeTeam(); }, kRed,
           {0.5f, 0.5f});
    Button(offer, "ChangeTeam", "Join blue", {96, 0}, {180, 52}, [hud] { hud->ChangeTeam(); },
           kBlue, {0.5f, 0.5f});
    offer->SetActive(false);
    return offer;
}

void Cross(GameObject* parent, Color c, float len, float thick, float gap, bool diagonal) {
    for (int k = 0; k < 4; ++k) {
        const float a = k * 90.0f + (diagonal ? 45.0f : 0.0f);
        // A point without size that is turned about the centre. The bar is moved along the arm's
        // own x axis, so one offset serves four directions.
        GameObject* arm = Box("Arm" + std::to_string(k), parent, {0, 0}, {0, 0});
        arm->transform().SetLocalEulerAngles({0, 0, a});
        // The offset is to the bar's middle, hence half the length. With len 12 and gap 6 it is
        // centred at 12 and covers 6 to 18, leaving the middle of the sight open.
        GameObject* bar = Box("Bar", arm, {gap + len / 2, 0}, {len, thick});
        Fill(bar, c);
    }
}

// The zone's edge on the map: short strokes on the icon's rim that follow its size.
void ZoneRing(GameObject* zone) {
    constexpr int kStrokes = 36;
    for (int i = 0; i < kStrokes; ++i) {
        // Steps of 10 degrees: stroke 0 is at the right edge, stroke 9 at the top.
        const float a = 360.0f * static_cast<float>(i) / kStrokes;
        const float rad = a * engine::Mathf::Deg2Rad;
        GameObject* stroke = UiObject("Edge" + std::to_string(i), zone);
        ui::RectTransform& rt = Rect(stroke);
        // The place is given as a fraction of the icon, not in units, so the ring follows when the
        // zone icon is resized and no stroke has to be moved. Stroke 0 gets (1, 0.5) and stroke 9
        // gets (0.5, 1).
        rt.anchorMin = rt.anchorMax = {0.5f + 0.5f * std::cos(rad), 0.5f + 0.5f * std::sin(rad)};
        rt.pivot = {0.5f, 0.5f};
        // A fixed size with both anchors on one point, so the strokes stay equally thin while the
        // zone shrinks.
        rt.sizeDelta = {2.5f, 12};
        rt.SetAnchoredPosition({0, 0});
        // Turned by the same angle, so the long side lies along the rim: upright at the right
        // edge, flat at the top.
        stroke->transform().SetLocalEulerAngles({0, 0, a});
        Fill(stroke, {1, 1, 1, 0.9f});
    }
}

}  // namespace

// Flags and TeamFight get the team layout, other types the layout without teams. A null list is
// ignored.
void ShowScoreboardFor(GameObject* list, GameType type) {
    if (list)
        match::ShowScoreboardLayout(list, type == GameType::Flags || type == GameType::TeamFight);
}

// Returns the canvas root with the controller and the UIContainer on it. The button handlers
// capture the controller as a raw pointer, which holds because both live in the same hierarchy; a
// button moved to another canvas would lose that guarantee.
GameObject* BuildPlayerCanvas() {
    GameObject* root = MakeCanvas(PlayerCanvasController::kTemplateName, 5);
    auto* hud = root->AddComponent<PlayerCanvasController>();
    auto* ui = root->AddComponent<UIContainer>();
    // The controller reaches its widgets through m_UI and dereferences it without a check on the
    // end screens, so it is set before anything else is built.
    hud->m_UI = ui;

    // Damage flash under everything.
    GameObject* flash = Panel("HitFlash", root, {0, 0, 0, 0});
    Fill(flash, {0.85f, 0.05f, 0.05f, 0});
    {
        anim::AnimationClip hit, idle;
        // A hit jumps to 40 percent opacity and fades out within 0.45 s.
        hit.SetCurve("", anim::AnimatedProperty::ColorA,
                     anim::AnimationCurve({{0, 0.4f}, {0.45f, 0}}));
        // Holds the opacity at zero while idle, so the flash cannot stay tinted between hits.
        idle.SetCurve("", anim::AnimatedProperty::ColorA,
                      anim::AnimationCurve({{0, 0}, {0.1f, 0}}));
        ui->m_HitAnimator = AddAnimator(flash, "Hit", hit, idle);
    }

    // Zoom scope: the view through a ring of shade.
    ui->m_ZoomScope = Hidden(Panel("ZoomScope", root, {0, 0, 0, 0}));
    {
        GameObject* s = ui->m_ZoomScope;
        // The anchors are fractions of the screen and the size delta is zero, so the shade
        // stretches with any resolution.
        auto edge = [&](const std::string& n, Vector2 aMin, Vector2 aMax) {
            GameObject* e = UiObject(n, s);
            ui::RectTransform& rt = Rect(e);
            rt.anchorMin = aMin;
            rt.anchorMax = aMax;
            rt.sizeDelta = {0, 0};
            rt.SetAnchoredPosition({0, 0});
            Fill(e, {0, 0, 0, 0.92f});
        };
        // The sides cover 28 percent each and the top and bottom 14 percent each, leaving a window
        // of 44 by 72 percent. Top and bottom start where the sides end, so the translucent pieces
        // do not overlap into darker corners.
        edge("Left", {0, 0}, {0.28f, 1});
        edge("Right", {0.72f, 0}, {1, 1});
        edge("Top", {0.28f, 0.86f}, {0.72f, 1});
        edge("Bottom", {0.28f, 0}, {0.72f, 0.14f});
        // With no gap the four arms of 300 meet in the middle as two full lines.
        Cross(s, {0, 0, 0, 0.9f}, 300, 2, 0, false);
    }

    // Groups the controls so that one call hides them, as the battle royale's win screen does. The
    // kill feed, chat lines and pop-ups hang on the root instead and are not hidden along with it.
    GameObject* play = Panel("PlayerUI", root, {0, 0, 0, 0});
    ui->m_PlayerUI = play;

    ui->m_Sight = Box("Sight", play, {0, 0}, {48, 48});
    {
        GameObject* cross = Box("Cross", ui->m_Sight, {0, 0}, {48, 48});
        Cross(cross, {1, 1, 1, 0.9f}, 12, 3, 6, false);
    }

    // The two team modes show two scores; deathmatch and battle royale show kills. The player
    // count is enabled for battle royale alone.
    ui->m_CTFInGameMenu = ModePanel(play, "CTFInGameMenu", true, false);
    ui->m_TDMInGameMenu = ModePanel(play, "TDMInGameMenu", true, false);
    ui->m_DMInGameMenu = ModePanel(play, "DMInGameMenu", false, false);
    ui->m_PUBGInGameMenu = ModePanel(play, "PUBGInGameMenu", false, true);

    GameObject* badge = Box("TeamBadge", play, {0, -86}, {240, 30}, {0.5f, 1});
    ui->m_TeamName = Text(badge, "TeamName", "", 20, {0, 0}, {240, 30});
    ui->m_TeamName->fontStyle = ui::FontStyle::Bold;
    ui->m_TeamName->gameObject().SetActive(false);
    // The animator sits on the text, not on the badge box, because its clips scale the object they
    // are attached to.
    AddAnimator(&ui->m_TeamName->gameObject(), "Team", Pulse(1.4f));

    // Mini-map in the top-left corner.
    {
        auto* map = root->AddComponent<DrawMap>();
        hud->m_MapDawer = map;
        GameObject* panel = Box("MiniMap", play, {16, -16}, {184, 184}, {0, 1});
        Fill(panel, {0, 0, 0, 0.55f});
        GameObject* image = Box("Map", panel, {0, 0}, {176, 176});
        map->mapImage = Fill(image, {0.30f, 0.36f, 0.30f, 0.85f});
        map->mapUI = panel;
        auto icon = [&](const std::string& name, Vector2 size, Color c) {
            // Anchored to the map's lower left corner but with the pivot in the middle, so an
            // icon's position is where its centre lies on the map. Left at the corner pivot, an
            // icon would shift as its size changes.
            GameObject* go = Box(name, image, {0, 0}, size, {0, 0});
            Rect(go).pivot = {0.5f, 0.5f};
            Fill(go, c);
            go->SetActive(false);
            // The order of the icon calls decides the index: 0 is the player, 1 the zone, and the
            // teammates follow from 2.
            map->m_MapObjects.push_back(go);
            return go;
        };
        GameObject* me = icon("Player", {12, 12}, kYellow);
        // A child of the player's icon, so it turns with the icon and shows the direction.
        Box("Nose", me, {0, 8}, {4, 8}, {0.5f, 0.5f})->AddComponent<ui::Image>()->color = kYellow;
        // The icon itself is fully transparent; the strokes on its rim are what is seen.
        ZoneRing(icon("Zone", {170, 170}, {1, 1, 1, 0}));
        for (int i = 0; i < kMateIcons; ++i) icon("Mate" + std::to_string(i), {9, 9}, kBlue);
        // Zone sizes on the map in shrinking order, from the 170 the icon starts with down to 8.
        // They are in map image units, so a change to the 176 wide image calls for new values.
        map->m_KillerSphereSizes = {{170, 170}, {140, 140}, {115, 115}, {90, 90}, {70, 70},
                                    {52, 52},   {38, 38},   {26, 26},   {16, 16}, {8, 8}};
    }
    // The map panel ends 200 below the top edge, so this line starts 6 under it.
    ui->m_ServerName = Text(play, "ServerName", "Server:", 16, {16, -206}, {320, 22},
                            ui::TextAnchor::MiddleLeft, {0, 1});

    // The top-right row is laid out from the edge inwards: pause takes 16 to 72, chat 80 to 160
    // and the map button starts at 168, with 8 between them. Widening one means moving the next.
    Button(play, "Pause", "II", {-16, -16}, {56, 56}, [hud] { hud->Pause(); }, kLight, {1, 1});
    ui->m_ChatButton = &Button(play, "ShowChatMenu:true", "Chat", {-80, -16}, {80, 56},
                               [hud] { hud->ShowChatMenu(true); }, kLight, {1, 1})
                            ->gameObject();
    ui->m_MapButton = &Button(play, "ShowMap", "Map", {-168, -16}, {72, 56},
                              [hud] { hud->ShowMap(); }, kLight, {1, 1})
                           ->gameObject();
    ui->m_MapButton->SetActive(false);

    // Weapon slots over the two bars at the bottom centre.
    ui->m_SlotContainer = Box("Slots", play, {0, 44}, {524, 76}, {0.5f, 0});
    // A step of 106 with a width of 100 leaves 6 between slots. The container's 524 is five slots:
    // 4 * 106 + 100.
    for (int s = 0; s < UIContainer::kSlotCount; ++s)
        ui->m_Slots[static_cast<size_t>(s)] = Slot(ui->m_SlotContainer, "Slot" + std::to_string(s),
                                                   {s * 106.0f, 0}, {100, 76}, {0, 0}, "", hud);
    // Child 1 of the first slot, the button and not its selected look; this relies on the order in
    // Slot.
    hud->m_FirstWeaponButton = &ui->m_Slots[0]->transform().GetChild(1)->gameObject();
    // Two bars of 256 centred at -132 and 132 leave 8 between them. They reach from 12 to 36 above
    // the bottom edge, just under the slots at 44.
    ui->m_HealthBar = Bar(play, "Health", {-132, 12}, kHealth, &ui->m_HealthText, "HP");
    ui->m_ArmorBar = Bar(play, "Armor", {132, 12}, kArmor, &ui->m_ArmorText, "AR");

    ui->m_WeaponInfo = Text(play, "WeaponInfo", "", 22, {0, -70}, {400, 30},
                            ui::TextAnchor::MiddleCenter, {0.5f, 0.5f}, kYellow);
    ui->m_KnifeForCustomGM = &Button(play, "CustomKnifeButton", "Knife", {0, -120}, {160, 48},
                                     [hud] { hud->CustomKnifeButton(); }, kAccent, {0.5f, 0.5f})
                                  ->gameObject();
    // Hidden by default; the button is for custom matches and has to be switched on.
    ui->m_KnifeForCustomGM->SetActive(false);

    // Touch controls: the stick on the left, the action buttons on the right; the right
    // half of the screen is also the look area.
    GameObject* touch = Panel("TouchControls", play, {0, 0, 0, 0});
    ui->m_TouchControls = touch;
    {
        GameObject* area = Box("Joystick", touch, {24, 24}, {300, 300}, {0, 0});
        // The area takes the touches, while the ring and knob do not, so a drag keeps going to the
        // joystick even when it starts on the knob.
        Fill(area, {1, 1, 1, 0.06f}, true);
        GameObject* ring = Box("Ring", area, {0, 0}, {220, 220});
        Fill(ring, {1, 1, 1, 0.12f});
        GameObject* knob = Box("Knob", area, {0, 0}, {96, 96});
        Fill(knob, {1, 1, 1, 0.45f});
        auto* stick = area->AddComponent<Joystick>();
        stick->m_JoystickButton = &knob->transform();
        stick->joystickZone = 90;
        stick->JoystickZoneType = JoystickType::circle;
        hud->MoveJoystick = stick;

        GameObject* group = Panel("ZoomGroup", touch, {0, 0, 0, 0});
        // No click handler: a click comes after the release, but firing has to start on the press
        // and end on the release. The two trigger events below do that, so the button can be held.
        ui::Button* fire = Button(group, "FireButtonClicked", "Fire", {-40, 150}, {140, 140},
                                  nullptr, {0.9f, 0.3f, 0.25f, 0.55f}, {1, 0});
        auto* trigger = fire->gameObject().AddComponent<ui::EventTrigger>();
        trigger->AddListener(ui::EventTriggerType::PointerDown,
                             [hud](ui::PointerEventData&) { hud->FireButtonClicked(true); });
        trigger->AddListener(ui::EventTriggerType::PointerUp,
                             [hud](ui::PointerEventData&) { hud->FireButtonClicked(false); });
        Button(group, "Jump", "Jump", {-40, 40}, {96, 96}, [hud] { hud->Jump(); }, kTouch, {1, 0});
        Button(group, "ReloadButtonClicked", "Reload", {-150, 40}, {96, 96},
               [hud] { hud->ReloadButtonClicked(); }, kTouch, {1, 0});
        ui->m_ZoomButton = &Button(group, "Zoom", "Zoom", {-196, 170}, {90, 90},
                                   [hud] { hud->Zoom(); }, kTouch, {1, 0})
                                ->gameObject();
        // Reuses the weapon slot's build, so the grenade has the same faces and ammunition text
        // and can be updated like any other slot.
        GameObject* grenade =
            Slot(group, "ThrowGranade", {-260, 40}, {96, 96}, {1, 0}, "Grenade", hud);
        // The grenade's press takes the grenade rather than switching by slot.
        auto* gb = grenade->transform().GetChild(1)->gameObject().GetComponent<ui::Button>();
        // Drops the listener that Slot attached; otherwise one press would call both
        // ChangeWeaponButton and ThrowGranade.
        gb->onClick = {};
        gb->onClick.AddPersistentListener([hud] { hud->ThrowGranade(); });
        ui->m_Slots[UIContainer::kGrenadeSlot] = grenade;
        // Above the fire button, under the right thumb, while a box offers a swap.
        ui->m_TakeWeaponButton =
            Hidden(&Button(group, "TakeWeaponButtonClicked", "Swap", {-50, 312}, {120, 84},
                           [hud] { hud->TakeWeaponButtonClicked(); },
                           {kAccent.r, kAccent.g, kAccent.b, 0.7f}, {1, 0})
                        ->gameObject());
    }

    // Kill feed under the top-right buttons, chat lines under the map.
    {
        // Hangs on the root, so kills are still reported when the player's controls are hidden.
        // The height follows from the number of lines, with the same step of 32 as in KillLine.
        GameObject* feed = Box("KillFeed", root, {-16, -96}, {440, kFeedLines * 32.0f}, {1, 1});
        for (int i = 0; i < kFeedLines; ++i) KillLine(feed, i);
        ui->m_PlayerMessenger = feed->AddComponent<PlayerMessenger>();
        // Starts 8 under the server line. The chat menu opens at the same corner and is created
        // later, so it covers these lines.
        GameObject* chat =
            Box("ChatLines", root, {16, -236}, {380, kChatOverlayLines * 28.0f}, {0, 1});
        for (int i = 0; i < kChatOverlayLines; ++i) ChatLine(chat, i);
        ui->m_PlayerChatMessenger = chat->AddComponent<PlayerMessenger>();
    }

    // Pop-ups around the sight.
    {
        // Children 0 to 2 are the kill, headshot and flag icons, and child 3 is the points text.
        // The icons share one place, so at most one should be active at a time.
        GameObject* pop = Box("KillPoint", root, {0, -110}, {320, 40});
        Box("Kill", pop, {8, 0}, {28, 28}, {0, 0.5f})->AddComponent<ui::Image>()->color = kLight;
        Box("HeadShot", pop, {8, 0}, {28, 28}, {0, 0.5f})->AddComponent<ui::Image>()->color = kRed;
        Box("Flag", pop, {8, 0}, {28, 28}, {0, 0.5f})->AddComponent<ui::Image>()->color = kAccent;
        for (int i = 0; i < 3; ++i) {
            GameObject* c = &pop->transform().GetChild(i)->gameObject();
            c->GetComponent<ui::Image>()->raycastTarget = false;
            c->SetActive(false);
        }
        Text(pop, "Points", "", 24, {44, 0}, {270, 40}, ui::TextAnchor::MiddleLeft, {0, 0.5f},
             kYellow);
        ui->m_KillPoint = pop;

        GameObject* streaks = Box("KillCountInfo", root, {0, 150}, {460, 56});
        // One banner per kill of the life so far: the first kill has one too.
        const char* names[kStreakBanners] = {"ENEMY DOWN", "DOUBLE KILL", "TRIPLE KILL",
                                             "MULTI KILL", "UNSTOPPABLE"};
        // Created in the order of the names, so a banner's child index is the kill count less one:
        // the third kill uses child 2. The name list and kStreakBanners must agree in length.
        for (const char* n : names) {
            ui::Text* t = Text(streaks, n, n, 36, {0, 0}, {460, 56}, ui::TextAnchor::MiddleCenter,
                               {0.5f, 0.5f}, kAccent);
            t->fontStyle = ui::FontStyle::Bold;
            t->gameObject().SetActive(false);
            AddAnimator(&t->gameObject(), "Show", Pulse(1.5f));
        }
        ui->m_KillCountInfo = streaks;

        // A point without size at the centre of the screen. Turning it swings the arrow around the
        // sight at a distance of 130, so code has to set just one angle.
        ui->m_HitDir = Hidden(Box("HitDir", root, {0, 0}, {0, 0}));
        Box("Arrow", ui->m_HitDir, {0, 130}, {70, 14})->AddComponent<ui::Image>()->color = {
            0.95f, 0.15f, 0.1f, 0.85f};
        // Unlike Fill, AddComponent does not turn raycasts off, so it is done by hand; the arrow
        // would otherwise catch touches.
        ui->m_HitDir->transform()
            .GetChild(0)
            ->gameObject()
            .GetComponent<ui::Image>()
            ->raycastTarget = false;
        ui->m_HitEnemy = Hidden(Box("HitEnemy", root, {0, 0}, {44, 44}));
        // The diagonal arms cover 9 to 19 from the centre, so the hit mark stays apart from the
        // upright cross of the sight.
        Cross(ui->m_HitEnemy, {1, 1, 1, 0.95f}, 10, 3, 9, true);

        GameObject* missions = Box("MissionComplete", root, {0, -165}, {520, 56});
        // Back and Title are empty place holders that put mission s at child s + 2.
        Box("Back", missions, {0, 0}, {0, 0});
        Box("Title", missions, {0, 0}, {0, 0});
        for (int s = 0; s < 3; ++s) {
            // The three banners lie on the same spot, so two shown together would cover each
            // other.
            GameObject* b = Box("Mission" + std::to_string(s), missions, {0, 0}, {520, 56});
            Fill(b, {0.1f, 0.12f, 0.16f, 0.85f});
            Text(b, "Title", "Mission " + std::to_string(s + 1) + " complete", 22, {16, 0},
                 {320, 56}, ui::TextAnchor::MiddleLeft, {0, 0.5f}, kAccent);
            Text(b, "Reward", "", 22, {-16, 0}, {160, 56}, ui::TextAnchor::MiddleRight, {1, 0.5f},
                 kYellow);
            // The scale pulse runs on the banner itself, so its title and reward grow with it.
            AddAnimator(b, "Show", Pulse(0.6f));
            b->SetActive(false);
        }
        ui->m_MissionComplete = missions;
    }

    // Chat menu: the history, the input line and its send and close buttons.
    {
        // Takes raycasts, so touches on the open menu do not reach the controls behind it.
        GameObject* menu = Box("ChatMenu", root, {16, -236}, {560, 380}, {0, 1});
        Fill(menu, {0.08f, 0.09f, 0.12f, 0.92f}, true);
        GameObject* history = Box("History", menu, {12, -12}, {480, 8 * 34.0f}, {0, 1});
        // Lines run downwards in steps of 34; the box of 272 has room for eight. They are reused
        // for the history rather than created per message.
        for (int i = 0; i < kChatHistoryLines; ++i) {
            ui::Text* t = Text(history, std::to_string(i), "", 18, {0, -i * 34.0f}, {480, 32},
                               ui::TextAnchor::MiddleLeft, {0, 1});
            t->richText = true;
        }
        ui->m_ContentPanel = history;
        GameObject* field = Box("ChatInput", menu, {12, 12}, {400, 48}, {0, 0});
        auto* back = Fill(field, {1, 1, 1, 0.95f}, true);
        auto* input = field->AddComponent<ui::InputField>();
        input->SetTargetGraphic(back);
        // The same limit the network side uses, so a player cannot type more than a message may
        // hold. If it changes, change it in NetPlayer.
        input->characterLimit = static_cast<int>(NetPlayer::kMaxChatLength);
        ui::Text* typed = Text(field, "Text", "", 20, {10, 0}, {380, 44},
                               ui::TextAnchor::MiddleLeft, {0, 0.5f}, {0.1f, 0.1f, 0.1f, 1});
        // The field shows what is typed through this text and the hint through the placeholder.
        // Both have the same box, so the text does not jump when typing begins.
        input->textComponent = typed;
        ui::Text* hint = Text(field, "Placeholder", "Say something", 20, {10, 0}, {380, 44},
                              ui::TextAnchor::MiddleLeft, {0, 0.5f}, {0.45f, 0.45f, 0.45f, 1});
        input->placeholder = hint;
        ui->m_ChatInputField = input;
        Button(menu, "SendChatText", "Send", {-12, 12}, {120, 48}, [hud] { hud->SendChatText(); },
               kAccent, {1, 0});
        Button(menu, "ShowChatMenu:false", "X", {-8, -8}, {48, 48},
               [hud] { hud->ShowChatMenu(false); }, kLight, {1, 1});
        menu->SetActive(false);
        ui->m_ChatMenu = menu;
    }

    // Scoreboard: child 0 the title, 1 Flags, 2 the free-for-all modes, 3 TeamFight.
    {
        GameObject* board = Box("Leaderboard", root, {0, 0}, {900, 560});
        Fill(board, {0.08f, 0.09f, 0.12f, 0.9f});
        Text(board, "Title", "Scoreboard", 24, {0, -6}, {400, 34}, ui::TextAnchor::MiddleCenter,
             {0.5f, 1});
        // Starts at 1 because the title already is child 0, which makes the loop index equal to
        // the child index.
        for (int i = 1; i <= 3; ++i) {
            GameObject* list =
                Box("List" + std::to_string(i), board, {0, 10}, {880, 500}, {0.5f, 0});
            match::BuildScoreboard(list);
            // Lists and board start hidden, so showing the scoreboard takes both the board and the
            // list for the current mode.
            list->SetActive(false);
        }
        board->SetActive(false);
        ui->m_LeaderboardPanel = board;
    }

    // The death screen with its team offer, and the battle royale's win screen.
    {
        GameObject* kill = Hidden(Panel("KillPanel", root, {0, 0, 0, 0}));
        // Added before BuildEndPanels runs. The death screen reads its result and respawn blocks
        // from the end of this panel, so nothing may be appended to it afterwards.
        ui->m_SwitchTeamDeath = TeamOffer(kill, "SwitchTeam", {0, -200}, hud);
        ui->m_KillPanel = kill;
        BuildEndPanels(root, kill, hud, ui);
    }

    // Battle-royale weapon box panels.
    {
        ui->m_PubgWeaponTakePanel = Hidden(Box("PubgWeaponTake", root, {0, -200}, {300, 60}));
        // Clear of the slots under it.
        GameObject* swap = Hidden(Box("PubgWeaponSwap", root, {0, -188}, {420, 90}));
        // The content sits one level down, in the order Take, its icon, For, its icon. Reach the
        // icons through Window, not through the swap panel.
        GameObject* window = Box("Window", swap, {0, 0}, {420, 90});
        Fill(window, kPanel);
        Text(window, "Take", "Take", 18, {-170, 0}, {70, 30});
        Box("TakeIcon", window, {-90, 0}, {80, 40})->AddComponent<ui::Image>()->preserveAspect =
            true;
        Text(window, "For", "for", 18, {0, 0}, {60, 30});
        Box("SwapIcon", window, {90, 0}, {80, 40})->AddComponent<ui::Image>()->preserveAspect =
            true;
        ui->m_PubgWeaponSwapPanel = swap;
    }

    // Pause panel with the settings, the team offer and the way out.
    {
        GameObject* pause = Panel("PausePanel", root, kDim);
        GameObject* window = Box("Window", pause, {0, 0}, {440, 440});
        Fill(window, kWindow, true);
        Text(window, "Title", "Paused", 30, {0, -16}, {300, 44}, ui::TextAnchor::MiddleCenter,
             {0.5f, 1});
        Button(window, "Pause", "Resume", {0, 110}, {280, 56}, [hud] { hud->Pause(); }, kAccent,
               {0.5f, 0.5f});
        // The close handler needs the settings panel, which does not exist until
        // BuildSettingsPanel returns. The shared cell is captured empty and filled right after;
        // the handler's null test covers a call in between.
        auto shown = std::make_shared<GameObject*>(nullptr);
        SettingsPanel* settings = menus::BuildSettingsPanel(pause, "CloseSettings", [shown] {
            if (*shown) (*shown)->SetActive(false);
        });
        GameObject* settingsObject = &settings->gameObject();
        *shown = settingsObject;
        // Hidden after being built, so pausing shows the window first and the settings open on
        // request.
        settingsObject->SetActive(false);
        Button(window, "OpenSettings", "Settings", {0, 40}, {280, 56},
               [settings, settingsObject] {
                   // Activated first and initialised after, on every opening, so the panel is set
                   // up again each time instead of keeping its last state.
                   settingsObject->SetActive(true);
                   settings->Init();
               },
               kLight, {0.5f, 0.5f});
        Button(window, "LeaveRoom", "Leave room", {0, -30}, {280, 56}, [hud] { hud->LeaveRoom(); },
               kRed, {0.5f, 0.5f});
        ui->m_SwitchTeamPause = TeamOffer(window, "SwitchTeam", {0, -130}, hud);
        hud->m_SettingsPanel = settings;
        // Created after the window and the settings, so its shade covers both while something is
        // pending. The mission board gets the same object, so the two share one waiting screen.
        GameObject* waiting = Panel("Waiting", pause, kDim);
        Text(waiting, "Text", "...", 40, {0, 0}, {200, 60}, ui::TextAnchor::MiddleCenter,
             {0.5f, 0.5f});
        waiting->SetActive(false);
        ui->m_Waiting = waiting;
        hud->m_Missions = rewards::BuildPauseMissionBoard(pause, {420, 0}, waiting);
        // Hidden last, once its parts are in place; opening the pause menu just switches this
        // object on.
        pause->SetActive(false);
        ui->m_PausePanel = pause;
    }
    return root;
}

}  // namespace hud
