#include "platform/http/fake_server.h"

#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"

namespace {

class FakeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Log::SetPrinting(false);
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
        fake = &http::UseFakeServer();
    }
    void TearDown() override {
        engine::Log::StopCapture();
        engine::Runtime::Get().Reset();
    }
    http::FakeServer* fake = nullptr;
};

TEST_F(FakeServerTest, RoutedReplyArrivesOnTheNextPoll) {
    fake->Route("GET", "/Vask/Version/Android").Respond(200, "1.25");
    auto h = http::WebRequest::Get("http://data.local/Vask/Version/Android").Send();
    EXPECT_FALSE(h.IsDone());
    http::Poll();
    ASSERT_TRUE(h.IsDone());
    EXPECT_EQ(h.Error(), "");
    EXPECT_FALSE(h.IsNetworkError());
    EXPECT_EQ(h.ResponseCode(), 200);
    EXPECT_EQ(h.Text(), "1.25");
    EXPECT_EQ(http::InFlightCount(), 0u);
}

TEST_F(FakeServerTest, OutcomesOfEachKindOfRoute) {
    fake->Route("GET", "/status").Respond(503, "down for maintenance");
    fake->Route("GET", "/gone").NetworkError("Cannot resolve destination host");
    auto err = http::WebRequest::Get("http://h/status").Send();
    auto net = http::WebRequest::Get("http://h/gone").Send();
    auto unrouted = http::WebRequest::Get("http://h/nowhere").Send();
    http::Poll();

    EXPECT_TRUE(err.IsHttpError());
    EXPECT_FALSE(err.IsNetworkError());
    EXPECT_EQ(err.Error(), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(err.Text(), "down for maintenance");  // the body of an error status is kept

    EXPECT_TRUE(net.IsNetworkError());
    EXPECT_FALSE(net.IsHttpError());
    EXPECT_EQ(net.Error(), "Cannot resolve destination host");
    EXPECT_EQ(net.ResponseCode(), 0);

    EXPECT_EQ(unrouted.ResponseCode(), 404);
    EXPECT_EQ(unrouted.Error(), "HTTP/1.1 404 Not Found");
}

TEST_F(FakeServerTest, ReplyOverTheSizeLimitFailsEvenWhenTheTransportDeliversIt) {
    fake->Route("GET", "/big").Respond(200, std::string(http::kDefaultMaxReplyBytes + 1, 'x'));
    fake->Route("GET", "/error").Respond(500, std::string(http::kDefaultMaxReplyBytes + 1, 'x'));
    auto big = http::WebRequest::Get("http://data.local/big").Send();
    auto error = http::WebRequest::Get("http://data.local/error").Send();
    auto raised = http::WebRequest::Get("http://data.local/big")
                      .SetMaxReplySize(2 * http::kDefaultMaxReplyBytes)
                      .Send();
    http::Poll();
    for (const auto* h : {&big, &error}) {
        EXPECT_TRUE(h->IsNetworkError());
        EXPECT_EQ(h->Error(), http::kReplyTooLargeError);
        EXPECT_EQ(h->ResponseCode(), 0);
        EXPECT_EQ(h->Text(), "");
    }
    EXPECT_EQ(raised.Error(), "");
    EXPECT_EQ(raised.Text().size(), http::kDefaultMaxReplyBytes + 1);
}

TEST_F(FakeServerTest, NeverAnsweringRequestTimesOutOnTheFakeClock) {
    http::SetTimeout(15);
    fake->Route("POST", "/api/QV_UpdateStatus").NeverAnswer();
    auto h = http::WebRequest::Post("http://api/api/QV_UpdateStatus", "{}").Send();
    fake->AdvanceClock(14.9);
    http::Poll();
    EXPECT_FALSE(h.IsDone());
    fake->AdvanceClock(0.1);
    http::Poll();
    ASSERT_TRUE(h.IsDone());
    EXPECT_TRUE(h.IsNetworkError());
    EXPECT_EQ(h.Error(), http::kTimeoutError);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Request timeout"));
}

TEST_F(FakeServerTest, PerRequestTimeoutAndDelayedReplies) {
    fake->Route("GET", "/slow").Respond(200, "late").After(5);
    auto patient = http::WebRequest::Get("http://h/slow").Send();
    auto hasty = http::WebRequest::Get("http://h/slow").SetTimeout(2).Send();
    fake->AdvanceClock(2);
    http::Poll();
    EXPECT_FALSE(patient.IsDone());
    EXPECT_EQ(hasty.Error(), http::kTimeoutError);
    fake->AdvanceClock(3);
    http::Poll();
    EXPECT_EQ(patient.Text(), "late");
}

TEST_F(FakeServerTest, SeveralInFlightCompleteIndependently) {
    fake->Route("GET", "/a").Respond(200, "A").After(1);
    fake->Route("GET", "/b").Respond(200, "B");
    auto a = http::WebRequest::Get("http://h/a").Send();
    auto b = http::WebRequest::Get("http://h/b").Send();
    EXPECT_EQ(http::InFlightCount(), 2u);
    http::Poll();
    EXPECT_FALSE(a.IsDone());
    EXPECT_EQ(b.Text(), "B");
    fake->AdvanceClock(1);
    http::Poll();
    EXPECT_EQ(a.Text(), "A");
}

TEST_F(FakeServerTest, PostCarriesJsonBodyAndHeaders) {
    fake->Route("POST", "/api/QV_UpdateUser").Handle([](const http::FakeRequest& r) {
        http::FakeResponse resp;
        resp.body = r.Header("content-type") + "|" + r.Header("X-Extra") + "|" + r.body;
        return resp;
    });
    auto h = http::WebRequest::Post("http://h/api/QV_UpdateUser", R"({"Username":"Zoë"})")
                 .SetHeader("X-Extra", "1")
                 .SetHeader("x-extra", "2")  // same name: replaced
                 .Send();
    http::Poll();
    EXPECT_EQ(h.Text(), R"(application/json|2|{"Username":"Zoë"})");
    ASSERT_EQ(fake->Requests().size(), 1u);
    EXPECT_EQ(fake->Requests()[0].method, "POST");
}

TEST_F(FakeServerTest, RoutesMatchExactQueryFirstThenPath) {
    fake->Route("GET", "/api/QV_GetUser").Respond(200, "null");
    fake->Route("GET", "/api/QV_GetUser?FBID=42").Respond(200, R"({"FBID":"42"})");
    auto known = http::WebRequest::Get("http://h/api/QV_GetUser?FBID=42").Send();
    auto other = http::WebRequest::Get("http://h/api/QV_GetUser?FBID=7").Send();
    http::Poll();
    EXPECT_EQ(known.Text(), R"({"FBID":"42"})");
    EXPECT_EQ(other.Text(), "null");
    EXPECT_EQ(fake->CountOf("GET", "/api/QV_GetUser"), 2u);
}

TEST_F(FakeServerTest, BearerTokenGoesOnlyToTheApiHost) {
    http::SetApiHosts({"http://api.local:8080/"});
    http::SetBearerToken("s3cret.token");
    fake->Route("GET", "/x").Respond(200, "");
    http::WebRequest::Get("http://api.local:8080/api/QV_GetUser?FBID=1").Send();
    http::WebRequest::Get("http://data.local/x").Send();
    http::WebRequest::Get("http://api.local:9090/x").Send();
    http::WebRequest::Get("http://api.local:8080@evil.local/x").Send();
    http::Poll();
    ASSERT_EQ(fake->Requests().size(), 4u);
    EXPECT_EQ(fake->Requests()[0].Header("Authorization"), "Bearer s3cret.token");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(fake->Requests()[i].Header("Authorization"), "") << i;

    http::ClearBearerToken();
    http::WebRequest::Get("http://api.local:8080/x").Send();
    EXPECT_EQ(fake->Requests().back().Header("Authorization"), "");
    // Requests log their method and address only; never the token or the query.
    for (const auto& line : engine::Log::Captured()) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("FBID"), std::string::npos) << line.text;
    }
}

TEST_F(FakeServerTest, HeadersWithLineBreaksAreRefused) {
    fake->Route("GET", "/x").Respond(200, "");
    http::WebRequest::Get("http://h/x")
        .SetHeader("X-Name", "a\r\nX-Injected: 1")
        .SetHeader("Bad\nName", "v")
        .SetHeader("X-Ok", "fine")
        .Send();
    http::SetApiHosts({"http://h"});
    http::SetBearerToken("tok\r\nX-Injected: 1");
    EXPECT_FALSE(http::HasBearerToken());
    http::Poll();
    const auto& r = fake->Requests().at(0);
    EXPECT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.Header("X-Ok"), "fine");
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "malformed header"));
}

TEST_F(FakeServerTest, MalformedUrlFailsAsNetworkErrorOnNextPoll) {
    auto h = http::WebRequest::Get("file:///etc/passwd").Send();
    EXPECT_FALSE(h.IsDone());
    http::Poll();
    EXPECT_TRUE(h.IsNetworkError());
    EXPECT_EQ(h.Error(), "Malformed URL");
    EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(FakeServerTest, AbortAndCompletionCallbacks) {
    fake->Route("GET", "/x").Respond(200, "ok");
    int calls = 0;
    auto h = http::WebRequest::Get("http://h/x").Send();
    h.OnDone([&](const http::RequestHandle& r) {
        ++calls;
        EXPECT_EQ(r.Text(), "ok");
    });
    http::Poll();
    EXPECT_EQ(calls, 1);
    h.OnDone([&](const http::RequestHandle&) { ++calls; });  // already done: runs at once
    EXPECT_EQ(calls, 2);

    auto aborted = http::WebRequest::Get("http://h/x").Send();
    bool sawAbort = false;
    aborted.OnDone(
        [&](const http::RequestHandle& r) { sawAbort = r.Error() == http::kAbortError; });
    aborted.Abort();
    EXPECT_TRUE(sawAbort);
    EXPECT_TRUE(aborted.IsNetworkError());
    http::Poll();
    EXPECT_EQ(aborted.ResponseCode(), 0);  // the late reply is not taken
}

TEST_F(FakeServerTest, ReplacingTheTransportAbortsWhatIsInFlight) {
    fake->Route("GET", "/x").NeverAnswer();
    auto h = http::WebRequest::Get("http://h/x").Send();
    http::RequestHandle retry;
    h.OnDone(
        [&](const http::RequestHandle&) { retry = http::WebRequest::Get("http://h/y").Send(); });
    auto& next = http::UseFakeServer();
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(h.Error(), http::kAbortError);
    // A request sent from the abort callback goes to the new transport (unrouted there).
    ASSERT_EQ(next.Requests().size(), 1u);
    http::Poll();
    EXPECT_EQ(retry.ResponseCode(), 404);
}

TEST_F(FakeServerTest, NonPositiveTimeoutSettingIsIgnored) {
    http::SetTimeout(3);
    http::SetTimeout(0);
    EXPECT_DOUBLE_EQ(http::Timeout(), 3);
    engine::Runtime::Get().Reset();
    EXPECT_DOUBLE_EQ(http::Timeout(), 15);  // the engine reset restores the default
}

// A step routine waits on the request; the engine frame loop drives the polling.
class Fetcher : public engine::Component {
public:
    std::string body;
    bool finished = false;
    engine::Routine Fetch() {
        auto request = http::WebRequest::Get("http://h/Vask/Scripts/Status").Send();
        co_await request;
        body = request.Text();
        finished = true;
    }
};

TEST_F(FakeServerTest, StepRoutineAwaitsRequestAcrossFrames) {
    auto& fake2 = http::UseFakeServer();
    fake2.Route("GET", "/Vask/Scripts/Status").Respond(200, " ").After(0.5);
    auto* go = engine::Runtime::Get().NewObject("Fetcher");
    auto* f = go->AddComponent<Fetcher>();
    f->StartCoroutine(f->Fetch());
    engine::Runtime::Get().Frame(0.1f);
    EXPECT_FALSE(f->finished);
    fake2.AdvanceClock(0.5);
    engine::Runtime::Get().Frame(0.1f);
    EXPECT_TRUE(f->finished);
    EXPECT_EQ(f->body, " ");
}

}  // namespace
