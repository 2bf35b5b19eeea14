/*
 * Logs in against a fake HTTP server and checks the result, the request that was sent and the
 * calls that hide and show the game around the dialog. Init and a host list have to be in place
 * before a login can reach the server, and both the end of Init and the login result arrive on
 * later frames. Only a reply with a success status, the same id and a token that is not empty
 * counts as a login. Refreshing a token uses the same server route but needs neither Init nor a
 * dialog.
 */
#include "platform/services/social_login.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/fake_server.h"
#include "platform/http/web_request.h"
#include "platform/services/services.h"
#include "tests/support/test_world.h"

namespace {

using services::LoginResult;
using services::LoginStatus;
using services::SocialLogin;

class SocialLoginTest : public ::testing::Test {
protected:
    // The step at the end lets Init complete, so test bodies begin with an initialised service,
    // one host and the user id 1234.
    void SetUp() override {
        fake = &http::UseFakeServer();
        http::SetApiHosts({"http://api.local:8080"});
        SocialLogin::SetUserId("1234");
        SocialLogin::Init([this] { ++initCompleted; },
                          [this](bool shown) { hideCalls.push_back(shown); });
        world.Step();
    }

    // Logs in and steps frames until the result arrives.
    LoginResult LogIn() {
        // The callback writes to these locals by reference, so the result has to arrive within the
        // ten frames of the loop, before they go out of scope.
        bool done = false;
        LoginResult out;
        SocialLogin::LogInWithReadPermissions({"public_profile", "email"},
                                              [&](const LoginResult& r) {
                                                  out = r;
                                                  done = true;
                                              });
        for (int i = 0; i < 10 && !done; ++i) world.Step();
        // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
        // value. Without an answer the caller gets a default result.
        EXPECT_TRUE(done);
        return out;
    }

    TestWorld world;
    // Points at the server handed out by UseFakeServer; the fixture does not own it.
    http::FakeServer* fake = nullptr;
    int initCompleted = 0;
    // Holds the argument of each call: false when the game is covered, true when it is shown
    // again.
    std::vector<bool> hideCalls;
};

TEST_F(SocialLoginTest, InitCompletesOnALaterFrame) {
    // The step in SetUp has already delivered the callback, and it must have come exactly once.
    EXPECT_EQ(initCompleted, 1);
    EXPECT_TRUE(SocialLogin::IsInitialized());
    SocialLogin::ActivateApp();
    EXPECT_EQ(SocialLogin::ActivationCount(), 1);
}

TEST_F(SocialLoginTest, SuccessfulLoginAsksTheServerAndReturnsItsToken) {
    fake->Route("POST", "/auth/login").Respond(200, R"({"id":"1234","token":"1234.99.abcdef"})");
    const LoginResult r = LogIn();
    EXPECT_EQ(r.status, LoginStatus::Success);
    EXPECT_EQ(r.userId, "1234");
    EXPECT_EQ(r.accessToken, "1234.99.abcdef");
    EXPECT_EQ(SocialLogin::CurrentUserId(), "1234");
    EXPECT_EQ(SocialLogin::RequestedPermissions(),
              (std::vector<std::string>{"public_profile", "email"}));

    ASSERT_EQ(fake->Requests().size(), 1u);
    const auto& req = fake->Requests()[0];
    EXPECT_EQ(req.url, "http://api.local:8080/auth/login");
    // Parsed JSON is compared, so spacing in the body does not matter, but an extra field would
    // fail.
    EXPECT_EQ(nlohmann::json::parse(req.body), nlohmann::json({{"id", "1234"}}));
    EXPECT_EQ(req.Header("Content-Type"), "application/json");
    // The dialog covered the game, then showed it again.
    EXPECT_EQ(hideCalls, (std::vector<bool>{false, true}));
    // The access token must stay out of the log. The search is for its last part only, so a
    // shortened or split token that still shows this part is caught too.
    for (const auto& line : engine::Log::Captured())
        EXPECT_EQ(line.text.find("abcdef"), std::string::npos) << line.text;
}

TEST_F(SocialLoginTest, BadRepliesEndInAnError) {
    struct Case {
        long status;
        const char* body;
    };
    // Each row breaks one condition of a good reply. The first has the right id and a token but
    // status 500, so the status has to be checked before the body is believed.
    const Case cases[] = {
        {500, R"({"id":"1234","token":"t"})"},  // an error status is no login
        {200, "<html>oops</html>"},
        {200, R"({"id":"9999","token":"t"})"},  // a token for someone else
        {200, R"({"id":"1234","token":""})"},
        {200, R"({"id":"1234"})"},
    };
    for (const auto& c : cases) {
        fake->Route("POST", "/auth/login").Respond(c.status, c.body);
        const LoginResult r = LogIn();
        EXPECT_EQ(r.status, LoginStatus::Error) << c.body;
        EXPECT_TRUE(r.accessToken.empty());
        // A failed login carries a reason and no token, so callers can show the error as it is.
        EXPECT_FALSE(r.error.empty());
    }
    // None of the failed logins may leave a current user behind.
    EXPECT_EQ(SocialLogin::CurrentUserId(), "");
}

TEST_F(SocialLoginTest, NetworkErrorAndTimeoutEndInAnErrorAndShowTheGame) {
    fake->Route("POST", "/auth/login").NetworkError();
    EXPECT_EQ(LogIn().status, LoginStatus::Error);

    fake->Route("POST", "/auth/login").NeverAnswer();
    bool done = false;
    LoginResult r;
    SocialLogin::LogInWithReadPermissions({"public_profile"}, [&](const LoginResult& res) {
        r = res;
        done = true;
    });
    world.Step();
    EXPECT_FALSE(done);
    // The fake clock is moved by the whole timeout at once, so the test does not wait in real
    // time. The step after it is what delivers the result.
    fake->AdvanceClock(http::Timeout());
    world.Step();
    ASSERT_TRUE(done);
    EXPECT_EQ(r.status, LoginStatus::Error);
    EXPECT_NE(r.error.find("Request timeout"), std::string::npos);
    EXPECT_EQ(hideCalls.back(), true);  // never left hidden
}

TEST_F(SocialLoginTest, ForcedResultsSkipTheServer) {
    SocialLogin::ForceNextResult(LoginStatus::Cancelled);
    EXPECT_EQ(LogIn().status, LoginStatus::Cancelled);
    SocialLogin::ForceNextResult(LoginStatus::Error, "User denied");
    const LoginResult r = LogIn();
    EXPECT_EQ(r.status, LoginStatus::Error);
    EXPECT_EQ(r.error, "User denied");
    // No route was set in this test, and the empty request list shows that neither login got as
    // far as the server.
    EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(SocialLoginTest, LoginBeforeInitOrWithoutServerIsAnError) {
    // This undoes the Init done in SetUp. The user id is set again, so the absent Init is the
    // reason left for the failure.
    services::Reset();
    SocialLogin::SetUserId("1234");
    EXPECT_EQ(LogIn().status, LoginStatus::Error);  // not initialised

    // Both callbacks may be null: the login below still runs to its end and returns an error.
    SocialLogin::Init(nullptr, nullptr);
    world.Step();
    // Init is now complete, so the empty host list alone stops this login, and the error says so.
    http::SetApiHosts({});
    const LoginResult r = LogIn();
    EXPECT_EQ(r.status, LoginStatus::Error);
    EXPECT_NE(r.error.find("no login server"), std::string::npos);
}

// A refresh runs before any social screen: no Init, no dialog, and it tells an
// unreachable server from a refusal.
TEST_F(SocialLoginTest, RefreshRenewsTheTokenOfTheGivenIdWithoutInitOrDialog) {
    // Drops the Init from SetUp, so the refresh really runs on a service that is not initialised.
    services::Reset();
    http::SetApiHosts({"http://api.local:8080"});
    // A 403 is still an answer from the server, so it is an error with `unreachable` false; only
    // the network failure sets the flag. A caller can then tell a refused id from a lost
    // connection.
    const struct Case {
        const char* name;
        std::function<void(http::FakeRoute&)> route;
        LoginStatus status;
        bool unreachable;
    } cases[] = {
        {"renewed",
         [](http::FakeRoute& r) { r.Respond(200, R"({"id":"alice","token":"alice.9.ab"})"); },
         LoginStatus::Success, false},
        {"refused", [](http::FakeRoute& r) { r.Respond(403, "login is local only"); },
         LoginStatus::Error, false},
        {"unreachable", [](http::FakeRoute& r) { r.NetworkError(); }, LoginStatus::Error, true},
    };
    for (const Case& c : cases) {
        // Setting the route again takes over from the reply of the round before.
        c.route(fake->Route("POST", "/auth/login"));
        // Declared inside the loop so that each round starts empty; an empty value means that no
        // answer has come yet.
        std::optional<LoginResult> result;
        SocialLogin::RefreshAccessToken("alice", [&](const LoginResult& r) { result = r; });
        EXPECT_FALSE(result) << c.name;  // never within the call
        for (int i = 0; i < 10 && !result; ++i) world.Step();
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        EXPECT_EQ(result->unreachable, c.unreachable) << c.name;
        EXPECT_EQ(result->accessToken, c.status == LoginStatus::Success ? "alice.9.ab" : "");
        // The id sent is the argument of the call, not the 1234 that SetUp gave to SetUserId.
        EXPECT_EQ(nlohmann::json::parse(fake->Requests().back().body)["id"], "alice");
    }
    // The refresh must not initialise the service as a side effect, nor hide or show the game.
    EXPECT_FALSE(SocialLogin::IsInitialized());
    EXPECT_EQ(hideCalls.size(), 0u);
}

TEST_F(SocialLoginTest, DefaultIdIsStableDigitsFromTheDeviceId) {
    const std::string a = SocialLogin::DefaultUserId("device-a");
    EXPECT_EQ(a, SocialLogin::DefaultUserId("device-a"));
    EXPECT_NE(a, SocialLogin::DefaultUserId("device-b"));
    EXPECT_GE(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos);
    // An empty user id selects the default, which is worked out from this device's own identifier.
    SocialLogin::SetUserId("");
    EXPECT_EQ(SocialLogin::UserId(),
              SocialLogin::DefaultUserId(engine::Device::UniqueIdentifier()));
}

TEST_F(SocialLoginTest, SharedLinksAreRecorded) {
    // Sharing needs no login, and the link is recorded within the call, so no step follows.
    SocialLogin::ShareLink("market://details?id=com.example", "Orvane: 3D Multiplayer", "desc");
    ASSERT_EQ(SocialLogin::Shares().size(), 1u);
    EXPECT_EQ(SocialLogin::Shares()[0].url, "market://details?id=com.example");
    EXPECT_EQ(SocialLogin::Shares()[0].title, "Orvane: 3D Multiplayer");
}

}  // namespace
