#pragma once
// Dresses the shop's preview: one child per gear id under the head, the body and each
// foot, and the skin on the body. Shows the item under selection and goes back to the
// equipped set.
#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"

class GearSwitcher : public engine::Component, private SceneSingleton<GearSwitcher> {
public:
    static inline GearSwitcher*& m_Instance = s_Instance;

    engine::Ref<engine::GameObject> m_Head, m_Body, m_FootL, m_FootR;
    engine::Ref<engine::Renderer> m_Skin;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // 0 head, 1 body, 2 both feet (-1: none of the slot); any other type: the skin _ID.
    void SetGear(int _Type, int _ID);
    // The equipped head, body, feet and skin.
    void HideAllGear();
};
