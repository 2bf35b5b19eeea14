// Slow and greedy clients: time-outs on the request's headers and body, and a cap on the
// connections one address holds, so the service stays reachable for everyone else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/gamehost/TestHost.h"

namespace gamehost::test {
namespace {

using Clock = std::chrono::steady_clock;

// A raw client connection from the given loopback address (any 127.x.y.z is local).
int Connect(const char* from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
    return fd;
}

void Send(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
}

// Everything the server sends until it closes, or nullopt when it is still open at `limit`.
std::optional<std::string> ReadUntilClosed(int fd, std::chrono::milliseconds limit) {
    const auto giveUp = Clock::now() + limit;
    std::string got;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return got;
        got.append(buf, static_cast<size_t>(n));
    }
}

// How many of the connections were refused as busy ("503" and closed) within `limit`,
// counting no further than `want`.
int CountRefused(const std::vector<int>& fds, int want, std::chrono::milliseconds limit) {
    const auto giveUp = Clock::now() + limit;
    std::vector<pollfd> open;
    for (int fd : fds) open.push_back({fd, POLLIN, 0});
    std::map<int, std::string> got;
    int refused = 0;
    while (!open.empty() && refused < want) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
        if (left.count() <= 0 ||
            ::poll(open.data(), open.size(), static_cast<int>(left.count())) <= 0)
            break;
        for (auto it = open.begin(); it != open.end();) {
            if (!it->revents) {
                ++it;
                continue;
            }
            char buf[256];
            const ssize_t n = ::recv(it->fd, buf, sizeof buf, 0);
            if (n > 0) {
                got[it->fd].append(buf, static_cast<size_t>(n));
                it->revents = 0;
                ++it;
                continue;
            }
            if (got[it->fd].rfind("HTTP/1.1 503", 0) == 0) ++refused;
            it = open.erase(it);
        }
    }
    return refused;
}

class LimitsTest : public ::testing::Test {
protected:
    void Start(HostConfig config) {
        std::string error;
        m_Store = Store::Open(m_Dir / "test.db", error);
        ASSERT_TRUE(m_Store) << error;
        config.content = m_Dir / "content";
        m_Host = std::make_unique<GameHost>(
            *m_Store, TokenSigner(kTestSecret, std::chrono::hours(1)), config, m_Clock.AsClock());
        m_Port = m_Host->Bind("127.0.0.1", 0);
        ASSERT_GT(m_Port, 0);
        m_Thread = std::thread([this] { m_Host->Run(); });
        while (!m_Host->IsRunning()) std::this_thread::yield();
    }

    void TearDown() override {
        for (int fd : m_Fds) ::close(fd);  // lets the workers still reading go
        if (m_Host) m_Host->Stop();
        if (m_Thread.joinable()) m_Thread.join();
    }

    int Open(const char* from) {
        m_Fds.push_back(Connect(from, m_Port));
        return m_Fds.back();
    }

    TempDir m_Dir;
    FakeClock m_Clock;
    std::unique_ptr<Store> m_Store;
    std::unique_ptr<GameHost> m_Host;
    std::thread m_Thread;
    int m_Port = 0;
    std::vector<int> m_Fds;
};

TEST_F(LimitsTest, ServiceStaysReachableWhileOneAddressHoldsSlowConnections) {
    HostConfig config;  // the shipped limits: 128 workers, 32 connections per address
    Start(config);
    constexpr int kSlow = 129;
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(Open("127.0.0.2"));
        Send(slow.back(), "GET / HTTP/1.1\r\nHo");  // and nothing more for now
    }

    httplib::Client other("127.0.0.1", m_Port);
    other.set_connection_timeout(std::chrono::seconds(2));
    other.set_read_timeout(std::chrono::seconds(2));
    auto r = other.Get("/");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "OK");

    // Over the cap the server answered at once and closed; the rest wait on their headers.
    EXPECT_EQ(CountRefused(slow, kSlow - 32, std::chrono::seconds(2)), kSlow - 32);
    int stillWaiting = 0;
    for (int fd : slow) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) ++stillWaiting;
    }
    EXPECT_EQ(stillWaiting, 32);
}

TEST_F(LimitsTest, ConnectionsFreedByOneAddressCanBeOpenedAgain) {
    HostConfig config;
    config.limits.maxConnectionsPerAddress = 2;
    Start(config);
    // Workers take accepted connections in any order, so which of the three is refused
    // is not fixed: exactly one is, and the other two wait on their headers.
    std::vector<int> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(Open("127.0.0.3"));
        // A refused one may be closed already; its reply is what counts.
        ::send(three.back(), "GET / HTTP/1.1\r\nHo", 18, MSG_NOSIGNAL);
    }
    EXPECT_EQ(CountRefused(three, 1, std::chrono::seconds(8)), 1);
    std::vector<int> held;
    for (int fd : three) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) held.push_back(fd);
    }
    ASSERT_EQ(held.size(), 2u);
    const int a = held[0];

    Send(a, "st: x\r\nConnection: close\r\n\r\n");
    auto done = ReadUntilClosed(a, std::chrono::seconds(8));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->rfind("HTTP/1.1 200", 0), 0u) << *done;
    // The freed place goes to the next connection (once the server has let go of the first).
    std::optional<std::string> again;
    // Each try is closed before the next: a try still open under a loaded machine would
    // itself hold the freed place.
    for (int i = 0; i < 100 && !(again && again->rfind("HTTP/1.1 200", 0) == 0); ++i) {
        const int d = Open("127.0.0.3");
        Send(d, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        again = ReadUntilClosed(d, std::chrono::seconds(8));
        ::shutdown(d, SHUT_RDWR);  // the fixture closes it
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rfind("HTTP/1.1 200", 0), 0u) << *again;
}

TEST_F(LimitsTest, HeadersAndBodiesMustArriveInTime) {
    HostConfig config;
    config.limits.headerTimeout = std::chrono::milliseconds(300);
    config.limits.bodyTimeout = std::chrono::milliseconds(300);
    Start(config);
    // Each read waits up to 5 s: a connection closed well before that hit the deadline.
    struct Case {
        const char* what;
        std::string sent;
    } cases[] = {
        {"request line unfinished", "GET / HT"},
        {"headers unfinished", "GET / HTTP/1.1\r\nHost: x\r\n"},
        {"body unfinished",
         "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"id\":"},
    };
    for (const auto& c : cases) {
        const int fd = Open("127.0.0.1");
        const auto begin = Clock::now();
        Send(fd, c.sent);
        auto got = ReadUntilClosed(fd, std::chrono::seconds(4));
        EXPECT_TRUE(got) << c.what << ": still open";
        EXPECT_LT(Clock::now() - begin, std::chrono::seconds(4)) << c.what;
        if (got) {
            EXPECT_EQ(got->find("200 OK"), std::string::npos) << c.what;
        }
    }
}

TEST_F(LimitsTest, KeptAliveConnectionServesPipelinedRequests) {
    Start(HostConfig{});
    const int fd = Open("127.0.0.1");
    Send(fd,
         "GET / HTTP/1.1\r\nHost: x\r\n\r\n"
         "GET /Vask/Scripts/Status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    auto got = ReadUntilClosed(fd, std::chrono::seconds(4));
    ASSERT_TRUE(got);
    const auto first = got->find("HTTP/1.1 200");
    ASSERT_NE(first, std::string::npos) << *got;
    EXPECT_NE(got->find("HTTP/1.1 200", first + 1), std::string::npos) << *got;
}

}  // namespace
}  // namespace gamehost::test
