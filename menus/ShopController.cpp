/*
 * Runs the shop's tabs, the details of the selected weapon, and buying, upgrading and equipping
 * it. Opening the weapon tab leads from ChangeTab through the class to one row, and from there to
 * SetWeaponStats, which chooses the action buttons from the profile. Those buttons' handlers check
 * the selection again, since they act on m_CurrentTab and m_SelectedButtonID rather than on an
 * argument. A purchase then charges the balance, changes the profile, saves it and refreshes the
 * rows. A row's object name is its weapon's number, which also indexes the weapon list and the
 * upgrade levels.
 */
#include "menus/ShopController.h"

#include <algorithm>

#include "core/GameProps.h"
#include "core/GameServicesController.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "menus/CreateScrollList.h"
#include "menus/GearSwitcher.h"
#include "menus/MenuPlayer.h"
#include "menus/ShopStats.h"
#include "platform/input/input.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "player/WeaponCatalogue.h"
#include "rewards/AdsManager.h"

namespace {

using IC = InventoryController;
// This weapon can be bought, but it is kept out of the class slots: no equip button is offered for
// it and EquipButtonClicked turns it down.
constexpr int kGrenadeID = 8;
constexpr int kWeaponClasses = 5;
// Indexed by class slot in EquipButtonClicked, so the order must follow the slots and there must
// be kWeaponClasses names.
const char* const kClassNames[] = {"Primary", "Backup", "Melee", "Special", "Premium"};

// Null in gives null out, and so does a missing child, so the code below can address parts of a
// row without checking that the row has them.
engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform().ChildCount()) return nullptr;
    return &go->transform().GetChild(index)->gameObject();
}

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

void SetText(engine::GameObject* go, const std::string& text) {
    if (ui::Text* t = go ? go->GetComponent<ui::Text>() : nullptr) t->text = text;
}

void SetText(const engine::Ref<ui::Text>& ref, const std::string& text) {
    if (ui::Text* t = ref.Get()) t->text = text;
}

void SetColor(engine::GameObject* go, engine::Color c) {
    if (ui::Image* image = go ? go->GetComponent<ui::Image>() : nullptr) image->color = c;
}

// Gives the weapon number from the row's name, or -1 if the name is not one to nine digits; nine
// digits always fit an int. WeaponOf, LevelOf and IsBought accept the -1 as an unknown weapon.
int IdOf(const engine::GameObject* row) {
    const std::string& name = row->Name();
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), ::isdigit))
        return -1;
    return std::stoi(name);
}

// Creates the list if the profile has none yet and returns it by reference, so changes land in the
// profile itself.
std::vector<int>& List(std::optional<std::vector<int>>& list) {
    if (!list) list.emplace();
    return *list;
}

bool Contains(const std::optional<std::vector<int>>& list, int id) {
    return list && std::find(list->begin(), list->end(), id) != list->end();
}

const Weapon* WeaponOf(int id) {
    if (id < 0 || id >= static_cast<int>(IC::m_Weapons.size())) return nullptr;
    return &IC::m_Weapons[static_cast<std::size_t>(id)];
}

// A weapon without an entry is at level 0, and a negative stored level counts as 0, so the result
// can serve as an index once CanUpgrade has agreed.
int LevelOf(int id) {
    const PlayerData* p = IC::m_PlayerData ? &*IC::m_PlayerData : nullptr;
    if (!p || !p->m_WeaponUpgrades || id < 0 || id >= static_cast<int>(p->m_WeaponUpgrades->size()))
        return 0;
    return std::max(0, (*p->m_WeaponUpgrades)[static_cast<std::size_t>(id)]);
}

bool IsBought(int id) {
    return IC::m_PlayerData && Contains(IC::m_PlayerData->m_BoughtWeapons, id);
}

bool IsEquipped(int id) {
    return IC::m_PlayerData && Contains(IC::m_PlayerData->m_WeaponIDs, id);
}

// The equipped list is indexed by class: entry 2 is the weapon held in class 2. Without a profile,
// a list or such an entry the result is -1, which matches no valid weapon number.
int EquippedIn(int _Class) {
    if (!IC::m_PlayerData || !IC::m_PlayerData->m_WeaponIDs) return -1;
    const std::vector<int>& ids = *IC::m_PlayerData->m_WeaponIDs;
    return _Class >= 0 && _Class < static_cast<int>(ids.size())
               ? ids[static_cast<std::size_t>(_Class)]
               : -1;
}

// Returns a reference so that Charge can subtract directly. Anything but Gem is paid in coins.
int& Balance(MoneyType type) {
    return type == MoneyType::Gem ? IC::GemBalance : IC::CoinBalance;
}

void PostAccount() {
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
}

}  // namespace

// Methods started by name have to be registered here: BackToMainMenu invokes "OpenMainMenu" and
// InitBoosts starts "GetTime", so the texts must match on both sides.
void ShopController::BindMethods(engine::MethodTable& table) {
    engine::Component::BindMethods(table);
    table.Add("OpenMainMenu", &ShopController::OpenMainMenu);
    table.Add("OpenLootMenu", &ShopController::OpenLootMenu);
    table.AddRoutine("GetTime", &ShopController::GetTime);
}

int ShopController::WeaponClass(int weaponID) {
    if (weaponID < 0 || weaponID >= kWeaponClassCount) return -1;
    const WeaponType type = WeaponCatalogue()[static_cast<std::size_t>(weaponID)].type;
    // Grenades share the Special class in the shop, though their catalogue type is their own. The
    // other types map to a class by their number.
    if (type == WeaponType::Grenade) return static_cast<int>(WeaponType::Special);
    return static_cast<int>(type);
}

engine::Color ShopController::CurrencyColor(MoneyType type) {
    return type == MoneyType::Gem ? engine::Color{0.35f, 0.85f, 1.0f, 1}
                                  : engine::Color{1.0f, 0.80f, 0.20f, 1};
}

const char* ShopController::CurrencyName(MoneyType type) {
    return type == MoneyType::Gem ? "gems" : "coins";
}

// --- scene callbacks ------------------------------------------------------------------------

void ShopController::Awake() {
    Claim(this);
}

void ShopController::OnDestroy() {
    Release(this);
}

void ShopController::Start() {
    if (!m_MenuPlayer.Get()) m_MenuPlayer = engine::Object::FindObjectOfType<MenuPlayer>();
    if (CreateScrollList* flags = m_FlagList.Get()) flags->PopulateFlagList();
    // InitWeapons must run before the stats are shown: it sets m_SelectedButtonID to the weapon
    // equipped in class 0, which the next lines display and highlight.
    InitGears();
    InitWeapons();
    SetWeaponStats(m_SelectedButtonID);
    if (engine::GameObject* row = WeaponRow(m_SelectedButtonID))
        SetColor(row, m_SelectedButtonColor);
    // Another screen can ask for the flags. ChangeTab opens class 0 of the gear tab first, so
    // class 4 is chosen after it. The request is then set back to Count, so it is served once.
    if (IC::m_ShopTabToOpen == ShopTabID::Flag) {
        m_ServingFlagRequest = true;
        ChangeTab(kGearTab);
        ChangeGearsClass(4);
        m_ServingFlagRequest = false;
        IC::m_ShopTabToOpen = ShopTabID::Count;
    }
    SetActive(m_OfferWallPanel.Get(), true);
    if (IC::m_PlayerData) {
        // Opening the shop resets the count of new loot items, and the save keeps it at zero for
        // later sessions.
        IC::m_PlayerData->m_NewItemsFromLoot = 0;
        IC::Save();
    }
}

void ShopController::Update() {
    if (!input::Input::GetKeyDown(input::KeyCode::Escape)) return;
    // While the purchase panel is up, Escape is ignored, so the player cannot leave in the middle
    // of a purchase.
    if (engine::GameObject* overlay = m_PurchasePanel.Get(); overlay && overlay->ActiveSelf())
        return;
    BackToMainMenu();
}

// Plays the click and returns its length, or 0 without a sound manager. Some callers want just the
// sound and drop the result; BackToMainMenu uses the length as a delay.
float ShopController::ClickLength() const {
    return SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
}

void ShopController::BackToMainMenu() {
    // Set once and not cleared here, so pressing again during the delay does not schedule a second
    // scene load.
    if (m_Leaving) return;
    m_Leaving = true;
    engine::Transform& t = gameObject().transform();
    // The object's last child is switched on while the scene change is pending, so the order of
    // the children matters: one added at the end would be shown instead.
    if (t.ChildCount() > 0) t.GetChild(t.ChildCount() - 1)->gameObject().SetActive(true);
    Invoke("OpenMainMenu", ClickLength() + kSceneLoadDelay);
}

void ShopController::OpenMainMenu() {
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}

void ShopController::OpenOfferWall() {
    if (AdsManager* ads = AdsManager::m_Instance) ads->OpenOfferWall();
}

// --- rows -----------------------------------------------------------------------------------

std::vector<engine::GameObject*> ShopController::ClassRows(int tab, int _Class) const {
    // A tab or class out of range gives an empty list, and references whose object is gone are
    // left out, so callers can loop over the result without null checks.
    std::vector<engine::GameObject*> rows;
    if (tab < 0 || tab >= static_cast<int>(m_AllTabs.size())) return rows;
    const Tab& t = m_AllTabs[static_cast<std::size_t>(tab)];
    if (_Class < 0 || _Class >= static_cast<int>(t._Classes.size())) return rows;
    for (const ObjectRef& r : t._Classes[static_cast<std::size_t>(_Class)]._ItemsInPanel)
        if (engine::GameObject* go = r.Get()) rows.push_back(go);
    return rows;
}

// Looks through all classes, not just the open one, because the weapon may belong to a class that
// is not on screen.
engine::GameObject* ShopController::WeaponRow(int id) const {
    if (m_AllTabs.empty()) return nullptr;
    for (std::size_t c = 0; c < m_AllTabs[0]._Classes.size(); ++c)
        for (engine::GameObject* row : ClassRows(kWeaponTab, static_cast<int>(c)))
            if (IdOf(row) == id) return row;
    return nullptr;
}

void ShopController::InitWeapons() {
    if (m_AllTabs.empty()) return;
    for (std::size_t c = 0; c < m_AllTabs[0]._Classes.size(); ++c)
        for (engine::GameObject* row : ClassRows(kWeaponTab, static_cast<int>(c)))
            SetWeaponNameAndPrice(row);
}

void ShopController::ShowPrice(engine::GameObject* row, int price, MoneyType currency,
                               bool upgrade) {
    // Child 3 of the row is the price block. Its child 0 is the price text, whose own two children
    // tell a purchase from an upgrade; its children 1 and 2 are for gems and coins. Child 4 of the
    // row is shown only at the top level, so it is hidden whenever a price is.
    engine::GameObject* block = ChildOf(row, 3);
    engine::GameObject* priceText = ChildOf(block, 0);
    SetActive(block, true);
    SetText(priceText, std::to_string(price));
    if (ui::Text* t = priceText ? priceText->GetComponent<ui::Text>() : nullptr)
        t->color = CurrencyColor(currency);
    SetActive(ChildOf(priceText, 0), !upgrade);
    SetActive(ChildOf(priceText, 1), upgrade);
    SetActive(ChildOf(block, 1), currency == MoneyType::Gem);
    SetActive(ChildOf(block, 2), currency == MoneyType::Coin);
    SetActive(ChildOf(row, 4), false);
}

void ShopController::SetWeaponNameAndPrice(engine::GameObject* _Item) {
    if (!_Item) return;
    const int w = IdOf(_Item);
    const Weapon* weapon = WeaponOf(w);
    if (!weapon) return;
    SetText(ChildOf(_Item, 0), weapon->m_WeaponName);
    // The equipped mark is cleared first and put back below if it still applies, so a weapon that
    // has left its slot loses it.
    SetActive(ChildOf(_Item, 2), false);
    if (!IsBought(w)) {
        SetColor(_Item, m_DefaultButtonColor);
        ShowPrice(_Item, weapon->m_BoughtPrice, weapon->m_Currency, false);
        return;
    }
    SetColor(_Item, m_EquipedButtonColor);
    if (IsEquipped(w)) {
        // Besides drawing the row, this makes the weapon equipped in class 0 the selected one,
        // which Start depends on. Callers that need another selection must set it afterwards.
        if (w == EquippedIn(0)) m_SelectedButtonID = w;
        SetColor(_Item, m_SelectedButtonColor);
        SetActive(ChildOf(_Item, 2), true);
    }
    const int level = LevelOf(w);
    if (!ShopStats::CanUpgrade(*weapon, level)) {
        // At the top the price block goes, so no placeholder price is left showing.
        SetActive(ChildOf(_Item, 3), false);
        SetActive(ChildOf(_Item, 4), true);
        return;
    }
    // The level doubles as the index of the next upgrade's price: a weapon at level 2 shows entry
    // 2. The CanUpgrade check has to come before this access.
    ShowPrice(_Item, weapon->m_UpgradePrice[static_cast<std::size_t>(level)], weapon->m_Currency,
              true);
}

// --- tabs and classes -----------------------------------------------------------------------

void ShopController::HideActionButtons() {
    for (const ObjectRef* b : {&m_BuyButton, &m_UpgradeButton, &m_LeftEquipButton,
                               &m_RightEquipButton, &m_DeEquipButton, &m_OpenLootButton})
        SetActive(b->Get(), false);
}

namespace {

void Highlight(const CustomButton& b, bool on, engine::Color color) {
    SetActive(b._Panel.Get(), on);
    SetColor(b._Button.Get(), color);
    SetActive(ChildOf(b._Button.Get(), 0), on);
}

}  // namespace

void ShopController::ChangeTab(int _Tab) {
    if (_Tab < 0 || _Tab >= static_cast<int>(m_AllTabs.size())) return;
    HideActionButtons();
    if (m_RefusalText.Get()) m_RefusalText->gameObject().SetActive(false);
    // The old tab is switched off before the new one is switched on; in the other order, choosing
    // the tab that is already open would leave it hidden.
    if (m_CurrentTab >= 0 && m_CurrentTab < static_cast<int>(m_AllTabs.size()))
        Highlight(m_AllTabs[static_cast<std::size_t>(m_CurrentTab)]._Tab, false, m_TabDefaultColor);
    Highlight(m_AllTabs[static_cast<std::size_t>(_Tab)]._Tab, true, m_TabSelectedColor);
    // Must be set before a class is opened: ChangeWeaponClass reads it to find the classes of the
    // tab.
    m_CurrentTab = _Tab;
    if (_Tab == kBoostTab) {
        InitBoosts();
        ChangeBoostsClass(0);
    } else if (_Tab == kGearTab) {
        ChangeGearsClass(0);
    } else {
        ChangeWeaponClass(0);
    }
    if (GearSwitcher* gear = GearSwitcher::m_Instance) gear->HideAllGear();
}

void ShopController::ChangeWeaponClass(int _Class) {
    if (m_CurrentTab < 0 || m_CurrentTab >= static_cast<int>(m_AllTabs.size())) return;
    const Tab& tab = m_AllTabs[static_cast<std::size_t>(m_CurrentTab)];
    if (_Class < 0 || _Class >= static_cast<int>(tab._Classes.size())) return;
    // All classes are dimmed, not just the previous one, so this works whatever m_CurrentTabClass
    // held, for example right after a change of tab.
    for (const CustomButton& b : tab._Classes) Highlight(b, false, m_TabDefaultColor);
    Highlight(tab._Classes[static_cast<std::size_t>(_Class)], true, m_TabSelectedColor);
    m_CurrentTabClass = _Class;
    ClickLength();
    SimulatedWeaponButtonClick();
}

void ShopController::SimulatedWeaponButtonClick() {
    const std::vector<engine::GameObject*> rows = ClassRows(kWeaponTab, m_CurrentTabClass);
    if (rows.empty()) {
        // A class without rows shows nothing to act on.
        HideActionButtons();
        return;
    }
    // Prefers the weapon equipped in this class, else takes the first row. With rows 3, 7 and 9
    // and weapon 7 equipped, row 7 is clicked; with none of them equipped, row 3.
    const int equipped = EquippedIn(m_CurrentTabClass);
    engine::GameObject* pick = rows.front();
    for (engine::GameObject* row : rows)
        if (IdOf(row) == equipped) pick = row;
    WeaponButtonClicked(pick);
}

void ShopController::WeaponButtonClicked(engine::GameObject* _Button) {
    if (!_Button) return;
    // Repaints the class from the profile, which also removes the highlight of the earlier
    // selection. The clicked row is painted after the loop, or the loop would overwrite its color.
    for (engine::GameObject* row : ClassRows(kWeaponTab, m_CurrentTabClass)) {
        const int id = IdOf(row);
        SetActive(ChildOf(row, 2), IsEquipped(id));
        SetColor(row, IsBought(id) ? m_BoughtButtonColor : m_DefaultButtonColor);
    }
    SetColor(_Button, m_SelectedButtonColor);
    m_SelectedButtonID = IdOf(_Button);
    ClickLength();
    SetWeaponStats(m_SelectedButtonID);
}

void ShopController::SetWeaponStats(int _ID) {
    // Buttons are hidden before the weapon is looked up, so an unknown number leaves nothing to
    // press.
    HideActionButtons();
    const Weapon* weapon = WeaponOf(_ID);
    if (!weapon) return;
    const int level = LevelOf(_ID);
    const bool bought = IsBought(_ID);
    const ShopStats stats = ShopStats::For(*weapon, _ID, level, bought);
    if (ui::Image* bar = m_CurrentUpgradeLVL.Get()) bar->SetFillAmount(stats.currentFill);
    if (ui::Image* bar = m_NextUpgradeLVL.Get()) bar->SetFillAmount(stats.nextFill);
    SetText(m_WeaponName, weapon->m_WeaponName);
    SetText(m_ExtraInfo, weapon->m_ExtraInfo);
    SetText(m_WeaponDamage, stats.damage);
    SetText(m_WeaponRate, stats.rate);
    SetText(m_WeaponWeight, stats.weight);
    SetText(m_WeaponCapacity, stats.capacity);
    SetText(m_WeaponAccuracy, stats.accuracy);
    SetText(m_WeaponReloadTime, stats.reload);
    if (MenuPlayer* preview = m_MenuPlayer.Get()) preview->ChangeIdleAnimation(_ID);

    engine::GameObject* row = WeaponRow(_ID);
    // The grenade has no class slot and an equipped weapon needs no second equipping, so neither
    // gets an equip button.
    const bool canEquip = _ID != kGrenadeID && !IsEquipped(_ID);
    // Three cases follow: owned and upgradable shows upgrade with the left equip button, owned at
    // the top level shows the right equip button alone, and not owned shows buy.
    if (bought && !stats.topLevel) {
        SetActive(m_UpgradeButton.Get(), true);
        // Names the level the upgrade leads to: at level 1 the button reads "Upgrade to LVL 2".
        SetText(ChildOf(m_UpgradeButton.Get(), 0), "Upgrade to LVL " + std::to_string(level + 1));
        SetActive(m_LeftEquipButton.Get(), canEquip);
        if (row) ShowPrice(row, stats.upgradePrice, weapon->m_Currency, true);
    } else if (bought) {
        SetActive(m_RightEquipButton.Get(), canEquip);
        if (row) {
            SetActive(ChildOf(row, 3), false);
            SetActive(ChildOf(row, 4), true);
        }
    } else {
        // A weapon with a price of zero or less is not for sale, the same rule BuyButtonClicked
        // applies.
        SetActive(m_BuyButton.Get(), weapon->m_BoughtPrice > 0);
        if (row) ShowPrice(row, weapon->m_BoughtPrice, weapon->m_Currency, false);
    }
}

// --- purchases ------------------------------------------------------------------------------

bool ShopController::FirstPurchaseThisFrame() {
    const std::uint64_t frame = engine::Time::FrameCount();
    // Lets one purchase through per frame. m_Purchased makes the stored frame count only after a
    // first attempt. A true result claims the frame even if Charge then refuses, so callers ask
    // this after their other checks.
    if (m_Purchased && frame == m_LastPurchaseFrame) return false;
    m_Purchased = true;
    m_LastPurchaseFrame = frame;
    return true;
}

// The event is logged even if there is no text to show the reason in. The text stays up until a
// charge succeeds or the tab changes.
void ShopController::Refuse(const std::string& why) {
    if (ui::Text* text = m_RefusalText.Get()) {
        text->text = why;
        text->gameObject().SetActive(true);
    }
    script::Events::Log("refused", {{"reason", why}});
}

bool ShopController::Charge(int price, MoneyType currency) {
    int& balance = Balance(currency);
    // A balance equal to the price is enough and leaves 0. With 300 coins and a price of 500
    // nothing is taken, and the text reads "Not enough coins: 500 needed, 300 on hand".
    if (balance < price) {
        Refuse(std::string("Not enough ") + CurrencyName(currency) + ": " + std::to_string(price) +
               " needed, " + std::to_string(balance) + " on hand");
        return false;
    }
    // Nothing is saved here; the caller saves once the bought item is in the profile too, so that
    // payment and item go together.
    balance -= price;
    if (ui::Text* text = m_RefusalText.Get()) text->gameObject().SetActive(false);
    return true;
}

void ShopController::PostEquip(const char* className, int id) {
    script::Events::Log("equip", {{"class", className}, {"id", id}});
}

void ShopController::RaiseStat(int kind) {
    std::vector<int>& stats = IC::m_PlayerData->GetPlayerStats();
    // The list grows to reach the kind, with zeros in between: kind 4 on a list of three makes it
    // five long, and entry 4 becomes 1. The caller must have made sure that a profile exists.
    if (kind >= static_cast<int>(stats.size())) stats.resize(static_cast<std::size_t>(kind) + 1, 0);
    ++stats[static_cast<std::size_t>(kind)];
}

void ShopController::BuyButtonClicked() {
    if (m_CurrentTab == kBoostTab) {
        BuyBoost();
        return;
    }
    if (m_CurrentTab != kWeaponTab || !IC::m_PlayerData) return;
    const int w = m_SelectedButtonID;
    const Weapon* weapon = WeaponOf(w);
    // Checked again here because the button acts on the stored selection; a weapon already owned
    // must not be charged twice.
    if (!weapon || weapon->m_BoughtPrice <= 0 || IsBought(w)) return;
    if (!FirstPurchaseThisFrame()) return;
    // The panel also blocks Escape in Update, so each way out of this method from here on has to
    // hide it again.
    SetActive(m_PurchasePanel.Get(), true);
    if (!Charge(weapon->m_BoughtPrice, weapon->m_Currency)) {
        SetActive(m_PurchasePanel.Get(), false);
        return;
    }
    PlayerData& p = *IC::m_PlayerData;
    // The grenade has its own slot: buying it never puts it into a class.
    const int slot = WeaponClass(w);
    std::vector<int>& equipped = List(p.m_WeaponIDs);
    // A new weapon is equipped at once in place of the one its class held, which stays owned. If
    // the list has no entry for the class, the weapon is bought without being equipped.
    if (w != kGrenadeID && slot >= 0 && slot < static_cast<int>(equipped.size()))
        equipped[static_cast<std::size_t>(slot)] = w;
    List(p.m_BoughtWeapons).push_back(w);
    // Counted before the save, so the count is on disk with the weapon.
    RaiseStat(static_cast<int>(AchievementType::collector));
    IC::Save();
    if (SoundManager::Instance) SoundManager::Instance->PlayBuySound();
    PostAccount();
    script::Events::Log("purchase", {{"kind", "weapon"},
                                     {"id", w},
                                     {"price", weapon->m_BoughtPrice},
                                     {"currency", CurrencyName(weapon->m_Currency)}});
    // The row is redrawn from the changed profile, then the open class is selected afresh, which
    // lands on the new weapon if it now fills that class. After buying a grenade it lands on the
    // equipped or first row instead.
    SetWeaponNameAndPrice(WeaponRow(w));
    SimulatedWeaponButtonClick();
    if (GameServicesController* games = GameServicesController::instance)
        games->CheckForAchievments(
            AchievementType::collector,
            p.GetPlayerStats()[static_cast<std::size_t>(AchievementType::collector)]);
    if (GameProps::m_AnalyticsIsReady)
        services::Analytics::LogEvent("Buy_Weapon", weapon->m_WeaponName, 1);
    SetActive(m_PurchasePanel.Get(), false);
}

void ShopController::UpgradeButtonClicked() {
    if (m_CurrentTab != kWeaponTab || !IC::m_PlayerData) return;
    const int w = m_SelectedButtonID;
    const Weapon* weapon = WeaponOf(w);
    // Read once, before anything is charged: the same level picks the price and is then raised by
    // one, so a weapon at level 1 pays entry 1 and becomes level 2.
    const int level = LevelOf(w);
    if (!weapon || !IsBought(w) || !ShopStats::CanUpgrade(*weapon, level)) return;
    if (!FirstPurchaseThisFrame()) return;
    SetActive(m_PurchasePanel.Get(), true);
    const int price = weapon->m_UpgradePrice[static_cast<std::size_t>(level)];
    if (!Charge(price, weapon->m_Currency)) {
        SetActive(m_PurchasePanel.Get(), false);
        return;
    }
    PlayerData& p = *IC::m_PlayerData;
    std::vector<int>& levels = List(p.m_WeaponUpgrades);
    // Buying adds no level entry, so a first upgrade may have to extend the list: weapon 7 with
    // five entries makes it eight long, the added ones at level 0.
    if (w >= static_cast<int>(levels.size())) levels.resize(static_cast<std::size_t>(w) + 1, 0);
    levels[static_cast<std::size_t>(w)] = level + 1;
    RaiseStat(static_cast<int>(AchievementType::customizer));
    IC::Save();
    PostAccount();
    if (SoundManager::Instance) SoundManager::Instance->PlayBuySound();
    script::Events::Log("purchase", {{"kind", "upgrade"},
                                     {"id", w},
                                     {"price", price},
                                     {"currency", CurrencyName(weapon->m_Currency)}});
    // Reads the profile again, so the row and buttons show the next price, or the top-level mark
    // when no upgrade is left.
    SetWeaponStats(w);
    if (GameProps::m_AnalyticsIsReady)
        services::Analytics::LogEvent("Upgrade_Weapon", weapon->m_WeaponName, 1);
    if (GameServicesController* games = GameServicesController::instance)
        games->CheckForAchievments(
            AchievementType::customizer,
            p.GetPlayerStats()[static_cast<std::size_t>(AchievementType::customizer)]);
    SetActive(m_PurchasePanel.Get(), false);
}

void ShopController::EquipButtonClicked() {
    if (!IC::m_PlayerData) return;
    PlayerData& p = *IC::m_PlayerData;
    if (m_CurrentTab == kWeaponTab) {
        const int w = m_SelectedButtonID;
        const int slot = WeaponClass(w);
        std::vector<int>& equipped = List(p.m_WeaponIDs);
        // Two limits apply to the slot: kWeaponClasses keeps it within kClassNames, and the list's
        // size keeps the write below in range.
        if (w == kGrenadeID || !IsBought(w) || slot < 0 || slot >= kWeaponClasses ||
            slot >= static_cast<int>(equipped.size()))
            return;
        equipped[static_cast<std::size_t>(slot)] = w;
        IC::Save();
        PostAccount();
        PostEquip(kClassNames[slot], w);
        // Selecting the class again moves the equipped mark to the new row and hides its equip
        // button.
        SimulatedWeaponButtonClick();
    } else if (m_CurrentTab == kGearTab) {
        EquipGear();
    }
    // Reached after a change on the weapon tab and after EquipGear; a weapon that was turned down
    // has already returned without a click.
    ClickLength();
}
