#pragma once
// One season's dressing of a menu scene; any field may be left empty.
#include <vector>

#include "core/CustomAudio.h"
#include "platform/engine/engine.h"

struct Holiday {
    std::vector<engine::Ref<engine::GameObject>> m_Meshes;
    engine::Ref<engine::Light> m_Light;
    engine::Color m_LightColor = engine::Color::white();
    CustomAudio m_CustomSound;
    engine::Ref<engine::Renderer> m_Sky;
};
