/*
 * Converts world points to clamped fractions of the map's size, and finds or builds the object
 * that defines the map. ForCurrentScene prefers an existing object and otherwise derives centre
 * and size from the loaded map's bounds.
 */
#include "player/ManageMap.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/map_loader.h"

namespace {

// A zero or broken scale axis puts the point at the centre instead of dividing into NaN.
float Relative(float centre, float p, float size, float bound) {
    if (!(std::fabs(size) > 0) || !std::isfinite(size)) return 0;
    // The sign is reversed: with centre 0 and size 100, a point at 25 gives -0.25.
    // MapElement::IconPosition subtracts this value, which turns it back.
    const float r = (centre - p) / size;
    if (!std::isfinite(r)) return 0;
    return std::clamp(r, -bound, bound);
}

}  // namespace

engine::Vector2 ManageMap::ConvertToRelativePosition2D(engine::Vector3 p) const {
    const engine::Vector3 m = transform().Position();
    const engine::Vector3 s = transform().LocalScale();
    // A negative setting would put the clamp's bounds in the wrong order.
    const float b = std::fabs(clampingParameter);
    switch (mapOrientation) {
        case MapOrientation::XZ:
            return {Relative(m.x, p.x, s.x, b), Relative(m.z, p.z, s.z, b)};
        case MapOrientation::XY:
            return {Relative(m.x, p.x, s.x, b), Relative(m.y, p.y, s.y, b)};
        case MapOrientation::ZY:
            return {Relative(m.z, p.z, s.z, b), Relative(m.y, p.y, s.y, b)};
    }
    return {0, 0};
}

ManageMap* ManageMap::ForCurrentScene() {
    if (ManageMap* m = engine::Object::FindObjectOfType<ManageMap>()) return m;
    const physics::MapData* map = engine::MapLoader::Current();
    if (!map) return nullptr;
    auto it = map->settings.find("bounds");
    if (it == map->settings.end() || it->second.size() < 4) return nullptr;
    const std::vector<float>& b = it->second;
    engine::GameObject* go = engine::GameObject::Create("MiniMapManager");
    // Bounds {-50, -20, 150, 80} give the centre (50, 0, 30) and the scale (200, 1, 100).
    go->transform().SetPosition({(b[0] + b[2]) / 2, 0, (b[1] + b[3]) / 2});
    go->transform().SetLocalScale({b[2] - b[0], 1, b[3] - b[1]});
    return go->AddComponent<ManageMap>();
}
