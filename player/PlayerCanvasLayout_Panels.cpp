// The death screen and the battle royale's win screen of the in-match HUD.
#include <string>

#include "core/UiLayout.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerCanvasLayout.h"
#include "player/UIContainer.h"

namespace hud {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace uilayout;

const Color kCard{0.08f, 0.09f, 0.12f, 0.85f};
const Color kYellow{1, 0.85f, 0.2f, 1};
const Color kGem{0.45f, 0.85f, 1, 1};
const Color kXp{0.55f, 0.95f, 0.45f, 1};

// The offset runs from the middle of the parent's left edge, so a positive x moves the text
// inward; on the right-hand version below, inward is a negative x.
ui::Text* Left(GameObject* parent, const std::string& name, const std::string& text, int size,
               Vector2 offset, Vector2 box, Color color = kLight) {
    return Label(name, parent, text, size, offset, box, color, ui::TextAnchor::MiddleLeft,
                 {0, 0.5f});
}

// A value against the right edge of its parent.
ui::Text* Right(GameObject* parent, const std::string& name, int size, Vector2 offset, Vector2 box,
                Color color) {
    return Label(name, parent, "", size, offset, box, color, ui::TextAnchor::MiddleRight,
                 {1, 0.5f});
}

// A caption left of its value, hidden with it.
void Caption(ui::Text* value, const std::string& text) {
    // Parented to the value's own object, which is why hiding the value hides the caption too. The
    // offset starts at the value's left edge, hence the negative x.
    Label("Caption", &value->gameObject(), text, 16, {-60, 0}, {56, 22}, {0.7f, 0.72f, 0.78f, 1},
          ui::TextAnchor::MiddleRight, {0, 0.5f});
}

// Pointers to the widgets one PlayerCard call made. BuildEndPanels copies them into the killer
// fields or the winner fields of UIContainer, so one builder serves both screens.
struct Card {
    ui::Text *name, *weaponName, *kd, *rank;
    ui::Image* weapon;
    ui::RawImage* flag;
};

// Child 0 the heading (the first child of the flag's parent), then the flag, name, level,
// weapon icon, weapon name and K/D.
Card PlayerCard(GameObject* parent, const std::string& heading, Vector2 offset) {
    // The winner's card gets the object name "Killer" as well; only the heading text tells the two
    // apart.
    GameObject* card = Box("Killer", parent, offset, {440, 140});
    card->AddComponent<ui::Image>()->color = kCard;
    // Creation order is child order, so an element added above this line would take index 0 from
    // the heading.
    Label("Heading", card, heading, 20, {0, -6}, {300, 28}, kAccent, ui::TextAnchor::MiddleCenter,
          {0.5f, 1});
    Card c{};
    GameObject* flag = Box("Flag", card, {16, 18}, {42, 28}, {0, 0.5f});
    c.flag = flag->AddComponent<ui::RawImage>();
    // Display only: with raycasts off, the picture does not catch presses meant for something
    // else.
    c.flag->raycastTarget = false;
    // The texts start empty and are written later through the returned pointers. Widths are tight:
    // the name ends at 68 + 240 = 308, and the level caption begins at 440 - 16 - 50 - 60 = 314.
    c.name = Left(card, "Name", "", 26, {68, 18}, {240, 34});
    c.rank = Right(card, "Rank", 22, {-16, 18}, {50, 30}, kYellow);
    Caption(c.rank, "Level");
    GameObject* weapon = Box("Weapon", card, {16, -36}, {72, 30}, {0, 0.5f});
    c.weapon = weapon->AddComponent<ui::Image>();
    c.weapon->color = kLight;
    c.weapon->preserveAspect = true;
    c.weapon->raycastTarget = false;
    c.weaponName = Left(card, "WeaponName", "", 20, {100, -36}, {190, 30});
    c.kd = Right(card, "KD", 22, {-16, -36}, {70, 30}, kLight);
    Caption(c.kd, "K/D");
    return c;
}

// The result block: 0 the heading, 1 the place, 2 the rewards caption, 3 gems, 4 coins,
// 5 experience, 6 kills, 7 the zone notice, 8 the way out.
void ResultBlock(GameObject* parent, Vector2 offset, PlayerCanvasController* hud) {
    GameObject* block = Box("Result", parent, offset, {540, 260});
    block->AddComponent<ui::Image>()->color = kCard;
    Label("Heading", block, "Result", 22, {0, -6}, {300, 30}, kAccent, ui::TextAnchor::MiddleCenter,
          {0.5f, 1});
    Label("Place", block, "", 30, {0, -40}, {300, 40}, kLight, ui::TextAnchor::MiddleCenter,
          {0.5f, 1});
    Label("Rewards", block, "Rewards", 16, {0, -84}, {200, 22}, {0.7f, 0.72f, 0.78f, 1},
          ui::TextAnchor::MiddleCenter, {0.5f, 1});
    // The row order decides the child indices 3 to 6, so reordering or inserting a row changes
    // which amount an index reaches.
    const struct {
        const char *name, *caption;
        Color color;
    } amounts[] = {{"Gems", "Gems", kGem},
                   {"Coins", "Coins", kYellow},
                   {"XP", "XP", kXp},
                   {"Kills", "Kills", kLight}};
    for (int i = 0; i < 4; ++i) {
        // Centres fall at -195, -65, 65 and 195. Boxes 120 wide leave gaps of 10, and the outer
        // edges at -255 and 255 stay inside the 540 wide block.
        const float x = -195.0f + i * 130.0f;
        ui::Text* t = Label(amounts[i].name, block, "", 24, {x, -110}, {120, 30}, amounts[i].color,
                            ui::TextAnchor::MiddleCenter, {0.5f, 1});
        // A child of the amount, not of the block, so the captions do not shift the block's
        // indices.
        Label("Caption", &t->gameObject(), amounts[i].caption, 16, {0, -24}, {120, 22},
              {0.7f, 0.72f, 0.78f, 1}, ui::TextAnchor::MiddleCenter, {0.5f, 0.5f});
    }
    // Hidden but still created, so that it keeps index 7 and the button after it stays at 8.
    Label("ZoneNotice", block, "Killed by the zone", 18, {-150, 30}, {220, 44}, {1, 0.45f, 0.4f, 1},
          ui::TextAnchor::MiddleCenter, {0.5f, 0})
        ->gameObject()
        .SetActive(false);
    // The press handler keeps the raw hud pointer, so the controller has to outlive this button.
    MakeButton("LeaveRoom", block, "Leave room", {150, 14}, {200, 48}, [hud] { hud->LeaveRoom(); },
               kRed, {0.5f, 0});
    // The block has its own active flag: showing the surrounding panel does not reveal it until it
    // is switched on as well.
    block->SetActive(false);
}

}  // namespace

void BuildEndPanels(GameObject* root, GameObject* killPanel, PlayerCanvasController* hud,
                    UIContainer* ui) {
    const Card killer = PlayerCard(killPanel, "Killed by", {0, 40});
    ui->m_KillerName = killer.name;
    ui->m_KillerWeaponName = killer.weaponName;
    ui->m_KD = killer.kd;
    ui->m_KillerRank = killer.rank;
    ui->m_KillerWeapon = killer.weapon;
    ui->m_KillerFlag = killer.flag;
    GameObject* respawn = Box("Respawn", killPanel, {0, -100}, {400, 100});
    // Despite its name, m_RespawnButtons receives the countdown text; the button below is not
    // stored in the container.
    ui->m_RespawnButtons = Label("AutoSpawn", respawn, "", 22, {0, -4}, {400, 30}, kLight,
                                 ui::TextAnchor::MiddleCenter, {0.5f, 1});
    MakeButton("Respawn", respawn, "Respawn", {0, 0}, {220, 52}, [hud] { hud->Respawn(); }, kAccent,
               {0.5f, 0});
    ResultBlock(killPanel, {0, -170}, hud);

    GameObject* win = Panel("WonPUBGPanel", root, {0, 0, 0, 0.45f});
    Label("Title", win, "Winner", 44, {0, -176}, {360, 60}, kAccent, ui::TextAnchor::MiddleCenter,
          {0.5f, 1})
        ->fontStyle = ui::FontStyle::Bold;
    const Card winner = PlayerCard(win, "Last one standing", {0, 40});
    ui->m_PUBGWInnerName = winner.name;
    ui->m_PUBGWInnerWeaponName = winner.weaponName;
    ui->m_PUBGWInnerKD = winner.kd;
    ui->m_PUBGWInnerRank = winner.rank;
    ui->m_PUBGWInnerWeapon = winner.weapon;
    ui->m_PUBGWInnerFlag = winner.flag;
    ResultBlock(win, {0, -170}, hud);
    // Hidden only after its children are built. The stored pointer is what lets the HUD show the
    // panel later.
    win->SetActive(false);
    ui->WonPUBGPanel = win;
}

}  // namespace hud
