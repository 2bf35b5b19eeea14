/*
 * Lays a map's object tree out as a flat list in world space and creates one static body per
 * usable collider in a PhysicsWorld, without any scene objects. Flatten combines each object's
 * pose, scale and active flag with its parent's; BuildPhysics filters that list, bakes the scale
 * into the shape with ToShape and creates the bodies. The placed objects point into the map data,
 * so the map must outlive the list.
 */
#include "platform/physics/map_physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/layers.h"

namespace physics {

namespace {

engine::Vector3 V(MapVec v) {
    return {v.x, v.y, v.z};
}

// Composes one object with its placed parent, then recurses. A child at (1,0,0) with scale 3,
// under an unrotated parent at (10,0,0) with scale 2, lands at (12,0,0) with scale 6. One inactive
// ancestor makes the whole branch inactive, though it is still listed.
void Walk(const MapObject& o, const PlacedObject* parent, std::vector<PlacedObject>& out) {
    PlacedObject p;
    p.object = &o;
    const engine::Quaternion local = engine::Quaternion::Euler(V(o.rotation));
    const engine::Vector3 scale = V(o.scale);
    if (parent) {
        p.path = parent->path + "/" + o.name;
        p.position = parent->position +
                     parent->rotation * engine::Vector3::Scale(parent->scale, V(o.position));
        p.rotation = parent->rotation * local;
        p.scale = engine::Vector3::Scale(parent->scale, scale);
        p.active = parent->active && o.active;
    } else {
        p.path = o.name;
        p.position = V(o.position);
        p.rotation = local;
        p.scale = scale;
        p.active = o.active;
    }
    out.push_back(p);
    // Children get a pointer to this local, not to the element in out, because their push_backs
    // may reallocate the vector.
    const PlacedObject self = p;
    for (const auto& c : o.children) Walk(c, &self, out);
}

}  // namespace

std::vector<PlacedObject> Flatten(const MapData& map) {
    std::vector<PlacedObject> out;
    for (const auto& o : map.objects) Walk(o, nullptr, out);
    return out;
}

ShapeDesc ToShape(const MapCollider& c, engine::Vector3 s) {
    ShapeDesc d;
    d.type = c.type;
    const float sx = std::fabs(s.x), sy = std::fabs(s.y), sz = std::fabs(s.z);
    // The centre keeps the sign of the scale, so a mirrored object has its collider on the
    // mirrored side; box, sphere and capsule sizes use absolute values.
    d.center = btVector3(c.center.x * s.x, c.center.y * s.y, c.center.z * s.z);
    switch (c.type) {
        case ShapeType::Box:
            d.halfExtents = btVector3(std::fabs(c.size.x) * sx, std::fabs(c.size.y) * sy,
                                      std::fabs(c.size.z) * sz) *
                            0.5f;
            break;
        case ShapeType::Sphere:
            // A sphere stays a sphere and takes the largest axis: radius 0.5 under scale (1,2,4)
            // becomes 2.
            d.radius = std::fabs(c.radius) * std::max({sx, sy, sz});
            break;
        case ShapeType::Capsule: {
            // The radius follows the larger of the two axes across the capsule, the height the
            // axis along it. With direction 1, radius 0.5, height 2 and scale (2,3,4) give radius
            // 2 and height 6. The direction indexes this array, so it must be 0, 1 or 2.
            const float axis[3] = {sx, sy, sz};
            float across = 0;
            for (int i = 0; i < 3; ++i)
                if (i != c.direction) across = std::max(across, axis[i]);
            d.radius = std::fabs(c.radius) * across;
            d.height = std::fabs(c.height) * axis[c.direction];
            d.axis = c.direction;
            break;
        }
        case ShapeType::Mesh:
            for (const auto& v : c.vertices)
                d.vertices.emplace_back(v.x * s.x, v.y * s.y, v.z * s.z);
            d.indices = c.indices;
            break;
    }
    return d;
}

std::vector<std::pair<BodyId, std::string>> BuildPhysics(const MapData& map, PhysicsWorld& world) {
    std::vector<std::pair<BodyId, std::string>> out;
    for (const auto& p : Flatten(map)) {
        const MapObject& o = *p.object;
        if (!p.active || !o.collider || !o.collider->enabled) continue;
        BodyDesc d;
        // The scale is already in the shape here, so d.scale is not set; setting it too would
        // apply it twice.
        d.shape = ToShape(*o.collider, p.scale);
        d.kind = BodyKind::Static;  // no rigid bodies in map data: moved only by placement
        d.transform =
            btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                        btVector3(p.position.x, p.position.y, p.position.z));
        const int layer = engine::LayerMask::NameToLayer(o.layer);
        d.layer = layer < 0 ? 0 : layer;
        d.trigger = o.collider->trigger;
        d.friction = o.collider->friction;
        d.restitution = o.collider->bounciness;
        out.emplace_back(world.Create(d), p.path);
    }
    return out;
}

}  // namespace physics
