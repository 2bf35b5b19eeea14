/*
 * Builds the in-match scoreboard from UI objects and switches it between a team layout and a
 * free-for-all layout. BuildScoreboard lays out both on one board through the strip, cell, row and
 * header helpers, with the row texts left empty; ShowScoreboardLayout then turns the board's
 * children on or off by position. Child order is the contract with the code that fills and shows
 * the board, so the order in which objects are created here matters as much as their placing.
 */
#include "match/ScoreboardPanel.h"

#include <string>

#include "core/UiLayout.h"

namespace match {

namespace {

using engine::GameObject;
using engine::Vector2;
using namespace uilayout;

constexpr float kHeaderHeight = 44;
constexpr float kRowHeight = 36;
constexpr float kRowGap = 4;
constexpr int kFont = 22;
constexpr float kColumnGap = 6;

// A strip across the parent's width fraction [x0, x1], `top` units below its top edge.
GameObject* Strip(const std::string& name, GameObject* parent, float top, float height,
                  float x0 = 0, float x1 = 1, float inset = 0) {
    GameObject* go = UiObject(name, parent);
    ui::RectTransform& rt = Rect(go);
    // Both anchors lie on the parent's top edge, so the width follows the parent while the height
    // comes from sizeDelta alone.
    rt.anchorMin = {x0, 1};
    rt.anchorMax = {x1, 1};
    rt.pivot = {0.5f, 1};
    // With the x anchors apart, sizeDelta.x is added to the anchored width: an inset of 6 makes
    // the strip 12 units narrower, 6 on either side.
    rt.sizeDelta = {-2 * inset, height};
    rt.SetAnchoredPosition({0, -top});
    return go;
}

// A cell across the fraction [x0, x1] of a strip.
ui::Text* Cell(const std::string& name, GameObject* strip, float x0, float x1,
               const std::string& text, ui::TextAnchor align, engine::Color color = kLight) {
    GameObject* go = UiObject(name, strip);
    ui::RectTransform& rt = Rect(go);
    rt.anchorMin = {x0, 0};
    rt.anchorMax = {x1, 1};
    // The anchors already span the fraction, so a zero sizeDelta makes the cell fill it exactly.
    rt.sizeDelta = {0, 0};
    rt.SetAnchoredPosition({0, 0});
    auto* t = go->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = kFont;
    t->alignment = align;
    t->color = color;
    t->richText = false;  // nicknames come from other players
    t->raycastTarget = false;
    t->horizontalOverflow = ui::WrapMode::Overflow;
    return t;
}

// Right edges of the name, kills and points columns as fractions of a strip; the flag has the
// rest, up to 1. Rows and headers share them so that titles stand over their columns.
constexpr float kNameEnd = 0.56f, kKillsEnd = 0.72f, kPointsEnd = 0.88f;

// The filler reads a row's children by index, so a new child belongs after the flag.
void Row(GameObject* list, int index) {
    // Rows step by 40 units (36 high plus a gap of 4): row 2 starts 80 below the list's top.
    GameObject* row =
        Strip(std::to_string(index), list, index * (kRowHeight + kRowGap), kRowHeight);
    auto* back = row->AddComponent<ui::Image>();
    back->color = kRowDark;
    back->raycastTarget = false;
    GameObject* mine = Panel("Mine", row, {kAccent.r, kAccent.g, kAccent.b, 0.35f});
    mine->GetComponent<ui::Image>()->raycastTarget = false;
    mine->SetActive(false);
    Cell("Name", row, 0.03f, kNameEnd, "", ui::TextAnchor::MiddleLeft);
    Cell("Kills", row, kNameEnd, kKillsEnd, "", ui::TextAnchor::MiddleCenter);
    Cell("Points", row, kKillsEnd, kPointsEnd, "", ui::TextAnchor::MiddleCenter);
    GameObject* flag = UiObject("Flag", row);
    ui::RectTransform& rt = Rect(flag);
    // Both anchors meet in one point, so sizeDelta is the flag's full size. The x is the middle of
    // the last column: (0.88 + 1) / 2 = 0.94.
    rt.anchorMin = rt.anchorMax = {(kPointsEnd + 1) / 2, 0.5f};
    rt.sizeDelta = {40, 26};
    rt.SetAnchoredPosition({0, 0});
    auto* image = flag->AddComponent<ui::RawImage>();
    image->raycastTarget = false;
    image->SetEnabled(false);
}

// The rows under a header, over the board's width fraction [x0, x1].
GameObject* List(const std::string& name, GameObject* board, int rows, float x0, float x1) {
    // The height counts a gap after the last row too: 5 rows make 200 units, 10 make 400.
    GameObject* list = Strip(name, board, kHeaderHeight + kRowGap, rows * (kRowHeight + kRowGap),
                             x0, x1, kColumnGap);
    for (int i = 0; i < rows; ++i) Row(list, i);
    return list;
}

// Column titles in children 0-4, the score in child 5.
void Header(const std::string& name, GameObject* board, const std::string& side,
            engine::Color color, float x0, float x1) {
    GameObject* header = Strip(name, board, 0, kHeaderHeight, x0, x1, kColumnGap);
    auto* back = header->AddComponent<ui::Image>();
    back->color = color;
    back->raycastTarget = false;
    Cell("Side", header, 0.03f, kNameEnd, side, ui::TextAnchor::MiddleLeft);
    Cell("Kills", header, kNameEnd, kKillsEnd, "Kills", ui::TextAnchor::MiddleCenter);
    Cell("Points", header, kKillsEnd, kPointsEnd, "Points", ui::TextAnchor::MiddleCenter);
    Cell("Flag", header, kPointsEnd, 1, "", ui::TextAnchor::MiddleCenter);
    // A cell of no width that takes up index 4, so that the score lands at child 5.
    Cell("Spare", header, 0, 0, "", ui::TextAnchor::MiddleCenter);
    // Lies within the side name's column: the name is aligned left, the score right, ending at
    // half the strip.
    ui::Text* score = Cell("Score", header, 0.28f, 0.5f, "0", ui::TextAnchor::MiddleRight);
    score->fontSize = kFont + 6;
    score->fontStyle = ui::FontStyle::Bold;
}

}  // namespace

GameObject* BuildScoreboard(GameObject* panel) {
    GameObject* board = Panel("Board", panel, {0, 0, 0, 0});
    // ShowScoreboardLayout takes the panel's child 0 for the board, so it must come first even
    // when the panel already has children.
    board->transform().SetAsFirstSibling();
    // The order the filler addresses: blue header, red header, red rows, blue rows, all rows.
    Header("BlueHeader", board, "BLUE", kBlue, 0.5f, 1);
    // Creation order is not screen order: red is child 1 but fills the left half.
    Header("RedHeader", board, "RED", kRed, 0, 0.5f);
    List("RedRows", board, kTeamRows, 0, 0.5f);
    List("BlueRows", board, kTeamRows, 0.5f, 1);
    List("Rows", board, kFreeForAllRows, 0, 1);
    // Added last, as child 5, so it shifts none of the indexes the filler uses. It takes the same
    // place as the team headers, which are hidden whenever it shows.
    GameObject* titles = Strip("Titles", board, 0, kHeaderHeight);
    auto* back = titles->AddComponent<ui::Image>();
    back->color = kRowDark;
    back->raycastTarget = false;
    Cell("Player", titles, 0.03f, kNameEnd, "Player", ui::TextAnchor::MiddleLeft, kAccent);
    Cell("Kills", titles, kNameEnd, kKillsEnd, "Kills", ui::TextAnchor::MiddleCenter, kAccent);
    Cell("Points", titles, kKillsEnd, kPointsEnd, "Points", ui::TextAnchor::MiddleCenter, kAccent);
    // Until this call both layouts are active on top of each other.
    ShowScoreboardLayout(panel, false);
    return board;
}

void ShowScoreboardLayout(GameObject* panel, bool teams) {
    engine::Transform* board = panel ? panel->transform().GetChild(0) : nullptr;
    if (!board) return;
    for (int i = 0; i < board->ChildCount(); ++i) {
        // Children 0-3 are the team headers and lists; 4 and 5, the ten-row list and its titles,
        // show when `teams` is false.
        const bool teamPart = i < 4;
        board->GetChild(i)->gameObject().SetActive(teamPart == teams);
    }
}

}  // namespace match
