#pragma once
// Web requests as the game uses them: GET with a text reply, POST of a JSON body. Requests
// run asynchronously and complete in Poll(), which the engine calls once a frame; a step
// routine waits with `co_await request.Send()`.
//
// Outcome of a finished request:
//   network error  - no reply (name, connection, time-out, abort, a reply over the size
//                    limit): IsNetworkError(), Error()
//   HTTP error     - a reply with status >= 400: IsHttpError(), Error() = the status line,
//                    Text() = the reply body
//   success        - Error() is empty
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/transport.h"

namespace http {

inline constexpr const char* kTimeoutError = "Request timeout";
inline constexpr const char* kAbortError = "Request aborted";
inline constexpr const char* kReplyTooLargeError = "Reply too large";
// Replies are read into memory: a host that streams without end must not grow the game.
inline constexpr std::size_t kDefaultMaxReplyBytes = 512 * 1024;

namespace detail {
struct RequestState;
}

class RequestHandle {
public:
    RequestHandle() = default;

    bool Valid() const { return static_cast<bool>(m_State); }
    bool IsDone() const;
    bool IsNetworkError() const;
    bool IsHttpError() const;
    // Empty on success.
    const std::string& Error() const;
    // 0 when there was no reply.
    long ResponseCode() const;
    const std::string& Text() const;
    const std::string& Method() const;
    const std::string& Url() const;

    // Stops the request; it finishes at once as a network error "Request aborted".
    void Abort();
    // Runs `fn` on the main thread when the request finishes (at once when it already has).
    void OnDone(std::function<void(const RequestHandle&)> fn);

private:
    friend class WebRequest;
    friend struct Registry;
    explicit RequestHandle(std::shared_ptr<detail::RequestState> s) : m_State(std::move(s)) {}
    std::shared_ptr<detail::RequestState> m_State;
};

class WebRequest {
public:
    static WebRequest Get(std::string url);
    // Body sent as UTF-8 with "Content-Type: application/json".
    static WebRequest Post(std::string url, std::string json);

    // Replaces a header of the same name (case-insensitive). Names or values holding CR, LF
    // or NUL are refused with a logged error, so no text can add a header of its own.
    WebRequest& SetHeader(const std::string& name, const std::string& value);
    // Overrides the process-wide time-out for this request.
    WebRequest& SetTimeout(double seconds);
    // Overrides the reply-size limit (kDefaultMaxReplyBytes) for this request; a longer
    // reply fails as the network error kReplyTooLargeError.
    WebRequest& SetMaxReplySize(std::size_t bytes);

    // Starts the request; the handle stays valid after the WebRequest is gone. Dropping
    // every handle does not cancel the request.
    RequestHandle Send() const;

    const OutgoingRequest& Request() const { return m_Request; }

private:
    OutgoingRequest m_Request;
    bool m_HasTimeout = false;
};

// Completes finished requests and fires time-outs. Registered with the engine frame loop
// (network phase); tests may call it directly.
void Poll();
std::size_t InFlightCount();
// For a frame loop with time to spare: returns at `seconds` at the latest, and as soon as a
// request in flight gets an answer, so the next frame can use it. Sleeps when none is.
void WaitForReplies(double seconds);

// Process-wide settings; all return to their defaults on the engine reset.
void SetTimeout(double seconds);  // default 15 s
double Timeout();
// Added as "Authorization: Bearer <token>" to every request whose server is one of the API
// hosts. Never logged.
void SetBearerToken(std::string token);
void ClearBearerToken();
bool HasBearerToken();
// Base URLs (or origins) of the API hosts; only their origin counts.
void SetApiHosts(std::vector<std::string> urls);
// The first API host as given, "" when none is set.
std::string ApiHost();

// The transport all new requests go through. Replacing it aborts the requests in flight.
void SetTransport(std::shared_ptr<Transport> transport);
// Back to libcurl.
void UseCurl();
std::shared_ptr<Transport> MakeCurlTransport();

// Drops every request in flight (without completing them) and restores the defaults.
void Reset();

}  // namespace http
