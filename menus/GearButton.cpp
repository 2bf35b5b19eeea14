/*
 * Names a shop row by its id and, on a click, plays the sound and hands the row object to
 * ShopRows.
 */
#include "menus/GearButton.h"

#include <string>

#include "core/SoundManager.h"
#include "menus/ShopRows.h"
#include "platform/ui/selectable.h"

void GearButton::Awake() {
    if (auto* button = gameObject().GetComponent<ui::Button>()) {
        button->onClick.RemoveAllListeners();  // a clone's copies of its template's
        // The listener holds a Ref, not this, so a click after the row is gone does nothing.
        engine::Ref<GearButton> self(this);
        button->onClick.AddListener([self] {
            if (GearButton* g = self.Get()) g->ButtonClicked();
        });
    }
}

void GearButton::Init(int _ID) {
    gameObject().SetName(std::to_string(_ID));
}

void GearButton::ButtonClicked() {
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
    if (ShopRows* shop = ShopRows::Find()) shop->GearButtonClicked(&gameObject());
}
