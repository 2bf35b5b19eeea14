/*
 * Builds the pause menu's column of three mission cards and hands each card's root to the
 * MissionsUI board through m_Missions. Each card has two faces, the mission and the countdown, and
 * starts with empty texts, the claim button and the countdown hidden. Children are addressed by
 * position, so the order in which Card creates them is part of its contract with the board.
 */
#include "rewards/MissionsBoardPanel.h"

#include <string>

#include "core/UiLayout.h"
#include "rewards/MissionsUI.h"

namespace rewards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

const Color kGem{0.45f, 0.78f, 0.98f, 1};
const Color kMuted{0.62f, 0.65f, 0.72f, 1};
const Color kMark{0.08f, 0.09f, 0.12f, 1};
const Color kDone{0.20f, 0.62f, 0.32f, 1};
constexpr Vector2 kCard{340, 140};
constexpr float kPitch = 150;

// Coin and gem both land on this one spot by the card's right edge, so showing one means hiding
// the other. The mark is a child of the icon and goes with it when it is hidden.
GameObject* Icon(const char* name, GameObject* parent, const char* mark, Color color) {
    GameObject* icon = Box(name, parent, {-22, -28}, {30, 30}, {1, 1});
    auto* image = icon->AddComponent<ui::Image>();
    image->color = color;
    image->raycastTarget = false;
    Label("Mark", icon, mark, 18, {0, 0}, {30, 30}, kMark);
    return icon;
}

// The mission face: 0 bar, 1 progress, 2 description, 3 reward, 4 coin, 5 gem, 6 claim.
void Card(GameObject* column, MissionsUI* board, int slot) {
    // Slots 0, 1 and 2 sit at y = 140, -10 and -160: 150 apart for cards 140 high, and all 10
    // lower to leave room for the title.
    GameObject* root = Box(std::to_string(slot), column, {0, kPitch - slot * kPitch - 10}, kCard);
    root->AddComponent<ui::Image>()->color = kRowDark;

    GameObject* face = Panel("Mission", root, {0, 0, 0, 0});
    GameObject* bar = Box("Progress", face, {16, 16}, {kCard.x - 32, 16}, {0, 0});
    auto* fill = bar->AddComponent<ui::Image>();
    fill->color = kAccent;
    // A horizontal fill shows progress by how much of the image is drawn, so the bar keeps its
    // full size and its outline stays put.
    fill->type = ui::Image::Type::Filled;
    fill->fillMethod = ui::Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    // An outline over the bar shows its length while the fill is short.
    const Vector2 edges[][2] = {{{0.5f, 1}, {kCard.x - 32, 2}},
                                {{0.5f, 0}, {kCard.x - 32, 2}},
                                {{0, 0.5f}, {2, 16}},
                                {{1, 0.5f}, {2, 16}}};
    // The edges are children of the bar, not of the face, so they do not shift the numbered child
    // order.
    for (const auto& [anchor, size] : edges) {
        auto* edge = Box("Edge", bar, {0, 0}, size, anchor)->AddComponent<ui::Image>();
        edge->color = kMuted;
        edge->raycastTarget = false;
    }
    Label("Count", face, "", 18, {-16, 42}, {120, 24}, kMuted, ui::TextAnchor::MiddleRight, {1, 0});
    Label("Description", face, "", 22, {16, -14}, {230, 56}, kLight, ui::TextAnchor::UpperLeft,
          {0, 1});
    Label("Reward", face, "", 26, {-60, -28}, {90, 34}, kAccent, ui::TextAnchor::MiddleRight,
          {1, 1});
    Icon("Coin", face, "C", kAccent);
    Icon("Gem", face, "G", kGem);
    // The button holds a Ref instead of the bare pointer, so a click that comes after the board is
    // gone finds null and does nothing.
    Ref<MissionsUI> ref(board);
    ui::Button* claim =
        MakeButton("TakeReward" + std::to_string(slot), face, "CLAIM", {16, 36}, {120, 32},
                   [ref, slot] {
                       if (MissionsUI* b = ref.Get()) b->TakeReward(slot);
                   },
                   kDone, {0, 0});
    claim->gameObject().SetActive(false);

    // A sibling of the mission face, not a child, so it can show while that face is hidden.
    Label("Countdown", root, "", 24, {0, 0}, kCard, kLight)->gameObject().SetActive(false);
    board->m_Missions[static_cast<std::size_t>(slot)] = root;
}

}  // namespace

MissionsUI* BuildPauseMissionBoard(GameObject* parent, Vector2 offset, GameObject* waiting) {
    // The title over the three cards.
    GameObject* column = Box("Missions", parent, offset, {kCard.x, 3 * kPitch + 60});
    auto* board = column->AddComponent<MissionsUI>();
    board->m_IsPauseMenu = true;
    board->m_CoinColor = kAccent;
    board->m_GemColor = kGem;
    board->m_Waiting = waiting;
    Label("Title", column, "CONTRACTS", 24, {0, -4}, {kCard.x, 32}, kAccent,
          ui::TextAnchor::MiddleCenter, {0.5f, 1});
    for (int i = 0; i < MissionsUI::kSlotCount; ++i) Card(column, board, i);
    return board;
}

}  // namespace rewards
