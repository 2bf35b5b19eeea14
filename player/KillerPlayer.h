#pragma once
// A stand-alone player model that can be dressed as a given player: skin, weapon and the
// head, body and foot gear (-1: none).
#include "platform/engine/engine.h"

class KillerPlayer : public engine::Component {
public:
    ENGINE_COPYABLE(KillerPlayer)
    engine::GameObject* m_WeaponObject = nullptr;
    engine::Renderer* m_SkinedRenderer = nullptr;
    engine::GameObject* m_HeadGearParent = nullptr;
    engine::GameObject* m_BodyGearParent = nullptr;
    engine::GameObject* m_FootLGearParent = nullptr;
    engine::GameObject* m_FootRGearParent = nullptr;

    // An id beyond a parent's children is logged and that piece stays hidden.
    void ShowKiller(const engine::Material& Skin, int WeaponID, int HeadGear, int BodyGear,
                    int FootGear);
    void RemapReferences(const engine::CloneMap& map) override;
};
