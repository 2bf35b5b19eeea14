/*
 * Dresses a model by switching child objects on and off. Each parent holds the variants of one
 * piece, and an item's id is its child index. ShowKiller hides a parent's children before showing
 * the chosen one, so nothing from an earlier dressing remains.
 */
#include "player/KillerPlayer.h"

#include "platform/anim/animator.h"

namespace {

void HideAll(engine::GameObject* parent) {
    if (!parent) return;
    for (engine::Transform* c : parent->transform().Children()) c->gameObject().SetActive(false);
}

void ShowChild(engine::GameObject* parent, int id, const char* what) {
    // -1 means no piece and passes silently; other ids without a child are logged.
    if (!parent || id == -1) return;
    const auto& children = parent->transform().Children();
    if (id < 0 || id >= static_cast<int>(children.size())) {
        engine::Log::Error(std::string("KillerPlayer: no ") + what + " " + std::to_string(id));
        return;
    }
    children[static_cast<size_t>(id)]->gameObject().SetActive(true);
}

}  // namespace

void KillerPlayer::RemapReferences(const engine::CloneMap& map) {
    // The loop holds the fields' addresses, so Remap changes the fields themselves, not copies.
    for (engine::GameObject** p : {&m_WeaponObject, &m_HeadGearParent, &m_BodyGearParent,
                                   &m_FootLGearParent, &m_FootRGearParent})
        map.Remap(*p);
    map.Remap(m_SkinedRenderer);
}

void KillerPlayer::ShowKiller(const engine::Material& Skin, int WeaponID, int HeadGear,
                              int BodyGear, int FootGear) {
    for (engine::GameObject* p :
         {m_HeadGearParent, m_BodyGearParent, m_FootLGearParent, m_FootRGearParent})
        HideAll(p);
    ShowChild(m_HeadGearParent, HeadGear, "head gear");
    ShowChild(m_BodyGearParent, BodyGear, "body gear");
    // Both feet use one id, so the left and right parents must list their children in the same
    // order.
    ShowChild(m_FootLGearParent, FootGear, "foot gear");
    ShowChild(m_FootRGearParent, FootGear, "foot gear");
    // Only the texture is taken; the model keeps its material's other settings.
    if (m_SkinedRenderer) m_SkinedRenderer->material().mainTexture = Skin.mainTexture;
    if (auto* anim = gameObject().GetComponent<anim::Animator>())
        anim->SetInteger("WeaponType", WeaponID);
    HideAll(m_WeaponObject);
    ShowChild(m_WeaponObject, WeaponID, "weapon");
}
