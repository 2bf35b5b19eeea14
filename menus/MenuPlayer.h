#pragma once
// The shop's character preview: a figure that changes its idle pose every ten seconds,
// holds the weapon under selection and turns when dragged.
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"

class MenuPlayer : public engine::Component {
public:
    ENGINE_COPYABLE(MenuPlayer)
    static constexpr float kIdlePeriod = 10.0f;
    static constexpr int kIdlePoses = 5;

    bool m_ChangeIdleAnimation = true;
    // One child per weapon id: the weapon in the hand. May be unset.
    engine::Ref<engine::GameObject> m_WeaponLink;
    engine::Ref<anim::Animator> m_Animator;
    // The skinned body whose first material shows the skin. May be unset.
    engine::Ref<engine::Renderer> m_Body;
    int m_OldWeaponID = 1;

    void Awake() override;
    void Start() override;
    // A random idle pose.
    void ChangeIdleAnimation();
    // The pose and hand model of weapon ID.
    void ChangeIdleAnimation(int ID);
    // Turns about the up axis for a horizontal pointer movement, in "Mouse X" units.
    void Turn(float mouseX);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;
};
