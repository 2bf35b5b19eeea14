// Real requests through libcurl against a cpp-httplib server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/url.h"
#include "platform/http/web_request.h"

namespace {

class CurlTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::Log::SetPrinting(false);
        http::UseCurl();
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain reply", "text/plain");
        });
        server.Post("/api/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("Authorization") + "|" +
                                req.get_header_value("X-Game") + "|" + req.body,
                            "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.Get("/query", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("FBID"), "text/plain");
        });
        server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return release; });
            res.set_content("too late", "text/plain");
        });
        // /big?bytes=N: a reply of N bytes with its length; /endless: chunks without end.
        server.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("bytes")), 'x'),
                            "text/plain");
        });
        server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() only ends a loop that has started: wait for it (the thread start, no timer).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.is_running() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_TRUE(server.is_running());
        base = "http://127.0.0.1:" + std::to_string(port);
    }

    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        // Drop curl's kept-alive connections first, or the server waits them out.
        engine::Runtime::Get().Reset();
        server.stop();
        thread.join();
        engine::Runtime::Get().Reset();
    }

    // Polls until the request finishes; a loopback reply takes milliseconds.
    static void Finish(const http::RequestHandle& h) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!h.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            http::Poll();
            std::this_thread::yield();
        }
        ASSERT_TRUE(h.IsDone());
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string base;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

TEST_F(CurlTest, GetReturnsTheBodyText) {
    auto h = http::WebRequest::Get(base + "/text").Send();
    Finish(h);
    EXPECT_EQ(h.Error(), "");
    EXPECT_EQ(h.ResponseCode(), 200);
    EXPECT_EQ(h.Text(), "plain reply");
}

TEST_F(CurlTest, PostSendsJsonWithHeadersAndTheApiToken) {
    http::SetApiHosts({base});
    http::SetBearerToken("abc.123.ff");
    const std::string json = R"({"Username":"Zoë","Coins":5})";
    auto h = http::WebRequest::Post(base + "/api/echo", json).SetHeader("X-Game", "vask").Send();
    Finish(h);
    EXPECT_EQ(h.Text(), "application/json|Bearer abc.123.ff|vask|" + json);
}

TEST_F(CurlTest, ErrorStatusKeepsCodeBodyAndStatusLine) {
    auto h = http::WebRequest::Get(base + "/missing").Send();
    Finish(h);
    EXPECT_TRUE(h.IsHttpError());
    EXPECT_FALSE(h.IsNetworkError());
    EXPECT_EQ(h.ResponseCode(), 404);
    EXPECT_EQ(h.Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(h.Text(), "no such page");
}

TEST_F(CurlTest, EscapedQueryValueArrivesIntact) {
    auto h =
        http::WebRequest::Get(base + "/query?FBID=" + http::EscapeQueryValue("a&b=c #d")).Send();
    Finish(h);
    EXPECT_EQ(h.Text(), "a&b=c #d");
}

TEST_F(CurlTest, RefusedConnectionIsANetworkError) {
    // Bind a port without listening, then close it: nothing answers there.
    int closedPort = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        closedPort = ntohs(addr.sin_port);
        ::close(fd);
    }
    auto h = http::WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/").Send();
    Finish(h);
    EXPECT_TRUE(h.IsNetworkError());
    EXPECT_EQ(h.Error(), "Cannot connect to destination host");
    EXPECT_EQ(h.ResponseCode(), 0);
}

TEST_F(CurlTest, SilentServerHitsTheConfiguredTimeout) {
    http::SetTimeout(0.3);
    auto h = http::WebRequest::Get(base + "/hang").Send();
    auto other = http::WebRequest::Get(base + "/text").Send();  // not held up by the first
    Finish(other);
    EXPECT_EQ(other.Text(), "plain reply");
    EXPECT_FALSE(h.IsDone());
    Finish(h);
    EXPECT_TRUE(h.IsNetworkError());
    EXPECT_EQ(h.Error(), http::kTimeoutError);
}

TEST_F(CurlTest, ReplyOverTheSizeLimitIsANetworkError) {
    constexpr std::size_t kLimit = http::kDefaultMaxReplyBytes;
    struct Case {
        const char* what;
        std::string path;
        std::size_t limit;  // 0: the default
        bool ok;
    } cases[] = {
        {"at the limit", "/big?bytes=" + std::to_string(kLimit), 0, true},
        {"one byte over", "/big?bytes=" + std::to_string(kLimit + 1), 0, false},
        {"without end", "/endless", 0, false},
        {"without end, raised limit", "/endless", 4 * kLimit, false},
        {"raised limit", "/big?bytes=" + std::to_string(2 * kLimit), 4 * kLimit, true},
    };
    for (const auto& c : cases) {
        auto request = http::WebRequest::Get(base + c.path);
        if (c.limit) request.SetMaxReplySize(c.limit);
        auto h = request.Send();
        Finish(h);
        if (c.ok) {
            EXPECT_EQ(h.Error(), "") << c.what;
            EXPECT_GE(h.Text().size(), kLimit) << c.what;
        } else {
            EXPECT_TRUE(h.IsNetworkError()) << c.what;
            EXPECT_EQ(h.Error(), http::kReplyTooLargeError) << c.what;
            EXPECT_EQ(h.Text(), "") << c.what;
        }
    }
}

TEST_F(CurlTest, WaitingForRepliesEndsWhenOneArrives) {
    auto h = http::WebRequest::Get(base + "/text").Send();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 100 && !h.IsDone(); ++i) {
        http::WaitForReplies(5);
        http::Poll();
    }
    ASSERT_TRUE(h.IsDone());
    EXPECT_EQ(h.Text(), "plain reply");
    // Woken by the reply, not by the end of the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
}

}  // namespace
