// Rewarded videos by zone over the ad-network stand-in: offers and prizes, doubling, the
// failure panel, owners of the direct zones, scene changes during a video, and offer-wall
// credits.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/DailyMission.h"
#include "core/InventoryController.h"
#include "core/UiLayout.h"
#include "core/VideoAds.h"
#include "platform/engine/engine.h"
#include "platform/script/events.h"
#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"
#include "platform/store/prefs.h"
#include "rewards/AdsManager.h"
#include "rewards/MissionsController.h"
#include "rewards/VideoRewardController.h"
#include "rewards/VideoRewardDialog.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;
using services::AdNetwork;
using Zone = EVideoAdZones;
using Dialog = VideoRewardController;

// A quarter second is exact in binary, so the summed frame times carry no rounding error.
constexpr float kDelta = 0.25f;
// The sum is 1.75 seconds, or seven frames. The 1.0 has to match the SetWatchSeconds call in the
// fixture, or Watch would stop before the video ends.
constexpr float kVideo = 0.5f + 1.0f + kDelta;  // the show delay, the watch, one more frame

class AdsTest : public ::testing::Test {
protected:
    // The order matters: the store opens in memory before anything reads it, the scenes are
    // registered before one is loaded, and the manager's template is registered before it is
    // instantiated. The final step lets the new objects start.
    AdsTest() {
        store::Prefs::OpenInMemory();
        for (const char* scene : {"MainMenu", "Shop", "RoomBrowser", "Chest_Menu"}) {
            const std::string name = scene;
            engine::SceneManager::Register(name, [name] {
                // The loot scene gets no dialog, which lets a test credit the player while nothing
                // can show it.
                if (name == "Chest_Menu") return;
                rewards::BuildVideoRewardDialog(uilayout::MakeCanvas("Canvas"));
            });
        }
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        IC::m_PlayerData = PlayerData{};
        // The tests' expected sums rest on these: 50 coins or 3 gems a video, and a window whose
        // second video pays gems and closes the box.
        IC::m_CoinPrize = 50;
        IC::m_GemPrize = 3;
        IC::m_AdShowCount = 2;
        AdsManager::RegisterTemplate();
        engine::Object::Instantiate(AdsManager::kTemplateName);
        AdNetwork::SetWatchSeconds(1.0);
        world.Step();
        VideoRewardController::m_Screens.closeFreeCoinBox = [this](Zone z) { closed.push_back(z); };
        listener = script::Events::AddListener([this](const nlohmann::ordered_json& e) {
            // Other script events are ignored. The dump and parse turn the ordered JSON of the
            // event into the plain type the vector holds.
            if (e["ev"] == "video" || e["ev"] == "reward")
                events.push_back(nlohmann::json::parse(e.dump()));
        });
    }
    // The listener captures this fixture, so it has to be gone before the fixture's members are.
    ~AdsTest() override { script::Events::RemoveListener(listener); }

    static Dialog& D() { return *Dialog::m_Instance; }
    static AdsManager& Ads() { return *AdsManager::m_Instance; }
    // A panel that no longer exists reads as closed, so a false result does not prove that the
    // panel is there.
    static bool Open(int panel) {
        engine::GameObject* go = D().m_Panels[static_cast<std::size_t>(panel)].Get();
        return go && go->ActiveSelf();
    }
    // The question mark makes a missing label fail a comparison instead of looking like an empty
    // one.
    static std::string Text(const Dialog::TextRef& t) { return t.Get() ? t->text : "?"; }
    void Watch() { world.StepSeconds(kVideo); }
    // Offer, watch, and the reward panel's claim.
    void WatchAndClaim(Zone zone) {
        D().ShowDialog(false, zone);
        D().WatchVideo();
        Watch();
        D().GetCoins();
    }
    // Gives one "zone:result" string per video event, in the order they arrived; reward events are
    // left out.
    std::vector<std::string> Results() const {
        std::vector<std::string> r;
        for (const auto& e : events)
            if (e["ev"] == "video")
                r.push_back(e["zone"].get<std::string>() + ":" + e["result"].get<std::string>());
        return r;
    }

    // Being a member, the world is built before the constructor's body runs, and being declared
    // first it is destroyed after the other members here.
    TestWorld world{kDelta};
    std::vector<Zone> closed;
    std::vector<nlohmann::json> events;
    int listener = 0;
};

TEST_F(AdsTest, ManagerIsOneNamedObjectKeptAcrossScenesAndInitialisesTheNetwork) {
    AdsManager* ads = AdsManager::m_Instance;
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->gameObject().Name(), "AdsManager");
    EXPECT_TRUE(AdNetwork::IsInitialized());
    engine::SceneManager::LoadScene("Shop");
    // The load is only requested above; the steps carry it out before the pointer is compared.
    world.Step(2);
    EXPECT_EQ(AdsManager::m_Instance, ads);
}

TEST_F(AdsTest, FreeCoinWindowPaysCoinsThenGemsAndClosesTheBox) {
    D().ShowDialog(false, Zone::mainMenu);
    EXPECT_TRUE(Open(Dialog::kOffer));
    EXPECT_EQ(Text(D().m_OfferCoinText), "50");
    EXPECT_FALSE(D().m_OfferGem->ActiveSelf());
    D().WatchVideo();
    EXPECT_TRUE(Open(Dialog::kWaiting));
    EXPECT_FALSE(Open(Dialog::kOffer));
    // One second is short of the 1.5 that delay and watch take together, so the video is still
    // running at the balance check.
    world.StepSeconds(1.0f);
    EXPECT_EQ(IC::CoinBalance, 0) << "nothing before the video closes";
    Watch();
    EXPECT_TRUE(Open(Dialog::kReward));
    EXPECT_EQ(Text(D().m_RewardCoinText), "50");
    // The count rises when the video is rewarded, before the prize is claimed.
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdMainMenu->m_Count, 1);
    D().GetCoins();
    EXPECT_EQ(IC::CoinBalance, 50);
    EXPECT_FALSE(Open(Dialog::kReward));
    // One of the window's two videos is used, so the box must stay open.
    EXPECT_TRUE(closed.empty());

    // With the count now at 1, the same window offers gems in place of coins.
    D().ShowDialog(false, Zone::mainMenu);
    EXPECT_TRUE(D().m_OfferGem->ActiveSelf());
    EXPECT_EQ(Text(D().m_OfferGemText), "3");
    D().WatchVideo();
    Watch();
    D().GetCoins();
    D().GetCoins();  // a second press pays nothing more
    EXPECT_EQ(IC::GemBalance, 3);
    EXPECT_EQ(IC::CoinBalance, 50);
    EXPECT_EQ(closed, std::vector<Zone>{Zone::mainMenu});
    EXPECT_EQ(AdNetwork::ShownPlacements(), (std::vector<std::string>{"mainMenu", "mainMenu"}));
    EXPECT_EQ(Results(), (std::vector<std::string>{"mainMenu:rewarded", "mainMenu:rewarded"}));
}

TEST_F(AdsTest, DoublingPaysTwiceWithoutCountingAgain) {
    // Starting from a count of 1 makes this the gem video: 3 gems, doubled to 6. The count then
    // ends at 2, since only the first of the two videos adds to it.
    IC::m_PlayerData->m_VideoAdShopMenu = VideoAds{1, ""};
    D().ShowDialog(false, Zone::shop);
    D().WatchVideo();
    Watch();
    D().DoubleReward();
    world.Step();
    // The flag is already set while the second video runs, and the claim clears it again.
    EXPECT_TRUE(D().m_IsDoubled);
    Watch();
    EXPECT_EQ(Text(D().m_RewardGemText), "6");
    EXPECT_FALSE(D().m_DoubleButton->GetComponent<ui::Selectable>()->interactable());
    D().GetCoins();
    EXPECT_EQ(IC::GemBalance, 6);
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdShopMenu->m_Count, 2);
    EXPECT_FALSE(D().m_IsDoubled);
}

TEST_F(AdsTest, FailedDoublingVideoDoublesNothing) {
    D().ShowDialog(false, Zone::mainMenu);
    D().WatchVideo();
    Watch();
    // Switched off only after the first video was earned, so just the doubling fails.
    AdNetwork::SetVideosRewarded(false);
    D().DoubleReward();
    world.Step();
    Watch();
    EXPECT_FALSE(D().m_IsDoubled);
    EXPECT_TRUE(Open(Dialog::kFailure));
    D().CloseVideoReward();
    // The prize earned first outlives the failure panel and is still paid once, at its single
    // value.
    D().GetCoins();
    EXPECT_EQ(IC::CoinBalance, 50);
}

TEST_F(AdsTest, GetBackPaysExactlyThePreviewedCurrency) {
    // The draw is seeded: find both previews, each paid as shown.
    std::map<bool, int> paid;
    // The loop ends once both currencies have come up; twelve draws of the same one would fail the
    // size check after it.
    for (int i = 0; i < 12 && paid.size() < 2; ++i) {
        // Balances grow from round to round, so each payment is checked as a difference.
        const int coins = IC::CoinBalance, gems = IC::GemBalance;
        D().ShowDialog(false, Zone::getBack);
        // Read before the video starts, so the payment is compared with what the player was shown
        // and not with a later draw.
        const Dialog::Prize preview = D().PreviewPrize();
        D().WatchVideo();
        Watch();
        D().GetCoins();
        EXPECT_EQ(IC::CoinBalance - coins, preview.isGem ? 0 : 50);
        EXPECT_EQ(IC::GemBalance - gems, preview.isGem ? 3 : 0);
        paid[preview.isGem] += 1;
    }
    EXPECT_EQ(paid.size(), 2u);
    EXPECT_FALSE(IC::m_PlayerData->m_VideoAdMainMenu) << "getBack counts in no window";
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct FailureCase {
    const char* name;
    Zone zone;
    bool available;
    // Whether this zone tells the player about the failure; the daily doubling ends without a
    // panel.
    bool failurePanel;
    const char* result;
};

class AdsFailureTest : public AdsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AdsFailureTest, UnwatchedVideoPaysNothing) {
    const FailureCase& c = GetParam();
    AdNetwork::SetVideoAvailable(c.available);
    // Available but not rewarded gives a video that opens and is closed early; an unavailable one
    // never opens.
    AdNetwork::SetVideosRewarded(false);
    int paid = 0;
    AdsManager::SetRewardOwner(c.zone, &D(), [&paid](int) { ++paid; });
    // The coin window needs an offer and then a press on watch, while a direct zone starts its
    // video from the ShowDialog overload that takes the zone first.
    if (c.zone == Zone::mainMenu)
        D().ShowDialog(false, c.zone), D().WatchVideo();
    else
        D().ShowDialog(c.zone);
    Watch();
    EXPECT_EQ(Open(Dialog::kFailure), c.failurePanel);
    // The waiting panel has to be gone only where the failure panel takes its place; for the other
    // zones either state passes.
    EXPECT_FALSE(Open(Dialog::kWaiting) && c.failurePanel);
    EXPECT_FALSE(Open(Dialog::kReward));
    EXPECT_EQ(paid, 0);
    // A failed video must not leave a reward behind for a later owner either.
    EXPECT_EQ(AdsManager::PendingRewards(c.zone), 0);
    EXPECT_EQ(IC::CoinBalance + IC::GemBalance, 0);
    EXPECT_EQ(Results(), std::vector<std::string>{ToString(c.zone) + ":" + c.result});
}

INSTANTIATE_TEST_SUITE_P(
    Zones, AdsFailureTest,
    ::testing::Values(FailureCase{"SkipClosedEarly", Zone::skipMission, true, true, "closed"},
                      FailureCase{"CoinsUnavailable", Zone::mainMenu, false, true, "unavailable"},
                      FailureCase{"DailyDoubleClosed", Zone::doubleDailyReward, true, false,
                                  "closed"},
                      FailureCase{"DailyDoubleUnavailable", Zone::doubleDailyReward, false, false,
                                  "unavailable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, DirectZoneRewardGoesToItsOwnerWithTheRequestedItem) {
    std::vector<int> got;
    AdsManager::SetRewardOwner(Zone::offerBoost, &D(), [&got](int item) { got.push_back(item); });
    D().ShowDialog(Zone::offerBoost, 4);
    // 0.75 seconds is past the half-second show delay and before the end at 1.5, so the video is
    // on screen when the item changes.
    world.StepSeconds(0.75f);
    Ads().m_RewardItem = 1;  // a later request's item does not swap the first one's
    EXPECT_TRUE(Open(Dialog::kWaiting));
    Watch();
    // Still 4, the item passed to ShowDialog: it was fixed for this video before the field was
    // overwritten.
    EXPECT_EQ(got, std::vector<int>{4});
    EXPECT_FALSE(Open(Dialog::kWaiting));
    EXPECT_EQ(AdNetwork::ShownPlacements(), std::vector<std::string>{"offerBoost"});
}

TEST_F(AdsTest, RewardWhoseOwnerIsGoneIsKeptForTheNextOwner) {
    std::vector<int> first, second;
    engine::GameObject* owner = engine::GameObject::Create("Booster");
    // A bare component is enough as an owner, because what counts is that it dies with its scene.
    AdsManager::SetRewardOwner(Zone::incomeBooster, owner->AddComponent<engine::Component>(),
                               [&first](int item) { first.push_back(item); });
    D().ShowDialog(Zone::incomeBooster, 7);
    engine::SceneManager::LoadScene("Shop");  // the owner and the dialog go
    Watch();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(AdsManager::PendingRewards(Zone::incomeBooster), 1);
    // Registering an owner hands over what was kept for the zone during the call itself, so no
    // step is needed before the check.
    AdsManager::SetRewardOwner(Zone::incomeBooster, &D(),
                               [&second](int item) { second.push_back(item); });
    EXPECT_EQ(second, std::vector<int>{7});
    EXPECT_EQ(AdsManager::PendingRewards(Zone::incomeBooster), 0);
}

TEST_F(AdsTest, AKeptRewardOutlivesRestartsUntilAnOwnerHasPaidItThenNeverComesAgain) {
    // Replaces the fixture's in-memory store with one on disk, since the reward has to survive a
    // runtime reset.
    store::Prefs::Open(world.DataDir());
    engine::GameObject* booster = engine::GameObject::Create("Booster");
    AdsManager::SetRewardOwner(Zone::offerBoost, booster->AddComponent<engine::Component>(),
                               [](int) { FAIL() << "the owner went before the video ended"; });
    D().ShowDialog(Zone::offerBoost, 3);
    // The owner goes before any frame of the video has run, so its callback must never be called.
    engine::Object::DestroyImmediate(booster);
    Watch();
    ASSERT_EQ(AdsManager::PendingRewards(Zone::offerBoost), 1);

    // A new run of the game on the same data: the next owner is handed what the last one
    // left, until one of them reports it paid with its save.
    const auto newRun = [this](bool pays) {
        // The reset drops what is held in memory, so the reopened store can only offer what had
        // reached the disk.
        engine::Runtime::Get().Reset();
        store::Prefs::Open(world.DataDir());
        engine::GameObject* owner = engine::GameObject::Create("BoostOffer");
        std::vector<int> got;
        // The callback runs inside this call, which is why it may capture the local vector that is
        // returned below.
        AdsManager::SetRewardOwner(Zone::offerBoost, owner->AddComponent<engine::Component>(),
                                   [&got, pays](int item) {
                                       got.push_back(item);
                                       if (!pays) return;  // killed before its time came
                                       // Reported before the save, so the payment and the removal
                                       // of the kept entry reach the disk together. Saving in
                                       // between could pay twice or lose the reward after a kill.
                                       AdsManager::RewardPaid(Zone::offerBoost, item);
                                       store::Prefs::SetString("Save", "paid");
                                       store::Prefs::Save();
                                   });
        return got;
    };
    // An owner that takes the reward without reporting it paid leaves it in place, so the next run
    // gets the same 3.
    EXPECT_EQ(newRun(false), std::vector<int>{3});
    EXPECT_EQ(newRun(true), std::vector<int>{3});
    EXPECT_TRUE(newRun(true).empty()) << "paid once";
    // The key itself goes once the list is empty.
    EXPECT_FALSE(store::Prefs::HasKey(AdsManager::kKeptRewardsKey));
    EXPECT_EQ(store::Prefs::GetString("Save"), "paid");
}

TEST_F(AdsTest, AnOwnerThatCannotPayNowGetsTheRewardBackForItsNextVisit) {
    store::Prefs::Open(world.DataDir());
    std::vector<int> got;
    engine::GameObject* owner = engine::GameObject::Create("Missions");
    AdsManager::SetRewardOwner(Zone::skipMission, owner->AddComponent<engine::Component>(),
                               [&got](int slot) {
                                   got.push_back(slot);
                                   // Called from within the hand-over. The entry must wait for a
                                   // later registration; offering it again at once would call this
                                   // owner over and over.
                                   AdsManager::KeepReward(Zone::skipMission, slot);
                               });
    D().ShowDialog(Zone::skipMission, 1);
    Watch();
    EXPECT_EQ(got, std::vector<int>{1});
    EXPECT_EQ(AdsManager::PendingRewards(Zone::skipMission), 1) << "handed back, not twice";
    // Dropping and reopening the store makes the check below read the file, not the values in
    // memory.
    store::Prefs::Reset();
    store::Prefs::Open(world.DataDir());
    const nlohmann::json saved =
        nlohmann::json::parse(store::Prefs::GetString(AdsManager::kKeptRewardsKey));
    // The zone is saved as its number, 5 for skipMission, so renumbering the enum would send
    // rewards in existing saves to other zones.
    EXPECT_EQ(saved, nlohmann::json::parse(R"([{"zone": 5, "item": 1}])"));
}

TEST_F(AdsTest, AnUnreadableKeptListIsDroppedAndForgedEntriesAreRefused) {
    // Text that is not JSON and JSON that is not an array give nothing. In the last list only the
    // first entry passes: the others have a zone that is not kept, an item that is text, out of
    // range or absent, or are no object at all.
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"not json", {}},
        {R"({"zone": 4, "item": 1})", {}},
        {R"([{"zone": 4, "item": 1}, {"zone": 0, "item": 1}, {"zone": 4, "item": "2"},
            {"zone": 4, "item": 99999}, {"zone": 4}, 7])",
         {1}},  // only the boost: a coin zone is never kept
    };
    for (const auto& [text, want] : cases) {
        // Each case needs a fresh runtime, with the text stored before an owner registers, because
        // that is when the list is handed out.
        engine::Runtime::Get().Reset();
        store::Prefs::OpenInMemory();
        store::Prefs::SetString(AdsManager::kKeptRewardsKey, text);
        std::vector<int> got;
        engine::GameObject* owner = engine::GameObject::Create("BoostOffer");
        AdsManager::SetRewardOwner(Zone::offerBoost, owner->AddComponent<engine::Component>(),
                                   [&got](int item) { got.push_back(item); });
        EXPECT_EQ(got, want) << text;
    }
}

TEST_F(AdsTest, SceneChangeDuringAVideoPaysAtOnceAndTouchesNoOldDialog) {
    D().ShowDialog(false, Zone::iAP);
    D().WatchVideo();
    engine::SceneManager::LoadScene("Shop");
    Watch();
    // The dialog that asked is gone, so the prize is paid without a claim.
    EXPECT_EQ(IC::CoinBalance, 50);
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdIAPMenu->m_Count, 1);
    // D() now returns the dialog of the new scene, as the instance changed with the load.
    EXPECT_FALSE(Open(Dialog::kReward)) << "the new scene's dialog is not disturbed";
}

TEST_F(AdsTest, UnclaimedPrizeIsPaidWhenTheSceneGoesAndADoublingStillLands) {
    D().ShowDialog(false, Zone::mainMenu);
    D().WatchVideo();
    Watch();
    D().DoubleReward();
    world.Step();
    // Two things are open here: 50 coins shown but not claimed, and a second video still running.
    engine::SceneManager::LoadScene("Shop");
    world.Step();
    EXPECT_EQ(IC::CoinBalance, 50);
    Watch();
    // The unclaimed 50 was paid as the scene went, and the finished doubling adds another 50. The
    // count stays at 1.
    EXPECT_EQ(IC::CoinBalance, 100);
    EXPECT_EQ(IC::m_PlayerData->m_VideoAdMainMenu->m_Count, 1);
}

// The game is killed with a prize on the reward panel: no claim, no scene change. The next run
// pays what the panel showed, once.
TEST_F(AdsTest, APrizeOnThePanelOfAKilledGameIsPaidOnceOnTheNextRun) {
    namespace fs = std::filesystem;
    store::Prefs::Open(world.DataDir());
    // Writes the player's data to the file first, so that the new runs below have something to
    // load.
    IC::Save();
    const fs::path prefs = fs::path(world.DataDir()) / store::Prefs::kFileName;
    // The data as a kill at this moment leaves it.
    const auto killNow = [&](const char* name) {
        const fs::path copy = fs::path(world.DataDir()) / name;
        fs::copy_file(prefs, copy, fs::copy_options::overwrite_existing);
        return copy;
    };
    // An empty path means carrying on from the file the previous run left. A snapshot has to be
    // copied in before the store opens, and the balance loaded before the scene, because the
    // dialog pays the left prize when it starts.
    const auto newRun = [&](const fs::path& killed) {
        engine::Runtime::Get().Reset();
        if (!killed.empty()) fs::copy_file(killed, prefs, fs::copy_options::overwrite_existing);
        store::Prefs::Open(world.DataDir());
        IC::Load();
        // The reset also clears the scene registrations, so the menu is registered again before it
        // is loaded.
        engine::SceneManager::Register(
            "MainMenu", [] { rewards::BuildVideoRewardDialog(uilayout::MakeCanvas("Canvas")); });
        engine::Runtime::Get().LoadSceneNow("MainMenu");
        world.Step();
        return IC::CoinBalance;
    };
    const auto watchMainMenu = [&] {
        IC::m_PlayerData->m_VideoAdMainMenu = VideoAds{0, ""};  // coins, not the gem video
        D().ShowDialog(false, Zone::mainMenu);
        D().WatchVideo();
        Watch();
    };
    const int before = IC::CoinBalance;

    watchMainMenu();
    ASSERT_TRUE(Open(Dialog::kReward));
    const fs::path panelUp = killNow("panel-up.json");
    // This claim belongs to the first video, so both later snapshots already hold 50 coins more
    // than the start.
    D().GetCoins();
    watchMainMenu();
    D().DoubleReward();
    world.Step();
    // Taken while the second video runs: the prize on record is still the single 50.
    const fs::path doubling = killNow("doubling.json");
    Watch();
    ASSERT_EQ(Text(D().m_RewardCoinText), "100");
    const fs::path doubled = killNow("doubled.json");

    EXPECT_EQ(newRun(panelUp), before + 50) << "the shown prize, paid on start";
    // Runs on from the file just paid out; a prize left on record would bring the balance to 100
    // above the start.
    EXPECT_EQ(newRun({}), before + 50) << "once";
    EXPECT_FALSE(store::Prefs::HasKey(Dialog::kUnclaimedPrizeKey));
    EXPECT_EQ(newRun(doubling), before + 50 + 50) << "the doubling never came back";
    // 50 from the claimed first video and 100 from the doubled prize, 150 above the start.
    EXPECT_EQ(newRun(doubled), before + 50 + 100) << "the doubled prize was up";
}

TEST_F(AdsTest, AClaimedOrUnreadableLeftPrizePaysNothing) {
    const int before = IC::CoinBalance;
    WatchAndClaim(Zone::mainMenu);
    EXPECT_EQ(IC::CoinBalance, before + 50);
    EXPECT_FALSE(store::Prefs::HasKey(Dialog::kUnclaimedPrizeKey));
    // In turn: cut-off JSON, a negative amount, an amount too large to be a prize, and a number
    // given as text.
    for (const char* left :
         {"{", R"({"amount":-5,"gem":false})", R"({"amount":99999999,"gem":true})",
          R"({"amount":"7","gem":false})"}) {
        store::Prefs::SetString(Dialog::kUnclaimedPrizeKey, left);
        // The new scene's dialog looks for a left prize when it starts, so each round needs a load
        // and the steps after it.
        engine::SceneManager::LoadScene("Shop");
        world.Step(2);
        EXPECT_EQ(IC::CoinBalance, before + 50) << left;
        EXPECT_EQ(IC::GemBalance, 0) << left;
        // A record that is refused is removed too, or it would be read again on every start.
        EXPECT_FALSE(store::Prefs::HasKey(Dialog::kUnclaimedPrizeKey)) << left;
    }
}

// --- offer wall -----------------------------------------------------------------------------

TEST_F(AdsTest, CreditsAreParsedSafelyAndClamped) {
    // The whole text must be a number, so "12x" and " 7" give 0 and not 12 or 7. A value too big
    // for an int and the largest int both end at the cap, while anything below zero gives 0.
    const std::vector<std::pair<std::map<std::string, std::string>, int>> cases = {
        {{}, 0},
        {{{"credits", ""}}, 0},
        {{{"credits", "0"}}, 0},
        {{{"credits", "-5"}}, 0},
        {{{"credits", "12x"}}, 0},
        {{{"credits", " 7"}}, 0},
        {{{"credits", "25"}}, 25},
        {{{"credits", "99999999999999999999"}}, AdsManager::kMaxOfferWallCredits},
        {{{"credits", "-99999999999999999999"}}, 0},
        {{{"credits", "2147483647"}}, AdsManager::kMaxOfferWallCredits},
    };
    for (const auto& [info, want] : cases)
        EXPECT_EQ(AdsManager::ParseCredits(info), want)
            << (info.empty() ? "(none)" : info.begin()->second);
}

TEST_F(AdsTest, CreditsAddUpAreSavedAndPaidOnceAsGems) {
    Ads().OnOfferwallCredited({{"credits", "25"}});
    EXPECT_TRUE(D().m_OfferWallPanel->ActiveSelf());
    EXPECT_EQ(Text(D().m_OfferWallAmount), "25");
    Ads().OnOfferwallCredited({{"credits", "10"}});
    // 25 and 10 add up because the first credit was not claimed before the second arrived.
    EXPECT_EQ(Text(D().m_OfferWallAmount), "35");
    EXPECT_EQ(store::Prefs::GetInt(AdsManager::kCreditsKey), 35);
    // A credit of zero changes nothing, so the total stays at 35.
    Ads().OnOfferwallCredited({{"credits", "0"}});
    EXPECT_EQ(Ads().m_RewardAmountFromOfferWall, 35);

    D().ClaimOfferWallReward();
    // The first claim empties the amount, so the second press pays nothing.
    D().ClaimOfferWallReward();
    EXPECT_EQ(IC::GemBalance, 35);
    EXPECT_EQ(Ads().m_RewardAmountFromOfferWall, 0);
    EXPECT_FALSE(store::Prefs::HasKey(AdsManager::kCreditsKey));
    EXPECT_FALSE(D().m_OfferWallPanel->ActiveSelf());
}

TEST_F(AdsTest, CreditsInTheLootSceneWaitAndSurviveARestart) {
    // No dialog exists in this scene, so the amount can only be held and saved.
    engine::SceneManager::LoadScene("Chest_Menu");
    world.Step();
    Ads().OnOfferwallCredited({{"credits", "40"}});
    EXPECT_EQ(Ads().m_RewardAmountFromOfferWall, 40);
    // A new run reads them back.
    engine::Object::DestroyImmediate(&Ads().gameObject());
    engine::Object::Instantiate(AdsManager::kTemplateName);
    EXPECT_EQ(Ads().m_RewardAmountFromOfferWall, 40);
}

TEST_F(AdsTest, NetworkCreditsReachTheDialogThroughCheckOfferWallStatus) {
    // A billion is over the cap, which also holds for credits that come from the network and not
    // from a direct call.
    AdNetwork::SetPendingCredits(1000000000);
    Ads().CheckOfferWallStatus();
    world.Step();
    EXPECT_EQ(Ads().m_RewardAmountFromOfferWall, AdsManager::kMaxOfferWallCredits);
    // This is 647 below the largest int, so adding the capped credits would overflow without the
    // clamp.
    IC::GemBalance = 2147483000;
    D().ClaimOfferWallReward();
    EXPECT_EQ(IC::GemBalance, 2147483647) << "clamped, never wrapped";
}

TEST_F(AdsTest, SkipVideoSkipsTheRequestedMissionOnlyWhenWatched) {
    Mission m;
    m.m_Class = 0;
    m.m_CompleteAmount = 5;
    // The pool holds just this mission, so the replacement looks the same and only the progress,
    // falling from 2 to 0, shows that it was swapped.
    IC::m_Missions = {m};
    IC::m_PlayerData->m_DailyMission = std::vector<DailyMission>(3);
    (*IC::m_PlayerData->m_DailyMission)[0].CurrentMission = m;
    (*IC::m_PlayerData->m_DailyMission)[0].m_CompleteAmount = 2;
    MissionsController::Instance();
    world.Step();  // its Start makes it the zone's owner

    // First an unwatched video, which must leave the progress at 2, then a watched one for the
    // same slot 0.
    AdNetwork::SetVideosRewarded(false);
    D().ShowDialog(Zone::skipMission, 0);
    Watch();
    EXPECT_EQ((*IC::m_PlayerData->m_DailyMission)[0].m_CompleteAmount, 2) << "nothing skipped";
    EXPECT_TRUE(Open(Dialog::kFailure));

    AdNetwork::SetVideosRewarded(true);
    D().ShowDialog(Zone::skipMission, 0);
    Watch();
    EXPECT_EQ((*IC::m_PlayerData->m_DailyMission)[0].m_CompleteAmount, 0) << "a new mission";
}

}  // namespace
