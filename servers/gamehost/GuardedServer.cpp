#include "servers/gamehost/GuardedServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gamehost {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket has the event, at most `limit`; false on time-out or error.
bool WaitFor(socket_t sock, short event, Clock::duration limit) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    pollfd p{sock, event, 0};
    for (;;) {
        const int n = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (event | POLLHUP | POLLERR)) != 0;
    }
}

std::string NumericAddress(const sockaddr_storage& addr, socklen_t len, int* port) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return {};
    }
    if (port) *port = std::atoi(service);
    return host;
}

std::string PeerAddress(socket_t sock, int* port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
    return NumericAddress(addr, len, port);
}

// A socket stream whose reads end at a deadline: the request line and headers must arrive
// within the header time-out, then the body within the body time-out, however the client
// spaces its bytes. Each read also waits no longer than the server's read time-out.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, const ServerLimits& limits, Clock::duration readTimeout,
                   Clock::duration writeTimeout)
        : m_Sock(sock),
          m_Limits(limits),
          m_ReadTimeout(readTimeout),
          m_WriteTimeout(writeTimeout) {}

    // A new request starts: its header clock runs from now.
    void BeginRequest() {
        m_Deadline = Clock::now() + m_Limits.headerTimeout;
        m_InHeader = true;
        m_Last = 0;
    }

    // The last request ran out of time: the connection must not be kept.
    bool TimedOut() const { return m_TimedOut; }

    // Bytes of the next request already read (a pipelining client).
    bool HasBuffered() const { return m_Begin < m_End; }

    bool is_readable() const override { return m_Begin < m_End || WaitReadable(); }

    bool is_writable() const override { return WaitFor(m_Sock, POLLOUT, m_WriteTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_Begin == m_End) {
            if (!WaitReadable()) return -1;
            ssize_t n;
            do {
                n = ::recv(m_Sock, m_Buffer, sizeof m_Buffer, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            m_Begin = 0;
            m_End = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, m_End - m_Begin);
        std::memcpy(ptr, m_Buffer + m_Begin, n);
        m_Begin += n;
        if (m_InHeader) Track(ptr, n);
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do {
            n = ::send(m_Sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = PeerAddress(m_Sock, &port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(m_Sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            ip = NumericAddress(addr, len, &port);
    }

    socket_t socket() const override { return m_Sock; }

private:
    bool WaitReadable() const {
        const auto left = m_Deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            m_TimedOut = true;
            return false;
        }
        if (WaitFor(m_Sock, POLLIN, std::min(left, m_ReadTimeout))) return true;
        m_TimedOut = true;
        return false;
    }

    // Finds the blank line ("\r\n\r\n" or "\n\n") that ends the headers; the body's clock
    // starts there.
    void Track(const char* data, size_t n) {
        for (size_t i = 0; i < n && m_InHeader; ++i) {
            m_Last = (m_Last << 8) | static_cast<unsigned char>(data[i]);
            if (m_Last == 0x0D0A0D0A || (m_Last & 0xFFFF) == 0x0A0A) {
                m_InHeader = false;
                m_Deadline = Clock::now() + m_Limits.bodyTimeout;
            }
        }
    }

    socket_t m_Sock;
    const ServerLimits& m_Limits;
    Clock::duration m_ReadTimeout;
    Clock::duration m_WriteTimeout;
    Clock::time_point m_Deadline = Clock::now();
    bool m_InHeader = true;
    mutable bool m_TimedOut = false;
    std::uint32_t m_Last = 0;  // the last four bytes read
    char m_Buffer[4096];
    size_t m_Begin = 0;
    size_t m_End = 0;
};

void RefuseBusy(socket_t sock) {
    static constexpr char kReply[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
        "Content-Length: 20\r\nConnection: close\r\n\r\ntoo many connections";
    // Best effort and never blocking: the connection is closed either way.
    [[maybe_unused]] const ssize_t sent =
        ::send(sock, kReply, sizeof kReply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

bool GuardedServer::Admit(const std::string& address) {
    std::lock_guard lock(m_Mutex);
    std::size_t& open = m_Open[address];
    if (open >= m_Limits.maxConnectionsPerAddress) {
        if (open == 0) m_Open.erase(address);
        return false;
    }
    ++open;
    return true;
}

void GuardedServer::Release(const std::string& address) {
    std::lock_guard lock(m_Mutex);
    const auto it = m_Open.find(address);
    if (it != m_Open.end() && --it->second == 0) m_Open.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    const std::string address = PeerAddress(sock, nullptr);
    bool ok = false;
    if (!Admit(address)) {
        RefuseBusy(sock);
    } else {
        using std::chrono::microseconds;
        using std::chrono::seconds;
        DeadlineStream stream(sock, m_Limits,
                              seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                              seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
        // Keep-alive as the library does it: the next request must start within the idle
        // time-out, and the last one allowed closes the connection.
        for (std::size_t left = keep_alive_max_count_;
             svr_sock_ != INVALID_SOCKET && left > 0 &&
             (stream.HasBuffered() || WaitFor(sock, POLLIN, seconds(keep_alive_timeout_sec_)));
             --left) {
            stream.BeginRequest();
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            // The library answers a late request "400" and would keep the connection.
            if (!ok || closed || stream.TimedOut()) break;
        }
        Release(address);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace gamehost
