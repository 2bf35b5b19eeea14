// The own player at the battle royale's weapon boxes and in its zone: taking, swapping, the
// box call's checks, the one air spawn per fight, the zone test at the start, and the end
// when the last ones fall within moments of each other.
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

// Weapon ids as the boxes, the HUD slots and the network call use them. The first two compete for
// the primary slot and the last two for the pistol slot, so holding one of a pair turns the other
// into a swap.
constexpr int kM4A = 0, kAK47 = 2, kUSP45 = 6, kMagnum = 18;

class BoxTest : public PlayerTest {
protected:
    // The battle royale's lobby, with the own player its lobby spawned.
    NetPlayer* Royale() {
        Host("Rizaza", kPUBG, 45, false, true);
        // The own player can exist before its PC is set, and the tests use PC at once, so the wait
        // is for both.
        EXPECT_TRUE(StepUntil([] {
            for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
                if (p->IsMine() && p->PC) return true;
            return false;
        }));
        Step(2);
        for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
            if (p->IsMine()) return p;
        // Reached when no own player was found. Every test has to check the result before using
        // it.
        return nullptr;
    }
    // The cast is unchecked and the result is dereferenced at once, so this works only once the
    // room is up and its modes are registered, which means after Royale.
    static GM_PUBG& Mode() {
        return *static_cast<GM_PUBG*>(GameModeManager::Instance->GetGamemode(GameType::PUBG));
    }
    // The index is also the box number that PlayerTookWeapon carries and the "box" log entry
    // shows.
    static ItemCreatorForPubg& Box(int n) { return *Mode().m_WeaponSpawnPoints[size_t(n)]; }
    // Tests hand this collider to OnTriggerEnter and OnTriggerExit themselves, which stands for
    // walking up to the box and away without moving the player.
    static engine::Collider* Trigger(ItemCreatorForPubg& box) {
        return box.gameObject().GetComponent<engine::Collider>();
    }
    static bool SwapOffered(NetPlayer* p) {
        return HudOf(p).m_UI->m_PubgWeaponSwapPanel->ActiveSelf();
    }
    // Builds the call's arguments in the exact types sent: a byte for the box, 16 bits for each
    // weapon id so that -1 fits, and bytes for reserve and clip. The casts narrow silently, so
    // ammo passed here should already be within 0 to 255.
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
    // With nothing of this type held, the weapon is taken inside the handler itself; no key press
    // or offer comes in between.
    PC(me).OnTriggerEnter(Trigger(box));
    EXPECT_FALSE(box.gameObject().ActiveSelf());
    EXPECT_EQ(box.m_CurrentWeaponID, -1);
    EXPECT_EQ(PC(me).m_WeaponToTake, -1);
    EXPECT_FALSE(SwapOffered(me));
    const std::vector<int> slots = HudOf(me).GetCurrentWeapons();
    ASSERT_GT(slots.size(), 0u);
    EXPECT_EQ(slots[0], kAK47) << "the primary slot holds the weapon taken";
    ASSERT_TRUE(StepUntil([&] { return !bob.Calls("PlayerTookWeapon").empty(); }));
    // An outright take sends -1 for both ids, so the call says that the box is now empty without
    // naming the weapon. The ammo is still the box's own 90 and 12.
    EXPECT_EQ(bob.Calls("PlayerTookWeapon")[0].args, Took(3, -1, -1, 90, 12));
    // Exactly one entry: filling the box directly in the setup leaves none, and the take must not
    // be logged twice.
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
    // Leaving the first box matters: what the player is offered afterwards then comes from the
    // second box alone.
    PC(me).OnTriggerExit(Trigger(first));
    ItemCreatorForPubg& box = Box(2);
    box.SwapWeapon(kAK47, 77, 9);
    PC(me).OnTriggerEnter(Trigger(box));
    EXPECT_TRUE(SwapOffered(me)) << "a primary is held: the swap is offered";
    EXPECT_EQ(box.m_CurrentWeaponID, kAK47);
    // Entering a box with an offer changes nothing yet. It just remembers the weapon until
    // SwapWeapons is called.
    EXPECT_EQ(PC(me).m_WeaponToTake, kAK47);

    // The held rifle with more reserve than a byte carries.
    WeaponBase* held = PC(me).m_WeaponController->Weapon(kM4A);
    // The reserve travels as one byte, so 1000 has to be capped at 255. A plain narrowing would
    // give 1000 - 3 * 256 = 232, which the checks below would catch.
    held->m_DefAllAmmoCount = 1000;
    held->m_DefAmmoInClip = 7;
    PC(me).SwapWeapons();
    EXPECT_EQ(box.m_CurrentWeaponID, kM4A);
    EXPECT_EQ(box.m_AllAmmoCount, 255);
    EXPECT_EQ(box.m_AllAmmoInClip, 7);
    EXPECT_EQ(box.transform().ChildCount(), 1) << "one model, the dropped rifle's";
    WeaponBase* taken = PC(me).m_WeaponController->Weapon(kAK47);
    // The taken rifle gets the ammo that lay in the box, 77 and 9, not a default load.
    EXPECT_EQ(taken->m_DefAllAmmoCount, 77);
    EXPECT_EQ(taken->m_DefAmmoInClip, 9);
    EXPECT_EQ(HudOf(me).GetCurrentWeapons()[0], kAK47);
    EXPECT_EQ(PC(me).m_WeaponToTake, kM4A) << "the swap back";
    EXPECT_TRUE(SwapOffered(me));
    // The first call came from emptying box 1, so the swap is the second one, at index 1.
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
    // Presses, runs a step, releases and runs another, so the game sees the press and the release
    // in different steps. The ASSERT ends just this helper, not the calling test.
    void PressSwap(NetPlayer* p) {
        using input::InputFeed;
        if (Touch()) {
            ASSERT_TRUE(SwapButton(p)->ActiveInHierarchy());
            const engine::Vector2 at =
                SwapButton(p)->GetComponent<ui::RectTransform>()->ScreenCenter();
            // The touch goes to the button's place on the screen rather than to its handler, so it
            // has to find the button through the UI. The same 7 in both calls ties the end to the
            // touch that began.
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
    // Set before the room is entered, so that the player and its HUD start out with the chosen
    // input.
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
    // Compared with Touch() rather than with true, so the key run also checks that the button
    // stays hidden while an offer is open.
    EXPECT_EQ(SwapButton(me)->ActiveInHierarchy(), Touch()) << "the button is for touch only";
    WeaponBase* held = PC(me).m_WeaponController->Weapon(kM4A);
    // Below the 255 that a byte holds, so here the reserve has to arrive unchanged.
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
    // The swap opens the offer of the old weapon straight away, so a press that counted in more
    // than one step would swap it back. The extra steps give such a repeat time to show.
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

// Runs the test with false and then true; the function turns these into readable test names.
INSTANTIATE_TEST_SUITE_P(Ways, BoxSwapInput, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TouchButton" : "KeyE"; });

TEST_F(BoxTest, TheBoxCallIsRangeCheckedAndAnotherTakerHidesTheOffer) {
    NetPlayer* me = Royale();
    ASSERT_NE(me, nullptr);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    ItemCreatorForPubg& box = Box(4);
    box.SwapWeapon(kUSP45, 30, 6);
    PC(me).OnTriggerEnter(Trigger(box));  // the pistol slot is empty: taken
    // Taking the pistol switched the box off and emptied it, so it has to be shown and filled
    // again before it can offer the second pistol.
    box.gameObject().SetActive(true);
    box.SwapWeapon(kMagnum, 30, 6);
    PC(me).OnTriggerEnter(Trigger(box));
    ASSERT_EQ(PC(me).m_WeaponToTake, kMagnum) << "a pistol is held: the swap is offered";
    ASSERT_TRUE(SwapOffered(me));
    struct Case {
        int box, put, took;
    };
    // One value is wrong in each case while the others are acceptable, so a missing check shows up
    // by itself. -1 is allowed because it means no weapon, which makes -2 the first id below the
    // range.
    for (Case c :
         {Case{200, -1, -1}, Case{4, 99, -1}, Case{4, -2, -1}, Case{4, 5, 1000}, Case{4, 5, -7}})
        Send(bob, kParentView, "PlayerTookWeapon", Took(c.box, c.put, c.took, 1, 1));
    // The box exists in four of the five calls, so a refused call must leave its weapon and
    // visibility untouched.
    EXPECT_EQ(box.m_CurrentWeaponID, kMagnum);
    EXPECT_TRUE(box.gameObject().ActiveSelf());
    // The valid call says that somebody else emptied the box. The own player still stands at it,
    // so the open offer has to go without an exit from the trigger.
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
    // Fills t with the lobby time already spent, and the next line steps just the rest: after 3 s
    // in the lobby, 42.2 s remain until 45.2, a little past the start.
    Mode().HasLobbyTimePassed(t);
    world.StepSeconds(45.2f - t);
    ASSERT_TRUE(Mode().HasMatchStarted);
    // One spawn for the lobby and one for the drop from the air.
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
    // The steps give a wrongly accepted drop time to appear in the log before the count is checked
    // again.
    Step(3);
    EXPECT_EQ(Of("spawn").size(), 2u);
    EXPECT_TRUE(engine::Log::Contains("second \"PUBGSPawn\""));
}

// The fight between the own player and Bob's, the list of players made; the zone far
// away and small when the own player is to stand outside it.
class RoyaleEnd : public BoxTest {
protected:
    // Returns the player dropped from the air, not the one from the lobby, or null. It uses EXPECT
    // because gtest's ASSERT can't be used in a function that returns a value, so the caller has
    // to test the result.
    NetPlayer* Fight(bool outsideZone) {
        NetPlayer* me = Royale();
        EXPECT_NE(me, nullptr);
        bob = &PeerJoin("Bob");
        NetPlayer* other = PeerPlayer(*bob, {3, 1, 3});
        EXPECT_NE(other, nullptr);
        bobView = other ? ViewOf(other) : 0;
        // The zone is moved before the match starts, so the player is outside it from the moment
        // of the drop.
        if (outsideZone) {
            Mode().m_Sphere->transform().SetLocalPosition({500, 0, 500});
            Mode().m_Sphere->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
        }
        float t = 0;
        Mode().HasLobbyTimePassed(t);
        world.StepSeconds(45.2f - t);
        EXPECT_TRUE(Mode().HasMatchStarted);
        NetPlayer* air = nullptr;
        EXPECT_TRUE(StepUntil([&] {
            for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
                if (p->IsMine() && p->PC && p != me) air = p;
            return air != nullptr;
        }));
        world.StepSeconds(5.5f);  // the list of players is made
        // Both players have to be on the list before a test lets anyone fall, or the count of the
        // living would not drop from two to one.
        EXPECT_EQ(Mode().m_AlivePlayers, 2);
        return air;
    }
    // Bob's player falls on Bob's client; the news reaches this one.
    void BobFalls() {
        Send(*bob, bobView, "OnHealthChanged",
             {Value(int32_t(bobView)), Value(uint8_t(0)), Value(uint8_t(0))});
    }
    // Names come in the order the panels were logged. Comparing the whole list therefore also
    // rules out a second or an unexpected panel.
    std::vector<std::string> Panels() const {
        std::vector<std::string> out;
        for (const auto& e : Of("panel")) out.push_back(e["name"]);
        return out;
    }
    net::ScriptedPeer* bob = nullptr;
    int bobView = 0;
};

TEST_F(RoyaleEnd, TheLastPlayerLeftWinsOnlyOnceTheGraceHasPassed) {
    NetPlayer* me = Fight(false);
    ASSERT_NE(me, nullptr);
    BobFalls();
    ASSERT_EQ(Mode().m_AlivePlayers, 1);
    // Stops 0.2 s before the grace ends; the 0.4 s further down then lands 0.2 s after it. The two
    // checks enclose the moment the win is declared.
    world.StepSeconds(GM_PUBG::kLastDeathGrace - 0.2f);
    EXPECT_FALSE(Mode().HasMatchFinished) << "its own fall may still be on its way";
    EXPECT_FALSE(HudOf(me).IsWinPanelShown());
    EXPECT_TRUE(Mode().IsInvoking("CallResizing")) << "the zone goes on meanwhile";
    world.StepSeconds(0.4f);
    ASSERT_TRUE(Mode().HasMatchFinished);
    EXPECT_EQ(Mode().WinnerActor(), me->OwnerActor());
    EXPECT_FALSE(Mode().IsInvoking("CallResizing")) << "the zone stops";
    Step(3);
    EXPECT_TRUE(HudOf(me).IsWinPanelShown());
    // The win screen is the one panel logged in the whole fight.
    EXPECT_EQ(Panels(), std::vector<std::string>{"WonPUBGPanel"});
    ASSERT_FALSE(Of("br").empty());
    EXPECT_EQ(Of("br").back()["finished"], true);
    EXPECT_EQ(Of("br").back()["winner"], me->OwnerActor());
}

TEST_F(RoyaleEnd, TheZoneTakingTheLastPlayerWithinTheGraceLeavesNoWinner) {
    NetPlayer* me = Fight(true);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(PC(me).IsInvoking("KillingMeSoftly"));
    BobFalls();
    ASSERT_EQ(Mode().m_AlivePlayers, 1);
    // The zone's next tick, within the grace, takes the own player too.
    me->m_Health = 1;
    ASSERT_TRUE(StepUntil([&] { return !me->m_IsVisible; }, 90));
    // Guards the test itself: if the two deaths were further apart than the grace, the result
    // below would say nothing about this case.
    EXPECT_LT(Of("death").back()["t"].get<double>() - Of("death")[0]["t"].get<double>(),
              GM_PUBG::kLastDeathGrace);
    Step(3);
    ASSERT_TRUE(Mode().HasMatchFinished);
    EXPECT_TRUE(Mode().HasNoWinner());
    // An actor number of 0 stands for nobody having won.
    EXPECT_EQ(Mode().WinnerActor(), 0);
    EXPECT_FALSE(Mode().IsInvoking("CallResizing")) << "the zone stops";
    // Runs well past the grace, so a win that was still pending from Bob's fall would show by now.
    world.StepSeconds(GM_PUBG::kLastDeathGrace + 1);
    EXPECT_FALSE(HudOf(me).IsWinPanelShown());
    EXPECT_EQ(Panels(), std::vector<std::string>{"KillPanel"}) << "the death screen, once";
    // Not every "br" entry carries a result, so those that do are gathered first. There must be
    // one, so the match isn't ended a second time.
    std::vector<nlohmann::ordered_json> finishes;
    for (const auto& e : Of("br"))
        if (e.contains("finished")) finishes.push_back(e);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0]["winner"], 0);
}

// The own player falls first; Bob's player, the survivor, falls on its own client some
// time later: within the grace it plays on there, plus the time its news takes, nobody won.
struct LateFall {
    const char* name;
    float after;
    bool bobWins;
};

class RoyaleLateFall : public RoyaleEnd, public ::testing::WithParamInterface<LateFall> {};

TEST_P(RoyaleLateFall, TheSurvivorElsewhereWinsUnlessItFallsWithinGraceAndNewsDelay) {
    NetPlayer* me = Fight(false);
    ASSERT_NE(me, nullptr);
    me->m_Health = 1;
    // Calls the zone's tick directly instead of waiting for it, so the moment of the own fall is
    // fixed and the delay below counts from there.
    PC(me).KillingMeSoftly();
    ASSERT_FALSE(me->m_IsVisible);
    Step();
    // The match ends here at once, but who won stays open to the news of a late fall until grace
    // and delay are over.
    ASSERT_TRUE(Mode().HasMatchFinished) << "nothing left to play for here";
    EXPECT_FALSE(Mode().IsInvoking("CallResizing"));
    world.StepSeconds(GetParam().after);
    BobFalls();
    Step(2);
    const bool bobWins = GetParam().bobWins;
    // Bob's actor number if his fall came too late to count, otherwise 0 for no winner.
    EXPECT_EQ(Mode().WinnerActor(), bobWins ? bob->Net().LocalPlayer()->actorNumber : 0);
    EXPECT_EQ(Mode().HasNoWinner(), !bobWins);
    // The same in every row: a change of the winner afterwards brings up no further panel for the
    // fallen player.
    EXPECT_EQ(Panels(), std::vector<std::string>{"KillPanel"});
    ASSERT_FALSE(Of("br").empty());
    EXPECT_EQ(Of("br").back()["finished"], true);
}

// The limit under test is the grace plus the news delay. The first two rows lie below it and the
// last 0.3 s above. The middle row stays on its side as long as kDeathNewsDelay is clearly longer
// than 0.3 s, since a few steps are added to the wait.
INSTANTIATE_TEST_SUITE_P(
    Times, RoyaleLateFall,
    ::testing::Values(LateFall{"WithinTheGrace", GM_PUBG::kLastDeathGrace - 0.3f, false},
                      LateFall{"ItsNewsALittleLate", GM_PUBG::kLastDeathGrace + 0.3f, false},
                      LateFall{"TooLate",
                               GM_PUBG::kLastDeathGrace + GM_PUBG::kDeathNewsDelay + 0.3f, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playertest
