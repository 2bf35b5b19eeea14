/*
 * Runs the store panel where boxes cost coins and keys cost gems. Show fills in the prices,
 * selects a tab and refreshes the counters before it switches the panel's visibility. BuyBox and
 * BuyKey share Buy, which checks the price, changes balance and counter, saves, and then updates
 * the counters, the blinking strip and the logs. Texts and pages are found by child index, so the
 * panel's layout must match the indices used here.
 */
#include "rewards/IAP.h"

#include <string>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "platform/ui/graphic.h"
#include "rewards/AdsManager.h"
#include "rewards/LootInfo.h"

using IC = InventoryController;

namespace {

// A null parent, an index past the last child or a child without a text is skipped without a
// message. The index must not be negative; it is not checked here.
void SetChildText(engine::GameObject* parent, int child, const std::string& text) {
    if (!parent || child >= parent->transform().ChildCount()) return;
    if (auto* t = parent->transform().GetChild(child)->gameObject().GetComponent<ui::Text>())
        t->text = text;
}

engine::GameObject* Child(engine::GameObject* parent, int child) {
    if (!parent || child < 0 || child >= parent->transform().ChildCount()) return nullptr;
    return &parent->transform().GetChild(child)->gameObject();
}

void Click() {
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
}

}  // namespace

void IAP::BindMethods(engine::MethodTable& table) {
    table.AddRoutine("StartBlinking", &IAP::StartBlinking);
}

// In a cloned panel these references must lead to the clone's own objects. A new object reference
// in the class needs a line here too.
void IAP::RemapReferences(const engine::CloneMap& map) {
    for (auto& r : m_TabButtons) map.Remap(r);
    for (auto& r : m_IAPTabs) map.Remap(r);
    map.Remap(m_BoxInfo);
    map.Remap(m_KeyInfo);
    map.Remap(m_OfferWallPanel);
}

// The visible panel is child 0, not this object, so hiding it leaves the component active.
engine::GameObject* IAP::Panel() const {
    return Child(&gameObject(), 0);
}

void IAP::Start() {
    if (engine::GameObject* wall = m_OfferWallPanel.Get()) wall->SetActive(true);
}

void IAP::Show(bool _Show, int _ID) {
    SetIAPPrices(_Show);
    // Runs on hiding as well, so Show(false, id) still changes m_PanelID and plays the click; only
    // the prices are skipped.
    ChangeTab(_ID);
    UpdateKeyBoxCount();
    if (engine::GameObject* panel = Panel()) panel->SetActive(_Show);
}

void IAP::SetIAPPrices(bool _Show) {
    if (!_Show) return;
    const auto write = [](engine::GameObject* page, const std::vector<int>& prices) {
        // The price of rarity k goes to child 1 of the page's child k. Prices beyond the page's
        // children are dropped, because Child then returns nullptr.
        for (std::size_t k = 0; k < prices.size(); ++k)
            SetChildText(Child(page, static_cast<int>(k)), 1, std::to_string(prices[k]));
    };
    write(m_IAPTabs[kBoxPage].Get(), IC::m_Loots.m_BoxPrice);
    write(m_IAPTabs[kKeyPage].Get(), IC::m_Loots.m_KeyPrice);
}

void IAP::ChangeTab(int _ID) {
    HideAllTabs();
    m_PanelID = _ID;
    // An id outside 0 to 3 is still stored in m_PanelID but leaves every page hidden and every
    // button unselected.
    if (_ID >= 0 && _ID < 4) {
        if (engine::GameObject* b = m_TabButtons[_ID].Get())
            if (auto* image = b->GetComponent<ui::Image>()) image->sprite = m_Selected;
        if (engine::GameObject* page = m_IAPTabs[_ID].Get()) page->SetActive(true);
    }
    Click();
}

void IAP::HideAllTabs() {
    for (auto& page : m_IAPTabs)
        if (engine::GameObject* p = page.Get()) p->SetActive(false);
    for (auto& button : m_TabButtons)
        if (engine::GameObject* b = button.Get())
            if (auto* image = b->GetComponent<ui::Image>()) image->sprite = m_Default;
}

void IAP::CloseIAPMenu() {
    Click();
    HideAllTabs();
    if (engine::GameObject* panel = Panel()) panel->SetActive(false);
}

void IAP::UpdateKeyBoxCount() {
    // Children 3 to 5 of each strip show the counts of rarities 0 to 2.
    for (int k = 0; k < 3; ++k) {
        SetChildText(m_BoxInfo.Get(), 3 + k, "x" + std::to_string(LootInfo::BoxCounter(k)));
        SetChildText(m_KeyInfo.Get(), 3 + k, "x" + std::to_string(LootInfo::KeyCounter(k)));
    }
}

bool IAP::BuyBox(int _ID) {
    return Buy(_ID, false);
}

bool IAP::BuyKey(int _ID) {
    return Buy(_ID, true);
}

bool IAP::Buy(int _ID, bool key) {
    const std::vector<int>& prices = key ? IC::m_Loots.m_KeyPrice : IC::m_Loots.m_BoxPrice;
    // A reference, so the check and the deduction below work on the same stored balance.
    int& balance = key ? IC::GemBalance : IC::CoinBalance;
    // The tables hold a price for every rarity; anything else is no offer.
    if (_ID < 0 || static_cast<std::size_t>(_ID) >= prices.size()) return false;
    const int price = prices[_ID];
    // A price equal to the balance is accepted: 500 coins buy a box for 500 and leave 0, while 499
    // are refused with nothing changed. A negative price is refused because subtracting it would
    // add money.
    if (price < 0 || balance < price) return false;
    m_ID = _ID;
    balance -= price;
    int& counter = key ? LootInfo::KeyCounter(_ID) : LootInfo::BoxCounter(_ID);
    ++counter;
    // Saved after both changes, so the stored profile never holds the payment without the item.
    IC::Save();
    if (UsersController::_Instance) UsersController::_Instance->UpdateUserStats();
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    if (auto* info = engine::Object::FindObjectOfType<LootInfo>()) info->UpdateLootCount();
    // The argument picks the strip, 1 for keys and 0 for boxes; it is not the rarity.
    StartCoroutine("StartBlinking", engine::Arg(key ? 1 : 0));
    UpdateKeyBoxCount();
    script::Events::Log("purchase", {{"kind", key ? "key" : "box"},
                                     {"id", _ID},
                                     {"price", price},
                                     {"currency", key ? "gems" : "coins"}});
    const char* event = key ? "Loot_Buy_Key" : "Loot_Buy_Box";
    // The analytics event is sent only once analytics is ready, while the script event above is
    // logged for each purchase.
    if (GameProps::m_AnalyticsIsReady) services::Analytics::LogEvent(event, std::to_string(_ID), 1);
    return true;
}

engine::Routine IAP::StartBlinking(int _ID) {
    engine::GameObject* panel = Panel();
    // A purchase made while the panel is hidden still counts but skips the animation.
    if (!panel || !panel->ActiveSelf()) co_return;
    engine::GameObject* strip = _ID == 0 ? m_BoxInfo.Get() : m_KeyInfo.Get();
    auto* animator = strip ? strip->GetComponent<anim::Animator>() : nullptr;
    if (animator) animator->SetBool("Blink", true);
    co_await engine::Seconds{kBlinkTime};
    if (animator) animator->SetBool("Blink", false);
}

// Blinks the panel's coin and gem display, unlike StartBlinking, which works on the box and key
// strips.
void IAP::Blink() {
    engine::GameObject* panel = Panel();
    if (!panel || !panel->ActiveSelf()) return;
    if (engine::Transform* t = panel->transform().Find("CoinGemInfo"))
        if (auto* info = t->gameObject().GetComponent<CoinGemInfo>()) info->Blink();
}

void IAP::OpenOfferWall() {
    if (AdsManager* ads = AdsManager::m_Instance) ads->OpenOfferWall();
}
