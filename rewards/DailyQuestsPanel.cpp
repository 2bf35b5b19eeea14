/*
 * Builds the objects that DailyQuests works on: a root with the ladder window and the claim
 * window, and a separate gift button. The component is added to the root first, so that the button
 * handlers can refer to it, and it then receives the grid, texts, claim window and gift button
 * through its fields. Both windows start hidden. Children are found by position, so the order in
 * which objects are created here is part of the contract with DailyQuests.
 */
#include "rewards/DailyQuestsPanel.h"

#include <string>

#include "core/UiLayout.h"
#include "platform/anim/animator.h"
#include "rewards/DailyQuests.h"

namespace rewards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

const Color kClaimed{0.20f, 0.62f, 0.32f, 0.85f};
const Color kFuture{0.05f, 0.06f, 0.08f, 0.55f};
const Color kGem{0.45f, 0.78f, 0.98f, 1};
const Color kMuted{0.62f, 0.65f, 0.72f, 1};

// The handler resolves the Ref at each press instead of keeping a raw pointer, so a button that
// outlives the component does nothing. That matters for the gift button, which sits on another
// canvas than the component.
std::function<void()> Call(Ref<DailyQuests> ref, void (DailyQuests::*fn)()) {
    return [ref, fn] {
        if (DailyQuests* d = ref.Get()) (d->*fn)();
    };
}

// A day: 0 amount, 1 claimed mark, 2 day label, 3 highlight of the latest claimed day,
// 4 unclaimed mark (future days), 5 the day on offer.
void Cell(GameObject* grid, int index) {
    // Seven days to a row. Index 9 gives column 2, row 1, and so the position x = -405 + 270 =
    // -135, y = 135 - 135 = 0. The step of 135 leaves a gap of 13 between cells of 122.
    const int col = index % 7, row = index / 7;
    GameObject* cell = Box("Day" + std::to_string(index + 1), grid,
                           {-405.0f + col * 135, 135.0f - row * 135}, {122, 122});
    const bool gems = DailyQuests::IsGemDay(index);
    cell->AddComponent<ui::Image>()->color = gems ? Color{0.17f, 0.25f, 0.36f, 1} : kRowDark;
    ui::Text* amount = Label("Amount", cell, "", 30, {0, -4}, {118, 44}, gems ? kGem : kAccent);
    // The currency caption hangs under the amount, not under the cell; as a child of the cell it
    // would shift the indices of the marks that follow.
    Label(gems ? "Gems" : "Coins", &amount->gameObject(), gems ? "GEMS" : "COINS", 16, {0, -26},
          {118, 24}, kMuted);
    GameObject* claimed = Box("Claimed", cell, {0, 0}, {122, 122});
    claimed->AddComponent<ui::Image>()->color = kClaimed;
    // The overlay covers the whole cell, so it is kept from catching the pointer.
    claimed->GetComponent<ui::Image>()->raycastTarget = false;
    Label("Text", claimed, "CLAIMED", 20, {0, -36}, {118, 30});
    claimed->SetActive(false);
    Label("Day", cell, "DAY " + std::to_string(index + 1), 20, {0, 40}, {118, 30}, kLight);
    GameObject* latest = Box("Latest", cell, {0, -58}, {122, 6});
    latest->AddComponent<ui::Image>()->color = kAccent;
    latest->SetActive(false);
    // The one mark left active: until its state is set, a new cell looks like an unclaimed day.
    GameObject* future = Box("Unclaimed", cell, {0, 0}, {122, 122});
    future->AddComponent<ui::Image>()->color = kFuture;
    future->GetComponent<ui::Image>()->raycastTarget = false;
    GameObject* due = Box("Due", cell, {0, 0}, {122, 122});
    auto* frame = due->AddComponent<ui::Image>();
    frame->color = {0.95f, 0.62f, 0.12f, 0.28f};
    frame->raycastTarget = false;
    Label("Text", due, "TODAY", 16, {0, -52}, {118, 22}, kAccent);
    due->SetActive(false);
}

}  // namespace

DailyQuests* BuildDailyQuests(GameObject* modalCanvas, GameObject* canvas, Vector2 offset) {
    // The root is fully transparent and stays active. The windows are shown and hidden as its
    // children, so hiding them does not switch off the component on the root.
    GameObject* root = Panel(DailyQuests::kPanelName, modalCanvas, {0, 0, 0, 0});
    auto* daily = root->AddComponent<DailyQuests>();
    Ref<DailyQuests> ref(daily);

    // Child 0: the ladder window.
    GameObject* ladder = Panel("Ladder", root, kDim);
    Box("Window", ladder, {0, 0}, {1000, 600})->AddComponent<ui::Image>()->color = kWindow;
    Label("Title", ladder, "DAILY REWARDS", 38, {0, 252}, {700, 56}, kAccent);
    GameObject* grid = Box("Gifts", ladder, {0, 10}, {960, 400});
    // Cells are added in index order, so child i of the grid is day i + 1.
    for (int i = 0; i < DailyQuests::kDays; ++i) Cell(grid, i);
    daily->m_GiftsPanel = grid;
    daily->m_TimeLeftText = Label("TimeLeft", ladder, "", 26, {-120, -250}, {600, 44}, kLight);
    MakeButton("CloseQuestPanel", ladder, "CLOSE", {360, -250}, {200, 60},
               Call(ref, &DailyQuests::CloseQuestPanel), kLight);
    ladder->SetActive(false);

    // Child 1: the claim window: 3 title, 5 coins, 6 gems (child 2 the amount), 8 double.
    // No shade, and high on the screen: the rest of the menu and its offers stay in reach
    // while a day waits for its claim.
    GameObject* claim = Box("ClaimMenu", root, {0, 150}, {480, 330});
    claim->AddComponent<ui::Image>()->color = kWindow;
    Label("Caption", claim, "YOUR DAILY REWARD", 20, {0, 136}, {500, 28}, kMuted);
    // Empty boxes of no size hold child places 1 and 2, and another below holds 4, so that the
    // title lands on 3 and the prize panels on 5 and 6. Removing one shifts every later index.
    Box("Spacer", claim, {0, 0}, {0, 0});
    Box("Spacer", claim, {0, 0}, {0, 0});
    Label("Title", claim, "Day 1 Reward", 36, {0, 98}, {500, 50}, kAccent);
    Box("Spacer", claim, {0, 0}, {0, 0});
    // Coins come first to take place 5, gems take 6. Both panels have the same position and start
    // hidden, so showing both at once would draw one over the other.
    for (const bool gems : {false, true}) {
        GameObject* panel = Box(gems ? "Gems" : "Coins", claim, {0, 10}, {460, 90});
        Box("Icon", panel, {-150, 6}, {52, 52})->AddComponent<ui::Image>()->color =
            gems ? kGem : kAccent;
        Label("Caption", panel, gems ? "GEMS" : "COINS", 16, {-150, -36}, {120, 22}, kMuted);
        Label("Amount", panel, "", 44, {40, 0}, {340, 70}, gems ? kGem : kAccent);
        panel->SetActive(false);
    }
    MakeButton("ClaimReward", claim, "CLAIM", {-120, -105}, {210, 66},
               Call(ref, &DailyQuests::ClaimReward));
    MakeButton("DoubleRewardClicked", claim, "x2 VIDEO", {120, -105}, {210, 66},
               Call(ref, &DailyQuests::DoubleRewardClicked), kBlue);
    claim->SetActive(false);
    daily->m_ClaimMenu = claim;

    // The gift button: its time holder's child 0 is the ready marker, child 1 the time.
    ui::Button* gift = MakeButton("OpenDailyQuest", canvas, "DAILY", offset, {180, 64},
                                  Call(ref, &DailyQuests::OpenDailyQuest), kLight, {0, 0});
    // The button takes no presses until it is enabled from outside this builder; its animator
    // below is likewise left switched off.
    gift->SetInteractable(false);
    auto* animator = gift->gameObject().AddComponent<anim::Animator>();
    animator->SetEnabled(false);
    GameObject* holder = Box("Time", &gift->gameObject(), {180, 0}, {180, 28});
    // The holder lies 180 to the right of the button, so -92 puts the mark at x = 88, y = 30, near
    // the upper right corner of a button with half sizes 90 and 32.
    GameObject* ready = Box("Ready", holder, {-92, 30}, {34, 34});
    ready->AddComponent<ui::Image>()->color = kRed;
    ready->GetComponent<ui::Image>()->raycastTarget = false;
    Label("Mark", ready, "!", 22, {0, 0}, {34, 34});
    ready->SetActive(false);
    daily->m_ButtonTimeText =
        Label("Text", holder, "", 22, {0, 0}, {180, 28}, kLight, ui::TextAnchor::MiddleLeft);
    daily->m_GiftButton = gift;
    return daily;
}

}  // namespace rewards
