/*
 * Binds the row's button to this component on Awake and hands each click to the shop with the
 * row's own object.
 */
#include "menus/ButtonClicker.h"

#include "menus/ShopRows.h"
#include "platform/ui/selectable.h"

void ButtonClicker::Awake() {
    if (auto* button = gameObject().GetComponent<ui::Button>()) {
        button->onClick.RemoveAllListeners();  // a clone's copies of its template's
        engine::Ref<ButtonClicker> self(this);
        button->onClick.AddListener([self] {
            if (ButtonClicker* b = self.Get()) b->ClickedOnButton();
        });
    }
}

void ButtonClicker::ClickedOnButton() {
    // Without a shop to find, the click is dropped.
    if (ShopRows* shop = ShopRows::Find()) shop->WeaponButtonClicked(&gameObject());
}
