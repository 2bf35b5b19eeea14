// The shop's gear tab: head, body and foot gear and skins on the preview, and the way to
// the loot scene for an item not owned yet.
#include <algorithm>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/LootType.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "menus/CreateScrollList.h"
#include "menus/GearSwitcher.h"
#include "menus/ShopController.h"
#include "platform/script/events.h"
#include "player/ItemIconFiles.h"

namespace {

using IC = InventoryController;
// Classes 0 to 2 are worn pieces and index GetCurrentCostums directly. Skins and flags come after
// them, so a test such as "below kSkinClass" picks out the pieces that have a slot there.
constexpr int kSkinClass = 3;
constexpr int kFlagClass = 4;
constexpr const char* kLootScene = "Chest_Menu";
// Indexed by gear class. The strings must match the names the scene gives the list contents,
// because ClassOfContainer compares them with the name of a row's parent, and they also go to
// PostEquip.
const char* const kGearNames[] = {"Head", "Body", "Foot", "Skin"};

// A null object or an index out of range gives null, so calls can be nested and a gap at any level
// comes out as null at the end.
engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform().ChildCount()) return nullptr;
    return &go->transform().GetChild(index)->gameObject();
}

void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// An object without a ui::Image is left as it is.
void SetColor(engine::GameObject* go, engine::Color c) {
    if (ui::Image* image = go ? go->GetComponent<ui::Image>() : nullptr) image->color = c;
}

// A row carries its item id as its name. Names that are empty, contain a non-digit or exceed nine
// characters give -1; the length limit keeps stoi within int, as 999999999 still fits.
int IdOf(const engine::GameObject* row) {
    const std::string& name = row->Name();
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), ::isdigit))
        return -1;
    return std::stoi(name);
}

bool Owns(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

void PostAccount() {
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
}

// The equipped id of a gear class (skins: the skin) and that class's owned list.
int EquippedOf(int _Class) {
    // The -1 given here and for a class past the end of the list is the same value
    // DeEquipButtonClicked stores in a bared slot, so callers treat the cases alike.
    if (!IC::m_PlayerData) return -1;
    if (_Class == kSkinClass) return IC::m_PlayerData->m_PlayerSkinID;
    const std::vector<int>& ids = IC::m_PlayerData->GetCurrentCostums();
    return _Class >= 0 && _Class < static_cast<int>(ids.size())
               ? ids[static_cast<std::size_t>(_Class)]
               : -1;
}

// Null without player data, for flags and for any class outside 0 to 3. With player data loaded,
// classes 0 to 3 give a real list, which InitGears relies on when it dereferences the result.
const std::vector<int>* OwnedOf(int _Class) {
    if (!IC::m_PlayerData) return nullptr;
    PlayerData& p = *IC::m_PlayerData;
    switch (_Class) {
        case 0:
            return &p.GetHeadGear();
        case 1:
            return &p.GetBodyGear();
        case 2:
            return &p.GetFootGear();
        case kSkinClass:
            // The skin list is optional. It is created empty on first use so that there is an
            // object to point at, which means that even a lookup can change the player data.
            if (!p.m_BoughtSkins) p.m_BoughtSkins.emplace();
            return &*p.m_BoughtSkins;
        default:
            return nullptr;
    }
}

// The reverse of kGearNames: "Foot" gives 2, while the flag list's "Flags" has no entry and gives
// -1.
int ClassOfContainer(const std::string& name) {
    for (int c = 0; c < 4; ++c)
        if (name == kGearNames[c]) return c;
    return -1;
}

}  // namespace

// Goes from the class panel to its first child, the scroll view, and from there to the view's
// first child, the content holding the rows. A missing step gives an empty list, so the child
// order set up in the scene matters here.
std::vector<engine::GameObject*> ShopController::GearRows(int _Class) const {
    std::vector<engine::GameObject*> rows;
    if (m_AllTabs.size() <= static_cast<std::size_t>(kGearTab)) return rows;
    const Tab& tab = m_AllTabs[static_cast<std::size_t>(kGearTab)];
    if (_Class < 0 || _Class >= static_cast<int>(tab._Classes.size())) return rows;
    engine::GameObject* container =
        ChildOf(ChildOf(tab._Classes[static_cast<std::size_t>(_Class)]._Panel.Get(), 0), 0);
    if (!container) return rows;
    for (int i = 0; i < container->transform().ChildCount(); ++i) {
        engine::GameObject* row = ChildOf(container, i);
        // Destroyed rows are skipped, so an index into the result counts live rows.
        if (!row->IsDestroyed()) rows.push_back(row);
    }
    return rows;
}

// Fills the head, body, foot and skin lists; flags are not handled here. Without the item
// container or the player data it does nothing.
void ShopController::InitGears() {
    ItemContainer* items = ItemContainer::m_Instance;
    if (!items || !IC::m_PlayerData) return;
    // The catalogue is loaded by now, so each piece can show its own kind.
    RegisterItemIconFiles(*items);
    const std::vector<std::string>* pictures[] = {&items->GetHeadGears(), &items->GetBodyGears(),
                                                  &items->GetFootGears(), &items->GetSkinGears()};
    // Ends at foot because skins are of another type. Index 3 would be past the end, hence the
    // kSkinClass tests before each use.
    const std::vector<Gear>* catalogues[] = {&IC::m_HeadGears, &IC::m_BodyGears, &IC::m_FootGears};
    CreateScrollList* lists[] = {m_HeadGearList.Get(), m_BodyGearList.Get(), m_FootGearList.Get(),
                                 m_SkinGearList.Get()};
    for (int c = 0; c < 4; ++c) {
        CreateScrollList* list = lists[c];
        if (!list) continue;
        const int equipped = EquippedOf(c);
        const std::vector<int>& owned = *OwnedOf(c);
        // Only ids with both a picture and a catalogue record get a row.
        const std::size_t records = c == kSkinClass ? IC::m_Skins.size() : catalogues[c]->size();
        // With 12 pictures and 10 records the rows are 0 to 9. They are added in rising id order,
        // which lets SimulatedGearButtonClick use an equipped id as a row index.
        const std::size_t count = std::min(pictures[c]->size(), records);
        for (std::size_t id = 0; id < count; ++id) {
            const int i = static_cast<int>(id);
            if (c == kSkinClass) {
                const Skin& s = IC::m_Skins[id];
                list->PopulateGearList((*pictures[c])[id], s.m_Price, s.m_Name, s.m_Currency, i,
                                       i == equipped, Owns(owned, i));
            } else {
                const Gear& g = (*catalogues[c])[id];
                list->PopulateGearList((*pictures[c])[id], g.m_Price, g.m_Name, g.m_Currency, i,
                                       i == equipped, Owns(owned, i));
            }
        }
    }
}

// Closes all classes, opens the chosen one and then selects a row in it. An index out of range
// leaves the tab untouched.
void ShopController::ChangeGearsClass(int _Class) {
    if (m_AllTabs.size() <= static_cast<std::size_t>(kGearTab)) return;
    const Tab& tab = m_AllTabs[static_cast<std::size_t>(kGearTab)];
    if (_Class < 0 || _Class >= static_cast<int>(tab._Classes.size())) return;
    for (const ObjectRef* b : {&m_DeEquipButton, &m_BuyButton, &m_LeftEquipButton,
                               &m_RightEquipButton, &m_UpgradeButton})
        SetActive(b->Get(), false);
    // The flag picker has nothing to open a box for.
    if (_Class == kFlagClass) SetActive(m_OpenLootButton.Get(), false);
    if (GearSwitcher* gear = GearSwitcher::m_Instance) gear->HideAllGear();
    // Closing each class first means the one open before need not be known. Child 0 of a class
    // button is the bar that marks it as open.
    for (const CustomButton& b : tab._Classes) {
        SetActive(b._Panel.Get(), false);
        SetColor(b._Button.Get(), m_TabDefaultColor);
        SetActive(ChildOf(b._Button.Get(), 0), false);
    }
    const CustomButton& open = tab._Classes[static_cast<std::size_t>(_Class)];
    SetActive(open._Panel.Get(), true);
    SetColor(open._Button.Get(), m_TabSelectedColor);
    SetActive(ChildOf(open._Button.Get(), 0), true);
    if (_Class < kFlagClass)
        for (engine::GameObject* row : GearRows(_Class)) SetColor(row, m_DefaultButtonColor);
    // Must be set before the simulated click below, which reads it to find the rows.
    m_CurrentTabClass = _Class;
    if (!m_ServingFlagRequest && SoundManager::Instance) SoundManager::Instance->PlayButtonClick();
    SimulatedGearButtonClick(0);
}

// The equipped item wins and _ID is the fallback. With 10 rows, equipped 4 selects row 4 whatever
// _ID is; equipped -1 and _ID 7 selects row 7; equipped 12 is out of range and selects row 0.
void ShopController::SimulatedGearButtonClick(int _ID) {
    if (m_CurrentTabClass >= kFlagClass) return;
    const std::vector<engine::GameObject*> rows = GearRows(m_CurrentTabClass);
    if (rows.empty()) {
        SetActive(m_OpenLootButton.Get(), false);  // an empty class offers nothing
        return;
    }
    int id = EquippedOf(m_CurrentTabClass);
    if (id == -1) id = _ID;
    if (id < 0 || id >= static_cast<int>(rows.size())) id = 0;
    GearButtonClicked(rows[static_cast<std::size_t>(id)]);
}

// Puts the item on the preview, repaints the whole list and chooses the action button. The row's
// class comes from its parent's name, while the preview uses the open class.
void ShopController::GearButtonClicked(engine::GameObject* _Gear) {
    if (!_Gear) return;
    const int g = IdOf(_Gear);
    engine::Transform* parent = _Gear->transform().Parent();
    const int slot = parent ? ClassOfContainer(parent->gameObject().Name()) : -1;
    const int e = slot >= 0 ? EquippedOf(slot) : -1;
    static const std::vector<int> kNone;
    const std::vector<int>& owned = slot >= 0 ? *OwnedOf(slot) : kNone;
    if (GearSwitcher* gear = GearSwitcher::m_Instance) gear->SetGear(m_CurrentTabClass, g);
    if (parent) {
        for (int i = 0; i < parent->ChildCount(); ++i) {
            engine::GameObject* row = &parent->GetChild(i)->gameObject();
            const int id = IdOf(row);
            // Child 3 is the equipped marker; child 2, hidden below for owned items, is the "NEW"
            // label.
            SetActive(ChildOf(row, 3), id == e);
            if (Owns(owned, id)) {
                SetActive(ChildOf(row, 2), false);
                SetColor(row, m_BoughtButtonColor);
            } else {
                SetColor(row, m_DefaultButtonColor);
            }
        }
    }
    // The slot test matters because a row outside the gear containers has e at -1, and an
    // unreadable name makes g -1 too; the two would otherwise count as equipped.
    const bool equipped = slot >= 0 && g == e;
    const bool own = Owns(owned, g);
    // A worn piece offers unequip, a worn skin offers nothing since it can only be replaced, an
    // owned item offers equip, and an item neither worn nor owned offers the box.
    SetActive(m_DeEquipButton.Get(), equipped && slot != kSkinClass);
    SetActive(m_RightEquipButton.Get(), !equipped && own);
    SetActive(m_BuyButton.Get(), false);
    SetActive(m_OpenLootButton.Get(), !equipped && !own);
    // Comes after the loop, which has just painted this row along with its siblings.
    SetColor(_Gear, m_SelectedButtonColor);
    m_SelectedButtonID = g;
}

// Limited to head, body and foot, the classes whose slot may be empty.
void ShopController::DeEquipButtonClicked() {
    if (!IC::m_PlayerData || m_CurrentTabClass < 0 || m_CurrentTabClass >= kSkinClass) return;
    std::vector<int>& ids = IC::m_PlayerData->GetCurrentCostums();
    if (m_CurrentTabClass >= static_cast<int>(ids.size())) return;
    ids[static_cast<std::size_t>(m_CurrentTabClass)] = -1;
    IC::Save();
    PostAccount();
    PostEquip(kGearNames[m_CurrentTabClass], -1);
    // The slot now holds -1, so the id passed here is used and the piece just taken off stays
    // selected, with its buttons worked out afresh.
    SimulatedGearButtonClick(m_SelectedButtonID);
    if (SoundManager::Instance) SoundManager::Instance->PlayButtonClick();
}

// Player data must be loaded before the call, as it is dereferenced straight away.
void ShopController::EquipGear() {
    PlayerData& p = *IC::m_PlayerData;
    const int id = m_SelectedButtonID;
    const std::vector<int>* owned = OwnedOf(m_CurrentTabClass);
    // Only an owned item of a gear class, so a stray press equips nothing foreign.
    if (!owned || !Owns(*owned, id)) return;
    // A skin is a single field of its own; the other classes write into their slot of the costume
    // list.
    if (m_CurrentTabClass == kSkinClass) {
        p.m_PlayerSkinID = id;
    } else {
        std::vector<int>& ids = p.GetCurrentCostums();
        if (m_CurrentTabClass >= static_cast<int>(ids.size())) return;
        ids[static_cast<std::size_t>(m_CurrentTabClass)] = id;
    }
    IC::Save();
    PostAccount();
    PostEquip(kGearNames[m_CurrentTabClass], id);
    // Runs after the new id is stored, so the click finds it as the equipped one and moves the
    // marker and buttons to match.
    SimulatedGearButtonClick(id);
}

void ShopController::OpenLootBox() {
    // A second press during the delay returns here, so the scene load is not scheduled twice.
    if (m_Leaving) return;
    m_Leaving = true;
    engine::Transform& t = gameObject().transform();
    // The last child is the cover built by the scene, found by position and not by name.
    if (t.ChildCount() > 0) t.GetChild(t.ChildCount() - 1)->gameObject().SetActive(true);
    IC::m_LootToOpen = static_cast<int>(LootType::Legendary);
    const float click = SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
    // The scene changes once the click has sounded plus kSceneLoadDelay: a 0.2 s click gives 1.2
    // s, and no sound manager gives 1.0 s. The method is looked up by this string, so a rename has
    // to change both.
    Invoke("OpenLootMenu", click + kSceneLoadDelay);
}

void ShopController::OpenLootMenu() {
    engine::SceneManager::LoadScene(kLootScene);
}
