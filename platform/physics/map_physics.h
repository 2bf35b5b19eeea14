#pragma once
// Map data laid out in world space, and built straight into a PhysicsWorld (no scene
// objects): for checks of the map files and for benchmarks.
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/physics/map_data.h"
#include "platform/physics/physics_world.h"

namespace physics {

struct PlacedObject {
    const MapObject* object = nullptr;
    std::string path;  // "Parent/Child"
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 scale{1, 1, 1};  // product of the scales down the hierarchy
    bool active = true;              // active in the hierarchy
};

// Every object, parents before children, in file order.
std::vector<PlacedObject> Flatten(const MapData& map);

// Shape of a map collider as the world takes it (sizes scaled).
ShapeDesc ToShape(const MapCollider& c, engine::Vector3 scale);

// Adds a body for every active, enabled collider; returns them with their objects' paths.
std::vector<std::pair<BodyId, std::string>> BuildPhysics(const MapData& map, PhysicsWorld& world);

}  // namespace physics
