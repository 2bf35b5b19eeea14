// The start-up chain of "Connection" against the in-memory data host.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameProps.h"
#include "core/ItemContainer.h"
#include "core/SceneName.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "tests/core/account_fixture.h"
#include "tests/core/startup_fixture.h"

namespace startup_test {
namespace {

using IC = InventoryController;

// Keeps the order of arrival and any repeats, so comparing the list with an expected one also
// catches a request that is extra or out of turn.
std::vector<std::string> PathsInOrder(const http::FakeServer& fake) {
    std::vector<std::string> out;
    for (const auto& r : fake.Requests()) out.push_back(r.path);
    return out;
}

TEST_F(StartupTest, FullChainLoadsTablesAndProfileThenMainMenu) {
    Start();

    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(mainMenuLoads, 1);
    const std::vector<std::string> expected = {"/",
                                               "/Vask/Version/Android",
                                               "/Vask/Scripts/Status",
                                               "/Vask/Data/Weapons.csv",
                                               "/Vask/Data/Skins.csv",
                                               "/Vask/Data/Missions.csv",
                                               "/Vask/Data/Gears.csv",
                                               "/Vask/Data/Other.csv"};
    EXPECT_EQ(PathsInOrder(fake), expected);  // no account request without a social login
    EXPECT_EQ(IC::m_Weapons.size(), 47u);
    EXPECT_FALSE(IC::m_Skins.empty());
    EXPECT_TRUE(IC::m_PlayerData.has_value());
    EXPECT_TRUE(store::Prefs::HasKey(IC::kSaveKey));  // the account step saves
    EXPECT_EQ(GameProps::m_LastMapName, "Connection");
    EXPECT_EQ(engine::Application::SleepTimeout(), -1);
    // Created with the profile and kept across the load of "MainMenu".
    ASSERT_NE(TimeBaseItemsController::instance, nullptr);
    EXPECT_NE(engine::GameObject::Find(TimeBaseItemsController::kObjectName), nullptr);
}

TEST_F(StartupTest, HostDownShowsConnectionMessage) {
    // This is the first request of the chain. Its failure ends the run, so the version after it is
    // not asked for and the scene stays.
    fake.Route("GET", "/").NetworkError();
    Start();

    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Shown(c->m_InfoPanel));
    EXPECT_FALSE(Shown(c->m_LoadingPanel));
    EXPECT_EQ(InfoText(), "Please check your connection");
    EXPECT_EQ(Count("/Vask/Version/Android"), 0u);
    EXPECT_EQ(Scene(), "Connection");
}

TEST_F(StartupTest, ErrorStatusCountsAsFailure) {
    // An answer does arrive, but its status makes it a failure: the body is not taken for a
    // version and the chain ends here.
    fake.Route("GET", "/Vask/Version/Android").Respond(404, "not here");
    Start();
    EXPECT_EQ(InfoText(), "Please check your connection");
    EXPECT_EQ(Count("/Vask/Scripts/Status"), 0u);
}

TEST_F(StartupTest, ReplyOverItsSizeLimitIsAConnectionFailure) {
    // One byte over the limit is the smallest reply that has to fail, even though its status is
    // 200.
    fake.Route("GET", "/").Respond(200, std::string(http::kDefaultMaxReplyBytes + 1, 'x'));
    Start();
    EXPECT_EQ(InfoText(), "Please check your connection");
    EXPECT_EQ(Count("/Vask/Version/Android"), 0u);
}

// The padding alone is twice the default reply limit, so the start can succeed just because tables
// are allowed more room than other requests.
TEST_F(StartupTest, TablesMayBeLargerThanOtherReplies) {
    // Blank lines are skipped, so the padding leaves the table as it was.
    fake.Route("GET", TablePath("Weapons.csv"))
        .Respond(200,
                 ShippedTable("Weapons.csv") + std::string(2 * http::kDefaultMaxReplyBytes, '\n'));
    Start();
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(StartupTest, RequestThatNeverAnswersEndsInConnectionMessage) {
    fake.Route("GET", "/Vask/Scripts/Status").NeverAnswer();
    Start();
    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Shown(c->m_LoadingPanel));  // still waiting

    // Frames alone left the request open above. It is the host clock passing the timeout that
    // fails it, and the steps then let the controller react.
    fake.AdvanceClock(http::Timeout());
    world.Step(3);
    EXPECT_FALSE(Shown(c->m_LoadingPanel));
    EXPECT_TRUE(Shown(c->m_InfoPanel));
    EXPECT_EQ(InfoText(), "Please check your connection");
}

struct VersionCase {
    const char* published;
    const char* app;
    bool update;
};

class StartupVersionTest : public StartupTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StartupVersionTest, PublishedVersionDecidesUpdateScreen) {
    const VersionCase& v = GetParam();
    GameProps::m_AppVersion = v.app;
    fake.Route("GET", "/Vask/Version/Android").Respond(200, v.published);
    Start();

    ConnectionController* c = Controller();
    // With an update due, the chain ends before the status request and the controller is still
    // there to inspect. Otherwise the main menu has replaced its scene, so the controller is not
    // looked at.
    if (v.update) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(Shown(c->m_UpdateMenu));
        EXPECT_FALSE(Shown(c->m_LoadingPanel));
        EXPECT_EQ(Count("/Vask/Scripts/Status"), 0u);
    } else {
        EXPECT_EQ(Count("/Vask/Scripts/Status"), 1u);
        EXPECT_EQ(Scene(), "MainMenu");
    }
}

// Versions compare as decimal numbers, not part by part: 1.3 is above 1.25 and asks for an update,
// though 3 is below 25. A trailing newline does no harm. Text that is no finite number, such as an
// empty reply, 1.2.3, inf or an app version of "one", asks for no update and the start goes on.
INSTANTIATE_TEST_SUITE_P(
    Versions, StartupVersionTest,
    ::testing::Values(VersionCase{"1.3", "1.25", true}, VersionCase{"1.25", "1.25", false},
                      VersionCase{"1.0", "1.25", false}, VersionCase{"1.2.3", "1.0", false},
                      VersionCase{"", "1.0", false}, VersionCase{"2.0\n", "1.0", true},
                      VersionCase{"2.0", "one", false}, VersionCase{"inf", "1.0", false}));

TEST_F(StartupTest, UpdateButtonOpensStorePage) {
    fake.Route("GET", "/Vask/Version/Android").Respond(200, "99");
    Start();
    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    Click(c->m_UpdateMenu, 3);
    ASSERT_FALSE(engine::Application::OpenedURLs().empty());
    EXPECT_EQ(engine::Application::OpenedURLs().back(), GameProps::m_UpdateLink());
}

class StartupStatusTest : public StartupTest, public ::testing::WithParamInterface<const char*> {};

// Text in the status reply stops the chain before the first table and is shown exactly as sent.
TEST_P(StartupStatusTest, AnyStatusTextIsANotice) {
    fake.Route("GET", "/Vask/Scripts/Status").Respond(200, GetParam());
    Start();
    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Shown(c->m_InfoPanel));
    EXPECT_FALSE(Shown(c->m_LoadingPanel));
    EXPECT_FALSE(Shown(c->m_UpdateMenu));
    EXPECT_EQ(InfoText(), GetParam());
    EXPECT_EQ(Count(TablePath("Weapons.csv")), 0u);
}

// The single space shows that the reply is not trimmed before it is tested for text, and the tags
// show that markup is passed on as it came.
INSTANTIATE_TEST_SUITE_P(Notices, StartupStatusTest,
                         ::testing::Values(" ", "Servers are down for maintenance",
                                           "<b>not markup</b>"));

TEST_F(StartupTest, NoticeIsShownAsPlainText) {
    fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "<color=red>x</color>");
    Start();
    auto* text =
        Controller()->m_InfoPanel->transform().GetChild(3)->gameObject().GetComponent<ui::Text>();
    ASSERT_NE(text, nullptr);
    // With rich text off the tags appear as plain characters, so a notice from the host cannot
    // style the panel.
    EXPECT_FALSE(text->richText);
}

class StartupDownloadTest : public StartupTest, public ::testing::WithParamInterface<int> {};

// The tables are fetched one after the other. If index 2 fails, 0 to 2 have been asked for once
// and 3 and 4 not at all, and no player data is set up.
TEST_P(StartupDownloadTest, FailedDownloadStopsBeforeTheRest) {
    const int failing = GetParam();
    fake.Route("GET", TablePath(kTables[failing])).NetworkError();
    Start();

    EXPECT_EQ(InfoText(), "Please check your connection");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Count(TablePath(kTables[i])), i <= failing ? 1u : 0u) << kTables[i];
    }
    EXPECT_FALSE(IC::m_PlayerData.has_value());
    EXPECT_EQ(Scene(), "Connection");
}

INSTANTIATE_TEST_SUITE_P(Tables, StartupDownloadTest, ::testing::Range(0, 5));

// Gears.csv has index 3, so three tables are read in, while the gear list and the prize, filled by
// the last two, must still hold their markers.
TEST_F(StartupTest, FourthDownloadFailingLeavesLastTwoUntouched) {
    IC::m_HeadGears.assign(1, Gear{});  // markers of what was there before
    IC::m_CoinPrize = -77;
    fake.Route("GET", TablePath("Gears.csv")).NetworkError();
    Start();

    EXPECT_EQ(IC::m_Weapons.size(), 47u);
    EXPECT_FALSE(IC::m_Skins.empty());
    EXPECT_FALSE(IC::m_Missions.empty());
    EXPECT_EQ(IC::m_HeadGears.size(), 1u);
    EXPECT_EQ(IC::m_CoinPrize, -77);
    EXPECT_FALSE(IC::m_PlayerData.has_value());

    // Retry, with the host healthy again: all five come down again.
    std::vector<std::size_t> before;
    // The first run asked for the first four tables once and the last not at all. Comparing with
    // these counts shows that the retry fetches each table once more, including the three that had
    // succeeded.
    for (const char* file : kTables) before.push_back(Count(TablePath(file)));
    fake.Route("GET", TablePath("Gears.csv")).Respond(200, ShippedTable("Gears.csv"));
    Click(Controller()->m_InfoPanel, 4);
    world.Step(40);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Count(TablePath(kTables[i])), before[i] + 1) << kTables[i];
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_NE(IC::m_CoinPrize, -77);
}

struct BadTable {
    int index;
    const char* body;
    const char* where;  // what the message must name
};

class StartupParseTest : public StartupTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(StartupParseTest, UnreadableTableShowsWhereWithRetry) {
    const BadTable& bad = GetParam();
    fake.Route("GET", TablePath(kTables[bad.index])).Respond(200, bad.body);
    Start();

    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(Shown(c->m_LoadingPanel));
    EXPECT_TRUE(Shown(c->m_InfoPanel));
    const std::string text = InfoText();
    // Searching backwards from position 0 can match just at the start, so the message must begin
    // with the file name.
    EXPECT_EQ(text.rfind(kTables[bad.index], 0), 0u) << text;
    EXPECT_NE(text.find(bad.where), std::string::npos) << text;
    // Each table is read before the next is asked for, so bad text stops the chain as a failed
    // request does.
    for (int i = bad.index + 1; i < 5; ++i) EXPECT_EQ(Count(TablePath(kTables[i])), 0u);
    EXPECT_FALSE(IC::m_PlayerData.has_value());

    // The panel's button restarts the whole sequence.
    fake.Route("GET", TablePath(kTables[bad.index])).Respond(200, ShippedTable(kTables[bad.index]));
    Click(c->m_InfoPanel, 4);
    world.Step(40);
    EXPECT_EQ(Scene(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Tables, StartupParseTest,
                         ::testing::Values(BadTable{0, "Pistol,abc", "line 1"},
                                           BadTable{1, "\n1,0,Skin,x,0", "line 2"},
                                           BadTable{2, "0,zero", "line 1"},
                                           BadTable{3, "0,0,q", "line 1"},
                                           BadTable{4, "Health,50", "line"}));

TEST_F(StartupTest, UnreadableProfileIsReplacedAndStartupGoesOn) {
    // Text that cannot be parsed counts as no saved profile: a new one with the default name takes
    // its place and no panel stops the start.
    store::Prefs::SetString(IC::kSaveKey, "{not json");
    Start();
    EXPECT_EQ(Scene(), "MainMenu");
    ASSERT_TRUE(IC::m_PlayerData.has_value());
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName.value_or(""), "Player");
}

TEST_F(StartupTest, StoredProfileIsLoaded) {
    PlayerData p;
    p.m_PlayerName = "Zed";
    p.m_CoinsCount = 4321;
    // Has to be stored before Start, as the chain reads it on the way to the menu. The coins are
    // then checked in the static balance and the name in the profile.
    store::Prefs::SetString(IC::kSaveKey, p.ToJsonText());
    Start();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(IC::CoinBalance, 4321);
    EXPECT_EQ(IC::m_PlayerData->m_PlayerName.value_or(""), "Zed");
}

TEST_F(StartupTest, AccountInUseElsewhereShowsPanel) {
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");
    fake.Route("GET", "/api/QV_IsUserOnline")
        .Respond(200, R"({"DeviceID":"another-device","FBID":"alice"})");
    Start();

    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Shown(c->m_UserIsOnline));
    EXPECT_FALSE(Shown(c->m_LoadingPanel));
    // The reply names another device, so the chain waits for the player before it fetches the
    // account.
    EXPECT_EQ(fake.CountOf("GET", "/api/QV_GetUser"), 0u);

    Click(c->m_UserIsOnline, 3);  // continue
    world.Step(2);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(StartupTest, StoredAccountIsFetchedAndImported) {
    store::Prefs::SetString(UsersController::kFBIDKey, "alice");
    // An empty list means that no other device holds the account, so the chain goes on to fetch
    // it.
    fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, "[]");
    Users record = account_test::GoodRecord();
    record.coins = 999;
    fake.Route("GET", "/api/QV_GetUser").Respond(200, record.ToJsonText());
    fake.Route("POST", "/api/QV_UpdateStatus").Respond(200, "\"2026-12-26T10:00:00\"");
    Start();

    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(fake.CountOf("GET", "/api/QV_GetUser"), 1u);
    EXPECT_EQ(IC::CoinBalance, 999);
}

TEST_F(StartupTest, SecondLoadCreatesNoServiceAgain) {
    Start();
    for (const char* name :
         {"GameServicesController", "ItemContainer", "AdsManager", "UsersController"}) {
        EXPECT_EQ(ObjectsFrom(name), 1) << name;
    }
    EXPECT_EQ(achievementBuilds, 1);

    // The services outlive the scene, so loading it again must find them rather than create a
    // second set, and the achievements, built once, must not be built anew.
    engine::SceneManager::LoadScene(SceneName::Connection);
    world.Step(40);
    for (const char* name :
         {"GameServicesController", "ItemContainer", "AdsManager", "UsersController"}) {
        EXPECT_EQ(ObjectsFrom(name), 1) << name;
    }
    EXPECT_EQ(achievementBuilds, 1);
    EXPECT_TRUE(ConnectionController::AchievementsBuilt());
    ASSERT_TRUE(KVDAchievementTable::m_KVDAchievement.has_value());
    EXPECT_EQ(KVDAchievementTable::m_KVDAchievement->size(), 15u);
    EXPECT_EQ(Count(TablePath("Other.csv")), 2u);  // the chain ran again
}

TEST_F(StartupTest, ServicesAreCreatedInOrder) {
    Start(1);
    std::vector<std::string> made;
    // Leaves out destroyed objects and those not made from a template, so that what remains is the
    // services in the order the world lists them.
    for (const auto& o : engine::Runtime::Get().Objects())
        if (!o->IsDestroyed() && !o->TemplateName().empty()) made.push_back(o->TemplateName());
    const std::vector<std::string> expected = {"GameServicesController", "ItemContainer",
                                               "AdsManager", "UsersController"};
    EXPECT_EQ(made, expected);
}

TEST_F(StartupTest, PanelsAreLaidOutOnOneCanvas) {
    Start(0);
    ConnectionController* c = Controller();
    ASSERT_NE(c, nullptr);
    for (engine::GameObject* panel :
         {c->m_LoadingPanel, c->m_InfoPanel, c->m_UpdateMenu, c->m_UserIsOnline}) {
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->GetComponent<ui::RectTransform>(), nullptr);
        EXPECT_NE(panel->GetComponentInParent<ui::Canvas>(), nullptr);
    }
    EXPECT_TRUE(Shown(c->m_LoadingPanel));
    EXPECT_FALSE(Shown(c->m_InfoPanel));
    EXPECT_FALSE(Shown(c->m_UpdateMenu));
    EXPECT_FALSE(Shown(c->m_UserIsOnline));
    // Other tests reach into this panel by position, 3 for the message text and 4 for the retry
    // button, so both places have to exist.
    ASSERT_GT(c->m_InfoPanel->transform().ChildCount(), 4);
    EXPECT_NE(c->m_InfoPanel->transform().GetChild(3)->gameObject().GetComponent<ui::Text>(),
              nullptr);
}

TEST_F(StartupTest, AnalyticsReadinessSetsFlag) {
    Start(1);
    services::Analytics::WaitForReadiness();
    // The wait lets the check finish; the frames after it give the result a chance to reach the
    // flag.
    world.Step(2);
    EXPECT_TRUE(GameProps::m_AnalyticsIsReady);
}

TEST_F(StartupTest, AnalyticsFailureOnlyWarns) {
    // Set before Start, as the check begins with the chain. Its failure leaves a warning and an
    // unset flag, and the start still reaches the menu.
    services::Analytics::FailNextCheck("Unavailable");
    Start(1);
    services::Analytics::WaitForReadiness();
    world.Step(40);
    EXPECT_FALSE(GameProps::m_AnalyticsIsReady);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Unavailable"));
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(StartupTest, StopsAreReported) {
    std::vector<std::string> stops;
    ConnectionController::m_OnStopped = [&](ConnectionController::StopReason,
                                            const std::string& m) { stops.push_back(m); };
    fake.Route("GET", "/").NetworkError();
    Start();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0], "Please check your connection");
}

TEST_F(StartupTest, EachStopPanelGoesToTheEventLogWithItsText) {
    std::vector<std::pair<std::string, std::string>> panels;
    const int listener = script::Events::AddListener([&](const nlohmann::ordered_json& e) {
        if (e["ev"] == "panel") panels.emplace_back(e["name"], e["text"]);
    });
    fake.Route("GET", "/Vask/Scripts/Status").Respond(200, "Back at noon");
    Start();
    // The second start stops at the version, since 9.0 is above 1.0. The notice is still in place
    // on the host, but the version is checked first, so it does not show again.
    GameProps::m_AppVersion = "1.0";
    fake.Route("GET", "/Vask/Version/Android").Respond(200, "9.0");
    Start();
    // The listener writes to a local list, so it must be gone before the test returns.
    script::Events::RemoveListener(listener);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0], (std::pair<std::string, std::string>{"InfoPanel", "Back at noon"}));
    EXPECT_EQ(panels[1].first, "UpdateMenu");
    EXPECT_NE(panels[1].second.find("version 9.0 is published"), std::string::npos);
}

}  // namespace
}  // namespace startup_test
