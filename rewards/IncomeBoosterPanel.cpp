/*
 * Assembles the booster's box in code and connects its labels, button and the caller's waiting
 * panel to an IncomeBooster, which it returns. The box is switched on as the last step, so the
 * component wakes with its references complete.
 */
#include "rewards/IncomeBoosterPanel.h"

#include "core/UiLayout.h"

namespace rewards {

using engine::GameObject;
using namespace uilayout;

IncomeBooster* BuildIncomeBooster(GameObject* parent, engine::Vector2 offset, GameObject* waiting) {
    GameObject* box = Box("IncomeBooster", parent, offset, {400, 150}, {0, 1});
    box->AddComponent<ui::Image>()->color = {0.09f, 0.11f, 0.15f, 0.9f};
    // Awake lays the booster out: the references go in before the component.
    box->SetActive(false);
    auto* booster = box->AddComponent<IncomeBooster>();
    booster->m_BoosterButtonPos = {-60, -26};
    Label("Title", box, "INCOME BOOSTER", 16, {12, -6}, {300, 22}, {0.6f, 0.64f, 0.7f, 1},
          ui::TextAnchor::MiddleLeft, {0, 1});
    GameObject* holder = Box("LabelHolder", box, {0, -26}, {376, 36}, {0.5f, 1});
    ui::Text* label = Label("BoostPercentage", holder, "", 26, {0, 0}, {376, 36}, kAccent,
                            ui::TextAnchor::MiddleLeft);
    // This label and the time label start hidden and empty; the booster shows them once it has a
    // level or a time to write.
    label->gameObject().SetActive(false);
    booster->m_BoostPercentage = label;
    booster->m_LabelHolder = holder;
    ui::Text* left = Label("BoostTimeLeft", box, "", 22, {-110, -30}, {180, 28}, kLight,
                           ui::TextAnchor::MiddleRight, {1, 1});
    left->gameObject().SetActive(false);
    booster->m_BoostTimeLeft = left;
    // The click handler holds a Ref, so it can test whether the booster still exists.
    const engine::Ref<IncomeBooster> ref = booster;
    ui::Button* button = MakeButton("GetMoreBoost", box, "", {0, 36}, {360, 52},
                                    [ref] {
                                        if (IncomeBooster* b = ref.Get()) b->GetMoreBoost();
                                    },
                                    kLight, {0.5f, 0});
    // The box is still inactive here, so the search has to include inactive objects to find the
    // caption.
    button->gameObject().GetComponentInChildren<ui::Text>(true)->fontSize = 22;
    booster->m_BoosterButton = &button->gameObject();
    booster->m_Waiting = waiting;
    box->SetActive(true);
    return booster;
}

}  // namespace rewards
