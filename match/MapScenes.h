#pragma once
// The map scenes: each is built from its map file (assets/maps) plus the objects the match
// code looks up: the game-mode object with its network view, the match maker, the spawn
// points of every mode and side, the two flags on their bases and the map's pickups.
#include <array>
#include <string>
#include <string_view>

class MapScenes {
public:
    MapScenes() = delete;

    // The scenes a room may name in "MN": the fourteen maps and the battle-royale map.
    static constexpr std::string_view kBattleRoyaleMap = "Rizaza";
    static constexpr int kSceneCount = 15;
    static const std::array<std::string, kSceneCount>& Names();
    static bool IsRoomMapScene(std::string_view name);

    // Registers every map scene that is not registered yet.
    static void Register();
    // Builds one map scene's objects into the scene being loaded.
    static void Build(const std::string& mapName);

    // Scene network views: the same id on every client. 1..999 belong to scenes.
    static constexpr int kGameModeViewId = 1;
    static constexpr int kMatchMakerViewId = 2;
    // Reserved for the in-match lobby canvas and the battle royale's box parent.
    static constexpr int kLobbyCanvasViewId = 3;
    static constexpr int kWeaponSpawnPointParentViewId = 4;
    static constexpr int kRedFlagViewId = 10;
    static constexpr int kBlueFlagViewId = 11;
    // Reserved: the pickups take consecutive ids from here.
    static constexpr int kFirstPickupViewId = 20;

    // Object names the match code finds.
    static constexpr const char* kGameModeObject = "GameMode";
    static constexpr const char* kMatchMakerObject = "MatchMaker";
    static constexpr const char* kRedSpawnPoints = "RedSpawnPoints";
    static constexpr const char* kBlueSpawnPoints = "BlueSpawnPoints";
    static constexpr const char* kSpawnPoints = "SpawnPoints";
    static constexpr const char* kAirSpawnPoints = "AirSpawnPoints";
    static constexpr const char* kRedFlagBase = "RedFlagBase";
    static constexpr const char* kBlueFlagBase = "BlueFlagBase";
    static constexpr const char* kFlag = "Flag";
    static constexpr const char* kPickups = "Pickups";
};
