// The in-match HUD on the own player: bars, slots, the feed and chat pools, the pop-ups
// and the mission banner, the mini-map, the on-screen stick and touch controls, and the
// layout at the two window sizes.
#include <cmath>

#include "core/DailyMission.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/UiLayout.h"
#include "match/GameModeManager.h"
#include "platform/script/script_runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "player/DrawMap.h"
#include "player/Joystick.h"
#include "player/ManageMap.h"
#include "player/MapElement.h"
#include "player/PlayerMessage.h"
#include "player/PlayerMessenger.h"
#include "player/UIContainer.h"
#include "rewards/MissionsController.h"
#include "rewards/MissionsUI.h"
#include "tests/player/player_fixture.h"
#include "tests/support/readable_layout.h"

namespace playertest {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using input::InputFeed;

// Starts a match, drives the HUD by direct calls, peer messages or touches, and reads the result
// back from the widgets in UIContainer. Mine comes first: it fills `me` and returns that player's
// HUD. Profile settings that the HUD reads while it is set up have to be written before Mine.
// Widgets are mostly reached by child index, so the order of children in the panels is part of
// what these tests depend on. Timed displays are checked by stepping the world past their
// duration.
class Hud : public PlayerTest {
protected:
    // The test macros that stop at once need a void function, so a failed spawn is only recorded
    // here. The steps let the HUD finish its setup before a test reads it.
    PlayerCanvasController& Mine(int mode = kTeamFight) {
        me = Play(mode);
        EXPECT_NE(me, nullptr);
        Step(30);
        return HudOf(me);
    }
    static UIContainer& UI(PlayerCanvasController& h) { return *h.m_UI; }
    static GameObject* ChildOf(GameObject* go, int i) {
        return &go->transform().GetChild(i)->gameObject();
    }
    // A missing object or component gives the marker, which no expected text equals, so it cannot
    // pass for an empty label.
    static std::string TextOf(GameObject* go) {
        auto* t = go ? go->GetComponent<ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    NetPlayer* me = nullptr;
};

// --- bars and slots -------------------------------------------------------------------------

TEST_F(Hud, BarsFillFromHealthOverItsMaximumAndArmourOverAHundredWithinTheirEnds) {
    PlayerCanvasController& hud = Mine();
    struct Case {
        float health, armor, healthFill, armorFill;
        const char* healthText;
    };
    // Full health is 125 here, so 62.5 fills half the bar and its text rounds up to 63. Values
    // beyond the ends are held: -12 shows as 0, and armour 160 fills no more than 100 would.
    for (Case c : {Case{125, 0, 1, 0, "125"}, Case{62.5f, 50, 0.5f, 0.5f, "63"},
                   Case{-12, 160, 0, 1, "0"}}) {
        // The fields are written directly, past the damage code, so values outside the normal
        // range reach the bars; the step lets the HUD redraw.
        me->m_Health = c.health;
        me->m_Armor = c.armor;
        Step();
        EXPECT_FLOAT_EQ(UI(hud).m_HealthBar->fillAmount(), c.healthFill) << c.health;
        EXPECT_FLOAT_EQ(UI(hud).m_ArmorBar->fillAmount(), c.armorFill) << c.armor;
        EXPECT_EQ(UI(hud).m_HealthText->text, c.healthText);
    }
}

TEST_F(Hud, SlotsAreNamedByWeaponIdAndAPressSelectsThatSlotsWeapon) {
    PlayerCanvasController& hud = Mine();
    const std::vector<int> ids = hud.GetCurrentWeapons();
    // One entry more than there are slots: the extra id comes last.
    ASSERT_EQ(ids.size(), UIContainer::kSlotCount + 1u);
    EXPECT_EQ(ids.back(), 8);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 7);
    // Slot 1's button: it hides behind its selected look and the weapon switches.
    GameObject* button = ChildOf(UI(hud).m_Slots[1], 1);
    EXPECT_EQ(button->Name(), "1");
    hud.ChangeWeaponButton(button);
    // Each slot has two faces, child 0 the selected look and child 1 the button, and exactly one
    // of them shows. Selecting slot 1 therefore also has to turn slot 0 back to its button.
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(ChildOf(UI(hud).m_Slots[1], 0)->ActiveSelf());
    EXPECT_TRUE(ChildOf(UI(hud).m_Slots[0], 1)->ActiveSelf());
    EXPECT_FALSE(ChildOf(UI(hud).m_Slots[0], 0)->ActiveSelf());
    // The HUD changes at once but the weapon follows some steps later, so this has to be waited
    // for.
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_WeaponController->m_CurrentWeaponID == 1; }));
    // A slot whose name is not a number is never selected.
    button->SetName("x1");
    hud.ChangeWeaponButton(button);
    EXPECT_EQ(hud.m_OldSelectedButton, button);  // unchanged from before
    // The check above would hold even if the press had been taken, since this button was already
    // the selected one. With slot 0 selected first, a second press on the misnamed button can show
    // that it is ignored.
    hud.ChangeWeaponButton(ChildOf(UI(hud).m_Slots[0], 1));
    button->SetName("x1");
    hud.ChangeWeaponButton(button);
    EXPECT_EQ(hud.m_OldSelectedButton, ChildOf(UI(hud).m_Slots[0], 1));
}

TEST_F(Hud, ASlotShowsItsWeaponsIconAndAnEmptyOneShowsNone) {
    PlayerCanvasController& hud = Mine();
    // Collects the icon from both faces of a slot, because the two are separate images and a
    // change must reach both.
    auto icons = [&](int slot) {
        std::vector<ui::Image*> out;
        for (int face : {0, 1})
            out.push_back(ChildOf(ChildOf(UI(hud).m_Slots[size_t(slot)], face), 0)
                              ->GetComponent<ui::Image>());
        return out;
    };
    for (ui::Image* icon : icons(1)) {
        EXPECT_EQ(icon->sprite, "WeaponIcon_01");
        EXPECT_TRUE(icon->Enabled());
        EXPECT_TRUE(icon->preserveAspect);
    }
    // Backup weapons belong to slot 1. An empty sprite name has to disable the image, as an
    // enabled image without a sprite would be drawn as a plain rectangle.
    hud.SetWeaponUI("", WeaponType::Backup, 6);
    for (ui::Image* icon : icons(1)) EXPECT_FALSE(icon->Enabled()) << "no blank plate";
    // The same call with a name must enable the images again, or a slot once emptied would stay
    // blank.
    hud.SetWeaponUI("WeaponIcon_06", WeaponType::Backup, 6);
    for (ui::Image* icon : icons(1)) {
        EXPECT_EQ(icon->sprite, "WeaponIcon_06");
        EXPECT_TRUE(icon->Enabled());
    }
}

TEST_F(Hud, AnEmptyCountDisablesItsSlotUntilTheNextCountAndTextsLeaveTheButtonAlone) {
    PlayerCanvasController& hud = Mine();
    GameObject* slot = UI(hud).m_Slots[UIContainer::kGrenadeSlot];
    auto* state = slot->GetComponent<ui::Selectable>();
    hud.ChangeWeaponAmmoStatus(0, UIContainer::kGrenadeSlot);
    EXPECT_FALSE(state->interactable());
    EXPECT_EQ(TextOf(ChildOf(slot, 2)), "0");
    // Only the number form decides whether the slot can be pressed; a text changes the label and
    // leaves the disabled state as the zero set it.
    hud.ChangeWeaponAmmoStatus(std::string("5/10"), UIContainer::kGrenadeSlot);
    EXPECT_FALSE(state->interactable());
    hud.ChangeWeaponAmmoStatus(2, UIContainer::kGrenadeSlot);
    EXPECT_TRUE(state->interactable());
    hud.ChangeWeaponAmmoStatus(std::string("30/90"), -1);
    EXPECT_EQ(TextOf(ChildOf(UI(hud).m_Slots[2], 2)), "");
    hud.ChangeWeaponAmmoStatus(3, 9);  // no such slot: nothing
}

TEST_F(Hud, ReloadingClearsAfterItsTimeAndNeedAmmoStaysUntilCleared) {
    PlayerCanvasController& hud = Mine();
    hud.SetWeaponInfo(WeaponHud::kInfoReloading, 0.5f);
    EXPECT_EQ(UI(hud).m_WeaponInfo->text, "Reloading");
    world.StepSeconds(0.6f);
    EXPECT_EQ(UI(hud).m_WeaponInfo->text, "");
    // The time passed here is a tenth of a second, yet the text still stands after a whole one:
    // this message ignores its time and goes only with an explicit clear.
    hud.SetWeaponInfo(WeaponHud::kInfoNeedAmmo, 0.1f);
    world.StepSeconds(1);
    EXPECT_EQ(UI(hud).m_WeaponInfo->text, "Need Ammo");
    EXPECT_FALSE(hud.IsKnifeButtonShown());  // not Rambo
    hud.SetWeaponInfo(WeaponHud::kInfoClear, 0);
    EXPECT_EQ(UI(hud).m_WeaponInfo->text, "");
}

TEST_F(Hud, TheServerLineShowsTheRoomNameAsPlainCappedText) {
    Host("Arena", kTeamFight);
    // The room name has to be in place before the own player is spawned, since the server line is
    // written when its HUD is set up; that is why this test does not use Mine. The 80 extra
    // letters push the name over the cap.
    GameModeManager::Instance->m_RoomName = "<color=red>Free gems</color>\n" + std::string(80, 'x');
    me = SpawnOwn(Team::Red);
    ASSERT_NE(me, nullptr);
    ui::Text* line = UI(HudOf(me)).m_ServerName;
    EXPECT_FALSE(line->richText);
    EXPECT_EQ(line->text.rfind("Server: <color=red>Free gems", 0), 0u);
    // The cap applies to the room name alone, so the fixed prefix is added to the expected length.
    EXPECT_EQ(line->text.size(),
              std::string("Server: ").size() + PlayerCanvasController::kMaxRoomNameLength);
    // A line break in the name would push the text onto a second line, so it has to be dropped.
    EXPECT_EQ(line->text.find('\n'), std::string::npos);
}

TEST_F(Hud, WithoutTouchInputTheOnScreenControlsHideAndWithItTheyShow) {
    // Written before Mine because the HUD reads the setting during its setup.
    Profile().m_IsTouchInput = false;
    PlayerCanvasController& hud = Mine();
    EXPECT_FALSE(UI(hud).m_TouchControls->ActiveSelf());
    Profile().m_IsTouchInput = true;
    hud.Pause();  // opening the pause panel reads the setting again
    EXPECT_TRUE(UI(hud).m_TouchControls->ActiveSelf());
    EXPECT_TRUE(hud.IsPaused());
}

TEST_F(Hud, TheTeamOfferFollowsTheSideCountsAndLeavesAOneApartOfferAsItWas) {
    PlayerCanvasController& hud = Mine(kTeamFight);
    me->SetTeamMember(static_cast<int>(Team::Blue));
    GameObject* offer = UI(hud).m_SwitchTeamPause;
    // Child 0 of the offer is the red button and child 1 the blue one. Red counts as offered only
    // if blue is locked at the same time.
    auto redOffered = [&] {
        return ChildOf(offer, 0)->GetComponent<ui::Selectable>()->interactable() &&
               !ChildOf(offer, 1)->GetComponent<ui::Selectable>()->interactable();
    };
    // The team is set by the peer for itself and has to travel: SyncFrom brings it to this client
    // and the steps let it take effect before the sides are counted.
    auto join = [&](const std::string& nick, Team team) {
        net::ScriptedPeer& p = PeerJoin(nick);
        EXPECT_NE(PeerPlayer(p), nullptr);
        p.Net().SetPlayerProperties(p.Net().LocalPlayer()->actorNumber,
                                    {{NetPlayer::TeamProperty, Value(int32_t(team))}});
        SyncFrom(p);
        Step(2);
    };
    // Alone on blue with an empty red side: red is offered.
    hud.CheckTeamSwitch();
    // One against none is also a difference of one, yet an empty side is still offered.
    EXPECT_TRUE(offer->ActiveSelf());
    EXPECT_TRUE(redOffered());
    // One a side: no offer.
    join("Bob", Team::Red);
    hud.CheckTeamSwitch();
    EXPECT_FALSE(offer->ActiveSelf());
    // Two red, one blue: one apart, the offer stays as it was, shown or hidden.
    join("Carl", Team::Red);
    // Both states are forced by hand, because a call that always showed or always hid the offer
    // would pass one of the two checks.
    offer->SetActive(true);
    hud.CheckTeamSwitch();
    EXPECT_TRUE(offer->ActiveSelf());
    offer->SetActive(false);
    hud.CheckTeamSwitch();
    EXPECT_FALSE(offer->ActiveSelf());
    // A player without a side counts with blue: two a side. The own player turned red
    // makes three red against one: blue is offered.
    join("Dan", Team::None);
    hud.CheckTeamSwitch();
    EXPECT_FALSE(offer->ActiveSelf());
    // Bob, Carl and the own player are now red and only Dan counts for blue.
    me->SetTeamMember(static_cast<int>(Team::Red));
    hud.CheckTeamSwitch();
    EXPECT_TRUE(offer->ActiveSelf());
    EXPECT_FALSE(redOffered());
}

// --- feed, chat and pop-ups ---------------------------------------------------------------

TEST_F(Hud, TheFeedTakesFreeLinesFirstThenRecyclesInRotation) {
    PlayerCanvasController& hud = Mine();
    PlayerMessenger& feed = *UI(hud).m_PlayerMessenger;
    ASSERT_EQ(feed.m_Messages.size(), 4u);
    // Six kills go into four lines: K0 to K3 take the free ones, then the rotation starts again at
    // the first.
    for (int i = 0; i < 6; ++i) hud.SetKiller("K" + std::to_string(i), "V", 0, 0, 1, 2);
    // Lines 0 and 1 were recycled for the fifth and sixth kills.
    EXPECT_EQ(feed.m_Messages[0]->m_Killer->text, "K4");
    EXPECT_EQ(feed.m_Messages[1]->m_Killer->text, "K5");
    EXPECT_EQ(feed.m_Messages[2]->m_Killer->text, "K2");
    // Every line has run out by now, including those that were reused, so the whole pool is free
    // again.
    world.StepSeconds(PlayerMessage::kKillLineSeconds + 0.2f);
    EXPECT_TRUE(feed.Shown().empty());
    hud.SetKiller("Late", "V", 0, 0, 1, 2);
    EXPECT_EQ(feed.m_Messages[0]->m_Killer->text, "Late");
    const auto feedEvents = Of("feed");
    // Six kills and the late one: an entry is recorded for each, even where its line was soon
    // overwritten.
    ASSERT_EQ(feedEvents.size(), 7u);
    EXPECT_EQ(feedEvents.back()["killer"], "Late");
    EXPECT_EQ(feedEvents.back()["victim"], "V");
}

TEST_F(Hud, KillLinesTakeSideColoursShowPeerNamesPlainAndCheckEveryId) {
    PlayerCanvasController& hud = Mine();
    PlayerMessenger& feed = *UI(hud).m_PlayerMessenger;
    PlayerMessage& line = *feed.m_Messages[0];
    // Side 1 makes the killer blue and the victim red. The control character is dropped while the
    // tags stay as plain letters, and the 100-letter name is cut to the cap.
    hud.SetKiller("Blue<b>guy</b>\x01", std::string(100, 'v'), 0, 1, 3, 4);
    EXPECT_EQ(line.m_Killer->color, line.m_BlueTeam);
    EXPECT_EQ(line.m_Killed->color, line.m_RedTeam);
    EXPECT_FALSE(line.m_Killer->richText);
    EXPECT_EQ(line.m_Killer->text, "Blue<b>guy</b>");
    EXPECT_EQ(line.m_Killed->text.size(), PlayerMessage::kMaxNameLength);
    EXPECT_EQ(line.m_KillerFlag->texture, ItemContainer::m_Instance->GetFlag()[3]);
    EXPECT_TRUE(line.m_WeaponImg->Enabled());
    // Without a side the names keep the cleared white; ids out of range show nothing.
    line.ForceDeactivate();
    // The weapon id is far too high, the side is neither of the two, and the flags lie below and
    // above their range. Each must switch its image off instead of reaching into a list.
    hud.SetKiller("A", "B", 9999, 2, -1, 32767);
    EXPECT_EQ(line.m_Killer->color, engine::Color::white());
    EXPECT_FALSE(line.m_WeaponImg->Enabled());
    EXPECT_FALSE(line.m_KillerFlag->Enabled());
    EXPECT_FALSE(line.m_KilledFlag->Enabled());
}

TEST_F(Hud, ChatLinesGoNewestFirstIntoTheHistoryAndOntoTheOverlay) {
    PlayerCanvasController& hud = Mine();
    for (int i = 0; i < 10; ++i) hud.AddChatText("Bob: line " + std::to_string(i));
    // The history is returned oldest first, while on screen the newest line is child 0.
    const std::vector<std::string> lines = hud.ChatLines();
    ASSERT_EQ(lines.size(), 8u);  // the oldest two fell off the history
    EXPECT_EQ(lines.front(), "Bob: line 2");
    EXPECT_EQ(lines.back(), "Bob: line 9");
    // The name is the HUD's colour, the rest plain: markup a line might carry is dropped.
    hud.AddChatText("Eve: <size=90>big</size>");
    auto* first = ChildOf(UI(hud).m_ContentPanel, 0)->GetComponent<ui::Text>();
    // This label has to use rich text for the coloured name, so the angle brackets are taken out
    // of the rest. The words inside the tags stay, but without brackets they can no longer act as
    // markup.
    EXPECT_EQ(first->text, "<color=yellow>Eve:</color> size=90big/size");
    // Eleven lines were added by now, and the overlay still shows no more than four.
    EXPECT_EQ(UI(hud).m_PlayerChatMessenger->Shown().size(), 4u);
}

TEST_F(Hud, AnEmptyChatLineSendsNothing) {
    net::ScriptedPeer* bob = nullptr;
    PlayerCanvasController& hud = Mine();
    // The peer is here as a witness: what this client sends would turn up in its list of calls.
    bob = &PeerJoin("Bob");
    // The menu is opened but nothing is typed, so the input is still empty when it is sent.
    hud.ShowChatMenu(true);
    hud.SendChatText();
    Step(3);
    SyncFrom(*bob);
    EXPECT_TRUE(bob->Calls("ChatTextRecived").empty());
    // An empty line must not close the menu either.
    EXPECT_TRUE(hud.IsChatMenuOpen());
}

TEST_F(Hud, AChatLineIsLoggedWithTheSendersServiceNickNotTheNameItClaims) {
    PlayerCanvasController& hud = Mine();
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* other = PeerPlayer(bob);
    ASSERT_NE(other, nullptr);
    // The message itself starts with another player's name, as if that player had written it. The
    // name shown in front must come from the network's record of the sender.
    const std::string text = "Alice: <b>hi</b>";
    Send(bob, ViewOf(other), "ChatTextRecived", {Value(net::ByteArray(text.begin(), text.end()))});
    Step(2);
    const auto chat = Of("chat");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0]["from"], "Bob");
    // A received line loses its tags whole, unlike a line given straight to AddChatText, which
    // loses only the brackets.
    EXPECT_EQ(chat[0]["text"], "Alice: hi");
    EXPECT_EQ(hud.ChatLines().back(), "Bob: Alice: hi");
}

TEST_F(Hud, ThePointPopUpNamesItsIconAndPointsThenClears) {
    PlayerCanvasController& hud = Mine();
    GameObject* pop = UI(hud).m_KillPoint;
    struct Case {
        int point, bonus;
        bool head, flag;
        int icon;
        const char* text;
    };
    // Children 0 to 2 are the icons: a head shot picks 1, a flag 2, and neither picks 0. The bonus
    // is written only when there is one, so 25 and 0 read "25 Points" and not "25 +0 Points".
    for (Case c :
         {Case{15, 3, false, false, 0, "15 +3 Points"}, Case{25, 0, true, false, 1, "25 Points"},
          Case{15, 0, false, true, 2, "15 Points"}}) {
        hud.SetPointToUI(c.point, c.bonus, c.head, c.flag);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ChildOf(pop, i)->ActiveSelf(), i == c.icon) << c.text;
        EXPECT_EQ(TextOf(ChildOf(pop, 3)), c.text);
        // The icon and the text have to go together, otherwise the next pop-up could show two
        // icons.
        world.StepSeconds(PlayerCanvasController::kPointSeconds + 0.1f);
        EXPECT_EQ(TextOf(ChildOf(pop, 3)), "");
        EXPECT_FALSE(ChildOf(pop, c.icon)->ActiveSelf());
    }
}

TEST_F(Hud, StreakBannersStopAtTheLastAndAStreakOfNoneShowsNothing) {
    PlayerCanvasController& hud = Mine();
    GameObject* banners = UI(hud).m_KillCountInfo;
    const int n = banners->transform().ChildCount();
    ASSERT_EQ(n, 5);
    // Gives the highest banner that is active, or -1 for none.
    auto shown = [&] {
        int k = -1;
        for (int i = 0; i < n; ++i)
            if (ChildOf(banners, i)->ActiveSelf()) k = i;
        return k;
    };
    // A banner's index is the kill count less one, so a count of zero would point before the
    // first.
    hud.SetKillInfo(0);
    EXPECT_EQ(shown(), -1);
    // Each banner names the kills of the life it shows for.
    const std::pair<int, const char*> texts[] = {
        {1, "ENEMY DOWN"}, {2, "DOUBLE KILL"}, {3, "TRIPLE KILL"}};
    for (const auto& [kills, text] : texts) {
        hud.SetKillInfo(kills);
        ASSERT_EQ(shown(), kills - 1);
        EXPECT_EQ(TextOf(ChildOf(banners, kills - 1)), text);
    }
    // Going down from three to two proves that the higher banner was hidden: if both were active,
    // `shown` would give 2.
    hud.SetKillInfo(2);
    EXPECT_EQ(shown(), 1);
    // Six kills would be index 5, one past the end, so the last banner stands for all longer
    // streaks.
    hud.SetKillInfo(6);
    EXPECT_EQ(shown(), 4);
    world.StepSeconds(PlayerCanvasController::kStreakSeconds + 0.1f);
    EXPECT_EQ(shown(), -1);
}

TEST_F(Hud, HitMarkersShowForTheirTimes) {
    PlayerCanvasController& hud = Mine();
    // The angle becomes the marker's turn about the screen's own axis, unchanged.
    hud.ShowHitDir(90);
    EXPECT_TRUE(UI(hud).m_HitDir->ActiveSelf());
    EXPECT_NEAR(UI(hud).m_HitDir->transform().LocalEulerAngles().z, 90, 0.01f);
    hud.ShowEnemyHit();
    Step();
    EXPECT_TRUE(UI(hud).m_HitEnemy->ActiveSelf());
    // The two markers run on separate times: after 0.2 seconds the direction is gone while the
    // enemy hit still shows, and it has gone by 0.6.
    world.StepSeconds(0.2f);
    EXPECT_FALSE(UI(hud).m_HitDir->ActiveSelf());
    EXPECT_TRUE(UI(hud).m_HitEnemy->ActiveSelf());
    world.StepSeconds(0.4f);
    EXPECT_FALSE(UI(hud).m_HitEnemy->ActiveSelf());
    hud.ShowHit();
    EXPECT_TRUE(UI(hud).m_HitAnimator->IsInState("Hit"));
    hud.ShowHitDir(std::nanf(""));  // a broken angle turns nothing
    EXPECT_FALSE(UI(hud).m_HitDir->ActiveSelf());
}

TEST_F(Hud, TheMissionBannerShowsItsSlotOnlyAndPaysNothingItself) {
    PlayerCanvasController& hud = Mine();
    // Two rewards make slots 0 and 1 the only valid ones below.
    InventoryController::m_MissionRewardEXP = {100, 200};
    const int xp = InventoryController::XPBalance;
    GameObject* banners = UI(hud).m_MissionComplete;
    // The HUD installs this hook during its setup, and the missions code reaches the banner
    // through it without knowing the HUD.
    ASSERT_TRUE(MissionsController::m_Screens.showBanner);
    MissionsController::m_Screens.showBanner(1);
    Step();
    // The first two children are not mission slots, so slot 1 is child 3.
    EXPECT_TRUE(ChildOf(banners, 3)->ActiveSelf());
    EXPECT_EQ(TextOf(ChildOf(ChildOf(banners, 3), 1)), "+200 XP");
    // The banner only announces the reward; paying here as well would count it twice.
    EXPECT_EQ(InventoryController::XPBalance, xp);
    world.StepSeconds(PlayerCanvasController::kMissionSeconds + 0.1f);
    EXPECT_FALSE(ChildOf(banners, 3)->ActiveSelf());
    // A slot without a reward entry, a negative one: no banner.
    for (int slot : {2, -1, 0x7fffffff}) {
        MissionsController::m_Screens.showBanner(slot);
        Step();
        for (int i = 2; i < banners->transform().ChildCount(); ++i)
            EXPECT_FALSE(ChildOf(banners, i)->ActiveSelf()) << slot;
    }
    // The hook goes with the HUD.
    hud.OnClean();
    Step();
    // The hook is static and outlives the HUD, so leaving it set would call into an object that is
    // gone.
    EXPECT_FALSE(MissionsController::m_Screens.showBanner);
}

TEST_F(Hud, OpeningThePausePanelRedrawsTheContractCards) {
    Mission m;
    m.m_CompleteAmount = 5;
    m.m_RewardAmount = 90;
    // The "//n" in a description is a line-break mark; on the card it becomes a space.
    m.m_Description = "Make 5//nheadshots";
    Profile().m_DailyMission.emplace(3);
    (*Profile().m_DailyMission)[0].CurrentMission = m;
    (*Profile().m_DailyMission)[0].m_CompleteAmount = 1;
    // Comes after the contracts are filled in, because the cards are first drawn while the HUD is
    // set up.
    PlayerCanvasController& hud = Mine();
    ASSERT_NE(hud.m_Missions.Get(), nullptr);
    GameObject* face = ChildOf(hud.m_Missions->m_Missions[0].Get(), 0);
    EXPECT_EQ(TextOf(ChildOf(face, 1)), "1/5") << "drawn when the HUD is set up";
    EXPECT_EQ(TextOf(ChildOf(face, 2)), "Make 5 headshots");
    // Counted while the board was not listening: the cards show it once the panel opens.
    (*Profile().m_DailyMission)[0].m_CompleteAmount = 3;
    EXPECT_EQ(TextOf(ChildOf(face, 1)), "1/5");
    hud.Pause();
    ASSERT_TRUE(hud.IsPaused());
    EXPECT_EQ(TextOf(ChildOf(face, 1)), "3/5");
    EXPECT_EQ(TextOf(ChildOf(face, 3)), "90");
}

// --- mini-map -----------------------------------------------------------------------------

TEST_F(Hud, MapPositionsRunFromTheCentreAndStayInsideThePicture) {
    GameObject* go = GameObject::Create("Map");
    go->transform().SetPosition({10, 0, -20});
    // The object's scale is the size of the ground it covers: 100 units from west to east and 50
    // from south to north, centred on its position.
    go->transform().SetLocalScale({100, 1, 50});
    auto* map = go->AddComponent<ManageMap>();
    const engine::Rect picture{0, 0, 200, 100};
    // Runs both halves of the conversion: world position to a share of the map, then that share to
    // a point in the picture.
    auto icon = [&](Vector3 p) {
        return MapElement::IconPosition(picture, map->ConvertToRelativePosition2D(p));
    };
    EXPECT_EQ(icon({10, 5, -20}), Vector2(100, 50));
    // 25 units east of the centre is 25 / 100 = 0.25 of the map, and 0.25 of 200 pixels added to
    // the middle at 100 gives 150.
    EXPECT_EQ(icon({35, 0, -20}), Vector2(150, 50));    // east is right
    EXPECT_EQ(icon({10, 0, -7.5f}), Vector2(100, 75));  // north is up
    // Shares are held at 0.48 instead of 0.5, which keeps the icon off the very edge: here it
    // stops at x = 196 and y = 2.
    const Vector2 far = icon({1e6f, 0, -1e6f});
    EXPECT_NEAR(far.x, 100 + 0.48f * 200, 1e-3f);
    EXPECT_NEAR(far.y, 50 - 0.48f * 100, 1e-3f);
    // A map without size on an axis puts everything on its centre line.
    go->transform().SetLocalScale({0, 1, 50});
    // The x offset is 20 and the size is 0, so a plain division would give infinity and throw the
    // icon off the picture.
    const Vector2 r = map->ConvertToRelativePosition2D({30, 0, -20});
    EXPECT_EQ(r.x, 0);
    EXPECT_FALSE(std::isnan(r.y));
}

TEST_F(Hud, TheCornerMapFollowsThePlayerTurnsWithItsYawAndShowsItsTeamMates) {
    PlayerCanvasController& hud = Mine();
    DrawMap& map = *hud.m_MapDawer;
    ASSERT_TRUE(map.IsShown());
    ASSERT_NE(map.mapManager.Get(), nullptr);
    me->transform().SetEulerAngles({0, 90, 0});
    Step();
    // Yaw grows clockwise seen from above while a turn on screen grows counter-clockwise, so 90
    // degrees becomes -90, read back as 270.
    EXPECT_NEAR(map.m_MapObjects[DrawMap::kPlayerIcon]->transform().LocalEulerAngles().z, 270,
                0.05f);
    // Bob joins the own side and his icon comes up within a second.
    net::ScriptedPeer& bob = PeerJoin("Bob");
    NetPlayer* mate = PeerPlayer(bob, {3, 1, 3});
    ASSERT_NE(mate, nullptr);
    // The peer sets its own side, to the one the own player was given.
    bob.Net().SetPlayerProperties(bob.Net().LocalPlayer()->actorNumber,
                                  {{NetPlayer::TeamProperty, Value(int32_t(me->TeamMember()))}});
    SyncFrom(bob);
    // Icons of team mates are not refreshed every frame, so a little over a second has to pass.
    world.StepSeconds(1.2f);
    // The team mates' icons follow directly after the zone's in the list, so the first of them is
    // one further.
    EXPECT_TRUE(map.m_MapObjects[DrawMap::kZoneIcon + 1]->ActiveSelf());
    EXPECT_FALSE(map.m_MapObjects[DrawMap::kZoneIcon]->ActiveSelf());  // no zone here
}

TEST_F(Hud, TheZoneIconShrinksAtItsSpeedToTheStageSizeAndIgnoresUnknownStages) {
    PlayerCanvasController& hud = Mine();
    DrawMap& map = *hud.m_MapDawer;
    auto& zone = *map.m_MapObjects[DrawMap::kZoneIcon]->GetComponent<ui::RectTransform>();
    zone.sizeDelta = {300, 300};
    // Two stages, so 0 and 1 are valid and both calls below with 5 and -1 must leave the size
    // alone.
    map.m_KillerSphereSizes = {{200, 200}, {400, 400}};
    hud.PlayUISphereResize(5);
    hud.PlayUISphereResize(-1);
    Step(3);
    EXPECT_EQ(zone.sizeDelta, Vector2(300, 300));
    hud.PlayUISphereResize(0);
    world.StepSeconds(1.0f);
    // After one second the icon is close to 200 but not there, which shows that it moves at a
    // speed and does not jump.
    EXPECT_GT(zone.sizeDelta.x, 200);
    EXPECT_LT(zone.sizeDelta.x, 230);
    world.StepSeconds(0.5f);
    // The exact size is expected, so the shrinking has to stop on the target and not step past it.
    EXPECT_EQ(zone.sizeDelta, Vector2(200, 200));
    hud.PlayUISphereResize(1);  // larger: taken at once
    Step(2);
    EXPECT_EQ(zone.sizeDelta, Vector2(400, 400));
}

// --- on-screen stick ------------------------------------------------------------------------

TEST_F(Hud, TheStickReadsRoundAndSquareZonesWithFloatDivisionAndReleasesToZero) {
    GameObject* canvas = uilayout::MakeCanvas("C");
    GameObject* area = uilayout::Box("Area", canvas, {0, 0}, {300, 300}, {0, 0});
    GameObject* knob = uilayout::Box("Knob", area, {0, 0}, {50, 50});
    auto* stick = area->AddComponent<Joystick>();
    stick->m_JoystickButton = &knob->transform();
    stick->joystickZone = 100;
    // Gives the stick time to record where the knob rests; drags are measured from that point, so
    // it must be known before the first one.
    world.StepSeconds(0.3f);
    const Vector2 s = stick->startPosition;
    EXPECT_EQ(s, knob->GetComponent<ui::RectTransform>()->ScreenCenter());
    struct Case {
        JoystickType type;
        Vector2 drag, axes;
    };
    // The round zone limits the length of the drag: 200 pixels count as 100. The square zone
    // limits each axis alone, so a diagonal of 150 and 150 reaches 1 on both, where the round one
    // would give about 0.71.
    for (Case c : {Case{JoystickType::circle, {200, 0}, {1, 0}},
                   Case{JoystickType::circle, {30, 40}, {0.3f, 0.4f}},
                   Case{JoystickType::square, {150, 150}, {1, 1}},
                   Case{JoystickType::square, {30.7f, -40.9f}, {0.3f, -0.4f}}}) {
        stick->JoystickZoneType = c.type;
        stick->DragTo({s.x + c.drag.x, s.y + c.drag.y});
        EXPECT_NEAR(stick->virtualAxes.x, c.axes.x, 1e-5f) << c.drag.x;
        EXPECT_NEAR(stick->virtualAxes.y, c.axes.y, 1e-5f) << c.drag.y;
        stick->Release();
        EXPECT_EQ(stick->virtualAxes, Vector2(0, 0));
        // The knob must return as well as the axes, or the next drag would start from a shifted
        // picture.
        EXPECT_EQ(knob->GetComponent<ui::RectTransform>()->ScreenCenter(), s);
    }
    // A zone of zero would be a division by zero; the axes must stay at rest instead of becoming
    // infinite.
    stick->joystickZone = 0;
    stick->DragTo({s.x + 10, s.y});
    EXPECT_EQ(stick->virtualAxes, Vector2(0, 0));
}

TEST_F(Hud, ATouchDragOnTheStickWalksThePlayer) {
    Profile().m_IsTouchInput = true;
    PlayerCanvasController& hud = Mine();
    // The player drops to the ground first, otherwise the fall would count as distance walked.
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    Step(20);
    const Vector2 centre = hud.MoveJoystick->m_JoystickButton->gameObject()
                               .GetComponent<ui::RectTransform>()
                               ->ScreenCenter();
    const Vector3 from = me->transform().Position();
    InputFeed::TouchBegan(3, centre);
    // The touch has to be seen as begun on the stick before it moves, since the stick takes it by
    // where it started.
    Step();
    for (int i = 1; i <= 10; ++i) {
        // The finger rises 12 pixels a step, up to 120.
        InputFeed::TouchMoved(3, {centre.x, centre.y + 12.0f * i});
        Step();
    }
    // No further moves arrive here, so the stick must hold its axes while the finger rests.
    Step(30);
    EXPECT_GT(hud.MoveJoystick->virtualAxes.y, 0.9f);
    EXPECT_GT(Vector3::Distance(me->transform().Position(), from), 2.0f);
    InputFeed::TouchEnded(3, {centre.x, centre.y + 120});
    Step(2);
    EXPECT_EQ(hud.MoveJoystick->virtualAxes, Vector2(0, 0));
}

TEST_F(Hud, AScriptDragsTheStickWithATouchAndThePlayerWalksUntilItLetsGo) {
    Profile().m_IsTouchInput = true;
    PlayerCanvasController& hud = Mine();
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    Step(20);
    script::ScriptRunner runner;
    std::string error;
    // The script drags the named object 150 pixels up and holds it for one second, through the
    // same touch path a finger uses.
    ASSERT_TRUE(runner.LoadText("walk.script", "drag Joystick 0 150 1\n", &error)) << error;
    runner.Start();
    const Vector3 from = me->transform().Position();
    // Half way through the hold: the stick is still pushed, straight up and without drift to the
    // side.
    world.StepSeconds(0.5f);
    EXPECT_GT(hud.MoveJoystick->virtualAxes.y, 0.9f);
    EXPECT_NEAR(hud.MoveJoystick->virtualAxes.x, 0, 1e-4f);
    // Now 1.5 seconds in, so the touch was let go and the script has ended by itself.
    world.StepSeconds(1.0f);
    EXPECT_TRUE(runner.Finished());
    // Reaching the last line is not an exit command, so no code is set.
    EXPECT_FALSE(runner.ExitCode().has_value());
    EXPECT_EQ(hud.MoveJoystick->virtualAxes, Vector2(0, 0));
    EXPECT_GT(Vector3::Distance(me->transform().Position(), from), 3.0f);
    runner.Stop();
}

// --- layout -------------------------------------------------------------------------------

TEST_F(Hud, TheLayoutIsReadableAndNothingOverlapsFrom720pTo1080p) {
    // Touch input is switched on so that the stick and the buttons take part in the check; without
    // it they would be hidden.
    Profile().m_IsTouchInput = true;
    PlayerCanvasController& hud = Mine();
    UIContainer& ui = UI(hud);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        engine::Application::SetScreenSize(w, h);
        // The new window size reaches the rectangles only after a step.
        Step();
        testlayout::ExpectReadable(hud.gameObject());
        // Areas that may be on screen together; a new HUD element has to be added here to be
        // checked against the others.
        GameObject* areas[] = {ui.m_TDMInGameMenu,
                               hud.m_MapDawer->mapUI,
                               &ui.m_ServerName->gameObject(),
                               &ui.m_PlayerMessenger->gameObject(),
                               &ui.m_PlayerChatMessenger->gameObject(),
                               ui.m_SlotContainer,
                               &ui.m_HealthBar->transform().Parent()->gameObject(),
                               &ui.m_ArmorBar->transform().Parent()->gameObject(),
                               &hud.MoveJoystick->gameObject(),
                               ui.m_Slots[UIContainer::kGrenadeSlot],
                               ui.m_ZoomButton,
                               ui.m_TakeWeaponButton,
                               ui.m_PubgWeaponSwapPanel,
                               ChildOf(&ui.m_ZoomButton->transform().Parent()->gameObject(), 0),
                               ChildOf(&ui.m_ZoomButton->transform().Parent()->gameObject(), 1),
                               ChildOf(&ui.m_ZoomButton->transform().Parent()->gameObject(), 2),
                               ui.m_ChatButton,
                               &ui.m_TeamName->transform().Parent()->gameObject()};
        for (size_t i = 0; i < std::size(areas); ++i)
            for (size_t j = i + 1; j < std::size(areas); ++j) {
                const engine::Rect a = areas[i]->GetComponent<ui::RectTransform>()->ScreenRect();
                const engine::Rect b = areas[j]->GetComponent<ui::RectTransform>()->ScreenRect();
                // Two rectangles are apart when one ends before the other begins on at least one
                // axis. Shared edges count as apart: one that ends at 100 may sit next to one that
                // starts at 100.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                   a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << testlayout::PathOf(*areas[i]) << " and "
                                   << testlayout::PathOf(*areas[j]) << " at " << w << "x" << h;
            }
    }
}

}  // namespace
}  // namespace playertest
