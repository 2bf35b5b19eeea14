/*
 * Turns JSON map files into a checked tree of objects, colliders and render settings.
 * LoadMapByName checks the name and builds a path, LoadMapFile reads the text, and ParseMap walks
 * the JSON through small readers that each check one kind of value. A reader that meets bad data
 * throws with the place in its message; ParseMap catches it and reports failure, handing the map
 * over only once all of it has been read. The map directory is process-wide state that must be set
 * before a load by name for it to take effect.
 */
#include "platform/physics/map_data.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace physics {

namespace {

using nlohmann::json;

// Bounds the recursion in ReadObject. Top-level objects have depth 0, so 33 levels pass and the
// next is refused.
constexpr int kMaxDepth = 32;
// Counts the whole tree, nested children included, not the entries of one list.
constexpr size_t kMaxObjects = 100000;
constexpr int kMaxPlayers = 64;

// Thrown by the readers and caught in ParseMap, so it does not leave this code.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every number becomes a float or an int; one that does not fit refuses the map rather than
// converting out of range.
constexpr double kMaxMagnitude = 1e9;

float ToFloat(const json& v, const std::string& what) {
    if (!v.is_number()) throw ParseError(what + " must be a number");
    const double d = v.get<double>();
    // Checked while still a double, before narrowing. The negated form also refuses NaN, for which
    // every comparison is false.
    if (!(d >= -kMaxMagnitude && d <= kMaxMagnitude))
        throw ParseError(what + " is out of range (" + v.dump() + ")");
    return static_cast<float>(d);
}

int ToInt(const json& v, int min, int max, const std::string& what) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    if (!v.is_number()) throw ParseError(what + " must be a whole number from " + range);
    const double d = v.get<double>();
    // The range test comes first, so the cast to int only runs on values that fit. With a range of
    // 1 to 64, 3.0 passes, 3.5 fails because it truncates to 3, and 65 fails on range.
    if (!(d >= min && d <= max) || d != static_cast<double>(static_cast<int>(d)))
        throw ParseError(what + " must be a whole number from " + range + ", not " + v.dump());
    return static_cast<int>(d);
}

MapVec ReadVec(const json& j, const char* key, MapVec fallback, const std::string& where) {
    // Only a missing key gives the fallback. A key that is present with null or a wrong type is an
    // error, here and in the readers below.
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    const std::string what = where + ": \"" + key + "\"";
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number()) {
        throw ParseError(what + " must be three numbers");
    }
    return {ToFloat(v[0], what), ToFloat(v[1], what), ToFloat(v[2], what)};
}

float ReadFloat(const json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    return ToFloat(j.at(key), where + ": \"" + key + "\"");
}

int ReadInt(const json& j, const char* key, int fallback, int min, int max,
            const std::string& where) {
    if (!j.contains(key)) return fallback;
    return ToInt(j.at(key), min, max, where + ": \"" + key + "\"");
}

bool ReadBool(const json& j, const char* key, bool fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_boolean()) throw ParseError(where + ": \"" + key + "\" must be true/false");
    return j.at(key).get<bool>();
}

std::string ReadString(const json& j, const char* key, const std::string& fallback,
                       const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_string()) throw ParseError(where + ": \"" + key + "\" must be text");
    return j.at(key).get<std::string>();
}

MapCollider ReadCollider(const json& j, const std::string& where) {
    if (!j.is_object()) throw ParseError(where + ": collider must be an object");
    MapCollider c;
    // A collider without a type is a box. The fields below are read whatever the type, so a
    // malformed size refuses the map even on a sphere.
    const std::string type = ReadString(j, "type", "box", where);
    if (type == "box") {
        c.type = ShapeType::Box;
    } else if (type == "sphere") {
        c.type = ShapeType::Sphere;
    } else if (type == "capsule") {
        c.type = ShapeType::Capsule;
    } else if (type == "mesh") {
        c.type = ShapeType::Mesh;
    } else {
        throw ParseError(where + ": unknown collider type \"" + type + "\"");
    }
    c.size = ReadVec(j, "size", c.size, where);
    c.center = ReadVec(j, "center", c.center, where);
    c.radius = ReadFloat(j, "radius", c.radius, where);
    c.height = ReadFloat(j, "height", c.height, where);
    // The axis a capsule runs along: 0 x, 1 y, 2 z, with y when missing.
    c.direction = ReadInt(j, "direction", 1, 0, 2, where);
    c.trigger = ReadBool(j, "trigger", false, where);
    c.enabled = ReadBool(j, "enabled", true, where);
    c.friction = ReadFloat(j, "friction", c.friction, where);
    c.bounciness = ReadFloat(j, "bounciness", c.bounciness, where);
    if (c.type == ShapeType::Mesh) {
        // The contains tests must come first, because indexing a const JSON object with a missing
        // key is undefined.
        if (!j.contains("vertices") || !j["vertices"].is_array() || !j.contains("indices") ||
            !j["indices"].is_array()) {
            throw ParseError(where + ": a mesh collider needs vertices and indices");
        }
        for (const auto& v : j["vertices"]) {
            if (!v.is_array() || v.size() != 3) throw ParseError(where + ": bad vertex");
            const std::string what = where + ": a vertex";
            c.vertices.push_back({ToFloat(v[0], what), ToFloat(v[1], what), ToFloat(v[2], what)});
        }
        // Becomes -1 for an empty vertex list, which the test below uses to refuse any index.
        const int lastVertex = static_cast<int>(c.vertices.size()) - 1;
        for (const auto& i : j["indices"]) {
            // Stricter than ToInt: an index written as 2.0 is stored as a floating-point number
            // and is refused.
            if (!i.is_number_integer()) throw ParseError(where + ": bad index");
            // Compared as a double so that a huge index is refused before it is narrowed to int.
            // With 4 vertices the last index is 3, so 4 is out of range.
            if (lastVertex < 0 || !(i.get<double>() >= 0 && i.get<double>() <= lastVertex))
                throw ParseError(where + ": index out of range");
            c.indices.push_back(i.get<int>());
        }
        // Three indices make one triangle. Zero is divisible by three, so an empty list needs its
        // own test.
        if (c.indices.size() % 3 != 0 || c.indices.empty())
            throw ParseError(where + ": indices must come in threes");
    }
    return c;
}

MapRender ReadRender(const json& j, const std::string& where) {
    if (!j.is_object()) throw ParseError(where + ": render must be an object");
    MapRender r;
    r.shape = ReadString(j, "shape", r.shape, where);
    r.size = ReadVec(j, "size", r.size, where);
    r.enabled = ReadBool(j, "enabled", true, where);
    r.material = ReadString(j, "material", "", where);
    if (j.contains("color")) {
        const json& c = j["color"];
        if (!c.is_array() || (c.size() != 3 && c.size() != 4))
            throw ParseError(where + ": color must be 3 or 4 numbers");
        // Three numbers leave the fourth component at its default from MapRender.
        for (size_t i = 0; i < c.size(); ++i) {
            if (!c[i].is_number()) throw ParseError(where + ": color must be numbers");
            r.color[i] = ToFloat(c[i], where + ": color");
        }
    }
    return r;
}

// Reads one object and, by recursion, everything under it. The counter is shared by the whole map
// through the pointer, and both limits are tested before anything is read, so an oversized map
// stops early.
MapObject ReadObject(const json& j, int depth, size_t* count, const std::string& parent) {
    if (depth > kMaxDepth) throw ParseError(parent + ": objects nest too deep");
    if (++*count > kMaxObjects) throw ParseError("too many objects");
    if (!j.is_object()) throw ParseError(parent + ": an object entry must be a JSON object");
    MapObject o;
    o.name = ReadString(j, "name", "", parent);
    if (o.name.empty()) throw ParseError(parent + ": an object has no name");
    // Slash-joined path used in messages, such as House/Door, in the same form that MapData::Find
    // takes.
    const std::string where = parent.empty() ? o.name : parent + "/" + o.name;
    o.tag = ReadString(j, "tag", o.tag, where);
    o.layer = ReadString(j, "layer", o.layer, where);
    o.active = ReadBool(j, "active", true, where);
    // Objects count as static unless the map says otherwise, so anything meant to move needs an
    // explicit false.
    o.isStatic = ReadBool(j, "static", true, where);
    o.position = ReadVec(j, "position", o.position, where);
    o.rotation = ReadVec(j, "rotation", o.rotation, where);
    o.scale = ReadVec(j, "scale", o.scale, where);
    if (j.contains("collider")) o.collider = ReadCollider(j["collider"], where);
    if (j.contains("render")) o.render = ReadRender(j["render"], where);
    if (j.contains("children")) {
        if (!j["children"].is_array()) throw ParseError(where + ": children must be a list");
        for (const auto& c : j["children"])
            o.children.push_back(ReadObject(c, depth + 1, count, where));
    }
    return o;
}

std::string& Directory() {
    // Built on first use, so a call made during start-up of other static objects still finds it
    // constructed. Access is not locked.
    static std::string dir;
    return dir;
}

}  // namespace

// Walks the tree one name at a time: for House/Door it matches House at the top, then starts again
// at character 6 among its children. Among siblings of the same name the first wins, with no
// second try if the rest of the path is missing under it. The pointer refers into this map and
// lasts only while its object lists are unchanged.
const MapObject* MapData::Find(const std::string& path) const {
    const std::vector<MapObject>* level = &objects;
    const MapObject* found = nullptr;
    size_t start = 0;
    // Equality is allowed so that an empty path or a trailing slash still looks up an empty name.
    // ParseMap refuses empty names, so on a parsed map that gives null.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        for (const auto& o : *level) {
            if (o.name == part) {
                found = &o;
                break;
            }
        }
        if (!found) return nullptr;
        if (slash == std::string::npos) return found;
        level = &found->children;
        start = slash + 1;
    }
    return found;
}

// Accepts 1 to 64 ASCII letters, digits and underscores. Without slashes or dots, a name cannot
// lead LoadMapByName to another directory.
bool IsValidMapName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool ParseMap(const std::string& text, MapData* out, std::string* error) {
    try {
        json j = json::parse(text);
        if (!j.is_object()) throw ParseError("a map must be a JSON object");
        // Built in a local and moved out at the end, so a failed parse leaves the caller's map as
        // it was.
        MapData m;
        m.name = ReadString(j, "name", "", "map");
        if (m.name.empty()) throw ParseError("the map has no name");
        m.maxPlayers = ReadInt(j, "maxPlayers", 10, 1, kMaxPlayers, "map");
        m.sky = ReadVec(j, "sky", m.sky, "map");
        if (j.contains("settings")) {
            if (!j["settings"].is_object()) throw ParseError("settings must be an object");
            for (const auto& [key, value] : j["settings"].items()) {
                // A single number is stored as a list of one, so 5 and [5] read the same; an empty
                // list is accepted too.
                std::vector<float> numbers;
                const std::string what = "setting " + key;
                if (value.is_number()) {
                    numbers.push_back(ToFloat(value, what));
                } else if (value.is_array()) {
                    for (const auto& n : value) {
                        if (!n.is_number()) throw ParseError(what + " must be numbers");
                        numbers.push_back(ToFloat(n, what));
                    }
                } else {
                    throw ParseError("setting " + key + " must be numbers");
                }
                m.settings[key] = std::move(numbers);
            }
        }
        // The list must be present but may be empty.
        if (!j.contains("objects") || !j["objects"].is_array())
            throw ParseError("the map has no objects list");
        size_t count = 0;
        for (const auto& o : j["objects"]) m.objects.push_back(ReadObject(o, 0, &count, ""));
        *out = std::move(m);
        return true;
    } catch (const std::exception& e) {
        // Catches the JSON library's own exceptions as well as ParseError, so syntax errors are
        // reported the same way. The error pointer may be null.
        if (error) *error = e.what();
        return false;
    }
}

bool LoadMapFile(const std::string& path, MapData* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file gives empty text, which ParseMap refuses as invalid JSON.
    ss << in.rdbuf();
    std::string why;
    if (!ParseMap(ss.str(), out, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

void SetMapDirectory(std::string dir) {
    Directory() = std::move(dir);
}

std::string MapDirectory() {
    // The first source that is not empty wins: the directory set in code, then GAME_MAP_DIR, then
    // the assets folder under GAME_SOURCE_DIR, then a path relative to the working directory.
    // Setting an empty directory brings the environment back into play.
    if (!Directory().empty()) return Directory();
    if (const char* d = std::getenv("GAME_MAP_DIR"); d && *d) return d;
    if (const char* s = std::getenv("GAME_SOURCE_DIR"); s && *s)
        return std::string(s) + "/assets/maps";
    return "assets/maps";
}

bool LoadMapByName(const std::string& name, MapData* out, std::string* error) {
    if (!IsValidMapName(name)) {
        if (error) *error = "not a map name: \"" + name + "\"";
        return false;
    }
    return LoadMapFile(MapDirectory() + "/" + name + ".json", out, error);
}

}  // namespace physics
