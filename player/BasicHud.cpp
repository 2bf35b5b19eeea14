/*
 * Holds the HUD state in plain fields and passes weapon switches and chat text on to the
 * controller given to Init.
 */
#include "player/BasicHud.h"

#include "player/PlayerController.h"

void BasicHud::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        auto* go = engine::GameObject::Create(kTemplateName);
        go->AddComponent<BasicHud>();
        return go;
    });
}

void BasicHud::SetWeaponUI(const std::string&, WeaponType type, int id) {
    const auto slot = static_cast<size_t>(type);
    // A negative type turns into a huge size_t, so this one test covers both ends.
    if (slot < m_Slots.size()) m_Slots[slot] = id;
}

std::vector<int> BasicHud::GetCurrentWeapons() const {
    std::vector<int> ids;
    for (int id : m_Slots)
        if (id >= 0) ids.push_back(id);
    return ids;
}

void BasicHud::ChangeWeapon(int slot) {
    // Takes a slot and hands the controller the weapon id stored there; an empty slot or a missing
    // controller does nothing.
    if (slot < 0 || static_cast<size_t>(slot) >= m_Slots.size() || !PC) return;
    if (m_Slots[static_cast<size_t>(slot)] >= 0)
        PC->SwitchWeapon(m_Slots[static_cast<size_t>(slot)]);
}

void BasicHud::SendChatText() {
    // Sent before the clear, which would empty it; the input closes even without a controller.
    if (PC) PC->SetChatText(m_ChatInput);
    m_ChatInput.clear();
    m_ChatOpen = false;
}

void BasicHud::AddChatText(const std::string& line) {
    m_ChatLines.push_back(line);
}

void BasicHud::OnClean() {
    engine::Object::Destroy(&gameObject());
}
