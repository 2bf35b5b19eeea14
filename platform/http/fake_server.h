#pragma once
// An in-memory stand-in for every web server, for unit tests: routes by method and path,
// replies delivered on a later Poll(), and a manual clock that drives time-outs.
//
//   auto& fake = http::UseFakeServer();
//   fake.Route("GET", "/Vask/Version/Android").Respond(200, "1.0");
//   fake.Route("POST", "/api/QV_UpdateStatus").NeverAnswer();
//   fake.AdvanceClock(15);  // the next Poll() times the request out
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/transport.h"

namespace http {

struct FakeRequest {
    std::string method;
    std::string url;
    std::string path;  // path and query
    Headers headers;
    std::string body;
    // The value of a header (case-insensitive name), "" when absent.
    std::string Header(const std::string& name) const;
};

struct FakeResponse {
    enum class Kind { Reply, NetworkError, NeverAnswer };
    Kind kind = Kind::Reply;
    long status = 200;
    std::string body;
    std::string error = "Cannot connect to destination host";
    double delaySeconds = 0;  // on the fake clock; 0 = the next Poll()
};

class FakeRoute {
public:
    FakeRoute& Respond(long status, std::string body);
    FakeRoute& NetworkError(std::string error = "Cannot connect to destination host");
    FakeRoute& NeverAnswer();
    // Decides each reply from the request.
    FakeRoute& Handle(std::function<FakeResponse(const FakeRequest&)> handler);
    // Holds each reply back for this long on the fake clock.
    FakeRoute& After(double seconds);

    FakeResponse Answer(const FakeRequest& request) const;

private:
    FakeResponse m_Response;
    std::function<FakeResponse(const FakeRequest&)> m_Handler;
    double m_Delay = 0;
};

class FakeServer final : public Transport {
public:
    // A path with "?" matches that exact query only; a path without one matches any query.
    // Unrouted requests get 404.
    FakeRoute& Route(const std::string& method, const std::string& path);
    void ClearRoutes();

    void AdvanceClock(double seconds) { m_Now += seconds; }
    const std::vector<FakeRequest>& Requests() const { return m_Log; }
    // Requests received for a method and path (query ignored).
    std::size_t CountOf(const std::string& method, const std::string& path) const;

    void Start(std::uint64_t id, const OutgoingRequest& request) override;
    void Cancel(std::uint64_t id) override;
    void Poll(const std::function<void(std::uint64_t, TransportReply)>& done) override;
    double Now() const override { return m_Now; }

private:
    struct Pending {
        std::uint64_t id;
        FakeResponse response;
        double due;
        std::uint64_t startPoll;
    };
    std::map<std::pair<std::string, std::string>, FakeRoute> m_Routes;
    std::deque<Pending> m_Pending;
    std::vector<FakeRequest> m_Log;
    double m_Now = 0;
    std::uint64_t m_PollCount = 0;
};

// Installs a fresh fake as the process-wide transport and returns it.
FakeServer& UseFakeServer();

}  // namespace http
