// The own player at the battle royale's weapon boxes and in its zone: taking, swapping, the
// box call's checks, the one air spawn per fight and the zone test at the start.
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/ItemCreatorForPubg.h"
#include "match/WeaponSpawnPointParent.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/ui/rect_transform.h"
#include "player/UIContainer.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

constexpr int kM4A = 0, kAK47 = 2, kUSP45 = 6, kMagnum = 18;

class BoxTest : public PlayerTest {
protected:
    // The battle royale's lobby, with the own player its lobby spawned.
    NetPlayer* Royale() {
        Host("Rizaza", kPUBG, 45, false, true);
        EXPECT_TRUE(StepUntil([] {
            for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
                if (p->IsMine() && p->PC) return true;
            return false;
        }));
        Step(2);
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->IsMine()) return p;
        return nullptr;
    }
    static GM_PUBG& Mode() {
        return *static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    }
    static ItemCreatorForPubg& Box(int n) { return *Mode().m_WeaponSpawnPoints[size_t(n)]; }
    static engine::Collider* Trigger(ItemCreatorForPubg& box) {
        return box.gameObject().GetComponent<engine::Collider>();
    }
    static bool SwapOffered(NetPlayer* p) {
        return HudOf(p).m_UI->m_PubgWeaponSwapPanel->ActiveSelf();
    }
    static ValueList Took(int box, int put, int took, int ammo, int clip) {
        return {Value(uint8_t(box)), Value(int16_t(put)), Value(int16_t(took)),
                Value(uint8_t(ammo)), Value(uint8_t(clip))};
    }
    static constexpr int kParentView = MapScenes::kWeaponSpawnPointParentViewId;
};

TEST_F(BoxTest, AWeaponOfATypeNotHeldIsTakenAtOnceAndTheBoxEmptiesForEverybody) {
    NetPlayer* me = Royale();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ItemCreatorForPubg& box = Box(3);
    box.SwapWeapon(kAK47, 90, 12);
    PC(me).OnTriggerEnter(Trigger(box));
    EXPECT_FALSE(box.gameObject().ActiveSelf());
    EXPECT_EQ(box.m_CurrentWeaponID, -1);
    EXPECT_EQ(PC(me).m_WeaponToTake, -1);
    EXPECT_FALSE(SwapOffered(me));
    const std::vector<int> slots = HudOf(me).GetCurrentWeapons();
    ASSERT_GT(slots.size(), 0u);
    EXPECT_EQ(slots[0], kAK47) << "the primary slot holds the weapon taken";
    ASSERT_TRUE(StepUntil([&] { return !bob.Calls("PlayerTookWeapon").empty(); }));
    EXPECT_EQ(bob.Calls("PlayerTookWeapon")[0].args, Took(3, -1, -1, 90, 12));
    ASSERT_EQ(Of("box").size(), 1u);
    EXPECT_EQ(Of("box")[0]["n"], 3);
    EXPECT_EQ(Of("box")[0]["weapon"], -1);
}

TEST_F(BoxTest, ASwapPutsTheHeldWeaponInTheBoxAndOffersItBack) {
    NetPlayer* me = Royale();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ItemCreatorForPubg& first = Box(1);
    first.SwapWeapon(kM4A, 60, 20);
    PC(me).OnTriggerEnter(Trigger(first));
    PC(me).OnTriggerExit(Trigger(first));
    ItemCreatorForPubg& box = Box(2);
    box.SwapWeapon(kAK47, 77, 9);
    PC(me).OnTriggerEnter(Trigger(box));
    EXPECT_TRUE(SwapOffered(me)) << "a primary is held: the swap is offered";
    EXPECT_EQ(box.m_CurrentWeaponID, kAK47);
    EXPECT_EQ(PC(me).m_WeaponToTake, kAK47);

    // The held rifle with more reserve than a byte carries.
    WeaponBase* held = PC(me).m_WeaponController->Weapon(kM4A);
    held->m_DefAllAmmoCount = 1000;
    held->m_DefAmmoInClip = 7;
    PC(me).SwapWeapons();
    EXPECT_EQ(box.m_CurrentWeaponID, kM4A);
    EXPECT_EQ(box.m_AllAmmoCount, 255);
    EXPECT_EQ(box.m_AllAmmoInClip, 7);
    EXPECT_EQ(box.transform().ChildCount(), 1) << "one model, the dropped rifle's";
    WeaponBase* taken = PC(me).m_WeaponController->Weapon(kAK47);
    EXPECT_EQ(taken->m_DefAllAmmoCount, 77);
    EXPECT_EQ(taken->m_DefAmmoInClip, 9);
    EXPECT_EQ(HudOf(me).GetCurrentWeapons()[0], kAK47);
    EXPECT_EQ(PC(me).m_WeaponToTake, kM4A) << "the swap back";
    EXPECT_TRUE(SwapOffered(me));
    ASSERT_TRUE(StepUntil([&] { return bob.Calls("PlayerTookWeapon").size() == 2; }));
    EXPECT_EQ(bob.Calls("PlayerTookWeapon")[1].args, Took(2, kM4A, kAK47, 255, 7));

    // Leaving the box withdraws the offer.
    PC(me).OnTriggerExit(Trigger(box));
    EXPECT_EQ(PC(me).m_WeaponToTake, -1);
    EXPECT_FALSE(SwapOffered(me));
}

// The swap by the key E, and by the touch button that shows with the offer on a touch
// screen: the same swap either way.
class BoxSwapInput : public BoxTest, public ::testing::WithParamInterface<bool> {
protected:
    static bool Touch() { return GetParam(); }
    static engine::GameObject* SwapButton(NetPlayer* p) {
        return HudOf(p).m_UI->m_TakeWeaponButton;
    }
    void PressSwap(NetPlayer* p) {
        using input::InputFeed;
        if (Touch()) {
            ASSERT_TRUE(SwapButton(p)->ActiveInHierarchy());
            const engine::Vector2 at =
                SwapButton(p)->GetComponent<ui::RectTransform>()->ScreenCenter();
            InputFeed::TouchBegan(7, at);
            Step();
            InputFeed::TouchEnded(7, at);
        } else {
            InputFeed::KeyDown(input::KeyCode::E);
            Step();
            InputFeed::KeyUp(input::KeyCode::E);
        }
        Step();
    }
};

TEST_P(BoxSwapInput, TheKeyOrTheTouchButtonSwapsTheHeldWeaponForTheBoxs) {
    Profile().m_IsTouchInput = Touch();
    NetPlayer* me = Royale();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ItemCreatorForPubg& first = Box(1);
    first.SwapWeapon(kM4A, 60, 20);
    PC(me).OnTriggerEnter(Trigger(first));
    PC(me).OnTriggerExit(Trigger(first));
    EXPECT_FALSE(SwapButton(me)->ActiveInHierarchy()) << "no offer, no button";
    ItemCreatorForPubg& box = Box(2);
    box.SwapWeapon(kAK47, 77, 9);
    PC(me).OnTriggerEnter(Trigger(box));
    ASSERT_TRUE(SwapOffered(me));
    EXPECT_EQ(SwapButton(me)->ActiveInHierarchy(), Touch()) << "the button is for touch only";
    WeaponBase* held = PC(me).m_WeaponController->Weapon(kM4A);
    held->m_DefAllAmmoCount = 40;
    held->m_DefAmmoInClip = 7;

    PressSwap(me);
    EXPECT_EQ(box.m_CurrentWeaponID, kM4A);
    EXPECT_EQ(box.m_AllAmmoCount, 40);
    EXPECT_EQ(box.m_AllAmmoInClip, 7);
    WeaponBase* taken = PC(me).m_WeaponController->Weapon(kAK47);
    EXPECT_EQ(taken->m_DefAllAmmoCount, 77);
    EXPECT_EQ(taken->m_DefAmmoInClip, 9);
    EXPECT_EQ(HudOf(me).GetCurrentWeapons()[0], kAK47);
    EXPECT_EQ(PC(me).m_WeaponToTake, kM4A) << "the swap back";
    EXPECT_TRUE(SwapOffered(me));
    EXPECT_EQ(SwapButton(me)->ActiveInHierarchy(), Touch());
    ASSERT_TRUE(StepUntil([&] { return bob.Calls("PlayerTookWeapon").size() == 2; }));
    EXPECT_EQ(bob.Calls("PlayerTookWeapon")[1].args, Took(2, kM4A, kAK47, 40, 7));
    Step(5);
    EXPECT_EQ(bob.Calls("PlayerTookWeapon").size(), 2u) << "one press, one swap";

    // Swapping back, then leaving the box: the offer and its button go.
    PressSwap(me);
    EXPECT_EQ(box.m_CurrentWeaponID, kAK47);
    EXPECT_EQ(HudOf(me).GetCurrentWeapons()[0], kM4A);
    PC(me).OnTriggerExit(Trigger(box));
    EXPECT_FALSE(SwapOffered(me));
    EXPECT_FALSE(SwapButton(me)->ActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Ways, BoxSwapInput, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TouchButton" : "KeyE"; });

TEST_F(BoxTest, TheBoxCallIsRangeCheckedAndAnotherTakerHidesTheOffer) {
    NetPlayer* me = Royale();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ItemCreatorForPubg& box = Box(4);
    box.SwapWeapon(kUSP45, 30, 6);
    PC(me).OnTriggerEnter(Trigger(box));  // the pistol slot is empty: taken
    box.gameObject().SetActive(true);
    box.SwapWeapon(kMagnum, 30, 6);
    PC(me).OnTriggerEnter(Trigger(box));
    ASSERT_EQ(PC(me).m_WeaponToTake, kMagnum) << "a pistol is held: the swap is offered";
    ASSERT_TRUE(SwapOffered(me));
    struct Case {
        int box, put, took;
    };
    for (Case c :
         {Case{200, -1, -1}, Case{4, 99, -1}, Case{4, -2, -1}, Case{4, 5, 1000}, Case{4, 5, -7}})
        Send(bob, kParentView, "PlayerTookWeapon", Took(c.box, c.put, c.took, 1, 1));
    EXPECT_EQ(box.m_CurrentWeaponID, kMagnum);
    EXPECT_TRUE(box.gameObject().ActiveSelf());
    Send(bob, kParentView, "PlayerTookWeapon", Took(4, -1, -1, 30, 6));
    EXPECT_FALSE(box.gameObject().ActiveSelf());
    EXPECT_EQ(PC(me).m_WeaponToTake, -1);
    EXPECT_FALSE(SwapOffered(me));
}

TEST_F(BoxTest, TheOwnPlayerIsDroppedFromTheAirOnceAFightAndFromOutsideTheZoneIsHurt) {
    NetPlayer* me = Royale();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    bob.Net().Instantiate(PlayerRig::kTemplateName, {3, 1, 3}, {});
    // The zone is far away and small: every spawn is outside it.
    Mode().m_Sphere->transform().SetLocalPosition({500, 0, 500});
    Mode().m_Sphere->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    float t = 0;
    Mode().HasLobbyTimePassed(t);
    world.StepSeconds(45.2f - t);
    ASSERT_TRUE(Mode().HasMatchStarted);
    ASSERT_TRUE(StepUntil([&] { return Of("spawn").size() == 2; }));
    NetPlayer* air = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->IsMine() && p->PC && p != me) air = p;
        return air != nullptr;
    }));
    EXPECT_GT(air->transform().Position().y, 40) << "dropped at an air point";
    ASSERT_TRUE(StepUntil([&] { return air->m_Health < 125; }));
    EXPECT_TRUE(PC(air).IsInvoking("KillingMeSoftly"));
    // A second drop this fight is refused.
    air->PUBGSPawn();
    Step(3);
    EXPECT_EQ(Of("spawn").size(), 2u);
    EXPECT_TRUE(engine::Log::Contains("second \"PUBGSPawn\""));
}

}  // namespace
}  // namespace playertest
