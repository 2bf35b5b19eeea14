#pragma once
// Builds a map's objects into the scene being built: names, tags, layers, placement,
// colliders (static level geometry marked so) and shape renderers, in file order.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/physics/map_data.h"

namespace engine {

class MapLoader {
public:
    // The top-level objects, in file order.
    static std::vector<GameObject*> Build(const physics::MapData& map);
    // Loads the named map file and builds it; logs and returns false when it cannot.
    static bool Load(const std::string& mapName, std::vector<GameObject*>* roots = nullptr);
    // The last map built, for its settings (zone ranges, bounds).
    static const physics::MapData* Current();
};

}  // namespace engine
