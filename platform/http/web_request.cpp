/*
 * Carries web requests from Send() to their callbacks. Send() stores a shared state in the
 * registry and starts the transport; Poll() takes the replies, applies the deadlines, fills the
 * states and then runs the callbacks. Handles read the same state, so results outlive the registry
 * entry. Fill() comes before RunCallbacks() on every path, so a callback sees a finished request.
 * The time-out and token are read when a request is sent, and later changes leave running requests
 * alone.
 */
#include "platform/http/web_request.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/url.h"

namespace http {

namespace detail {
// Shared by the registry and the handles. `done` turns true once, in Fill(); `deadline` is on the
// transport's clock, and `onDone` is emptied when its callbacks run.
struct RequestState {
    std::string method;
    std::string url;
    bool done = false;
    bool networkError = false;
    std::string error;
    long status = 0;
    std::string body;
    std::uint64_t id = 0;
    double deadline = 0;
    std::size_t maxReplyBytes = 0;
    std::vector<std::function<void(const RequestHandle&)>> onDone;
};
}  // namespace detail

using detail::RequestState;

constexpr double kDefaultTimeout = 15.0;

void EnsureEngineHook();  // engine_hook.cpp

namespace {

// Used when a transport gives no status line, as the fake server does: 404 becomes "HTTP/1.1 404
// Not Found", while an unlisted 418 stays "HTTP/1.1 418".
std::string StatusLine(long status) {
    std::string line = "HTTP/1.1 " + std::to_string(status);
    switch (status) {
        case 400:
            return line + " Bad Request";
        case 401:
            return line + " Unauthorized";
        case 403:
            return line + " Forbidden";
        case 404:
            return line + " Not Found";
        case 413:
            return line + " Payload Too Large";
        case 500:
            return line + " Internal Server Error";
        case 502:
            return line + " Bad Gateway";
        case 503:
            return line + " Service Unavailable";
        default:
            return line;
    }
}

}  // namespace

// Must keep this name and namespace: RequestHandle befriends http::Registry, which lets
// RunCallbacks() build handles. A waiting request sits in inFlight or in failedAtStart, never in
// both.
struct Registry {
    std::shared_ptr<Transport> transport;
    std::map<std::uint64_t, std::shared_ptr<RequestState>> inFlight;
    std::vector<std::shared_ptr<RequestState>> failedAtStart;
    std::uint64_t nextId = 1;
    double timeout = kDefaultTimeout;
    std::string bearer;
    std::vector<std::string> apiHosts;
    std::vector<std::string> apiOrigins;
    bool polling = false;

    static Registry& Get() {
        Registry& r = engine::Runtime::Shared<Registry>();
        EnsureEngineHook();
        return r;
    }

    // Created on the first Send(). Poll() and WaitForReplies() test the pointer instead, so idle
    // frames do not bring up libcurl.
    Transport& CurrentTransport() {
        if (!transport) transport = MakeCurlTransport();
        return *transport;
    }

    static void Fill(RequestState& s, const TransportReply& reply) {
        // Checked here too, for transports that do not stop at the limit themselves.
        if (!reply.networkError && s.maxReplyBytes > 0 && reply.body.size() > s.maxReplyBytes) {
            // Recurses only once, since the new reply is a network error and skips the size check.
            // With a limit of 10, a body of 10 bytes passes and 11 fail.
            Fill(s, NetworkError(kReplyTooLargeError));
            return;
        }
        s.networkError = reply.networkError;
        s.status = reply.networkError ? 0 : reply.status;
        s.body = reply.networkError ? std::string() : reply.body;
        if (reply.networkError) {
            s.error = reply.error.empty() ? "Cannot connect to destination host" : reply.error;
        } else if (reply.status >= 400) {
            s.error = !reply.statusLine.empty() ? reply.statusLine : StatusLine(reply.status);
        } else {
            s.error.clear();
        }
        s.done = true;
        if (!s.error.empty()) {
            // The query may hold an account id: log the address without it.
            engine::Log::Warning(s.method + " " + WithoutQuery(s.url) + " failed: " + s.error);
        }
    }

    static void RunCallbacks(const std::shared_ptr<RequestState>& s) {
        // Moved out so that each callback runs once and what it captured is released here, even
        // while handles keep the state alive.
        auto callbacks = std::move(s->onDone);
        s->onDone.clear();
        const RequestHandle handle(s);
        for (auto& fn : callbacks) {
            if (fn) fn(handle);
        }
    }

    static TransportReply NetworkError(std::string text) {
        TransportReply r;
        r.networkError = true;
        r.error = std::move(text);
        return r;
    }

    // Ends everything in flight as aborted and moves on to `next`; callbacks run last, so
    // requests they send go to the new transport.
    void Replace(std::shared_ptr<Transport> next) {
        // Requests are cancelled on the old transport before the pointer changes, as their ids
        // mean nothing to the new one. All states are filled before the first callback runs, so no
        // callback sees a half-aborted set. With a null `next`, the following Send() creates the
        // libcurl transport.
        auto flying = std::move(inFlight);
        inFlight.clear();
        for (auto& [id, s] : flying) {
            if (transport) transport->Cancel(id);
        }
        transport = std::move(next);
        for (auto& [id, s] : flying) Fill(*s, NetworkError(kAbortError));
        for (auto& [id, s] : flying) RunCallbacks(s);
    }
};

namespace {
// Hooked at start-up too, so settings made before the first request are reset as well.
[[maybe_unused]] const bool g_Hooked = (EnsureEngineHook(), true);
}  // namespace

// --- RequestHandle -------------------------------------------------------------------------

namespace {
const std::string kEmpty;
}

bool RequestHandle::IsDone() const {
    return m_State && m_State->done;
}
bool RequestHandle::IsNetworkError() const {
    return m_State && m_State->networkError;
}
bool RequestHandle::IsHttpError() const {
    return m_State && m_State->done && !m_State->networkError && m_State->status >= 400;
}
const std::string& RequestHandle::Error() const {
    return m_State ? m_State->error : kEmpty;
}
long RequestHandle::ResponseCode() const {
    return m_State ? m_State->status : 0;
}
const std::string& RequestHandle::Text() const {
    return m_State ? m_State->body : kEmpty;
}
const std::string& RequestHandle::Method() const {
    return m_State ? m_State->method : kEmpty;
}
const std::string& RequestHandle::Url() const {
    return m_State ? m_State->url : kEmpty;
}

void RequestHandle::Abort() {
    if (!m_State || m_State->done) return;
    auto& reg = Registry::Get();
    if (const auto it = reg.inFlight.find(m_State->id); it != reg.inFlight.end()) {
        if (reg.transport) reg.transport->Cancel(m_State->id);
        reg.inFlight.erase(it);
    }
    // A request with a malformed URL waits here for the next Poll(); removing it keeps that poll
    // from finishing it a second time.
    std::erase(reg.failedAtStart, m_State);
    Registry::Fill(*m_State, Registry::NetworkError(kAbortError));
    Registry::RunCallbacks(m_State);
}

// An empty handle drops `fn` without running it. On a finished request `fn` runs before this
// returns, so callers must be ready for it on their own stack.
void RequestHandle::OnDone(std::function<void(const RequestHandle&)> fn) {
    if (!m_State || !fn) return;
    if (m_State->done) {
        fn(*this);
        return;
    }
    m_State->onDone.push_back(std::move(fn));
}

// --- WebRequest ----------------------------------------------------------------------------

namespace {

bool SameName(const std::string& a, const std::string& b) {
    // The length test must come first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool CleanHeaderText(const std::string& s) {
    // The explicit length 3 keeps the NUL in the set; without it the literal would end after the
    // line feed.
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool HasHeader(const Headers& headers, const std::string& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return SameName(h.first, name); });
}

}  // namespace

WebRequest WebRequest::Get(std::string url) {
    WebRequest r;
    r.m_Request.maxReplyBytes = kDefaultMaxReplyBytes;
    r.m_Request.method = "GET";
    r.m_Request.url = std::move(url);
    return r;
}

WebRequest WebRequest::Post(std::string url, std::string json) {
    WebRequest r;
    r.m_Request.maxReplyBytes = kDefaultMaxReplyBytes;
    r.m_Request.method = "POST";
    r.m_Request.url = std::move(url);
    r.m_Request.body = std::move(json);
    r.SetHeader("Content-Type", "application/json");
    return r;
}

WebRequest& WebRequest::SetHeader(const std::string& name, const std::string& value) {
    // A refusal leaves an earlier header of that name in place. A colon would end the name early
    // on the wire, but values may hold one.
    if (name.empty() || name.find(':') != std::string::npos || !CleanHeaderText(name) ||
        !CleanHeaderText(value)) {
        engine::Log::Error("Refused a malformed header on " + m_Request.method + " " +
                           WithoutQuery(m_Request.url));
        return *this;
    }
    auto& headers = m_Request.headers;
    std::erase_if(headers, [&](const auto& h) { return SameName(h.first, name); });
    headers.emplace_back(name, value);
    return *this;
}

WebRequest& WebRequest::SetTimeout(double seconds) {
    if (seconds > 0) {
        m_Request.timeoutSeconds = seconds;
        // Records that the caller chose a value, so an explicit 15 is not replaced by the
        // process-wide setting in Send(). Zero and negative values change nothing.
        m_HasTimeout = true;
    }
    return *this;
}

WebRequest& WebRequest::SetMaxReplySize(std::size_t bytes) {
    m_Request.maxReplyBytes = bytes;
    return *this;
}

RequestHandle WebRequest::Send() const {
    auto& reg = Registry::Get();
    auto state = std::make_shared<RequestState>();
    state->method = m_Request.method;
    state->url = m_Request.url;
    state->id = reg.nextId++;
    state->maxReplyBytes = m_Request.maxReplyBytes;

    const std::string origin = Origin(m_Request.url);
    if (origin.empty()) {
        // Reported on the next poll like any other failure, so callers see one code path.
        state->networkError = true;
        state->error = "Malformed URL";
        reg.failedAtStart.push_back(state);
        return RequestHandle(state);
    }

    OutgoingRequest out = m_Request;
    if (!m_HasTimeout) out.timeoutSeconds = reg.timeout;
    if (!reg.bearer.empty() && !HasHeader(out.headers, "Authorization") &&
        std::find(reg.apiOrigins.begin(), reg.apiOrigins.end(), origin) != reg.apiOrigins.end()) {
        out.headers.emplace_back("Authorization", "Bearer " + reg.bearer);
    }

    Transport& transport = reg.CurrentTransport();
    state->deadline = transport.Now() + out.timeoutSeconds;
    // Registered before Start(), because Poll() discards replies whose id is not in inFlight.
    reg.inFlight.emplace(state->id, state);
    engine::Log::Debug(out.method + " " + WithoutQuery(out.url));
    transport.Start(state->id, out);
    return RequestHandle(state);
}

// --- process-wide ---------------------------------------------------------------------------

void Poll() {
    auto& reg = Registry::Get();
    // A call made from inside the transport's Poll() returns at once instead of walking inFlight
    // while the outer call is changing it.
    if (reg.polling) return;
    reg.polling = true;
    std::vector<std::shared_ptr<RequestState>> finished = std::move(reg.failedAtStart);
    reg.failedAtStart.clear();
    for (auto& s : finished) {
        TransportReply r = Registry::NetworkError(s->error);
        Registry::Fill(*s, r);
    }
    if (reg.transport) {
        reg.transport->Poll([&](std::uint64_t id, TransportReply reply) {
            const auto it = reg.inFlight.find(id);
            if (it == reg.inFlight.end()) return;
            auto s = it->second;
            reg.inFlight.erase(it);
            Registry::Fill(*s, reply);
            finished.push_back(std::move(s));
        });
        // Replies were taken first, so one that arrives on the same poll as its deadline still
        // counts. A request sent at clock 100 with 15 seconds times out once the clock reads 115.
        const double now = reg.transport->Now();
        for (auto it = reg.inFlight.begin(); it != reg.inFlight.end();) {
            if (now >= it->second->deadline) {
                reg.transport->Cancel(it->first);
                Registry::Fill(*it->second, Registry::NetworkError(kTimeoutError));
                finished.push_back(it->second);
                it = reg.inFlight.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Cleared before the callbacks, so one of them may call Poll() again, which collects into its
    // own `finished`. The transport's Poll() has returned by now, so a callback may also replace
    // the transport.
    reg.polling = false;
    for (auto& s : finished) Registry::RunCallbacks(s);
}

void WaitForReplies(double seconds) {
    if (seconds <= 0) return;
    auto& reg = Registry::Get();
    if (!reg.failedAtStart.empty()) return;  // reported on the next poll
    // A transport that cannot wait returns false, as the fake server does, and the call falls
    // through to sleeping the full time.
    if (!reg.inFlight.empty() && reg.transport && reg.transport->WaitForActivity(seconds)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::size_t InFlightCount() {
    auto& reg = Registry::Get();
    return reg.inFlight.size() + reg.failedAtStart.size();
}

void SetTimeout(double seconds) {
    if (seconds <= 0) {
        engine::Log::Warning("Request time-out must be positive; keeping " +
                             std::to_string(Registry::Get().timeout) + " s");
        return;
    }
    Registry::Get().timeout = seconds;
}

double Timeout() {
    return Registry::Get().timeout;
}

void SetBearerToken(std::string token) {
    if (!CleanHeaderText(token)) {
        engine::Log::Error("Refused an access token holding line breaks");
        // A refused token also clears the one in place, so later requests go out without a token
        // rather than with the old one.
        token.clear();
    }
    Registry::Get().bearer = std::move(token);
}

void ClearBearerToken() {
    Registry::Get().bearer.clear();
}
bool HasBearerToken() {
    return !Registry::Get().bearer.empty();
}

void SetApiHosts(std::vector<std::string> urls) {
    auto& reg = Registry::Get();
    reg.apiOrigins.clear();
    for (const auto& u : urls) {
        std::string o = Origin(u);
        if (o.empty()) {
            engine::Log::Warning("Ignored an API host that is not an http(s) address");
        } else {
            reg.apiOrigins.push_back(std::move(o));
        }
    }
    // Kept as given for ApiHost(), while Send() compares apiOrigins. Moved last because the loop
    // above reads the list.
    reg.apiHosts = std::move(urls);
}

std::string ApiHost() {
    auto& reg = Registry::Get();
    return reg.apiHosts.empty() ? std::string() : reg.apiHosts.front();
}

void SetTransport(std::shared_ptr<Transport> transport) {
    Registry::Get().Replace(std::move(transport));
}

void UseCurl() {
    SetTransport(MakeCurlTransport());
}

void Reset() {
    // Neither Fill() nor RunCallbacks() is called, so handles kept from before stay unfinished and
    // their callbacks do not run. nextId is left as it is, so an old handle's Abort() cannot hit a
    // newer request.
    auto& reg = Registry::Get();
    for (auto& [id, s] : reg.inFlight) {
        if (reg.transport) reg.transport->Cancel(id);
    }
    reg.inFlight.clear();
    reg.failedAtStart.clear();
    // The next Send() creates the libcurl transport, so a test must install its fake after a
    // reset.
    reg.transport.reset();
    reg.timeout = kDefaultTimeout;
    reg.bearer.clear();
    reg.apiHosts.clear();
    reg.apiOrigins.clear();
    reg.polling = false;
}

}  // namespace http
