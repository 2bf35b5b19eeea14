/*
 * Follows the social login from the button to the account, with the SDK, login server and web API
 * all answered in-process. InitFB opens the SDK's dialog, the login server turns its result into
 * an id and token, and the API is then asked whether the user is online and for the account
 * record. A record goes to the menu's choice, while a missing one leads to a new account and the
 * Connection scene. The remaining tests cover start-up, pause and resume, the held game clock and
 * sharing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FBController.h"
#include "core/GameSettings.h"
#include "core/SceneName.h"
#include "platform/services/social_login.h"
#include "tests/core/account_fixture.h"

namespace {

using services::LoginStatus;
using services::SocialLogin;

constexpr const char* kToken = "555.1700000000.c0ffee";

// The main menu with its social-login controller, the web API client on the in-memory
// server, and the login server answering for id 555.
class SocialLoginFlowTest : public account_test::AccountTest {
protected:
    SocialLoginFlowTest() {
        engine::Runtime::Get().LoadSceneNow(SceneName::MainMenu);
        Client();
        SocialLogin::SetUserId("555");
        SocialLogin::SetLoginUrl("http://127.0.0.1:8080/auth/login");
        // The default is a successful login for the same id the SDK reports. Tests that need a
        // refusal, a network error or silence set this route again.
        fake.Route("POST", "/auth/login")
            .Respond(200, std::string(R"({"id":"555","token":")") + kToken + R"("})");
        // Recorders stand in for the menu's own functions. They capture this, so they may only be
        // called while the fixture is alive.
        FBController::m_MainMenu.HideFBButton = [this] { ++hidden; };
        FBController::m_MainMenu.OpenLoadingPanel = [this](const std::string& id, bool active) {
            panels.emplace_back(id, active);
        };
        UsersController::m_Screens.mainMenuShowFoundUserInDB = [this](const Users& u) {
            // An account without an id is recorded as an empty string, so the call still shows up
            // in the list.
            found.push_back(u.fbId.value_or(""));
        };
    }

    void CreateController() {
        FBController::RegisterTemplate();
        engine::Object::Instantiate(FBController::kTemplateName);
        world.Step(2);  // its start, then the SDK's initialisation
    }

    // The login button, then frames until the account step has had its replies.
    void LogIn() {
        FBController::InitFB();
        world.Step(8);
    }

    std::size_t ApiRequests() const {
        std::size_t n = 0;
        // rfind from position 0 can match only at the start, so this counts paths beginning with
        // /api/ and leaves out /auth/login. Each match adds 1 as a bool.
        for (const auto& r : fake.Requests()) n += r.path.rfind("/api/", 0) == 0;
        return n;
    }

    int hidden = 0;
    std::vector<std::pair<std::string, bool>> panels;
    std::vector<std::string> found;
};

TEST_F(SocialLoginFlowTest, StartInitialisesTheSdkAndReportsTheActivation) {
    CreateController();
    EXPECT_TRUE(SocialLogin::IsInitialized());
    EXPECT_EQ(SocialLogin::ActivationCount(), 1);
    EXPECT_EQ(hidden, 0);
}

TEST_F(SocialLoginFlowTest, AStoredIdSwapsTheLoginButtonForTheShareButton) {
    // Stored before the controller exists, because it looks for the id as it starts. Without one,
    // the test above sees no hide call.
    store::Prefs::SetString(UsersController::kFBIDKey, "555");
    CreateController();
    EXPECT_EQ(hidden, 1);
}

TEST_F(SocialLoginFlowTest, CancelledOrFailedLoginsLeaveTheGameAsItWas) {
    struct Case {
        const char* name;
        void (*arrange)(http::FakeServer&);
    };
    // The first two cases end in the SDK's result, the last two at the login server. None may get
    // as far as an API request.
    const Case cases[] = {
        {"cancelled",
         [](http::FakeServer&) { SocialLogin::ForceNextResult(LoginStatus::Cancelled); }},
        {"sdk error", [](http::FakeServer&) { SocialLogin::ForceNextResult(LoginStatus::Error); }},
        {"refused", [](http::FakeServer& f) { f.Route("POST", "/auth/login").Respond(403, "no"); }},
        {"no network", [](http::FakeServer& f) { f.Route("POST", "/auth/login").NetworkError(); }},
    };
    CreateController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(fake);
        LogIn();
        // The list is not cleared between cases, so a panel opened by one case would also fail the
        // later ones.
        EXPECT_TRUE(panels.empty());
        EXPECT_EQ(ApiRequests(), 0u);
        EXPECT_FALSE(store::Prefs::HasKey(UsersController::kTokenKey));
        EXPECT_FALSE(store::Prefs::HasKey(UsersController::kFBIDKey));
        EXPECT_EQ(Scene(), SceneName::MainMenu);
        // The dialog stops game time while it is open, so a failed login has to restore it too.
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    }
}

TEST_F(SocialLoginFlowTest, ASuccessfulLoginFetchesTheAccountWithTheToken) {
    // An empty list means the user is not online elsewhere, so the login goes on to fetch the
    // record.
    fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, "[]");
    auto record = account_test::GoodRecord();
    record.fbId = "555";
    fake.Route("GET", "/api/QV_GetUser").Respond(200, record.ToJsonText());
    CreateController();
    LogIn();

    EXPECT_EQ(SocialLogin::RequestedPermissions(),
              (std::vector<std::string>{"public_profile", "email"}));
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0], (std::pair<std::string, bool>{"555", true}));
    EXPECT_EQ(store::Prefs::GetString(UsersController::kTokenKey), kToken);
    // Last gives a pointer, so the request must be known to exist before its path is read.
    ASSERT_NE(Last("QV_IsUserOnline"), nullptr);
    EXPECT_EQ(Last("QV_IsUserOnline")->path, "/api/QV_IsUserOnline?FBID=555");
    EXPECT_EQ(Last("QV_GetUser")->Header("Authorization"), std::string("Bearer ") + kToken);
    // The found account goes to the menu's choice; only that choice stores the id.
    EXPECT_EQ(found, std::vector<std::string>{"555"});
    EXPECT_FALSE(store::Prefs::HasKey(UsersController::kFBIDKey));
    // Searches each captured log line for the token, which must not appear in any of them.
    for (const auto& line : engine::Log::Captured())
        EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
}

TEST_F(SocialLoginFlowTest, ANewAccountIsCreatedFromTheProfileAndTheIdStored) {
    fake.Route("GET", "/api/QV_IsUserOnline").Respond(200, "[]");
    // A null record is what separates this test from the one before: it sends the flow to
    // QV_AddNewUser instead of the menu's choice.
    fake.Route("GET", "/api/QV_GetUser").Respond(200, "null");
    fake.Route("POST", "/api/QV_AddNewUser").Respond(200, "");
    CreateController();
    LogIn();
    // The extra frames let the creation reply arrive and the scene change take effect.
    world.Step(4);
    EXPECT_EQ(Count("POST", "QV_AddNewUser"), 1u);
    EXPECT_EQ(store::Prefs::GetString(UsersController::kFBIDKey), "555");
    EXPECT_EQ(Scene(), SceneName::Connection);
}

TEST_F(SocialLoginFlowTest, TheLoginDialogHoldsTheGameUntilItCloses) {
    CreateController();
    // An unanswered login keeps the dialog open, so the stopped clock can be observed.
    fake.Route("POST", "/auth/login").NeverAnswer();
    FBController::InitFB();
    world.Step(2);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(engine::Log::Contains("Is game shown: False"));

    fake.AdvanceClock(60);  // the held login times out
    world.Step(3);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(engine::Log::Contains("Is game shown: True"));
}

TEST_F(SocialLoginFlowTest, ResumingReportsTheActivationAgain) {
    CreateController();
    engine::Runtime::Get().SetApplicationPaused(true);
    // Pausing adds nothing; only the resume below raises the count from 1 to 2.
    EXPECT_EQ(SocialLogin::ActivationCount(), 1);
    engine::Runtime::Get().SetApplicationPaused(false);
    EXPECT_EQ(SocialLogin::ActivationCount(), 2);
}

TEST_F(SocialLoginFlowTest, ResumingBeforeTheSdkIsReadyInitialisesItAgain) {
    FBController::RegisterTemplate();
    engine::Object::Instantiate(FBController::kTemplateName);
    engine::Runtime::Get().SetApplicationPaused(false);  // before its start
    world.Step(3);
    EXPECT_TRUE(SocialLogin::IsInitialized());
    // A lower bound, because the early resume and the normal start may each lead to an activation.
    EXPECT_GE(SocialLogin::ActivationCount(), 1);
}

TEST_F(SocialLoginFlowTest, ShareOffersTheStorePageOnlyWhenItIsAWellFormedLink) {
    CreateController();
    FBController::Share();
    ASSERT_EQ(SocialLogin::Shares().size(), 1u);
    const auto& shared = SocialLogin::Shares()[0];
    EXPECT_EQ(shared.url, "market://details?id=" + GameSettings::Current().m_GameID);
    EXPECT_EQ(shared.title, "Orvane: 3D Multiplayer");
    EXPECT_EQ(shared.description,
              "Orvane is a FPS multiplayer shooter in 3D! Join the worldwide Combat!");

    // Edits a copy and then installs it as the current settings. The spaces in the id make the
    // store link malformed, so the second Share adds nothing and the count stays at 1.
    GameSettings settings = GameSettings::Current();
    settings.m_GameID = "not an id";
    GameSettings::SetCurrent(settings);
    FBController::Share();
    EXPECT_EQ(SocialLogin::Shares().size(), 1u);
    // Puts the settings back for later tests. The check above is an EXPECT, which doesn't end the
    // test, so this runs even if it fails.
    GameSettings::ResetCurrent();
}

}  // namespace
