/*
 * Turns parsed map data into live game objects and keeps a copy of the last map built. Load reads
 * a named map and hands it to Build, which stores the copy and then walks the top-level objects:
 * each is created, placed, given its renderer and collider, and followed by its children. The
 * stored copy is shared state that a runtime reset drops, so a pointer from Current holds only
 * until the next Build or reset.
 */
#include "platform/physics/map_loader.h"

#include <memory>

#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/engine/rendering.h"
#include "platform/engine/runtime.h"
#include "platform/physics/physics.h"

namespace engine {

namespace {

Vector3 V(physics::MapVec v) {
    return {v.x, v.y, v.z};
}

// The map lives in a function static, and the first call also registers the hook that frees it on
// reset. Later calls skip the registration, however many maps are built.
std::unique_ptr<physics::MapData>& CurrentMap() {
    static std::unique_ptr<physics::MapData> map;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        OnReset([] { map.reset(); });
    }
    return map;
}

MeshShape ShapeOf(const std::string& s) {
    if (s == "sphere") return MeshShape::Sphere;
    if (s == "capsule") return MeshShape::Capsule;
    if (s == "cylinder") return MeshShape::Cylinder;
    if (s == "plane") return MeshShape::Plane;
    if (s == "quad") return MeshShape::Quad;
    return MeshShape::Box;
}

// Needs o.collider to be set, which BuildObject checks first. The switch applies what differs by
// shape; the settings the four shapes share go through the base pointer afterwards.
void AddCollider(GameObject& go, const physics::MapObject& o) {
    const physics::MapCollider& c = *o.collider;
    PhysicsCollider* col = nullptr;
    switch (c.type) {
        case physics::ShapeType::Box: {
            auto* b = go.AddComponent<BoxCollider>();
            b->SetSize(V(c.size));
            b->SetCenter(V(c.center));
            col = b;
            break;
        }
        case physics::ShapeType::Sphere: {
            auto* s = go.AddComponent<SphereCollider>();
            s->SetRadius(c.radius);
            s->SetCenter(V(c.center));
            col = s;
            break;
        }
        case physics::ShapeType::Capsule: {
            auto* k = go.AddComponent<CapsuleCollider>();
            k->SetRadius(c.radius);
            k->SetHeight(c.height);
            k->SetDirection(c.direction);
            k->SetCenter(V(c.center));
            col = k;
            break;
        }
        case physics::ShapeType::Mesh: {
            auto* m = go.AddComponent<MeshCollider>();
            std::vector<Vector3> verts;
            for (const auto& v : c.vertices) verts.push_back(V(v));
            m->SetMesh(std::move(verts), c.indices);
            col = m;
            break;
        }
    }
    col->SetTrigger(c.trigger);
    col->SetMaterial(c.friction, c.bounciness);
    col->SetStatic(o.isStatic);
    if (!c.enabled) col->SetEnabled(false);
}

// Recurses depth first, so a parent exists and is placed before its children attach to it.
GameObject* BuildObject(const physics::MapObject& o, Transform* parent) {
    GameObject* go = GameObject::Create(o.name);
    go->SetTag(o.tag);
    // A negative index means an unknown layer name: the object is still built, on the default
    // layer, with a warning.
    const int layer = LayerMask::NameToLayer(o.layer);
    if (layer < 0) Log::Warning("Map object " + o.name + ": unknown layer " + o.layer);
    go->SetLayer(layer < 0 ? Layers::Default : layer);
    // With false the child does not hold on to its world pose; the local setters below place it
    // relative to the parent.
    if (parent) go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(V(o.position));
    go->transform().SetLocalRotation(Quaternion::Euler(V(o.rotation)));
    go->transform().SetLocalScale(V(o.scale));
    if (o.render) {
        auto* r = go->AddComponent<Renderer>();
        r->shape = ShapeOf(o.render->shape);
        r->size = V(o.render->size);
        r->material().name = o.render->material;
        r->material().color =
            Color(o.render->color[0], o.render->color[1], o.render->color[2], o.render->color[3]);
        if (!o.render->enabled) r->SetEnabled(false);
    }
    if (o.collider) AddCollider(*go, o);
    for (const auto& c : o.children) BuildObject(c, &go->transform());
    // Deactivate last, so children are made under an inactive parent only once.
    if (!o.active) go->SetActive(false);
    return go;
}

}  // namespace

std::vector<GameObject*> MapLoader::Build(const physics::MapData& map) {
    // Copied, so the caller's map may go away afterwards. Load relies on this, since its map is a
    // local.
    CurrentMap() = std::make_unique<physics::MapData>(map);
    std::vector<GameObject*> roots;
    for (const auto& o : map.objects) roots.push_back(BuildObject(o, nullptr));
    return roots;
}

bool MapLoader::Load(const std::string& mapName, std::vector<GameObject*>* roots) {
    physics::MapData map;
    std::string error;
    // A failed load returns before Build: the previous map stays current and roots is left
    // untouched.
    if (!physics::LoadMapByName(mapName, &map, &error)) {
        Log::Error("Map " + mapName + " not loaded: " + error);
        return false;
    }
    auto built = Build(map);
    if (roots) *roots = std::move(built);
    return true;
}

const physics::MapData* MapLoader::Current() {
    return CurrentMap().get();
}

}  // namespace engine
