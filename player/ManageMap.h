#pragma once
// The map object of a mini-map: its position is the world point at the map's centre, its
// local scale the world size the map covers on each axis. Positions come out relative to
// the map, clamped so an icon never leaves the picture.
#include "platform/engine/engine.h"

enum class MapOrientation : int { XZ = 0, XY = 1, ZY = 2 };

class ManageMap : public engine::Component {
public:
    ENGINE_COPYABLE(ManageMap)
    std::string mapTexture;
    MapOrientation mapOrientation = MapOrientation::XZ;
    float clampingParameter = 0.48f;

    engine::Vector2 ConvertToRelativePosition2D(engine::Vector3 _position) const;

    // The scene's map object; made from the loaded map's "bounds" (x and z, min then max)
    // when the scene has none. Null without either.
    static ManageMap* ForCurrentScene();
};
