/*
 * Shows the boxes, keys and prices of one rarity and starts a purchase or an opening from there.
 * IC::m_LootToOpen holds the chosen rarity, -1 for none: OpenLootInfoPanel sets it,
 * CloseLootInfoPanel clears it, and BuyLoot and UpdateLootCount act on it. OpenLoot leaves it set,
 * so the choice outlives the change of scene when a box is opened from elsewhere. The page's texts
 * and the open button are found by child position, so the layout made by BuildLootInfo and the
 * code here must stay in step.
 */
#include "rewards/LootInfo.h"

#include <string>

#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "menus/MainMenuController.h"
#include "rewards/IAP.h"
#include "rewards/LootController.h"

using IC = InventoryController;

namespace {

// Returns what PlayButtonClick gives, which OpenLoot adds to its delay before loading; 0 without a
// sound manager.
float Click() {
    if (SoundManager* s = SoundManager::Instance) return s->PlayButtonClick();
    return 0;
}

// Null is a normal case here: BuildLootInfo sets no m_BoxCount or m_KeyCount.
void SetText(ui::Text* text, int value) {
    if (text) text->text = "x" + std::to_string(value);
}

}  // namespace

void LootInfo::BindMethods(engine::MethodTable& table) {
    // OpenLoot invokes the method by this string, so the two must match.
    table.Add("OpenShopLevel", &LootInfo::OpenShopLevel);
}

void LootInfo::RemapReferences(const engine::CloneMap& map) {
    for (auto& r : m_LootsPanel) map.Remap(r);
    for (auto& r : m_BoxCount) map.Remap(r);
    for (auto& r : m_KeyCount) map.Remap(r);
}

int& LootInfo::BoxCounter(int _Type) {
    return _Type == 0 ? IC::m_CommonBox : _Type == 1 ? IC::m_EpicBox : IC::m_LegendaryBox;
}

int& LootInfo::KeyCounter(int _Type) {
    return _Type == 0 ? IC::m_CommonKey : _Type == 1 ? IC::m_EpicKey : IC::m_LegendaryKey;
}

// Counters imported from an account are not trusted to be positive.
bool LootInfo::CanOpen(int _Type) {
    // The range test comes first because the counters treat a value such as 7 or -1 as legendary.
    return _Type >= 0 && _Type <= 2 && BoxCounter(_Type) >= 1 && KeyCounter(_Type) >= 1;
}

engine::GameObject* LootInfo::InfoPanel() const {
    if (gameObject().transform().ChildCount() == 0) return nullptr;
    return &gameObject().transform().GetChild(0)->gameObject();
}

void LootInfo::Awake() {
    UpdateLootTexts();
}

void LootInfo::UpdateLootTexts() {
    for (int k = 0; k < 3; ++k) {
        SetText(m_BoxCount[k].Get(), BoxCounter(k));
        SetText(m_KeyCount[k].Get(), KeyCounter(k));
    }
}

void LootInfo::OpenLootInfoPanel(int _Type) {
    // Once an opening has started, the chosen rarity must not change under it.
    if (LootController* c = LootController::m_Instance; c && c->m_HasStartOpening) return;
    if (_Type < 0 || _Type > 2) return;
    IC::m_LootToOpen = _Type;
    for (auto& page : m_LootsPanel)
        if (engine::GameObject* p = page.Get()) p->SetActive(false);
    engine::GameObject* page = m_LootsPanel[_Type].Get();
    if (page) {
        const auto price = [](const std::vector<int>& prices, int k) {
            return static_cast<std::size_t>(k) < prices.size() ? prices[k] : 0;
        };
        const int values[4] = {BoxCounter(_Type), price(IC::m_Loots.m_BoxPrice, _Type),
                               KeyCounter(_Type), price(IC::m_Loots.m_KeyPrice, _Type)};
        for (int i = 0; i < 4; ++i) {
            // Children 4 to 7 are box count, box price, key count and key price; a shorter page is
            // filled as far as it goes.
            if (4 + i >= page->transform().ChildCount()) break;
            SetText(page->transform().GetChild(4 + i)->gameObject().GetComponent<ui::Text>(),
                    values[i]);
        }
        page->SetActive(true);
    }
    if (engine::GameObject* panel = InfoPanel()) {
        panel->SetActive(true);
        const int last = panel->transform().ChildCount() - 1;
        if (last >= 0)
            if (auto* open =
                    panel->transform().GetChild(last)->gameObject().GetComponent<ui::Button>())
                open->SetInteractable(CanOpen(_Type));
    }
    Click();
}

void LootInfo::CloseLootInfoPanel() {
    IC::m_LootToOpen = -1;
    Click();
    if (engine::GameObject* panel = InfoPanel()) {
        const int last = panel->transform().ChildCount() - 1;
        if (last >= 0)
            if (auto* open =
                    panel->transform().GetChild(last)->gameObject().GetComponent<ui::Button>())
                open->SetInteractable(false);
        panel->SetActive(false);
    }
}

void LootInfo::UpdateLootCount() {
    UpdateLootTexts();
    // Goes through the whole opening of the page, so the prices and the open button follow the new
    // counts, and the click is played too.
    if (IC::m_LootToOpen != -1) OpenLootInfoPanel(IC::m_LootToOpen);
}

void LootInfo::BuyLoot(int _ID) {
    if (IC::m_LootToOpen == -1) return;
    engine::GameObject* store = engine::GameObject::Find(IAP::kObjectName);
    IAP* iap = store ? store->GetComponent<IAP>() : nullptr;
    if (!iap) return;
    if (_ID != 0)
        iap->BuyKey(IC::m_LootToOpen);
    else
        iap->BuyBox(IC::m_LootToOpen);
}

void LootInfo::OpenLoot() {
    if (engine::SceneManager::ActiveSceneName() != kLootSceneName) {
        if (auto* menu = engine::Object::FindObjectOfType<MainMenuController>())
            if (engine::GameObject* loading = menu->m_LoadingPanel.Get()) loading->SetActive(true);
        // The load waits one second beyond the value of Click, with the loading panel up
        // meanwhile.
        Invoke("OpenShopLevel", Click() + 1.0f);
        if (SoundManager* s = SoundManager::Instance) s->StopSoundPlayBack();
        return;
    }
    if (engine::GameObject* panel = InfoPanel()) panel->SetActive(false);
    if (LootController* c = LootController::m_Instance) {
        c->HideAllLoots();
        c->ShowLoot();
    }
    Click();
}

void LootInfo::OpenShopLevel() {
    engine::SceneManager::LoadScene(kLootSceneName);
}
