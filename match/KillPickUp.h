#pragma once
// A kill drop lying where a player died: health, armour or ammunition for whoever touches
// it first. The picker's call names it by its object name on every client.
#include "platform/engine/engine.h"

enum class E_KillPickup : int { Ammo = 0, Health = 1, Armor = 2 };

class KillPickUp : public engine::Component {
public:
    E_KillPickup m_Type = E_KillPickup::Ammo;

    // Taken: the drop goes on this client.
    void Picked();
};
