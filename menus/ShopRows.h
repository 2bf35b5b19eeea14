#pragma once
// What the shop offers the rows of its lists: the row colours and the row-click entry
// points. The shop's controller implements it; rows find it among the scene's components.
#include "platform/engine/engine.h"

class ShopRows {
public:
    virtual ~ShopRows() = default;
    virtual engine::Color BoughtButtonColor() const = 0;
    virtual engine::Color SelectedButtonColor() const = 0;
    virtual void GearButtonClicked(engine::GameObject* row) = 0;
    virtual void WeaponButtonClicked(engine::GameObject* row) = 0;

    // The shop in the scene, or nullptr.
    static ShopRows* Find();
};
