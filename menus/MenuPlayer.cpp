/*
 * Dresses the preview figure in the profile's skin and drives its pose, hand model and rotation.
 * Start applies the skin and sets up the repeating random pose, while picking a weapon swaps the
 * model under the link and plays the state named after its id.
 */
#include "menus/MenuPlayer.h"

#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "platform/engine/random.h"

void MenuPlayer::BindMethods(engine::MethodTable& table) {
    engine::Component::BindMethods(table);
    // The cast picks the overload without arguments, the one InvokeRepeating calls by this name.
    table.Add("ChangeIdleAnimation",
              static_cast<void (MenuPlayer::*)()>(&MenuPlayer::ChangeIdleAnimation));
}

void MenuPlayer::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_WeaponLink);
    map.Remap(m_Animator);
    map.Remap(m_Body);
}

void MenuPlayer::Awake() {
    // An animator that is already set is kept.
    if (!m_Animator.Get()) m_Animator = gameObject().GetComponentInChildren<anim::Animator>();
}

void MenuPlayer::Start() {
    const std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (profile && ItemContainer::m_Instance)
        if (engine::Renderer* body = m_Body.Get())
            body->material().mainTexture =
                ItemContainer::m_Instance->GetPlayerSkin(profile->m_PlayerSkinID).mainTexture;
    if (m_ChangeIdleAnimation) InvokeRepeating("ChangeIdleAnimation", kIdlePeriod, kIdlePeriod);
}

void MenuPlayer::ChangeIdleAnimation() {
    if (anim::Animator* a = m_Animator.Get())
        a->SetInteger("WeaponID", engine::Random::Range(0, kIdlePoses));
}

void MenuPlayer::ChangeIdleAnimation(int ID) {
    if (engine::GameObject* link = m_WeaponLink.Get()) {
        engine::Transform& t = link->transform();
        const int count = t.ChildCount();
        // The range test covers ids without a model: the old one is still hidden and nothing
        // replaces it.
        if (m_OldWeaponID >= 0 && m_OldWeaponID < count)
            t.GetChild(m_OldWeaponID)->gameObject().SetActive(false);
        m_OldWeaponID = ID;
        if (ID >= 0 && ID < count) t.GetChild(ID)->gameObject().SetActive(true);
    }
    anim::Animator* a = m_Animator.Get();
    const std::string state = std::to_string(ID);
    if (a && a->HasState(state)) a->Play(state);
}

void MenuPlayer::Turn(float mouseX) {
    // Movement to the right gives a negative angle: a mouseX of 1 becomes about -1.75.
    transform().Rotate({0, -(mouseX * 100 * 0.017453292f), 0});
}
