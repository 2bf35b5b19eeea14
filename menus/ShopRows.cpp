/*
 * Scans the scene's components for the first one that implements ShopRows.
 */
#include "menus/ShopRows.h"

ShopRows* ShopRows::Find() {
    for (engine::Component* c : engine::Object::FindObjectsOfType<engine::Component>())
        if (auto* shop = dynamic_cast<ShopRows*>(c)) return shop;
    return nullptr;
}
