/*
 * Imitates web servers for tests. Start() logs the request, lets a matching route decide the
 * answer on the spot and parks it with a due time; a later Poll() delivers it once the manual
 * clock has reached that time. Changing a route does not alter replies already parked. An answer
 * that never comes stays parked until Cancel(), which the request layer calls when its own
 * deadline passes.
 */
#include "platform/http/fake_server.h"

#include <algorithm>
#include <cctype>

#include "platform/http/url.h"
#include "platform/http/web_request.h"

namespace http {

std::string FakeRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return v;
        }
    }
    return "";
}

// Drops any handler, which would otherwise win in Answer(), and rebuilds the response from
// defaults. m_Delay is left alone, so After() may come before or after this call.
FakeRoute& FakeRoute::Respond(long status, std::string body) {
    m_Handler = nullptr;
    m_Response = FakeResponse{};
    m_Response.status = status;
    m_Response.body = std::move(body);
    return *this;
}

FakeRoute& FakeRoute::NetworkError(std::string error) {
    m_Handler = nullptr;
    m_Response = FakeResponse{};
    m_Response.kind = FakeResponse::Kind::NetworkError;
    m_Response.error = std::move(error);
    return *this;
}

FakeRoute& FakeRoute::NeverAnswer() {
    m_Handler = nullptr;
    m_Response = FakeResponse{};
    m_Response.kind = FakeResponse::Kind::NeverAnswer;
    return *this;
}

FakeRoute& FakeRoute::Handle(std::function<FakeResponse(const FakeRequest&)> handler) {
    m_Handler = std::move(handler);
    return *this;
}

FakeRoute& FakeRoute::After(double seconds) {
    m_Delay = seconds;
    return *this;
}

// The longer delay wins: After(5) with a handler reply asking for 2 seconds gives 5.
FakeResponse FakeRoute::Answer(const FakeRequest& request) const {
    FakeResponse r = m_Handler ? m_Handler(request) : m_Response;
    r.delaySeconds = std::max(r.delaySeconds, m_Delay);
    return r;
}

// Creates the route on first use; until it is configured it answers 200 with an empty body.
FakeRoute& FakeServer::Route(const std::string& method, const std::string& path) {
    return m_Routes[{method, path}];
}

void FakeServer::ClearRoutes() {
    m_Routes.clear();
}

std::size_t FakeServer::CountOf(const std::string& method, const std::string& path) const {
    return static_cast<std::size_t>(std::count_if(m_Log.begin(), m_Log.end(), [&](const auto& r) {
        return r.method == method && r.path.substr(0, r.path.find('?')) == path;
    }));
}

void FakeServer::Start(std::uint64_t id, const OutgoingRequest& request) {
    FakeRequest fr{request.method, request.url, PathAndQuery(request.url), request.headers,
                   request.body};
    m_Log.push_back(fr);
    const FakeRoute* route = nullptr;
    // The full path with its query is tried first: "/a?x=1" prefers a route for "/a?x=1" over one
    // for "/a".
    if (auto it = m_Routes.find({fr.method, fr.path}); it != m_Routes.end()) {
        route = &it->second;
    } else if (auto bare = m_Routes.find({fr.method, fr.path.substr(0, fr.path.find('?'))});
               bare != m_Routes.end()) {
        route = &bare->second;
    }
    FakeResponse response;
    if (route) {
        response = route->Answer(fr);
    } else {
        response.status = 404;
        response.body = "Not Found";
    }
    m_Pending.push_back({id, std::move(response), 0, m_PollCount});
    m_Pending.back().due = m_Now + m_Pending.back().response.delaySeconds;
}

void FakeServer::Cancel(std::uint64_t id) {
    std::erase_if(m_Pending, [id](const Pending& p) { return p.id == id; });
}

void FakeServer::Poll(const std::function<void(std::uint64_t, TransportReply)>& done) {
    // A request started between polls carries this number and qualifies; one started from `done`
    // carries the next and waits.
    const std::uint64_t thisPoll = m_PollCount++;
    std::vector<Pending> ready;
    for (auto it = m_Pending.begin(); it != m_Pending.end();) {
        // Never within the Poll that saw the request start, so replies are always later.
        const bool due = it->startPoll <= thisPoll && m_Now >= it->due &&
                         it->response.kind != FakeResponse::Kind::NeverAnswer;
        if (due) {
            ready.push_back(std::move(*it));
            it = m_Pending.erase(it);
        } else {
            ++it;
        }
    }
    // Delivery works on a separate list because `done` may call Start() or Cancel(), which change
    // m_Pending.
    for (auto& p : ready) {
        TransportReply reply;
        if (p.response.kind == FakeResponse::Kind::NetworkError) {
            reply.networkError = true;
            reply.error = p.response.error;
        } else {
            reply.status = p.response.status;
            reply.body = std::move(p.response.body);
        }
        done(p.id, std::move(reply));
    }
}

FakeServer& UseFakeServer() {
    auto fake = std::make_shared<FakeServer>();
    // Taken before the pointer is moved away. The registry then owns the fake, so the reference
    // lasts until the transport is replaced or Reset() runs.
    FakeServer& ref = *fake;
    SetTransport(std::move(fake));
    return ref;
}

}  // namespace http
