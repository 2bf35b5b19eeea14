// The shipped map files: they parse, hold the markers the match code needs, and every
// marker stands clear of solid geometry, spawn points on walkable ground.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/engine/layers.h"
#include "platform/physics/map_data.h"
#include "platform/physics/map_physics.h"

using namespace physics;

namespace {

// Checks the shipped maps as parsed data and as a built physics world, then the parser itself on
// small JSON texts. Each name in this list runs through the ShippedMap tests and the comparison of
// looks, so adding a map here puts it under the same rules. Load gives the object tree, Flatten
// lists it with full paths and world positions, and BuildPhysics turns it into bodies that are
// matched back to objects by path. The format tests need no map files, apart from the last one,
// which sets the shared map directory and clears it again.
const char* kMaps[] = {"Oasis", "Italy",     "Port",   "Desert",  "Arctic",     "Planet69",
                       "Arena", "Biohazard", "Town",   "Iceland", "Apocalypse", "Wild",
                       "Rust",  "Cargoship", "Rizaza", "Tutorial"};

std::string MapDir() {
    return std::string(GAME_SOURCE_DIR) + "/assets/maps";
}

// A failed load is recorded with EXPECT, because gtest's ASSERT cannot be used in a function that
// returns a value. The caller then goes on with whatever m holds, so later failures in the same
// test may only follow from this one.
MapData Load(const std::string& name) {
    MapData m;
    std::string error;
    EXPECT_TRUE(LoadMapFile(MapDir() + "/" + name + ".json", &m, &error)) << error;
    return m;
}

// A missing list counts as 0, so a check for a minimum fails with a message and no null pointer is
// followed.
size_t Children(const MapData& m, const std::string& path) {
    const MapObject* o = m.Find(path);
    return o ? o->children.size() : 0;
}

// Copies the coordinates as they are; the map and the physics world use the same axes and units.
btVector3 B(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}

}  // namespace

class ShippedMap : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedMap, HoldsTheMarkersTheMatchNeeds) {
    const std::string name = GetParam();
    MapData m = Load(name);
    EXPECT_EQ(m.name, name);
    EXPECT_GE(Children(m, "RedSpawnPoints"), 8u);
    EXPECT_GE(Children(m, "BlueSpawnPoints"), 8u);
    EXPECT_GE(Children(m, "SpawnPoints"), 10u);
    for (const char* list : {"RedSpawnPoints", "BlueSpawnPoints", "SpawnPoints"}) {
        const MapObject* o = m.Find(list);
        ASSERT_NE(o, nullptr);
        // Points are named by their place in the list, so a spawn number finds the same point by
        // index or by name.
        for (size_t i = 0; i < o->children.size(); ++i)
            EXPECT_EQ(o->children[i].name, std::to_string(i)) << list;
    }
    for (const char* base : {"RedFlagBase", "BlueFlagBase"}) {
        const MapObject* o = m.Find(base);
        ASSERT_NE(o, nullptr) << base;
        EXPECT_EQ(o->tag, "Pod");
        ASSERT_TRUE(o->render.has_value());
        EXPECT_FALSE(o->render->enabled);  // shown only in capture the flag
        const MapObject* flag = m.Find(std::string(base) + "/Flag");
        ASSERT_NE(flag, nullptr);
        // The optional has to be checked with ASSERT before it is read, since the lines after it
        // go through the arrow.
        ASSERT_TRUE(flag->collider.has_value());
        EXPECT_EQ(flag->collider->type, ShapeType::Mesh);
        EXPECT_FALSE(flag->collider->enabled);
    }
    std::set<std::string> kinds;
    for (const auto& p : m.Find("Pickups")->children) {
        kinds.insert(p.name);
        EXPECT_EQ(p.tag, "Pickup");
        ASSERT_TRUE(p.collider.has_value());
        EXPECT_TRUE(p.collider->trigger);
    }
    // Comparing whole sets means that all three kinds must be present and no other may appear.
    // Repeats collapse, so the number of pickups is free.
    EXPECT_EQ(kinds, (std::set<std::string>{"PickupAmmo", "PickupArmor", "PickupHealth"}));
    EXPECT_NE(m.Find("LobbyCameraPoint"), nullptr);
    EXPECT_NE(m.Find("Level/Floor"), nullptr);
    EXPECT_EQ(m.settings.count("bounds"), 1u);
}

// Builds the map's bodies and probes each marker with shapes and rays. Every marker must be
// outside solid geometry; spawn and air points must also have ground below, and spawn points need
// room for a standing player.
TEST_P(ShippedMap, MarkersAreClearAndSpawnPointsStandOnGround) {
    const std::string name = GetParam();
    MapData m = Load(name);
    PhysicsWorld w;
    auto bodies = BuildPhysics(m, w);
    ASSERT_FALSE(bodies.empty());
    std::map<BodyId, std::string> tagOf;
    // BuildPhysics gives body ids with paths and Flatten gives paths with tags. Joining them on
    // the path lets a ray hit, which knows only a body id, be turned into a tag. Objects with the
    // same path share one entry, which holds the tag of the last.
    std::map<std::string, std::string> tags;
    for (const auto& p : Flatten(m)) tags[p.path] = p.object->tag;
    for (const auto& [id, path] : bodies) tagOf[id] = tags[path];

    // All layer bits except InvisibleWall. Volumes such as the weapon boxes and the zone sit on
    // that layer, and a marker is allowed to be inside them.
    const uint32_t solids = kAllLayers & ~(1u << engine::Layers::InvisibleWall);
    ShapeDesc point;
    point.type = ShapeType::Sphere;
    point.radius = 0.05f;
    ShapeDesc player;  // a little slimmer than the player's capsule
    player.type = ShapeType::Capsule;
    player.radius = 0.45f;
    // A spawn point is 1.1 above the ground and this capsule reaches 0.95 down from it, which
    // leaves 0.15 free, so the floor itself does not count as blocking.
    player.height = 1.9f;

    int spawns = 0;
    for (const auto& p : Flatten(m)) {
        // The parent is everything before the last slash: "RedSpawnPoints/3" gives
        // "RedSpawnPoints". A top-level object has no slash and gets an empty parent.
        const size_t slash = p.path.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : p.path.substr(0, slash);
        const bool isSpawn = parent == "RedSpawnPoints" || parent == "BlueSpawnPoints" ||
                             parent == "SpawnPoints" || p.path == "TutorialSpawn";
        const bool isAir = parent == "AirSpawnPoints";
        const bool isMarker = isSpawn || isAir || parent == "Pickups" ||
                              parent == "WeaponSpawnPointParent" || p.path == "LobbyCameraPoint" ||
                              p.path.ends_with("FlagBase/Flag");
        if (!isMarker) continue;
        const btTransform at(btQuaternion::getIdentity(), B(p.position));
        EXPECT_FALSE(w.CheckShape(point, at, solids)) << name << ": " << p.path << " in a solid";
        // Flags, pickups, weapon boxes and the lobby camera only need to be clear, so they stop
        // here.
        if (!isSpawn && !isAir) continue;
        RayHit ground;
        // Air points may hang up to 200 above the ground, spawn points at most 1.5. Triggers are
        // ignored so that a volume below the point is not taken for ground.
        ASSERT_TRUE(w.Raycast(B(p.position), {0, -1, 0}, isAir ? 200.0f : 1.5f, &ground, solids,
                              TriggerQuery::Ignore))
            << name << ": nothing under " << p.path;
        EXPECT_NE(tagOf[ground.body], "DeathCollider") << name << ": " << p.path;
        // An upward part of 0.7 in the normal allows slopes up to about 45 degrees.
        EXPECT_GT(ground.normal.y(), 0.7f) << name << ": " << p.path;
        if (isSpawn) {
            ++spawns;
            EXPECT_NEAR(ground.distance, 1.1f, 0.05f) << name << ": " << p.path;
            EXPECT_FALSE(w.CheckShape(player, at, solids)) << name << ": " << p.path << " blocked";
        }
    }
    // 26 is the sum of the minimums in the test above: 8 red, 8 blue and 10 shared points. It also
    // keeps the loop from passing with no spawn found.
    EXPECT_GE(spawns, 26);
}

// Walks a character up each ramp with the same kind of hand-made gravity as in play and checks how
// high its feet end. Stairs are counted but not walked.
TEST_P(ShippedMap, RampsLeadUpToTheirDecks) {
    const std::string name = GetParam();
    MapData m = Load(name);
    PhysicsWorld w;
    BuildPhysics(m, w);
    w.IgnoreLayerCollision(engine::Layers::CharController, engine::Layers::Char);
    int ramps = 0, stairs = 0;
    for (const auto& p : Flatten(m)) {
        if (p.path.starts_with("Level/Stair_")) ++stairs;
        if (!p.path.starts_with("Level/Ramp_")) continue;
        ++ramps;
        const MapCollider& c = *p.object->collider;
        // A ramp is a tilted box, and its longer horizontal side is taken as the way up.
        const bool alongX = c.size.x > c.size.z;
        const float half = (alongX ? c.size.x : c.size.z) / 2;
        engine::Vector3 d =
            p.rotation * (alongX ? engine::Vector3::right() : engine::Vector3::forward());
        // A box has no front, so its axis may point downhill. Flipping it makes d point up the
        // slope, and the top and foot below depend on that.
        if (d.y < 0) d = d * -1.0f;
        const engine::Vector3 flat = engine::Vector3(d.x, 0, d.z).Normalized();
        // d has length 1, so d.y * half is the rise from the box's centre to its upper end. A
        // centre at 1.5, a half length of 5 and d.y = 0.3 give 3.0.
        const float topY = p.position.y + d.y * half;
        // Goes back half a length to the lower end and then 1 m further, so the walk begins on the
        // floor in front of the ramp.
        const engine::Vector3 foot = p.position - d * half - flat * 1.0f;
        BodyDesc cd;
        cd.kind = BodyKind::Character;
        cd.shape.type = ShapeType::Capsule;
        cd.layer = engine::Layers::CharController;
        // The origin is 1 m above the feet, so 1.05 puts them just over a floor at y = 0. The
        // ramps are therefore expected to start at that level.
        cd.transform.setOrigin({foot.x, 1.05f, foot.z});
        BodyId ch = w.Create(cd);
        float vy = 0;
        int flags = 0;
        // d.y is the sine of the slope, so the root is its cosine and turns the ramp's length into
        // ground distance. The extra 2 m are the run-up and 1 m onto the deck. With half = 5 and
        // d.y = 0.6 this is 10 * 0.8 + 2 = 10 m.
        const float run = 2 * half * std::sqrt(1 - d.y * d.y) + 2.0f;
        // At 6 m/s the walk lasts run / 6 seconds: 10 m take about 1.67 s, or 84 steps.
        for (float t = 0; t < run / 6; t += 0.02f) {
            // Uses the flags of the previous move, so the fall speed starts again from zero
            // whenever the character stood on something. The pull is then added once more and
            // holds it to the slope.
            if (flags & Below) vy = 0;
            vy -= 50 * 0.02f;
            flags = w.MoveCharacter(ch, btVector3(flat.x * 6, vy, flat.z * 6) * 0.02f);
        }
        const float feet = w.GetTransform(ch).getOrigin().y() - 1.0f;
        EXPECT_GT(feet, topY - 0.45f) << name << ": " << p.path << " not climbed";
        // Removed so that its capsule cannot stand in the way on the next ramp.
        w.Destroy(ch);
    }
    // Without these counts a map whose objects were renamed would skip the loop body and pass.
    EXPECT_GE(ramps, 1) << name;
    EXPECT_GE(stairs, 1) << name;
}

// Runs the three tests above once per name, which makes 48 tests for the 16 maps.
INSTANTIATE_TEST_SUITE_P(AllMaps, ShippedMap, ::testing::ValuesIn(kMaps));

// Sets drop duplicates, so a size equal to the number of maps means that no two share a floor
// colour or a layout.
TEST(ShippedMaps, EachLooksDifferent) {
    std::set<std::vector<float>> floors;
    std::set<size_t> layouts;
    for (const char* name : kMaps) {
        MapData m = Load(name);
        const MapObject* floor = m.Find("Level/Floor");
        ASSERT_NE(floor, nullptr);
        floors.insert({floor->render->color[0], floor->render->color[1], floor->render->color[2]});
        // The layout is judged by the names of the level's objects in file order. Moving an object
        // without renaming it does not make a map count as different.
        std::string signature;
        for (const auto& o : m.Find("Level")->children) signature += o.name + ";";
        layouts.insert(std::hash<std::string>{}(signature));
    }
    EXPECT_EQ(floors.size(), std::size(kMaps));
    EXPECT_EQ(layouts.size(), std::size(kMaps));
}

TEST(ShippedMaps, TheBattleRoyaleMapHasItsBoxesZoneAndAirDrops) {
    MapData m = Load("Rizaza");
    EXPECT_EQ(m.maxPlayers, 16);
    const MapObject* boxes = m.Find("WeaponSpawnPointParent");
    ASSERT_NE(boxes, nullptr);
    ASSERT_GE(boxes->children.size(), 63u);
    for (size_t i = 0; i < boxes->children.size(); ++i) {
        const MapObject& b = boxes->children[i];
        EXPECT_EQ(b.name, std::to_string(i));  // the box number is its child number
        EXPECT_EQ(b.tag, "WSP");
        ASSERT_TRUE(b.collider.has_value());
        EXPECT_TRUE(b.collider->trigger);
        // Shots pass through box volumes.
        EXPECT_EQ(b.layer, "InvisibleWall");
    }
    const MapObject* zone = m.Find("Zone/Killer_Sphere");
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(zone->collider.has_value());
    EXPECT_EQ(zone->collider->type, ShapeType::Sphere);
    EXPECT_TRUE(zone->collider->trigger);
    EXPECT_FALSE(m.Find("Zone")->isStatic);
    EXPECT_GE(Children(m, "AirSpawnPoints"), 16u);
    EXPECT_GE(Children(m, "SpawnPoints"), 16u);
    for (const char* key : {"zoneCentreX", "zoneCentreZ", "zoneStageDelays", "zoneStageScales"})
        EXPECT_EQ(m.settings.count(key), 1u) << key;
    // Delays and scales are paired by stage, so their lengths must agree. Indexing a missing key
    // would add an empty list, and two empty lists would match, which is why the keys are counted
    // first.
    EXPECT_EQ(m.settings["zoneStageDelays"].size(), m.settings["zoneStageScales"].size());
    // The zone starts around the whole map, so everyone begins inside it.
    const auto& b = m.settings["bounds"];
    // The distance from the centre to a corner, plus 45. If the third and fourth bounds were both
    // 100, the radius would have to be above 141.4 + 45 = 186.4.
    const float corner = std::sqrt(b[2] * b[2] + b[3] * b[3]) + 30 * 1.5f;
    EXPECT_GT(zone->collider->radius, corner);
}

// ---- the file format --------------------------------------------------------------

TEST(MapFormat, RefusesBrokenDocumentsWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {"not json", "parse"},
        {"[]", "JSON object"},
        {R"({"objects": []})", "no name"},
        {R"({"name": "A"})", "objects"},
        {R"({"name": "A", "objects": [{"position": [0, 0, 0]}]})", "no name"},
        {R"({"name": "A", "objects": [{"name": "B", "position": [0, 0]}]})", "three numbers"},
        {R"({"name": "A", "objects": [{"name": "B", "collider": {"type": "cone"}}]})", "cone"},
        {R"({"name": "A", "objects": [{"name": "B", "collider": {"type": "mesh",
            "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 7]}}]})",
         "out of range"},
        {R"({"name": "A", "objects": [{"name": "B", "children": {}}]})", "list"},
    };
    for (const auto& c : cases) {
        MapData m;
        std::string error;
        EXPECT_FALSE(ParseMap(c.json, &m, &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

// All of these are valid JSON, but the values do not fit their fields. 1e39 is above the largest
// float, about 3.4e38, and 9.5 is not a whole number. 4294967296 is 2^32, which cut to 32 bits
// would become the valid index 0, so the range has to be checked before the number is narrowed.
TEST(MapFormat, RefusesNumbersOutsideTheirFieldsRange) {
    const std::string head = R"({"name": "A", )";
    // Both prefixes leave their brackets open. A case built on box must close the collider, the
    // object, the list and the document, hence the "}}]}" at its end.
    const std::string box = R"("objects": [{"name": "B", "collider": {"type": "box", )";
    struct Case {
        std::string json;
        const char* reason;
    } cases[] = {
        {head + R"("maxPlayers": 1e30, "objects": []})", "maxPlayers"},
        {head + R"("maxPlayers": -3, "objects": []})", "maxPlayers"},
        {head + R"("maxPlayers": 0, "objects": []})", "maxPlayers"},
        {head + R"("maxPlayers": 9.5, "objects": []})", "maxPlayers"},
        {head + R"("maxPlayers": 99999999999, "objects": []})", "maxPlayers"},
        {head + box + R"("direction": -1e20}}]})", "direction"},
        {head + box + R"("direction": 3}}]})", "direction"},
        {head + box + R"("direction": 1.5}}]})", "direction"},
        {head + box + R"("radius": 1e39}}]})", "radius"},
        {head + box + R"("size": [1, -1e300, 1]}}]})", "size"},
        {head + R"("objects": [{"name": "B", "position": [0, 1e40, 0]}]})", "position"},
        {head + R"("sky": [0, 1e200, 0], "objects": []})", "sky"},
        {head + R"("settings": {"bounds": [1, 1e300]}, "objects": []})", "bounds"},
        {head + R"("objects": [{"name": "B", "render": {"color": [1, 1, 1e300]}}]})", "color"},
        {head + R"("objects": [{"name": "B", "collider": {"type": "mesh",
            "vertices": [[0,0,0],[1,0,0],[0,1e300,0]], "indices": [0, 1, 2]}}]})",
         "vertex"},
        {head + R"("objects": [{"name": "B", "collider": {"type": "mesh",
            "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 4294967296]}}]})",
         "index out of range"},
    };
    for (const auto& c : cases) {
        MapData m;
        std::string error;
        EXPECT_FALSE(ParseMap(c.json, &m, &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
    // The edges of each range still load.
    MapData m;
    std::string error;
    EXPECT_TRUE(ParseMap(head + R"("maxPlayers": 64, )" + box + R"("direction": 0,
        "radius": 1e9}}]})",
                         &m, &error))
        << error;
    EXPECT_EQ(m.maxPlayers, 64);
    EXPECT_EQ(m.objects[0].collider->direction, 0);
}

TEST(MapFormat, ReadsDefaultsAndPaths) {
    MapData m;
    std::string error;
    ASSERT_TRUE(ParseMap(R"({"name": "A", "settings": {"k": 2, "r": [1, 2]}, "objects": [
        {"name": "P", "position": [1, 2, 3], "children": [
            {"name": "C", "tag": "WSP", "layer": "InvisibleWall", "static": false,
             "collider": {"type": "sphere", "radius": 2, "trigger": true}}]}]})",
                         &m, &error))
        << error;
    const MapObject* c = m.Find("P/C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tag, "WSP");
    EXPECT_FALSE(c->isStatic);
    EXPECT_EQ(m.Find("P")->tag, "Untagged");
    EXPECT_EQ(m.Find("P")->layer, "Default");
    EXPECT_EQ(m.Find("P/D"), nullptr);
    // A single number in the settings is read as a list of one, so code reading them deals with
    // one type only.
    EXPECT_EQ(m.settings["k"], std::vector<float>{2});
    EXPECT_EQ(m.settings["r"], (std::vector<float>{1, 2}));
    auto placed = Flatten(m);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].path, "P/C");
    // C gives no position of its own, so it is placed at its parent's, (1, 2, 3). Flatten reports
    // world positions, and the parent comes before its child.
    EXPECT_FLOAT_EQ(placed[1].position.y, 2);
}

TEST(MapFormat, OnlyPlainNamesBecomeFilePaths) {
    for (const char* bad :
         {"", "../etc/passwd", "Oasis.json", "a/b", "..", "Oasis ", "x\\y", "%2e%2e"}) {
        EXPECT_FALSE(IsValidMapName(bad)) << bad;
        MapData m;
        std::string error;
        EXPECT_FALSE(LoadMapByName(bad, &m, &error));
        // The message shows that the name was refused as a name. A valid name without a file, like
        // the one further down, gets as far as opening it and fails with another message.
        EXPECT_NE(error.find("not a map name"), std::string::npos) << bad;
    }
    EXPECT_TRUE(IsValidMapName("Planet69"));
    SetMapDirectory(MapDir());
    MapData m;
    std::string error;
    EXPECT_TRUE(LoadMapByName("Arena", &m, &error)) << error;
    EXPECT_FALSE(LoadMapByName("Nowhere", &m, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // The directory is shared by the whole process, so it is cleared for the tests that follow.
    // The checks above are EXPECTs, which do not leave the function early, so a failure there
    // still reaches this line.
    SetMapDirectory("");
}
