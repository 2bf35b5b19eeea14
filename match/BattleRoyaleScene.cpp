/*
 * Turns the loaded map's root objects and settings into a battle royale scene and fills in the
 * GM_PUBG fields that depend on them. BuildBattleRoyale registers the weapon models, gathers the
 * boxes, then scales the stage delays and builds the zone from those same delays. The zone's
 * animator so gets one state per delay, named by the stage number that GM_PUBG later plays. Boxes
 * or a zone the map does not have are skipped.
 */
#include "match/BattleRoyaleScene.h"

#include <algorithm>
#include <cmath>

#include "match/GM_PUBG.h"
#include "match/ItemCreatorForPubg.h"
#include "match/MapScenes.h"
#include "match/WeaponSpawnPointParent.h"
#include "platform/anim/animator.h"
#include "platform/net/network_view.h"
#include "platform/physics/colliders.h"
#include "platform/physics/map_loader.h"
#include "player/ManageMap.h"
#include "player/WeaponCatalogue.h"
#include "player/WeaponModels.h"

namespace battleroyale {
namespace {

constexpr const char* kBoxParent = "WeaponSpawnPointParent";
constexpr const char* kZone = "Zone";
constexpr const char* kLobbyCameraPoint = "LobbyCameraPoint";
constexpr const char* kSafeZoneName = "Killer_Sphere";
constexpr int kZoneWallSegments = 96;
// In the zone's own units: at the last stage (a sixteenth of its size) still a tall wall.
constexpr float kZoneWallHeight = 1600, kZoneWallDepth = 20;
constexpr engine::Color kZoneWallColor{0.35f, 0.65f, 1.0f, 0.32f};

engine::GameObject* FindRoot(const std::vector<engine::GameObject*>& roots, const char* name) {
    for (engine::GameObject* go : roots)
        if (go->Name() == name) return go;
    return nullptr;
}

// Empty when no map is loaded or the key is absent, so callers check the length before indexing.
std::vector<float> Setting(const char* key) {
    const physics::MapData* map = engine::MapLoader::Current();
    if (!map) return {};
    auto it = map->settings.find(key);
    return it == map->settings.end() ? std::vector<float>{} : it->second;
}

// Low and high bound from the first two values; a shorter setting gives a default Vector2.
engine::Vector2 Range(const char* key) {
    const std::vector<float> v = Setting(key);
    return v.size() >= 2 ? engine::Vector2{v[0], v[1]} : engine::Vector2{};
}

// Stage k shrinks the zone from the size of stage k-1 (its full size before stage 0).
void AddZoneStages(engine::GameObject& zone, const std::vector<float>& delays) {
    const std::vector<float> scales = Setting("zoneStageScales");
    auto* animator = zone.AddComponent<anim::Animator>();
    float from = 1;
    for (size_t k = 0; k < delays.size(); ++k) {
        // A stage without a scale keeps the previous size, so each delay still has a state to
        // play.
        const float to = k < scales.size() ? scales[k] : from;
        // The shrink takes half the wait before the next stage, held between 0.5 and
        // kShrinkSeconds, so the zone normally rests before it moves again: a next delay of 10
        // gives 5 seconds, one of 60 gives the cap of 12. The last stage has no next delay and
        // takes 6.
        const float next = k + 1 < delays.size() ? delays[k + 1] : kShrinkSeconds;
        const float seconds = std::clamp(next * 0.5f, 0.5f, kShrinkSeconds);
        anim::AnimationClip clip;
        for (anim::AnimatedProperty p :
             {anim::AnimatedProperty::ScaleX, anim::AnimatedProperty::ScaleY,
              anim::AnimatedProperty::ScaleZ})
            clip.SetCurve("", p, anim::AnimationCurve::Linear(0, from, seconds, to));
        animator->AddState(std::to_string(k), clip);
        from = to;
    }
}

// The zone seen from anywhere: a translucent open tube on the zone's trigger sphere, tall
// enough to stand out at the last stage's size, with no lid to tint the sky.
void AddZoneWall(engine::GameObject& zone) {
    engine::GameObject* sphere = nullptr;
    for (engine::Transform* t : zone.transform().Children())
        if (t->gameObject().Name() == kSafeZoneName) sphere = &t->gameObject();
    auto* collider = sphere ? sphere->GetComponent<engine::SphereCollider>() : nullptr;
    const float radius = collider ? collider->Radius() : 240.0f;
    engine::GameObject* wall = engine::GameObject::Create("ZoneWall");
    // As a child of the zone the wall follows its centre and shrinks with the animated scale, so
    // it needs no animation of its own.
    wall->transform().SetParent(&zone.transform(), false);
    auto* r = wall->AddComponent<engine::Renderer>();
    r->shape = engine::MeshShape::Mesh;
    r->material().color = kZoneWallColor;
    for (int i = 0; i < kZoneWallSegments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kZoneWallSegments;
        const float x = radius * std::cos(a), z = radius * std::sin(a);
        r->vertices.push_back({x, -kZoneWallDepth, z});
        r->vertices.push_back({x, kZoneWallHeight, z});
    }
    const unsigned n = static_cast<unsigned>(r->vertices.size());
    // Vertices lie in bottom and top pairs, hence the step of 2. The modulo closes the ring: 96
    // segments make 192 vertices, and the last pair, i = 190, joins j = 0.
    for (unsigned i = 0; i < n; i += 2) {
        const unsigned j = (i + 2) % n;
        r->indices.insert(r->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
    }
}

}  // namespace

std::string WeaponModelName(int weaponId) {
    return "BoxWeapon_" + std::to_string(weaponId);
}

void RegisterWeaponModels() {
    const auto& catalogue = WeaponCatalogue();
    for (int id = 0; id < kWeaponClassCount; ++id) {
        const std::string name = WeaponModelName(id);
        // A later battle royale scene in the same run finds the names taken and keeps the earlier
        // templates.
        if (engine::Templates::Has(name)) continue;
        const WeaponEntry entry = catalogue[static_cast<size_t>(id)];
        // Captured by value, since the function is called after this loop turn has ended.
        engine::Templates::Register(name, [name, entry] {
            engine::GameObject* root = engine::GameObject::Create(name);
            // Lying on the box's lid, turned a little so its shape reads from above.
            engine::GameObject* model = engine::GameObject::Create("Model");
            model->transform().SetParent(&root->transform(), false);
            model->transform().SetLocalPosition({0, 0.32f, -0.25f});
            model->transform().SetLocalEulerAngles({0, 20, 90});
            BuildWeaponModel(model->transform(), entry.group, entry.rowName, 1.3f);
            return root;
        });
    }
}

void BuildBattleRoyale(const std::vector<engine::GameObject*>& roots, GM_PUBG& mode) {
    RegisterWeaponModels();
    if (engine::GameObject* parent = FindRoot(roots, kBoxParent)) {
        parent->AddComponent<net::NetworkView>()->SetViewID(
            MapScenes::kWeaponSpawnPointParentViewId);
        auto* boxes = parent->AddComponent<WeaponSpawnPointParent>();
        for (int id = 0; id < kWeaponClassCount; ++id)
            boxes->m_Weapons.push_back(WeaponModelName(id));
        // The order of the children becomes the box index that GM_PUBG draws from a shared seed,
        // so it has to be the same on every client.
        for (engine::Transform* t : parent->transform().Children())
            mode.m_WeaponSpawnPoints.push_back(t->gameObject().AddComponent<ItemCreatorForPubg>());
    }
    mode.m_TimeForSphereResize = Setting("zoneStageDelays");
    // Scaled before AddZoneStages reads them, so the shrink lengths and the mode's timers follow
    // the same pace.
    for (float& d : mode.m_TimeForSphereResize) d *= GM_PUBG::s_ZonePace;
    mode.m_XRanomPosForSphere = Range("zoneCentreX");
    mode.m_ZRanomPosForSphere = Range("zoneCentreZ");
    if (engine::GameObject* zone = FindRoot(roots, kZone)) {
        mode.m_Sphere = zone;
        AddZoneStages(*zone, mode.m_TimeForSphereResize);
        AddZoneWall(*zone);
    }
    mode.m_LobbyCamera = FindRoot(roots, kLobbyCameraPoint);
    mode.m_MiniMapManager = ManageMap::ForCurrentScene();
}

}  // namespace battleroyale
