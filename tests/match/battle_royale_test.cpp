// The battle royale on its map: the lobby clock, the start of the fight, the seeded box
// layout, the zone stages and the end with the last survivor (or nobody).
#include <nlohmann/json.hpp>

#include <set>

#include "core/InventoryController.h"
#include "core/TableParsers.h"
#include "match/GM_PUBG.h"
#include "match/ItemCreatorForPubg.h"
#include "match/WeaponSpawnPointParent.h"
#include "platform/anim/animator.h"
#include "platform/script/events.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

using engine::Log;
using engine::LogLevel;

constexpr int kPUBG = 4;

class BattleRoyale : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // Rows with clip and reserve sizes the layout reads; id 7 a knife without a clip.
        InventoryController::m_Weapons.assign(47, Weapon{});
        for (size_t i = 0; i < InventoryController::m_Weapons.size(); ++i) {
            InventoryController::m_Weapons[i].m_BulltersInClip = 10 + int(i);
            InventoryController::m_Weapons[i].m_AllBullets = 100 + 10 * int(i);
        }
        InventoryController::m_Weapons[7].m_BulltersInClip = 0;
        InventoryController::m_Weapons[7].m_AllBullets = 0;
    }
    GM_PUBG* Mode() const {
        return static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    }
    // The game client hosts the battle royale; its lobby spawns the own player a second
    // later, which sets the mode up.
    GM_PUBG* HostRoyale(float lobby = 45) {
        Host("Rizaza", kPUBG, lobby, false, true);
        GM_PUBG* mode = Mode();
        EXPECT_EQ(GameModeManager::CurrentGamemode(), mode);
        EXPECT_TRUE(
            StepUntil([] { return !engine::Object::FindObjectsOfType<NetPlayer>().empty(); }));
        Step();
        return mode;
    }
    // A peer in the room with a player of its own.
    net::ScriptedPeer& Fighter(const std::string& nick) {
        net::ScriptedPeer& p = PeerJoin(nick);
        const int id = p.Net().Instantiate("NetPlayer", {}, {});
        EXPECT_TRUE(StepUntil([&] { return net::Network::FindView(id) != nullptr; }));
        return p;
    }
    // Steps on until `seconds` have passed since "ST".
    void StepToLobbyTime(const GM_PUBG& mode, float seconds) {
        float t = 0;
        mode.HasLobbyTimePassed(t);
        if (seconds > t) world.StepSeconds(seconds - t);
    }
    static std::vector<int> Contents(const GM_PUBG& mode) {
        std::vector<int> out;
        for (const ItemCreatorForPubg* box : mode.m_WeaponSpawnPoints) {
            out.push_back(box->m_CurrentWeaponID);
            out.push_back(box->m_AllAmmoCount);
            out.push_back(box->m_AllAmmoInClip);
        }
        return out;
    }
    static int Filled(const GM_PUBG& mode) {
        int n = 0;
        for (const ItemCreatorForPubg* box : mode.m_WeaponSpawnPoints)
            n += box->m_CurrentWeaponID >= 0 ? 1 : 0;
        return n;
    }
};

TEST_F(BattleRoyale, TheMapHoldsBoxesZoneAndStagesForTheMode) {
    GM_PUBG* mode = HostRoyale();
    EXPECT_EQ(mode->m_WeaponSpawnPoints.size(), 70u);
    ASSERT_NE(mode->m_Sphere, nullptr);
    auto* animator = mode->m_Sphere->GetComponent<anim::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_FALSE(mode->m_TimeForSphereResize.empty());
    for (size_t k = 0; k < mode->m_TimeForSphereResize.size(); ++k)
        EXPECT_TRUE(animator->HasState(std::to_string(k)));
    EXPECT_FALSE(mode->AirSpawnPoints.empty());
    EXPECT_NE(mode->m_MiniMapManager, nullptr);
    // The zone shows as a translucent wall that shrinks with it.
    engine::Transform* wall = mode->m_Sphere->transform().Find("ZoneWall");
    ASSERT_NE(wall, nullptr);
    auto* look = wall->gameObject().GetComponent<engine::Renderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->indices.empty());
    EXPECT_LT(look->material().color.a, 1.0f);
    ItemCreatorForPubg* box = mode->m_WeaponSpawnPoints[5];
    EXPECT_EQ(box->gameObject().Tag(), ItemCreatorForPubg::kTag);
    EXPECT_EQ(box->BoxNumber(), 5);
    ASSERT_NE(box->m_Owner, nullptr);
    EXPECT_EQ(box->m_Owner->networkView()->viewID(), MapScenes::kWeaponSpawnPointParentViewId);
}

TEST_F(BattleRoyale, TheSetUpStampsTheRoundAndTheMasterSendsOneBufferedLayout) {
    GM_PUBG* mode = HostRoyale();
    EXPECT_FLOAT_EQ(GM_PUBG::TotalRoundTime, 45);
    EXPECT_TRUE(mode->HasRoundStarted());
    const int filled = Filled(*mode);
    EXPECT_GE(filled, GM_PUBG::kMinFilledBoxes);
    EXPECT_LE(filled, GM_PUBG::kMaxFilledBoxes);
    for (const ItemCreatorForPubg* box : mode->m_WeaponSpawnPoints) {
        EXPECT_NE(box->m_CurrentWeaponID, GM_PUBG::kWeaponNeverInBox);
        // A filled box shows its model as its one child; an empty one nothing.
        EXPECT_EQ(box->transform().ChildCount(), box->m_CurrentWeaponID >= 0 ? 1 : 0);
    }
    const engine::Vector3 centre = mode->m_Sphere->transform().LocalPosition();
    EXPECT_GE(centre.x, mode->m_XRanomPosForSphere.x);
    EXPECT_LE(centre.x, mode->m_XRanomPosForSphere.y);

    // A late joiner gets the same layout from the buffer.
    net::ScriptedPeer& late = PeerJoin("Late");
    ASSERT_TRUE(StepUntil([&] { return !late.Calls("TranslateSphere").empty(); }));
    EXPECT_EQ(late.Calls("TranslateSphere").size(), 1u);

    // A second layout (a cheat, or a master hand-over) changes nothing.
    const std::vector<int> before = Contents(*mode);
    late.Net().Rpc(MapScenes::kGameModeViewId, "TranslateSphere", net::RpcTarget::All,
                   {net::Value(1.0f), net::Value(2.0f), net::Value(int32_t(7))});
    SyncFrom(late);
    mode->TranslateSphere(1, 2, 7);
    EXPECT_EQ(Contents(*mode), before);
    EXPECT_NE(mode->m_Sphere->transform().LocalPosition().x, 1.0f);
}

TEST_F(BattleRoyale, OneSeedGivesOneLayoutAndLeavesTheSharedGeneratorAlone) {
    GM_PUBG* a = HostRoyale();
    std::set<int> seedsSeen;
    for (int seed : {0, 1, 999}) {
        engine::RandomGenerator r1(seed), r2(seed);
        EXPECT_EQ(GM_PUBG::DrawBoxes(r1, 70), GM_PUBG::DrawBoxes(r2, 70));
        seedsSeen.insert(static_cast<int>(GM_PUBG::DrawBoxes(r1, 70).size()));
    }
    EXPECT_GT(seedsSeen.size(), 1u) << "the count varies with the seed";

    // The box layout of one seed, laid on a fresh scene twice, is the same; the shared
    // generator draws the same next number whether a layout ran or not.
    engine::Random::InitState(5);
    const int next = engine::Random::Range(0, 1 << 30);
    const std::vector<int> first = Contents(*a);
    engine::SceneManager::LoadScene("Rizaza");
    Step(2);
    engine::Random::InitState(5);
    Mode()->TranslateSphere(0, 0, 417);
    EXPECT_EQ(engine::Random::Range(0, 1 << 30), next);
    const std::vector<int> second = Contents(*Mode());
    engine::SceneManager::LoadScene("Rizaza");
    Step(2);
    Mode()->TranslateSphere(0, 0, 417);
    EXPECT_EQ(Contents(*Mode()), second);
    EXPECT_NE(first, second) << "another seed, another layout";
}

TEST_F(BattleRoyale, LayoutDrawsStayInRange) {
    struct Case {
        int boxes, weapons;
    };
    for (Case c : {Case{70, 47}, Case{10, 47}, Case{0, 47}, Case{63, 9}, Case{63, 0}}) {
        for (int seed = 0; seed < 40; ++seed) {
            engine::RandomGenerator r(seed);
            const std::vector<int> drawn = GM_PUBG::DrawBoxes(r, c.boxes);
            const std::set<int> distinct(drawn.begin(), drawn.end());
            EXPECT_EQ(distinct.size(), drawn.size());
            EXPECT_LE(int(drawn.size()), std::min(c.boxes, GM_PUBG::kMaxFilledBoxes));
            EXPECT_GE(int(drawn.size()), std::min(c.boxes, GM_PUBG::kMinFilledBoxes));
            for (int b : drawn) EXPECT_TRUE(b >= 0 && b < c.boxes);
            for (int i = 0; i < 20; ++i) {
                const int id = GM_PUBG::DrawWeapon(r, c.weapons);
                EXPECT_NE(id, GM_PUBG::kWeaponNeverInBox);
                EXPECT_LT(id, c.weapons);
                if (c.weapons > GM_PUBG::kWeaponNeverInBox + 1) {
                    EXPECT_GE(id, 0);
                }
            }
        }
    }
}

TEST_F(BattleRoyale, AmmunitionComesFromTheRowsRangesAndEmptyRangesGiveTheirLowerEnd) {
    GM_PUBG* mode = HostRoyale();
    ItemCreatorForPubg* box = mode->m_WeaponSpawnPoints[0];
    engine::RandomGenerator r(3);
    for (int i = 0; i < 30; ++i) {
        box->SpawnWeapon(12, r);
        EXPECT_GE(box->m_AllAmmoCount, 22);
        EXPECT_LT(box->m_AllAmmoCount, 220);
        EXPECT_GE(box->m_AllAmmoInClip, 1);
        EXPECT_LT(box->m_AllAmmoInClip, 22);
    }
    box->SpawnWeapon(7, r);  // no clip, no reserve
    EXPECT_EQ(box->m_AllAmmoCount, 0);
    EXPECT_EQ(box->m_AllAmmoInClip, 1);
    InventoryController::m_Weapons[3].m_BulltersInClip = 50;
    InventoryController::m_Weapons[3].m_AllBullets = 20;  // reversed
    box->SpawnWeapon(3, r);
    EXPECT_EQ(box->m_AllAmmoCount, 50);
}

TEST_F(BattleRoyale, LobbyClockWithoutAStampOrWithANegativeOneIsZero) {
    GM_PUBG* mode = HostRoyale();
    for (double st : {-1.0, -5.0}) {
        Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(st)}});
        float t = 123;
        EXPECT_FALSE(mode->HasLobbyTimePassed(t));
        EXPECT_EQ(t, 0);
    }
    Game().SetRoomProperties({{RoomProperty::StartTime, net::Value(net::Network::Time())}});
    world.StepSeconds(20.0f);
    float t = 0;
    EXPECT_FALSE(mode->HasLobbyTimePassed(t));
    EXPECT_NEAR(t, 20, 0.1);
    world.StepSeconds(25.0f);
    EXPECT_TRUE(mode->HasLobbyTimePassed(t));
}

TEST_F(BattleRoyale, TheRoomClosesFifteenSecondsBeforeTheLobbyEnds) {
    GM_PUBG* mode = HostRoyale();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    (void)bob;
    StepToLobbyTime(*mode, 29.5f);
    EXPECT_FALSE(mode->IsRoomClosed);
    EXPECT_TRUE(net::Network::CurrentRoom()->isOpen);
    StepToLobbyTime(*mode, 30.1f);
    EXPECT_TRUE(mode->IsRoomClosed);
    EXPECT_FALSE(net::Network::CurrentRoom()->isOpen);
    EXPECT_FALSE(mode->HasMatchStarted);
}

TEST_F(BattleRoyale, TheZoneStagesPlayOnScheduleAndAStrayStageIsRefused) {
    GM_PUBG* mode = HostRoyale();
    net::ScriptedPeer& bob = Fighter("Bob");
    mode->m_TimeForSphereResize = {60, 45, 30};
    auto* animator = mode->m_Sphere->GetComponent<anim::Animator>();
    EXPECT_FLOAT_EQ(mode->GetSphereTimePassed(), 45 + 60);
    StepToLobbyTime(*mode, 45.1f);
    ASSERT_TRUE(mode->HasMatchStarted);
    EXPECT_EQ(GameProps::m_EnoughPlayer, 1);
    EXPECT_EQ(mode->PlayerCountOnMatchStart, 2);
    // Stray stages from a peer: ahead of the next, out of the list, or from no master.
    for (int stray : {1, 2, 200}) {
        bob.Net().Rpc(MapScenes::kGameModeViewId, "StartResizing", net::RpcTarget::All,
                      {net::Value(uint8_t(stray))});
        SyncFrom(bob);
        mode->StartResizing(uint8_t(stray));
    }
    EXPECT_EQ(mode->KillerSphereStage, 1);
    world.StepSeconds(59.5f);
    EXPECT_EQ(mode->KillerSphereStage, 1);
    world.StepSeconds(1.0f);
    EXPECT_EQ(mode->KillerSphereStage, 2);
    EXPECT_EQ(animator->CurrentStateName(), "0");
    EXPECT_FLOAT_EQ(mode->GetSphereTimePassed(), 45 + 60 + 45);
    world.StepSeconds(45.0f);
    EXPECT_EQ(animator->CurrentStateName(), "1");
    world.StepSeconds(30.0f);
    EXPECT_EQ(animator->CurrentStateName(), "2");
    EXPECT_EQ(mode->KillerSphereStage, 4);
    EXPECT_FALSE(mode->IsInvoking("CallResizing"));
    mode->StartResizing(3);  // past the list
    EXPECT_EQ(mode->KillerSphereStage, 4);
    EXPECT_EQ(animator->PlayHistory().size(), 3u);
    // The zone shrank through its states.
    EXPECT_LT(mode->m_Sphere->transform().LocalScale().x, 1.0f);
}

TEST_F(BattleRoyale, TheLastSurvivorWinsAndTheLastTwoFallingTogetherLeaveNoWinner) {
    struct Case {
        const char* name;
        bool ownDies, otherDies, otherDiesLater;
        int winner;  // 0 none, 1 the own player, 2 the other
    };
    for (Case c : {Case{"the other falls: this player wins", false, true, false, 1},
                   Case{"this player falls: the other wins", true, false, false, 2},
                   Case{"both in one tick", true, true, false, 0},
                   Case{"the other's death arrives just after", true, false, true, 0}}) {
        SCOPED_TRACE(c.name);
        GM_PUBG* mode = HostRoyale();
        net::ScriptedPeer& bob = Fighter("Bob");
        StepToLobbyTime(*mode, 45.1f);
        ASSERT_TRUE(mode->HasMatchStarted);
        world.StepSeconds(5.5f);  // the list of players is made
        ASSERT_TRUE(mode->m_Players.has_value());
        NetPlayer *own = nullptr, *other = nullptr;
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            (p->IsMine() ? own : other) = p;
        ASSERT_TRUE(own && other);
        EXPECT_EQ(mode->m_AlivePlayers, 2);
        if (c.ownDies) own->m_IsVisible = false;
        if (c.otherDies) other->m_IsVisible = false;
        Step();
        if (c.otherDiesLater) {
            ASSERT_TRUE(mode->HasMatchFinished);
            world.StepSeconds(GM_PUBG::kLastDeathGrace / 2);
            other->m_IsVisible = false;
        }
        world.StepSeconds(GM_PUBG::kLastDeathGrace + 0.5f);
        EXPECT_TRUE(mode->HasMatchFinished);
        EXPECT_FALSE(mode->IsInvoking("CallResizing")) << "the zone stops";
        const int expected = c.winner == 1   ? own->OwnerActor()
                             : c.winner == 2 ? other->OwnerActor()
                                             : 0;
        EXPECT_EQ(mode->WinnerActor(), expected);
        EXPECT_EQ(mode->HasNoWinner(), c.winner == 0);
        bob.Net().LeaveRoom();
        Game().LeaveRoom();
        ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser" && Game().InLobby(); }));
        peers.clear();
    }
}

TEST_F(BattleRoyale, ALobbyWithOnePlayerLeavesToTheNotice) {
    HostRoyale();
    std::vector<nlohmann::ordered_json> starts;
    const int listener = script::Events::AddListener([&](const nlohmann::ordered_json& e) {
        if (e["ev"] == "br") starts.push_back(e);
    });
    world.StepSeconds(44.5f);
    EXPECT_TRUE(net::Network::InRoom());
    ASSERT_TRUE(StepUntil([] { return Scene() == "RoomBrowser"; }, 3000));
    script::Events::RemoveListener(listener);
    ASSERT_EQ(starts.size(), 1u) << "the lone start runs once";
    EXPECT_EQ(starts[0]["alive"], 1);
    EXPECT_EQ(starts[0]["started"], false);
    EXPECT_FALSE(net::Network::InRoom());
    ASSERT_TRUE(StepUntil([] { return GameProps::m_EnoughPlayer == -1; }));
    auto* notice = engine::GameObject::Find("InfoPanelForPUBG");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveSelf());
}

}  // namespace
}  // namespace matchtest
