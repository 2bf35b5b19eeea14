// Every map scene holds what the match code looks up, so every mode plays on every map.
#include <set>

#include "match/GM_CTF.h"
#include "match/GM_DM.h"
#include "match/GM_PUBG.h"
#include "match/GM_Psycho.h"
#include "match/GM_TDM.h"
#include "match/MatchMakerController.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

// Loads the map scenes one after another and checks that what match code looks up by name, tag or
// view id is there, and that the modes draw spawn points from the right markers. The scenes are
// loaded directly through the SceneManager, without entering a room, and one step runs before the
// lookups. The singletons and the pointers gathered by ChildrenOf belong to the scene just loaded,
// so the loops fetch them again for the next map.
class MapScenesTest : public MatchTest {};

// A marker that is not in the scene gives the same empty set as one without children, so callers
// must check for emptiness before they rely on the result. The pointers are borrowed from the
// active scene and must not be kept across a load.
std::set<engine::Transform*> ChildrenOf(const char* marker) {
    engine::GameObject* go = engine::GameObject::Find(marker);
    if (!go) return {};
    const auto& c = go->transform().Children();
    return {c.begin(), c.end()};
}

TEST_F(MapScenesTest, TheRoomMapsAreTheFourteenMapsAndTheBattleRoyaleMap) {
    EXPECT_TRUE(MapScenes::IsRoomMapScene("Oasis"));
    EXPECT_TRUE(MapScenes::IsRoomMapScene("Cargoship"));
    EXPECT_TRUE(MapScenes::IsRoomMapScene("Rizaza"));
    // The match is exact: "oasis" in lower case is refused although "Oasis" is a map, and so is
    // the empty name.
    for (const char* other : {"Tutorial", "MainMenu", "RoomBrowser", "Shop", "oasis", ""})
        EXPECT_FALSE(MapScenes::IsRoomMapScene(other)) << other;
    for (const std::string& name : MapScenes::Names())
        EXPECT_TRUE(engine::SceneManager::Has(name)) << name;
}

TEST_F(MapScenesTest, EveryMapHasTheModeObjectsMatchMakerSpawnPointsAndFlags) {
    for (const std::string& name : MapScenes::Names()) {
        SCOPED_TRACE(name);
        engine::SceneManager::LoadScene(name);
        Step();
        ASSERT_EQ(Scene(), name);

        engine::GameObject* gm = engine::GameObject::Find(MapScenes::kGameModeObject);
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(gm->GetComponent<net::NetworkView>(), nullptr);
        EXPECT_EQ(gm->GetComponent<net::NetworkView>()->viewID(), MapScenes::kGameModeViewId);
        // The instance must be the component on this map's object; a pointer left over from the
        // map before would fail here.
        ASSERT_EQ(GameModeManager::Instance, gm->GetComponent<GameModeManager>());
        // Rooms carry the mode as a plain int, so the numbers 0 to 4 must line up with the enum:
        // the mode fetched for t has to report t itself.
        for (int t = 0; t < 5; ++t) {
            GameMode* mode = GameModeManager::Instance->GetGamemode(static_cast<GameType>(t));
            ASSERT_NE(mode, nullptr);
            EXPECT_EQ(static_cast<int>(mode->GetGamemodeType()), t);
            EXPECT_EQ(&mode->gameObject(), gm);
        }
        EXPECT_EQ(GameModeManager::CurrentGamemode(), nullptr) << "no room, no mode";

        ASSERT_NE(MatchMakerController::_Instance, nullptr);
        const auto* mmView =
            MatchMakerController::_Instance->gameObject().GetComponent<net::NetworkView>();
        ASSERT_NE(mmView, nullptr);
        EXPECT_EQ(mmView->viewID(), MapScenes::kMatchMakerViewId);
        // RPCs are addressed by view id, so the id must resolve to this very component and not to
        // a view of the previous map.
        EXPECT_EQ(net::Network::FindView(MapScenes::kMatchMakerViewId), mmView);

        // The network view sits on the flag below the base, not on the base, so each base name is
        // paired with the id of its flag.
        for (auto [base, id] : {std::pair{MapScenes::kRedFlagBase, MapScenes::kRedFlagViewId},
                                std::pair{MapScenes::kBlueFlagBase, MapScenes::kBlueFlagViewId}}) {
            engine::GameObject* b = engine::GameObject::Find(base);
            ASSERT_NE(b, nullptr) << base;
            EXPECT_EQ(b->Tag(), "Pod");
            engine::Transform* flag = b->transform().Find(MapScenes::kFlag);
            ASSERT_NE(flag, nullptr);
            ASSERT_NE(flag->gameObject().GetComponent<net::NetworkView>(), nullptr);
            EXPECT_EQ(flag->gameObject().GetComponent<net::NetworkView>()->viewID(), id);
        }
        EXPECT_EQ(GameMode::FindFlagsOfMapBases().size(), 2u);
    }
}

// Sides draw from their own points; "None" in a team mode draws red; the free-for-all
// modes draw from the shared points whatever the side.
TEST_F(MapScenesTest, SpawnPointsPerModeAndSideOnEveryMap) {
    for (const std::string& name : MapScenes::Names()) {
        SCOPED_TRACE(name);
        engine::SceneManager::LoadScene(name);
        Step();
        const auto red = ChildrenOf(MapScenes::kRedSpawnPoints);
        const auto blue = ChildrenOf(MapScenes::kBlueSpawnPoints);
        const auto all = ChildrenOf(MapScenes::kSpawnPoints);
        ASSERT_FALSE(red.empty());
        ASSERT_FALSE(blue.empty());
        ASSERT_FALSE(all.empty());
        GameModeManager* m = GameModeManager::Instance;
        struct Case {
            GameType mode;
            Team team;
            const std::set<engine::Transform*>* pool;
        };
        const std::vector<Case> cases = {
            {GameType::Flags, Team::Red, &red},       {GameType::Flags, Team::Blue, &blue},
            {GameType::Flags, Team::None, &red},      {GameType::TeamFight, Team::Red, &red},
            {GameType::TeamFight, Team::Blue, &blue}, {GameType::TeamFight, Team::None, &red},
            {GameType::Deathmatch, Team::Red, &all},  {GameType::Deathmatch, Team::Blue, &all},
            {GameType::Rambo, Team::None, &all},      {GameType::Rambo, Team::Blue, &all},
            {GameType::PUBG, Team::None, &all},
        };
        for (const Case& c : cases) {
            std::set<engine::Transform*> drawn;
            // Forty draws make the size check below dependable: with two equally likely points,
            // all forty would agree with a chance of 2 * 0.5^40, about 2 in a trillion. A pool
            // needs at least two points to pass.
            for (int i = 0; i < 40; ++i) {
                engine::Transform* p = m->GetGamemode(c.mode)->GetSpawnPoint(c.team);
                ASSERT_TRUE(c.pool->count(p)) << int(c.mode) << "/" << int(c.team);
                drawn.insert(p);
            }
            EXPECT_GT(drawn.size(), 1u) << "a random element, not always the same";
        }
    }
}

TEST_F(MapScenesTest, TheBattleRoyaleMapGivesItsModeTheAirSpawnPoints) {
    engine::SceneManager::LoadScene("Rizaza");
    Step();
    auto* pubg = static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    // Equal sizes alone would also hold at 0 and 0, so the next check rules out a missing or
    // childless marker.
    EXPECT_EQ(pubg->AirSpawnPoints.size(), ChildrenOf(MapScenes::kAirSpawnPoints).size());
    EXPECT_FALSE(pubg->AirSpawnPoints.empty());
}

}  // namespace
}  // namespace matchtest
