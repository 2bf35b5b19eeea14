#pragma once
// What carries a request: libcurl in the game, an in-memory fake in tests. Requests start
// and complete only through calls from the main thread (Start, Cancel, Poll).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct OutgoingRequest {
    std::string method;  // "GET" or "POST"
    std::string url;
    Headers headers;
    std::string body;
    double timeoutSeconds = 15;
    // A longer reply ends the request as a network error (kReplyTooLargeError); 0: no limit.
    std::size_t maxReplyBytes = 0;
};

struct TransportReply {
    bool networkError = false;  // no reply at all (name, connection, time-out)
    std::string error;          // the network error text
    long status = 0;            // HTTP status, 0 without a reply
    std::string statusLine;     // e.g. "HTTP/1.1 404 Not Found" when known
    std::string body;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual void Start(std::uint64_t id, const OutgoingRequest& request) = 0;
    // Drops a request in flight; its reply is never reported.
    virtual void Cancel(std::uint64_t id) = 0;
    // Reports every request that finished since the last call.
    virtual void Poll(const std::function<void(std::uint64_t, TransportReply)>& done) = 0;
    // Seconds on this transport's clock; time-outs are measured on it.
    virtual double Now() const = 0;
    // Blocks up to `seconds`, less when a request in flight makes progress or finishes;
    // false when this transport cannot wait (the caller sleeps instead).
    virtual bool WaitForActivity(double seconds) {
        (void)seconds;
        return false;
    }
};

}  // namespace http
