/*
 * Keeps what a weapon box holds in step with the model it shows. SpawnWeapon fills the box from
 * the layout's generator and SwapWeapon puts given contents in; both end in ShowModel, which needs
 * the owner that Awake takes from the parent. Players in the trigger are kept as handles that can
 * turn null, so they are tested before use.
 */
#include "match/ItemCreatorForPubg.h"

#include <algorithm>
#include <charconv>

#include "core/InventoryController.h"
#include "match/WeaponSpawnPointParent.h"
#include "player/NetPlayer.h"

void ItemCreatorForPubg::Awake() {
    engine::Transform* parent = transform().Parent();
    m_Owner = parent ? parent->gameObject().GetComponent<WeaponSpawnPointParent>() : nullptr;
}

int ItemCreatorForPubg::BoxNumber() const {
    const std::string& name = gameObject().Name();
    int n = -1;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number: "12" gives 12, while "12a", "-3", an empty name and a
    // number too big for an int give -1.
    if (ec != std::errc() || end != name.data() + name.size() || n < 0) return -1;
    return n;
}

// Meant for a box that shows nothing yet: it adds a model without dropping an earlier one, as
// SwapWeapon does.
void ItemCreatorForPubg::SpawnWeapon(int _ID, engine::RandomGenerator& random) {
    m_CurrentWeaponID = _ID;
    const auto& rows = InventoryController::m_Weapons;
    const Weapon* row = _ID >= 0 && static_cast<size_t>(_ID) < rows.size()
                            ? &rows[static_cast<size_t>(_ID)]
                            : nullptr;
    const int clip = row ? row->m_BulltersInClip : 0;
    const int total = row ? row->m_AllBullets : 0;
    // Both draws are made even for an unknown weapon, and in this order. The boxes share one
    // generator, so a draw skipped or moved on one client would change the boxes after it there. A
    // clip of 30 and a total of 120 give a reserve of 30 to 119 and a clip of 1 to 29.
    m_AllAmmoCount = random.Range(clip, total);
    m_AllAmmoInClip = random.Range(1, clip);
    ShowModel(_ID);
}

void ItemCreatorForPubg::SwapWeapon(int _ID, int _AllAmmoCount, int _AllAmmoInClip) {
    // Must come before ShowModel: DropModel takes the first child, which in a box that held
    // nothing would be the new model.
    DropModel();
    m_CurrentWeaponID = _ID;
    m_AllAmmoCount = _AllAmmoCount;
    m_AllAmmoInClip = _AllAmmoInClip;
    ShowModel(_ID);
}

void ItemCreatorForPubg::AddPlayer(NetPlayer* _Player, bool _Add) {
    if (!_Player) return;
    auto same = [&](const engine::Ref<NetPlayer>& r) { return r.Get() == _Player; };
    // Players gone meanwhile go too, so the list never grows with the dead handles.
    std::erase_if(m_PlayerInTrigger, [](const engine::Ref<NetPlayer>& r) { return !r; });
    if (_Add) {
        // Entering twice keeps one entry.
        if (std::none_of(m_PlayerInTrigger.begin(), m_PlayerInTrigger.end(), same))
            m_PlayerInTrigger.emplace_back(_Player);
    } else {
        std::erase_if(m_PlayerInTrigger, same);
    }
}

bool ItemCreatorForPubg::HasPlayer(const NetPlayer* _Player) const {
    return std::any_of(m_PlayerInTrigger.begin(), m_PlayerInTrigger.end(),
                       [&](const engine::Ref<NetPlayer>& r) { return r && r.Get() == _Player; });
}

void ItemCreatorForPubg::ShowModel(int _ID) {
    // For -1, an unknown weapon or a box without an owner, no model appears, but the contents set
    // by the caller stay.
    if (!m_Owner || _ID < 0 || static_cast<size_t>(_ID) >= m_Owner->m_Weapons.size()) return;
    const std::string& model = m_Owner->m_Weapons[static_cast<size_t>(_ID)];
    if (model.empty() || !engine::Templates::Has(model)) return;
    engine::GameObject* go =
        engine::Object::Instantiate(model, transform().Position(), transform().Rotation());
    if (go) go->transform().SetParent(&transform(), true);
}

void ItemCreatorForPubg::DropModel() {
    if (transform().ChildCount() == 0) return;
    // Taken off the box first: a second swap in the same frame finds the new model, not
    // the one still waiting for the end of the frame.
    engine::GameObject& old = transform().GetChild(0)->gameObject();
    old.transform().SetParent(nullptr, true);
    // Hidden at once, because the destroyed object lasts until the end of the frame.
    old.SetActive(false);
    engine::Object::Destroy(&old);
}
