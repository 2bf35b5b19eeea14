/*
 * Switches the preview's gear by activating one child per slot parent, the child index being the
 * gear id, and swaps the skin by texture. SetGear is the single entry for both; Start and
 * HideAllGear feed it the equipped ids from the profile.
 */
#include "menus/GearSwitcher.h"

#include "core/InventoryController.h"
#include "core/ItemContainer.h"

namespace {

// Exactly child `id` shown; an id without a child (or -1) shows none.
void ShowOnly(engine::GameObject* parent, int id) {
    if (!parent) return;
    engine::Transform& t = parent->transform();
    for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i)->gameObject().SetActive(i == id);
}

// Gives -1 without a profile or when the list is too short for the slot, which ShowOnly turns into
// an empty slot.
int Equipped(int slot) {
    if (!InventoryController::m_PlayerData) return -1;
    const std::vector<int>& ids = InventoryController::m_PlayerData->GetCurrentCostums();
    return slot < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(slot)] : -1;
}

}  // namespace

void GearSwitcher::Awake() {
    Claim(this);
}

void GearSwitcher::OnDestroy() {
    Release(this);
}

void GearSwitcher::Start() {
    for (int slot = 0; slot < 3; ++slot) SetGear(slot, Equipped(slot));
}

void GearSwitcher::SetGear(int _Type, int _ID) {
    switch (_Type) {
        case 0:
            ShowOnly(m_Head.Get(), _ID);
            return;
        case 1:
            ShowOnly(m_Body.Get(), _ID);
            return;
        case 2:
            ShowOnly(m_FootL.Get(), _ID);
            ShowOnly(m_FootR.Get(), _ID);
            return;
        default:
            if (engine::Renderer* skin = m_Skin.Get(); skin && ItemContainer::m_Instance)
                skin->material().mainTexture =
                    ItemContainer::m_Instance->GetPlayerSkin(_ID).mainTexture;
    }
}

// Unlike Start it also restores the skin, which needs a loaded profile; without one the gear slots
// go empty and the skin stays.
void GearSwitcher::HideAllGear() {
    for (int slot = 0; slot < 3; ++slot) SetGear(slot, Equipped(slot));
    if (InventoryController::m_PlayerData)
        SetGear(3, InventoryController::m_PlayerData->m_PlayerSkinID);
}
