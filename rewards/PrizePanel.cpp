/*
 * Assembles the reward panel from layout helpers and connects its texts to a PrizeController,
 * which later fills and shows them. The order of the titles and figures must match the
 * controller's indices, and the booster label must stay the last child of the root, since
 * BoosterLabel finds it by position.
 */
#include "rewards/PrizePanel.h"

#include <utility>

#include "core/UiLayout.h"

namespace rewards {

using engine::GameObject;
using namespace uilayout;

PrizeController* BuildPrizePanel(GameObject* parent, std::function<void()> onClaim,
                                 const PrizePanelTexts& texts, const std::string& name) {
    // The shade catches presses meant for whatever lies below.
    GameObject* root = Panel(name, parent, kDim);
    auto* prize = root->AddComponent<PrizeController>();

    GameObject* window = Box("Window", root, {0, 0}, {760, 520});
    window->AddComponent<ui::Image>()->color = kWindow;
    for (int i = 0; i < 3; ++i) {
        // The three titles share one spot, so all start hidden and Init shows the one for the
        // result.
        ui::Text* title = Label("Title" + std::to_string(i), window, texts.titles[i], 52, {0, 190},
                                {700, 80}, i == 1 ? kAccent : kLight);
        title->fontStyle = ui::FontStyle::Bold;
        prize->m_TitleText[i] = &title->gameObject();
        title->gameObject().SetActive(false);
    }
    static const char* kNames[3] = {"XP", "COINS", "GEMS"};
    static const engine::Color kTints[3] = {
        {0.55f, 0.85f, 0.45f, 1}, kAccent, {0.45f, 0.75f, 1.0f, 1}};
    for (int i = 0; i < 3; ++i) {
        // Centres the cells at -230, 0 and 230. Index i is also the controller's figure id, so
        // reordering the names would put amounts under the wrong heading.
        const float x = (i - 1) * 230.0f;
        GameObject* cell = Box(std::string(kNames[i]), window, {x, 30}, {210, 170});
        cell->AddComponent<ui::Image>()->color = kRowDark;
        cell->GetComponent<ui::Image>()->raycastTarget = false;
        Label("Name", cell, kNames[i], 26, {0, 50}, {200, 40}, kTints[i]);
        ui::Text* figure = Label("Figure", cell, "0", 60, {0, -20}, {200, 80});
        figure->fontStyle = ui::FontStyle::Bold;
        prize->m_RewardTexts[i] = figure;
    }
    ui::Text* rank = Label("Rank", window, "", 26, {0, -78}, {700, 36});
    rank->richText = true;  // the place line is coloured; it holds only a number of ours
    prize->m_Rank = rank;
    MakeButton("GetPrize", window, texts.claim, {0, -195}, {300, 80}, std::move(onClaim));
    // Attached to the root after the window; adding another root child later would break
    // BoosterLabel.
    Label("Booster", root, "", 28, {0, -120}, {700, 40}, kAccent);
    root->SetActive(false);
    return prize;
}

ui::Text* BoosterLabel(PrizeController& panel) {
    engine::Transform& t = panel.transform();
    engine::Transform* last = t.GetChild(t.ChildCount() - 1);
    return last ? last->gameObject().GetComponent<ui::Text>() : nullptr;
}

}  // namespace rewards
