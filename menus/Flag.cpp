/*
 * Shows one flag texture and stores its id in the profile when clicked. Init writes the id into
 * the object name and ButtonClicked reads it back from there, so renaming the row between the two
 * loses the choice.
 */
#include "menus/Flag.h"

#include <charconv>
#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/SoundManager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

void Flag::Awake() {
    if (auto* button = gameObject().GetComponent<ui::Button>()) {
        // A clone carries its template's listeners: drop them, bind this row.
        button->onClick.RemoveAllListeners();
        engine::Ref<Flag> self(this);
        button->onClick.AddListener([self] {
            if (Flag* f = self.Get()) f->ButtonClicked();
        });
    }
}

void Flag::Init(int _ID) {
    ItemContainer* items = ItemContainer::m_Instance;
    // An id outside the texture list leaves the picture as it was, but the row is still named by
    // it.
    if (auto* image = gameObject().GetComponent<ui::RawImage>())
        if (items && _ID >= 0 && _ID < static_cast<int>(items->m_FlagTexturs.size()))
            image->texture = items->m_FlagTexturs[_ID];
    gameObject().SetName(std::to_string(_ID));
}

void Flag::ButtonClicked() {
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
    if (!InventoryController::m_PlayerData) return;
    const std::string& name = gameObject().Name();
    int id = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole name must be a number: "12" gives 12, while "12x" stops early and is refused.
    if (ec != std::errc() || end != name.data() + name.size()) {
        engine::Log::Warning("Flag row \"" + name + "\" has no flag id as its name");
        return;
    }
    InventoryController::m_PlayerData->m_FlagID = id;
    InventoryController::Save();
}
