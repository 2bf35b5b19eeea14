/*
 * Turns a map name into a playable scene. Registration gives the scene manager one builder per map
 * name; the builder loads the map file and hangs the match objects on the root objects it gets
 * back, looking them up by name. The game modes are created first, because the spawn lists found
 * afterwards are stored in them. A marker that is not found leaves the scene without that feature,
 * while a failed map load ends the build. View ids are constants or are counted in child order, so
 * clients that build the same map get the same ids.
 */
#include "match/MapScenes.h"

#include <vector>

#include "core/GameProps.h"
#include "match/BattleRoyaleScene.h"
#include "match/DecalIcon.h"
#include "match/GM_CTF.h"
#include "match/GM_DM.h"
#include "match/GM_PUBG.h"
#include "match/GM_Psycho.h"
#include "match/GM_TDM.h"
#include "match/GameModeManager.h"
#include "match/LobbyCanvasScene.h"
#include "match/MatchMakerController.h"
#include "match/PickupAmmo.h"
#include "match/PickupArmor.h"
#include "match/PickupEffects.h"
#include "match/PickupFlag.h"
#include "match/PickupHealth.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/net/network_view.h"
#include "platform/physics/map_loader.h"

namespace {

std::array<std::string, MapScenes::kSceneCount> MakeNames() {
    std::array<std::string, MapScenes::kSceneCount> names;
    // kSceneCount must stay one above GameProps::kMapCount, since the battle-royale name goes into
    // the slot after the last map. A larger map count would write past the array; a smaller one
    // would leave empty names, and IsRoomMapScene would then accept an empty string.
    for (int i = 0; i < GameProps::kMapCount; ++i)
        names[static_cast<size_t>(i)] = GameProps::m_MapNames[static_cast<size_t>(i)];
    names[GameProps::kMapCount] = std::string(MapScenes::kBattleRoyaleMap);
    return names;
}

// Looks at the roots only, not at their children, and the first match wins when two roots share a
// name.
engine::GameObject* FindRoot(const std::vector<engine::GameObject*>& roots, const char* name) {
    for (engine::GameObject* go : roots)
        if (go->Name() == name) return go;
    return nullptr;
}

// The marker's children in order; an empty list (and a log line) when the map has none.
std::vector<engine::Transform*> Points(const std::vector<engine::GameObject*>& roots,
                                       const char* marker, const std::string& mapName) {
    std::vector<engine::Transform*> points;
    if (engine::GameObject* go = FindRoot(roots, marker)) {
        points = go->transform().Children();
    }
    if (points.empty()) engine::Log::Warning("Map " + mapName + " has no " + marker);
    return points;
}

// The source makes no sound when the scene starts and is fully positional, so its volume depends
// on where the listener stands.
audio::AudioSource* Sound(engine::GameObject& go, const char* clip) {
    auto* source = go.AddComponent<audio::AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 1;
    source->clip = audio::AudioClips::Get(clip);
    return source;
}

// A box of the mesh: 8 corners, 12 triangles.
void AddBox(engine::Renderer& r, engine::Vector3 lo, engine::Vector3 hi) {
    // Indices count from the vertices already present, so several shapes can share one mesh. The
    // bits of i choose the corner: 1 is x, 2 is y, 4 is z. Corner 5 (4 + 1) is therefore hi.x,
    // lo.y, hi.z.
    const auto first = static_cast<unsigned>(r.vertices.size());
    for (int i = 0; i < 8; ++i)
        r.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // Each run of six indices is one face, beginning with the lo.z face (corners 0 to 3). All the
    // triangles wind the same way seen from outside; swapping two indices in one would turn it to
    // face inward.
    for (unsigned q : {0u, 1u, 3u, 0u, 3u, 2u, 4u, 6u, 7u, 4u, 7u, 5u, 0u, 4u, 5u, 0u, 5u, 1u,
                       2u, 3u, 7u, 2u, 7u, 6u, 0u, 2u, 6u, 0u, 6u, 4u, 1u, 5u, 7u, 1u, 7u, 3u})
        r.indices.push_back(first + q);
}

// The map gives a flag a plain slab; it is drawn as a flag instead, on its collider's
// outline: a thin pole 2.2 high with a pennant from its upper part out to the tip, in the
// flag's colour.
void ShapeFlag(engine::Renderer& r) {
    // The box and the cloth are appended, so the slab's own vertices and indices have to go first
    // or they would still be drawn.
    r.shape = engine::MeshShape::Mesh;
    r.vertices.clear();
    r.indices.clear();
    AddBox(r, {-0.04f, 0, -0.04f}, {0.04f, 2.3f, 0.04f});
    // The cloth: a thin wedge, so it shows from both sides and edge-on.
    const auto first = static_cast<unsigned>(r.vertices.size());
    const float t = 0.02f;
    // The first pass adds vertices 0 to 2 and the second 3 to 5, each in the order lower pole
    // corner, tip, upper pole corner. Vertex n + 3 therefore lies straight behind vertex n, which
    // the index list below relies on.
    for (float z : {-t, t}) {
        r.vertices.push_back({0.04f, 1.4f, z});
        r.vertices.push_back({1.1f, 1.8f, z});
        r.vertices.push_back({0.04f, 2.2f, z});
    }
    // The first two triangles are the two sides of the cloth, wound oppositely so that each faces
    // outward. The other six close the lower edge, the upper edge and the pole side, two triangles
    // apiece.
    for (unsigned q : {0u, 2u, 1u, 3u, 4u, 5u, 0u, 1u, 4u, 0u, 4u, 3u,
                       1u, 2u, 5u, 1u, 5u, 4u, 2u, 0u, 3u, 2u, 3u, 5u})
        r.indices.push_back(first + q);
}

// The base must be a root and the flag must be found under it. If either is missing, the map plays
// on without this side's flag and only a warning tells of it.
void AddFlag(const std::vector<engine::GameObject*>& roots, const char* base, int viewId, Team team,
             const std::string& mapName) {
    engine::GameObject* go = FindRoot(roots, base);
    engine::Transform* flag = go ? go->transform().Find(MapScenes::kFlag) : nullptr;
    if (!flag) {
        engine::Log::Warning("Map " + mapName + " has no " + base + "/" + MapScenes::kFlag);
        return;
    }
    engine::GameObject& f = flag->gameObject();
    if (auto* look = f.GetComponent<engine::Renderer>()) ShapeFlag(*look);
    f.AddComponent<net::NetworkView>()->SetViewID(viewId);
    Sound(f, "FlagPickup");
    auto* icon = f.AddComponent<DecalIcon>();
    // A pennant in the side's colour (the HUD's team colours).
    icon->Icon = team == Team::Red ? "PennantRed" : "PennantBlue";
    icon->Color = team == Team::Red ? engine::Color{0.86f, 0.25f, 0.22f, 1}
                                    : engine::Color{0.22f, 0.47f, 0.90f, 1};
    icon->Offset = {0, 2.8f, 0};
    // The icon is set up completely but starts hidden; it shows only once something enables it.
    icon->SetEnabled(false);
    auto* pickup = f.AddComponent<PickupFlag>();
    pickup->Team = team;
    pickup->m_FlagCaptureEffect = PickupEffects::kFlagCapture;
}

// The boxes under the map's "Pickups", in order, on consecutive scene views.
void AddPickups(const std::vector<engine::GameObject*>& roots) {
    engine::GameObject* parent = FindRoot(roots, MapScenes::kPickups);
    if (!parent) return;
    // The id moves on only for a recognised box. Children PickupAmmo, Crate, PickupHealth would
    // get 20, none and 21. Reordering the boxes in a map changes their ids, so clients need the
    // same map file to agree.
    int viewId = MapScenes::kFirstPickupViewId;
    for (engine::Transform* t : parent->transform().Children()) {
        engine::GameObject& go = t->gameObject();
        TimedPickup* pickup = nullptr;
        if (go.Name() == "PickupAmmo") pickup = go.AddComponent<PickupAmmo>();
        if (go.Name() == "PickupArmor") pickup = go.AddComponent<PickupArmor>();
        if (go.Name() == "PickupHealth") pickup = go.AddComponent<PickupHealth>();
        if (!pickup) continue;
        go.AddComponent<net::NetworkView>()->SetViewID(viewId++);
        pickup->PS_PickUp = PickupEffects::kPickUp;
        Sound(go, "Pickup");
    }
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<std::string, MapScenes::kSceneCount>& MapScenes::Names() {
    static const std::array<std::string, kSceneCount> names = MakeNames();
    return names;
}

bool MapScenes::IsRoomMapScene(std::string_view name) {
    for (const std::string& n : Names())
        if (n == name) return true;
    return false;
}

void MapScenes::Register() {
    PickupEffects::Register();
    // The builder runs long after this loop, so it captures its own copy of the name. The Has
    // check lets a repeated call pass over scenes that are already known.
    for (const std::string& name : Names())
        if (!engine::SceneManager::Has(name))
            engine::SceneManager::Register(name, [name] { Build(name); });
}

void MapScenes::Build(const std::string& mapName) {
    std::vector<engine::GameObject*> roots;
    if (!engine::MapLoader::Load(mapName, &roots)) return;

    // The modes sit in GameType order, the manager after them.
    engine::GameObject* gm = engine::GameObject::Create(kGameModeObject);
    gm->AddComponent<net::NetworkView>()->SetViewID(kGameModeViewId);
    auto* ctf = gm->AddComponent<GM_CTF>();
    auto* dm = gm->AddComponent<GM_DM>();
    auto* tdm = gm->AddComponent<GM_TDM>();
    auto* psycho = gm->AddComponent<GM_Psycho>();
    auto* pubg = gm->AddComponent<GM_PUBG>();
    gm->AddComponent<GameModeManager>();

    const std::vector<engine::Transform*> red = Points(roots, kRedSpawnPoints, mapName);
    const std::vector<engine::Transform*> blue = Points(roots, kBlueSpawnPoints, mapName);
    const std::vector<engine::Transform*> all = Points(roots, kSpawnPoints, mapName);
    // The room's mode is not consulted here, so all five modes get their points: the two
    // side-based ones share the red and blue lists, the other three the common list.
    ctf->RedSpawnPoint = tdm->RedSpawnPoint = red;
    ctf->BlueSpawnPoint = tdm->BlueSpawnPoint = blue;
    dm->SpawnPoints = psycho->SpawnPoints = pubg->SpawnPoints = all;
    // Air spawn points are looked up for this map alone; asking on the others would log a warning
    // for a marker they need not have.
    if (mapName == kBattleRoyaleMap) {
        pubg->AirSpawnPoints = Points(roots, kAirSpawnPoints, mapName);
        battleroyale::BuildBattleRoyale(roots, *pubg);
    }

    AddFlag(roots, kRedFlagBase, kRedFlagViewId, Team::Red, mapName);
    AddFlag(roots, kBlueFlagBase, kBlueFlagViewId, Team::Blue, mapName);
    AddPickups(roots);

    engine::GameObject* mm = engine::GameObject::Create(kMatchMakerObject);
    mm->AddComponent<net::NetworkView>()->SetViewID(kMatchMakerViewId);
    mm->AddComponent<MatchMakerController>();

    BuildLobbyCanvas();
}
