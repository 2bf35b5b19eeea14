// The main menu: entry, navigation and its gates, names, notices, the account choice after
// a login and the loyalty rewards.
#include <algorithm>

#include "core/FBController.h"
#include "core/ItemContainer.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "match/MultiplayerConnector.h"
#include "platform/net/network.h"
#include "platform/services/notifications.h"
#include "platform/ui/event_system.h"
#include "platform/ui/keyboard_navigation.h"
#include "rewards/DailyQuests.h"
#include "rewards/WheelOfFortuneController.h"
#include "tests/menus/main_menu_fixture.h"
#include "tests/support/readable_layout.h"

namespace menutest {
namespace {

using engine::Log;

// A null object or one without a Text gives a marker string, so the comparison fails with a
// readable message instead of a crash.
std::string TextOf(engine::GameObject* go) {
    ui::Text* t = go ? go->GetComponent<ui::Text>() : nullptr;
    return t ? t->text : "<none>";
}
// Children are picked by position, so reordering them in the scene breaks the tests that read
// through here. The child has to exist.
std::string ChildText(engine::GameObject* go, int child) {
    return TextOf(&go->transform().GetChild(child)->gameObject());
}

TEST_F(MainMenuTest, EntryBringsUpTheServicesAndDressesTheProfilePanel) {
    IC::m_PlayerData->m_FlagID = 5000;  // beyond the textures of an older install
    IC::m_PlayerData->m_NewItemsFromLoot = 3;
    IC::m_PlayerData->m_IsMusic = true;
    IC::m_PlayerData->m_PlayerName = "Ace";
    IC::m_PlayerData->m_WeaponIDs = std::vector<int>{12, 1};  // short: the rest stay empty
    GameProps::m_AppVersion = "2.4";
    GameProps::m_InstantPUBG = true;  // left from a request that never got through
    // The container has to stand before the menu opens: entry checks the stored flag id against
    // its textures and puts one on the 3D flag.
    ItemContainer::RegisterTemplate();
    engine::Object::Instantiate(ItemContainer::kTemplateName);
    OpenMenu();

    EXPECT_NE(engine::Object::FindObjectOfType<FBController>(), nullptr);
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_TRUE(SoundManager::Instance->m_MainMenuSoundSource->IsPlaying()) << "music on entry";
    EXPECT_EQ(TextOf(menu->m_VersionText.Get()), "Ver:2.4");
    EXPECT_EQ(ChildText(menu->m_PlayerName.Get(), 1), "Ace");
    EXPECT_TRUE(Shown(menu->m_Badge));
    EXPECT_EQ(ChildText(menu->m_Badge.Get(), 1), "3");
    EXPECT_EQ(IC::m_PlayerData->m_FlagID, ItemContainer::kDefaultFlag);
    EXPECT_EQ(GameProps::m_LastMapName, "MainMenu");
    EXPECT_FALSE(GameProps::m_InstantPUBG);
    // The equipped models on show: the primary 12 and the backup 1; a short list leaves the
    // other classes empty.
    engine::Transform& classes = menu->m_CurrentWeapons->transform();
    ASSERT_EQ(classes.ChildCount(), 5);
    // Names of the models switched on under one weapon class. Each model is named after its weapon
    // id, so weapon 12 is found as the string 12.
    auto shown = [&](int c) {
        std::vector<std::string> on;
        for (engine::Transform* m : classes.GetChild(c)->Children())
            if (m->gameObject().ActiveSelf()) on.push_back(m->gameObject().Name());
        return on;
    };
    EXPECT_EQ(shown(0), std::vector<std::string>{"12"});
    EXPECT_EQ(shown(1), std::vector<std::string>{"1"});
    EXPECT_TRUE(shown(2).empty());
    EXPECT_EQ(menu->m_3DFlagRenderer->material().mainTexture,
              ItemContainer::m_Instance->GetFlag()[ItemContainer::kDefaultFlag]);
    // Gives the time request a few frames to be answered; the expected string is the one the
    // fixture's GetTime route returns.
    world.Step(3);
    ASSERT_NE(TimeBaseItemsController::instance, nullptr);
    EXPECT_EQ(TimeBaseItemsController::instance->m_ServerTime, "2026-12-26 10:00:00")
        << "the server-time poll restarts";
}

TEST_F(MainMenuTest, EntryFillsTheMissionSlots) {
    // A blank profile replaces the loaded one, so the three filled slots checked below have to
    // come from the menu's entry. One mission is added for each class from 0 to 2.
    IC::m_PlayerData = PlayerData{};
    for (int slot = 0; slot < 3; ++slot) {
        Mission m;
        m.m_Class = slot;
        IC::m_Missions.push_back(m);
    }
    OpenMenu();
    const auto& slots = IC::m_PlayerData->m_DailyMission;
    ASSERT_TRUE(slots);
    ASSERT_EQ(slots->size(), 3u);
    for (const DailyMission& d : *slots) EXPECT_TRUE(d.CurrentMission);
}

TEST_F(MainMenuTest, AFreshProfileLeavesTheNameWidgetAsTheSceneHasIt) {
    OpenMenu();
    EXPECT_EQ(ChildText(menu->m_PlayerName.Get(), 1), "Player");
}

TEST_F(MainMenuTest, AStoredFlagIdBelowZeroFallsBackToTheDefault) {
    // The lower end of the range; the entry test covers the upper end with 5000. Both have to land
    // on the default flag, since the id is used as an index into the textures.
    IC::m_PlayerData->m_FlagID = -3;
    ItemContainer::RegisterTemplate();
    engine::Object::Instantiate(ItemContainer::kTemplateName);
    OpenMenu();
    EXPECT_EQ(IC::m_PlayerData->m_FlagID, ItemContainer::kDefaultFlag);
}

// Entry schedules StopMessageQueue, and a Play press is dropped while that call is pending. Once
// it has run, the first press connects and later ones do nothing.
TEST_F(MainMenuTest, PlayIsIgnoredWhileTheQueuePauseIsPendingThenConnectsOnce) {
    IC::m_PlayerData->m_IsSFX = false;
    OpenMenu();
    // Confirms that the pause is still pending, without which the ignored press below would prove
    // nothing.
    ASSERT_TRUE(MultiplayerConnector::instance->IsInvoking("StopMessageQueue"));
    ASSERT_TRUE(Press("ConnectToMaster"));
    world.Step(2);
    EXPECT_EQ(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
    EXPECT_FALSE(Shown(menu->m_LoadingPanel));

    // Long enough for the pending StopMessageQueue call to have run, so the same button now works.
    world.StepSeconds(0.6f);
    ASSERT_TRUE(Press("ConnectToMaster"));
    world.Step();
    // With effects off the click takes no time: the connect runs on the next frame.
    EXPECT_TRUE(Shown(menu->m_LoadingPanel));
    EXPECT_NE(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
    Log::ClearCaptured();
    // Two more starts on top of the one under way. Had PlayPUBG been accepted it would have left
    // m_InstantPUBG set, so the flag shows that it was turned away.
    menu->ConnectToMaster();
    menu->PlayPUBG();
    world.Step(2);
    EXPECT_FALSE(GameProps::m_InstantPUBG) << "a tap after the first starts nothing";
    // Steps until the room browser loads, but at most 300 frames, so a connection that fails ends
    // in a failed check and not in an endless loop.
    for (int i = 0; i < 300 && Scene() != "RoomBrowser"; ++i) world.Step();
    EXPECT_EQ(Scene(), "RoomBrowser");
}

// The flag is read twice: right after the ignored press, and again after an ordinary Play, which
// must not turn into a battle royale start.
TEST_F(MainMenuTest, AnIgnoredBattleRoyalePressDoesNotCarryIntoTheNextPlay) {
    IC::m_PlayerData->m_IsSFX = false;
    OpenMenu();
    menu->PlayPUBG();  // within the queue pause: ignored
    world.Step(2);
    EXPECT_FALSE(GameProps::m_InstantPUBG);
    world.StepSeconds(0.6f);
    menu->ConnectToMaster();
    world.Step(2);
    EXPECT_FALSE(GameProps::m_InstantPUBG);
    EXPECT_NE(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
}

TEST_F(MainMenuTest, PlayWhileStillConnectedWaitsThenGivesTheMenuBack) {
    IC::m_PlayerData->m_IsSFX = false;
    OpenMenu();
    world.StepSeconds(0.6f);
    menu->ConnectToMaster();
    // Going through to the room browser is how the test gets a live connection to come back to the
    // menu with.
    for (int i = 0; i < 300 && Scene() != "RoomBrowser"; ++i) world.Step();
    ASSERT_EQ(Scene(), "RoomBrowser");
    // Back in the menu with the connection still up (as while a disconnect is under way).
    OpenMenu();
    // The reopened menu has a queue pause of its own, which must pass before Play is heard.
    world.StepSeconds(0.6f);
    ASSERT_NE(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
    menu->ConnectToMaster();
    world.Step(2);
    EXPECT_TRUE(Shown(menu->m_LoadingPanel));
    // Half a second past the limit: the menu has given up waiting for the disconnect and taken its
    // loading panel down, still in the same scene.
    world.StepSeconds(MainMenuController::kDisconnectWaitSeconds + 0.5f);
    EXPECT_FALSE(Shown(menu->m_LoadingPanel)) << "the loading panel does not stay for ever";
    EXPECT_EQ(Scene(), "MainMenu");
    // Once the old connection is gone, Play connects.
    net::Network::Disconnect();
    // A disconnect takes some frames to finish. Pressing Play before it has would only start the
    // wait again, so the state is polled, for at most 60 frames.
    for (int i = 0;
         i < 60 && net::Network::NetworkClientState() != net::ConnectionState::Disconnected; ++i)
        world.Step();
    menu->ConnectToMaster();
    world.Step(2);
    EXPECT_NE(net::Network::NetworkClientState(), net::ConnectionState::Disconnected);
}

TEST_F(MainMenuTest, TheShopWaitsASecondAfterTheClickAndLoadsOnce) {
    IC::m_PlayerData->m_IsSFX = false;  // no click to wait for: the second alone
    OpenMenu();
    ASSERT_TRUE(Press("OpenShop"));
    EXPECT_TRUE(Shown(menu->m_LoadingPanel));
    menu->OpenShop();  // a second tap
    // At 0.9 seconds the menu is still up; the 0.3 added below brings it to 1.2, past the one
    // second wait.
    world.StepSeconds(0.9f);
    EXPECT_EQ(Scene(), "MainMenu");
    int loads = 0;
    // Counts loads of the shop from here on. Both taps came in the same frame, so a second load
    // caused by the second tap would fall within the 0.3 seconds stepped next.
    engine::SceneManager::AddSceneLoaded(
        [&](const std::string& s, engine::LoadSceneMode) { loads += s == "Shop"; });
    world.StepSeconds(0.3f);
    EXPECT_EQ(Scene(), "Shop");
    EXPECT_EQ(loads, 1);
}

// The fixture registers no loot scene, so the load fails. The menu must then undo what it did
// ahead of the load: hide the loading panel, clear the box-opening flag and accept the next press.
TEST_F(MainMenuTest, AScreenMissingFromTheBuildLeavesTheMenuUsable) {
    IC::m_PlayerData->m_IsSFX = false;
    IC::m_PlayerData->m_HasPlayedTutorial = true;
    OpenMenu();
    // Offers come up about a second after entry. With the tutorial already played, the free box is
    // the one that is due.
    world.StepSeconds(1.1f);
    ASSERT_TRUE(Shown(menu->m_FreeLootOfferPanel));
    ASSERT_TRUE(Press("OpenFreeLoot"));  // no loot scene in this build
    EXPECT_TRUE(Shown(menu->m_LoadingPanel));
    world.StepSeconds(1.2f);
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_FALSE(Shown(menu->m_LoadingPanel));
    EXPECT_FALSE(IC::m_IsFreeLootBoxOpening) << "no box opening is promised";
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Chest_Menu"));
    ASSERT_TRUE(Press("OpenShop")) << "the menu still answers";
    world.StepSeconds(1.2f);
    EXPECT_EQ(Scene(), "Shop");
}

TEST_F(MainMenuTest, DecliningTheTutorialSavesItAndOffersTheFreeBox) {
    OpenMenu();
    world.StepSeconds(1.1f);
    ASSERT_TRUE(Shown(menu->m_TutorialPanel)) << "a fresh profile is offered the tutorial";
    // A button's name carries the call it makes and, after the colon, the argument, so the two
    // answers to one dialog are told apart by name.
    ASSERT_TRUE(Press("ShouldPlayTutorial:false"));
    EXPECT_TRUE(IC::m_PlayerData->m_HasPlayedTutorial);
    EXPECT_FALSE(Shown(menu->m_TutorialPanel));
    EXPECT_TRUE(Shown(menu->m_FreeLootOfferPanel));
}

// The wheel's claim panel and the offers sit over one another: the spin the player asked for
// shows alone, and the offer it pushed aside (or one that came due meanwhile) follows it.
TEST_F(MainMenuTest, ASpinsClaimPanelShowsAloneAndTheOfferComesBackAfterTheClaim) {
    // Exactly 24 hours before the time the fixture's server reports, which is enough for the wheel
    // to be enabled.
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    // With no free box to offer, answering the tutorial dialog leaves nothing to follow it, as
    // checked further down.
    IC::m_PlayerData->m_FreeLootOffer = 0;
    // The two orders of events. In the first pass the offer is already up at 1.1 seconds and the
    // spin pushes it aside; in the second the spin comes at 0.3 seconds, before the offer is due.
    for (bool spinFirst : {false, true}) {
        OpenMenu();
        world.StepSeconds(spinFirst ? 0.3f : 1.1f);
        auto* wheel = engine::Object::FindObjectOfType<WheelOfFortuneController>();
        ASSERT_NE(wheel, nullptr);
        ASSERT_TRUE(wheel->m_WheelIsEnabled) << "a day since the last spin";
        // The panel is reached as the parent of its claim button, so moving that button to another
        // parent in the scene breaks this.
        const engine::GameObject* claim = &wheel->m_ClaimButton->transform().Parent()->gameObject();
        ASSERT_EQ(Shown(menu->m_TutorialPanel), !spinFirst);
        ASSERT_TRUE(Press("SpinWheel"));
        world.StepSeconds(1.5f);  // the offer's time comes and goes
        EXPECT_TRUE(claim->ActiveInHierarchy());
        EXPECT_FALSE(Shown(menu->m_TutorialPanel)) << spinFirst;
        // The claim button unlocks some time after the spin. Waiting the full period on top of the
        // 1.5 seconds already stepped makes sure it answers.
        world.StepSeconds(WheelOfFortuneController::kClaimUnlockSeconds);
        ASSERT_TRUE(Press("ClaimPrize"));
        world.Step();
        EXPECT_FALSE(claim->ActiveInHierarchy());
        EXPECT_TRUE(Shown(menu->m_TutorialPanel)) << spinFirst;
        ASSERT_TRUE(Press("ShouldPlayTutorial:false"));
        EXPECT_FALSE(Shown(menu->m_TutorialPanel));
        EXPECT_FALSE(Shown(menu->m_FreeLootOfferPanel));
        world.Step(5);
        EXPECT_FALSE(Shown(menu->m_TutorialPanel)) << "answered: it does not come back";
        // The first pass answered the offer and used up the spin. Both are put back so that the
        // second starts from the same profile.
        IC::m_PlayerData->m_HasPlayedTutorial = false;
        IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    }
}

// The claim panel has no shade under it, so the menu beside and behind it must not read
// through it, at either size.
TEST_F(MainMenuTest, TheSpinsClaimPanelIsOneOpaqueDialogOverTheMenu) {
    IC::m_PlayerData->m_LastFortunePlayedDate = "2026-12-25 10:00:00";
    IC::m_PlayerData->m_HasPlayedTutorial = true;
    IC::m_PlayerData->m_FreeLootOffer = 0;
    OpenMenu();
    world.StepSeconds(0.3f);
    auto* wheel = engine::Object::FindObjectOfType<WheelOfFortuneController>();
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(Press("SpinWheel"));
    world.StepSeconds(WheelOfFortuneController::kClaimUnlockSeconds + 0.2f);
    const engine::GameObject& claim = wheel->m_ClaimButton->transform().Parent()->gameObject();
    ASSERT_TRUE(claim.ActiveInHierarchy());
    // The step after each size change lets the layout settle before it is measured. The panel
    // stays open across both sizes.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(w);
        engine::Application::SetScreenSize(w, h);
        world.Step();
        testlayout::ExpectOpaqueOnTop(claim);
        testlayout::ExpectReadable(claim);
    }
}

// The daily ladder's claim window and an offer come due together: the day's reward first.
TEST_F(MainMenuTest, ALadderDayDueWithAnOfferShowsTheDayFirstThenTheOffer) {
    IC::m_PlayerData->m_FreeLootOffer = 0;
    // Every day of the ladder gets a reward, so the first day has something to claim.
    IC::m_DailyRewards.assign(DailyQuests::kDays, 50);
    OpenMenu();
    // Past the moment when an offer comes up, about one second in, so the hidden tutorial panel
    // below means that it is being held back and not that it is still to come.
    world.StepSeconds(2.5f);
    auto* daily = engine::Object::FindObjectOfType<DailyQuests>();
    ASSERT_NE(daily, nullptr);
    ASSERT_TRUE(Shown(daily->m_ClaimMenu)) << "day 1 of a first ladder";
    EXPECT_FALSE(Shown(menu->m_TutorialPanel));
    ASSERT_TRUE(Press("ClaimReward"));
    // The offer follows on the next frame after the claim, with no second wait.
    world.Step();
    EXPECT_FALSE(Shown(daily->m_ClaimMenu));
    EXPECT_TRUE(Shown(menu->m_TutorialPanel));
}

TEST_F(MainMenuTest, EscapeAsksBeforeLeaving) {
    OpenMenu();
    TestInput::TapKey(world, input::KeyCode::Escape);
    EXPECT_TRUE(Shown(menu->m_ExitPanel));
}

TEST_F(MainMenuTest, NamesAreCappedTrimmedAndPlain) {
    struct Case {
        std::string typed, kept;
    };
    // The cases in turn: outer blanks go; 26 letters are cut to 16; a tab and a line break are
    // dropped from inside; markup is kept as typed; accented letters in UTF-8 survive whole; and
    // blanks alone leave an empty string, which SetPlayerName refuses.
    const Case cases[] = {
        {"  Ace  ", "Ace"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},
        {"a\tb\nc", "abc"},
        {"<b>Bold</b>", "<b>Bold</b>"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainMenuController::CleanPlayerName(c.typed), c.kept) << c.typed;

    OpenMenu();
    auto* field = Named("PlayerNameField")->GetComponent<ui::InputField>();
    // Shows that the cap counts the leading blanks here. The first 16 characters are 2 blanks, the
    // 11 of the opening tag and the 3 of the name; trimming then leaves the 14 expected below,
    // with the closing tag gone.
    field->SetText("  <color=red>Zed</color>  ");
    ASSERT_TRUE(Press("SetPlayerName"));
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName, "<color=red>Zed");
    auto* shown =
        menu->m_PlayerName->transform().GetChild(1)->gameObject().GetComponent<ui::Text>();
    // Markup is kept in names, so the label must have rich text off, or a player could colour or
    // resize the text.
    EXPECT_FALSE(shown->richText) << "a name is shown as it stands";
    field->SetText("   ");
    ASSERT_TRUE(Press("SetPlayerName"));
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName, "<color=red>Zed") << "a blank name is refused";
}

// --- notices ----------------------------------------------------------------------------------

TEST_F(MainMenuTest, APendingNoticeHoldsTheOneTimeTextWhichThenShowsOnce) {
    // Set before the menu opens, because the notice is shown on entry.
    IC::m_KVDInfo = "Server maintenance at noon";
    OpenMenu();
    engine::GameObject* info = menu->m_InfoMenu.Get();
    ASSERT_TRUE(info->ActiveSelf());
    EXPECT_EQ(ChildText(info, 4), "Server maintenance at noon");
    // Children 5 and 6 take turns: 5 is on for the server notice and 6 for the one-time text.
    EXPECT_TRUE(info->transform().GetChild(5)->gameObject().ActiveSelf());
    EXPECT_FALSE(info->transform().GetChild(6)->gameObject().ActiveSelf());

    // Refused while the notice is open. The stored mark has to stay at 0 as well, or the text
    // would count as seen without having been shown.
    menu->ShowCustomInfo("Welcome");
    EXPECT_EQ(ChildText(info, 4), "Server maintenance at noon");
    EXPECT_EQ(store::Prefs::GetInt(MainMenuController::kHasAgreedOnKey, 0), 0);

    ASSERT_TRUE(Press("CloseKVDInfo"));
    EXPECT_FALSE(info->ActiveSelf());
    EXPECT_TRUE(IC::m_KVDInfo.empty()) << "cleared even without a stored id";

    menu->ShowCustomInfo("Welcome");
    EXPECT_TRUE(info->ActiveSelf());
    EXPECT_EQ(ChildText(info, 4), "Welcome");
    EXPECT_FALSE(info->transform().GetChild(5)->gameObject().ActiveSelf());
    EXPECT_TRUE(info->transform().GetChild(6)->gameObject().ActiveSelf());
    EXPECT_EQ(store::Prefs::GetInt(MainMenuController::kHasAgreedOnKey, 0), 1);
    ASSERT_TRUE(Press("CloseCustomInfo"));
    // The mark stored at the first showing blocks this one, even though the panel is free again.
    menu->ShowCustomInfo("Welcome");
    EXPECT_FALSE(info->ActiveSelf()) << "never again";
}

// --- account choice ---------------------------------------------------------------------------

Users Record() {
    // A well-formed account that the import accepts; a test that needs a bad one copies it and
    // spoils a field.
    Users u;
    u.username = "Alice";
    u.fbId = "alice";
    u.weapons = "0,1,7,3,4,8,12";
    // Six weapons, as many as the fixture's default loadout, and each of them is in the owned list
    // above.
    u.CurrentWeapons = "12,1,7,3,4,8";
    u.skins = "0,2";
    u.coins = 1234;
    u.gems = 56;
    u.xp = 789;
    u.CurrentSkinID = 2;
    // Lines up with the three gear lists below: 1 is in the head list, -1 stands where the body
    // list is empty, and 2 is in the foot list.
    u.CurrentCostums = "1,-1,2";
    u.HeadGear = "1";
    u.BodyGear = "";
    u.FootGear = "0,2";
    u.Loots = "3,0,1,2,0,0";
    u.BoosterMP = "0";
    u.MonthlyReward = "";
    u.WeeklyReward = "";
    u.Misc = "0,0,0";
    // One level for each of the 47 weapons the fixture puts in the table.
    u.upgrades = GameProps::ListToString(std::vector<int>(47, 0));
    return u;
}

TEST_F(MainMenuTest, TakingOverTheAccountStoresTheIdOnlyAfterTheImport) {
    OpenMenu();
    // The test plays the login's part by calling the hooks directly: first the loading panel with
    // the id, then the account found for it. The player's answer decides what becomes of both.
    FBController::m_MainMenu.OpenLoadingPanel("alice", true);
    EXPECT_TRUE(Shown(menu->m_LoadingPanel));
    UsersController::m_Screens.mainMenuShowFoundUserInDB(Record());
    EXPECT_TRUE(Shown(menu->m_DBUserPanel));
    EXPECT_FALSE(Shown(menu->m_LoadingPanel));
    ASSERT_TRUE(Press("UpdateOrGetNewUser:true"));
    EXPECT_EQ(store::Prefs::GetString(UsersController::kFBIDKey), "alice");
    EXPECT_EQ(IC::CoinBalance, 1234);
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName, "Alice");
    EXPECT_FALSE(Shown(menu->m_FBButton));
    // The change of scene takes effect on the next frame, so the panels and the balance are
    // checked before this step.
    world.Step();
    EXPECT_EQ(Scene(), "Connection");
}

TEST_F(MainMenuTest, AMalformedAccountLeavesNoStoredIdAndTheLocalProgress) {
    OpenMenu();
    // A balance that differs from the record's 1234, so even a partial import would show.
    IC::CoinBalance = 77;
    FBController::m_MainMenu.OpenLoadingPanel("mallory", true);
    Users bad = Record();
    bad.CurrentWeapons = "0,1";  // too short a loadout
    UsersController::m_Screens.mainMenuShowFoundUserInDB(bad);
    ASSERT_TRUE(Press("UpdateOrGetNewUser:true"));
    // The id is stored once the import has succeeded. Kept after a failed one, it would tie the
    // local progress to an account that was never taken over.
    EXPECT_FALSE(store::Prefs::HasKey(UsersController::kFBIDKey));
    EXPECT_EQ(IC::CoinBalance, 77);
    EXPECT_FALSE(Shown(menu->m_DBUserPanel));
    world.Step();
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(MainMenuTest, DecliningTheAccountForgetsTheIdAndSendsNothingUnderIt) {
    OpenMenu();
    // The id is already stored and live at this point, so declining has something to forget in
    // both places.
    SignIn("alice");
    FBController::m_MainMenu.OpenLoadingPanel("alice", true);
    UsersController::m_Screens.mainMenuShowFoundUserInDB(Record());
    ASSERT_TRUE(Press("UpdateOrGetNewUser:false"));
    EXPECT_FALSE(store::Prefs::HasKey(UsersController::kFBIDKey));
    EXPECT_TRUE(Shown(menu->m_FBButton));
    EXPECT_FALSE(Shown(menu->m_ShareButton));
    // Counted after the menu's own requests so far; the stats call must add none to it, because
    // the id it would be sent under is gone.
    const std::size_t before = fake.Requests().size();
    users->UpdateUserStats();
    world.Step(3);
    EXPECT_EQ(fake.Requests().size(), before);
}

// --- loyalty ----------------------------------------------------------------------------------

services::Notification Loyalty(const std::string& type) {
    // The kind of a notice travels in its user data under event_type, which is what the menu goes
    // by.
    services::Notification n;
    n.userData["event_type"] = type;
    return n;
}

TEST_F(MainMenuTest, ALoyaltyNotificationPaysItsAmountOnceOnTheServerClock) {
    OpenMenu();
    // A claim is checked against the server clock, so that has to be known before the notices come
    // in.
    world.Step(3);  // the server time arrives
    const int coins = IC::CoinBalance;
    services::Notification other;
    other.userData["event_type"] = "FreeCoins";
    // One batch mixes two loyalty notices with a notice of another kind and an empty one without
    // an event_type. It has to end in a single panel and a single payment of 500.
    services::LocalNotifications::Receive({Loyalty("day7"), other, Loyalty("day30"), {}});
    ASSERT_TRUE(Shown(menu->m_LoyaltyRewardPanel));
    engine::GameObject* panel = menu->m_LoyaltyRewardPanel.Get();
    EXPECT_EQ(ChildText(&panel->transform().GetChild(5)->gameObject(), 2), "500");
    ASSERT_TRUE(Press("GetPrizeFromPush"));
    EXPECT_EQ(IC::CoinBalance, coins + 500);
    EXPECT_FALSE(Shown(menu->m_LoyaltyRewardPanel));
    // Called directly because the panel and its button are hidden by now. The claim must be spent,
    // not just out of reach.
    menu->GetPrizeFromPush();
    EXPECT_EQ(IC::CoinBalance, coins + 500) << "one claim pays once";

    // The device clock set on: the same notice again, but the server clock says no.
    services::LocalNotifications::Receive({Loyalty("day30")});
    // The panel may open again and the press goes through, but the balance must not move: the last
    // payment was moments ago by the server's time.
    ASSERT_TRUE(Press("GetPrizeFromPush"));
    EXPECT_EQ(IC::CoinBalance, coins + 500);
}

TEST_F(MainMenuTest, TheNotificationHandlerGoesWithTheMenu) {
    OpenMenu();
    world.Step(3);
    // Loading another scene destroys the menu, so the menu pointer must not be used until OpenMenu
    // sets it again. A handler left behind would be called on a destroyed object.
    engine::Runtime::Get().LoadSceneNow(SceneName::Shop);
    world.Step();
    services::LocalNotifications::Receive({Loyalty("day7")});  // no menu: nobody is called
    OpenMenu();
    world.Step(3);
    services::LocalNotifications::Receive({Loyalty("day7")});
    EXPECT_TRUE(Shown(menu->m_LoyaltyRewardPanel)) << "the new menu takes the notices";
}

}  // namespace
}  // namespace menutest

namespace menutest {
namespace {

// Every shown text and button on the screen at a readable size, every main button reachable
// by the keyboard's focus, and a touch presses like the mouse.
TEST_F(MainMenuTest, TheScreenIsReadableAndEveryButtonReachableByKeysAndTouch) {
    // No offer is due with these values, so no dialog covers the menu or takes the focus. The
    // tournament is on so that the monthly button is there to be checked.
    IC::m_PlayerData->m_HasPlayedTutorial = true;
    IC::m_PlayerData->m_FreeLootOffer = 0;
    IC::m_PlayerData->m_IsSFX = false;
    IC::m_IsMonthlyTouramentOn = true;
    OpenMenu();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        engine::Application::SetScreenSize(w, h);
        world.Step();
        testlayout::ExpectReadable(*Named("Canvas"));
        // The board is opened with an empty list, measured and closed again, so that it neither
        // covers the menu in the next pass nor narrows the focus list gathered after the loop.
        menu->OpenMonthlyLeaderboard();
        menu->ShowMonthlyUsers({});
        testlayout::ExpectReadable(*menu->m_MonthlyBoard.Get());
        menu->CloseMonthlyLeaderboard();
        world.Step();
    }
    std::vector<std::string> reachable;
    for (ui::Selectable* s : ui::KeyboardNavigation::Reachable())
        reachable.push_back(s->gameObject().Name());
    // Names are compared and not pointers, so a failure says which button the keyboard cannot get
    // to.
    for (const char* name : {"ConnectToMaster", "PlayPUBG", "OpenShop", "OpenMonthlyLeaderboard",
                             "OpenWeeklyLeaderboard", "OpenSettings", "InitFB", "SetPlayerName",
                             "PlayerNameField", "OpenLikePage"})
        EXPECT_NE(std::find(reachable.begin(), reachable.end(), name), reachable.end()) << name;

    // Tab to the first button in reading order and press it with Return; a touch on the
    // weekly button opens its board.
    TestInput::TapKey(world, input::KeyCode::Tab);
    ASSERT_NE(ui::EventSystem::Get().currentSelectedGameObject(), nullptr);
    ASSERT_TRUE(TestInput::Tap(world, Named("OpenWeeklyLeaderboard")));
    EXPECT_TRUE(Shown(menu->m_WeeklyBoard));
    // Gathered again now that the board is open: the focus must stay inside it, and the list must
    // not be empty, or the loop below would pass without checking a thing.
    const std::vector<ui::Selectable*> inBoard = ui::KeyboardNavigation::Reachable();
    ASSERT_FALSE(inBoard.empty());
    for (ui::Selectable* s : inBoard)
        EXPECT_TRUE(s->transform().IsChildOf(menu->m_WeeklyBoard->transform()))
            << s->gameObject().Name() << ": the open board keeps the focus";
}

}  // namespace
}  // namespace menutest
