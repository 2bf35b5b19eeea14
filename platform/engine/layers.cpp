/*
 * Translates between layer names and numbers by scanning one small constant table, and builds bit
 * masks from names through the same lookup.
 */
#include "platform/engine/layers.h"

#include <array>

namespace engine {
namespace {
constexpr std::array<std::pair<std::string_view, int>, 8> kLayers{{
    {"Default", Layers::Default},
    {"TransparentFX", Layers::TransparentFX},
    {"Ignore Raycast", Layers::IgnoreRaycast},
    {"Water", Layers::Water},
    {"UI", Layers::UI},
    {"CharController", Layers::CharController},
    {"InvisibleWall", Layers::InvisibleWall},
    {"Char", Layers::Char},
}};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    for (auto& [n, l] : kLayers)
        if (n == name) return l;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    for (auto& [n, l] : kLayers)
        if (l == layer) return std::string(n);
    return "";
}

unsigned LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // An unknown name yields -1 and adds no bit, as shifting by a negative count is undefined.
        // {"Water", "UI"} gives (1 << 4) | (1 << 5) = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace engine
