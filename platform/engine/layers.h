#pragma once
// Layer numbers by name. The engine's defaults plus the game's own layers.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int CharController = 8;
inline constexpr int InvisibleWall = 9;
inline constexpr int Char = 10;
inline constexpr int Count = 32;
}  // namespace Layers

class LayerMask {
public:
    static constexpr unsigned All = 0xffffffffu;
    // Every layer but "Ignore Raycast", as ray casts use by default.
    static constexpr unsigned DefaultRaycastLayers = ~(1u << Layers::IgnoreRaycast);
    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static unsigned GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
