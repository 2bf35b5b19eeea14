#pragma once
// A kill drop lying where a player died: health, armour or ammunition for whoever touches
// it first. The picker's call names it by its object name on every client; the name is
// looked up among the drops only, never among the scene's other objects.
#include <string>

#include "platform/engine/engine.h"

enum class E_KillPickup : int { Ammo = 0, Health = 1, Armor = 2, Count = 3 };

class KillPickUp : public engine::Component {
public:
    static constexpr float kDestroyDelay = 1.5f;
    static constexpr float kSpinDegreesPerSecond = 90;
    static constexpr size_t kMaxNameLength = 24;

    E_KillPickup m_Type = E_KillPickup::Ammo;
    std::string PS_PickUp = "PickupEffect";

    // The drop of this name that is still there to take; null for any other name.
    static KillPickUp* Find(const std::string& name);
    // The form honest senders give a drop's name: the victim's view id, "_", a count.
    static bool IsDropName(const std::string& name);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Taken: the effect and sound, hidden at once, gone a moment later; taken once only.
    void Picked();
    bool IsPicked() const { return m_Picked; }

private:
    bool m_Picked = false;
    // This client already handed it to a player: one taking call per drop.
    bool m_Handed = false;
};
