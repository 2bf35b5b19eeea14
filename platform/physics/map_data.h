#pragma once
// Map files: assets/maps/<Name>.json, made by assets/maps/generate_maps.py.
//
// {
//   "name": "Oasis", "maxPlayers": 10, "sky": [r, g, b],
//   "settings": { "<key>": [numbers...] },         // optional per-map tuning
//   "objects": [ <object>... ]
// }
// <object>: { "name", "tag" ("Untagged"), "layer" ("Default"), "active" (true),
//   "static" (true: never moves), "position" [x,y,z], "rotation" [Euler degrees],
//   "scale" [x,y,z], "collider" {...}, "render" {...}, "children" [<object>...] }
// collider: { "type": "box"|"sphere"|"capsule"|"mesh", "size", "center", "radius",
//   "height", "direction", "vertices" [[x,y,z]...], "indices" [...], "trigger",
//   "enabled", "friction", "bounciness" }
// render: { "shape": "box"|"sphere"|"capsule"|"cylinder"|"plane"|"quad", "size",
//   "color" [r,g,b,a], "material" (name), "enabled" }
//
// Marker objects the match code finds by name (children in order, named "0", "1"...):
//   "RedSpawnPoints", "BlueSpawnPoints", "SpawnPoints", "AirSpawnPoints" (battle royale),
//   "RedFlagBase"/"BlueFlagBase" (tag "Pod", stand renderer off) each with child "Flag",
//   "Pickups" (children "PickupHealth", "PickupArmor", "PickupAmmo"; tag "Pickup",
//   trigger boxes), "LobbyCameraPoint", and on the battle royale map
//   "WeaponSpawnPointParent" (boxes tagged "WSP") and "Zone" with child "Killer_Sphere".
// Spawn points mark the player's centre: 1.1 above the ground they stand on.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"

namespace physics {

struct MapVec {
    float x = 0, y = 0, z = 0;
};

struct MapCollider {
    ShapeType type = ShapeType::Box;
    MapVec size{1, 1, 1};
    MapVec center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    std::vector<MapVec> vertices;
    std::vector<int> indices;
    bool trigger = false;
    bool enabled = true;
    float friction = 0.6f;
    float bounciness = 0.0f;
};

struct MapRender {
    std::string shape = "box";
    MapVec size{1, 1, 1};
    float color[4] = {1, 1, 1, 1};
    std::string material;
    bool enabled = true;
};

struct MapObject {
    std::string name;
    std::string tag = "Untagged";
    std::string layer = "Default";
    bool active = true;
    bool isStatic = true;
    MapVec position;
    MapVec rotation;  // Euler degrees, engine order
    MapVec scale{1, 1, 1};
    std::optional<MapCollider> collider;
    std::optional<MapRender> render;
    std::vector<MapObject> children;
};

struct MapData {
    std::string name;
    int maxPlayers = 10;
    MapVec sky{0.5f, 0.7f, 0.9f};
    std::map<std::string, std::vector<float>> settings;
    std::vector<MapObject> objects;

    // A top-level object by name, or a path "A/B" through children.
    const MapObject* Find(const std::string& path) const;
};

// Map names reach us from room properties: only plain names may become file paths.
bool IsValidMapName(const std::string& name);

// Parses a map document; on failure returns false with a reason in `error`.
bool ParseMap(const std::string& json, MapData* out, std::string* error);
bool LoadMapFile(const std::string& path, MapData* out, std::string* error);

// Where map files are read from: set explicitly, else $GAME_MAP_DIR, else
// $GAME_SOURCE_DIR/assets/maps, else "assets/maps".
void SetMapDirectory(std::string dir);
std::string MapDirectory();
// Loads <MapDirectory()>/<name>.json after checking the name.
bool LoadMapByName(const std::string& name, MapData* out, std::string* error);

}  // namespace physics
