/*
 * Sends a request with the stored access token and, after a 401, sends it once more with a renewed
 * one. Start attaches the token and leads the reply to Replied, which finishes, starts again with
 * a token stored meanwhile, or waits in g_Renewal for the one renewal that serves all waiting
 * requests. Callbacks hold the request's state weakly, so a request nobody keeps is dropped.
 */
#include "core/ApiRequest.h"

#include <functional>
#include <vector>

#include "core/ProcessReset.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/url.h"
#include "platform/services/social_login.h"
#include "platform/store/prefs.h"

namespace {

enum class Renewal { Renewed, Refused, Unreachable };

// One renewal at a time: requests refused while it runs wait for its result.
struct PendingRenewal {
    bool running = false;
    std::vector<std::function<void(Renewal)>> waiters;
};
PendingRenewal g_Renewal;

// A `running` flag left set would make later requests wait for a result that never comes.
const ProcessReset kReset([] { g_Renewal = {}; });

std::string StoredToken() {
    return store::Prefs::GetString(UsersController::kTokenKey, "");
}

void RenewToken(const std::string& fbId, const std::string& url,
                std::function<void(Renewal)> done) {
    // Queued before the test, so a caller that finds a renewal running still gets its result; that
    // renewal keeps the account and server of the first caller.
    g_Renewal.waiters.push_back(std::move(done));
    if (g_Renewal.running) return;
    g_Renewal.running = true;
    engine::Log::Info("The web API refused the access token; renewing it");
    // The stand-in signs in at the server that refused the token, so the new one is for it.
    http::SetApiHosts({http::Origin(url)});
    services::SocialLogin::RefreshAccessToken(fbId, [](const services::LoginResult& result) {
        // Any result that is neither a success nor unreachable ends as Refused.
        Renewal outcome = Renewal::Refused;
        if (result.status == services::LoginStatus::Success) {
            outcome = Renewal::Renewed;
            // Stored before the waiters run, because Start reads the token from the preferences.
            store::Prefs::SetString(UsersController::kTokenKey, result.accessToken);
            store::Prefs::Save();
        } else if (result.unreachable) {
            outcome = Renewal::Unreachable;
        }
        // The queue is emptied first, so a waiter that asks for another renewal starts a new one
        // and doesn't alter the list being walked.
        std::vector<std::function<void(Renewal)>> waiters = std::move(g_Renewal.waiters);
        g_Renewal = {};
        for (auto& w : waiters) w(outcome);
    });
}

}  // namespace

struct ApiRequest::State {
    http::WebRequest request;
    std::string fbId;
    std::string sentToken;
    http::RequestHandle reply;
    bool retried = false;
    bool done = false;
    bool refused = false;
    bool unreachable = false;
};

void ApiRequest::Replied(const std::shared_ptr<State>& s) {
    // Without an account a 401 ends the request but leaves `refused` false; only a 401 after the
    // retry sets it here.
    if (s->reply.ResponseCode() != 401 || s->fbId.empty() || s->retried) {
        s->refused = s->reply.ResponseCode() == 401 && s->retried;
        s->done = true;
        return;
    }
    // Set before either way of sending again, which limits the request to one retry.
    s->retried = true;
    const std::string current = StoredToken();
    // Two requests go out with token A and the first renews it to B: the second one's 401 finds B
    // stored and needs no login.
    if (!current.empty() && current != s->sentToken) {
        // Another request renewed it meanwhile.
        Start(s);
        return;
    }
    std::weak_ptr<State> weak = s;
    RenewToken(s->fbId, s->request.Request().url, [weak](Renewal outcome) {
        std::shared_ptr<State> st = weak.lock();
        if (!st) return;
        if (outcome == Renewal::Renewed) {
            Start(st);
            return;
        }
        st->refused = outcome == Renewal::Refused;
        st->unreachable = outcome == Renewal::Unreachable;
        st->done = true;
    });
}

void ApiRequest::Start(const std::shared_ptr<State>& s) {
    s->sentToken = StoredToken();
    // The header goes on a copy, so a resend starts from the request as the caller gave it.
    http::WebRequest request = s->request;
    if (!s->sentToken.empty()) request.SetHeader("Authorization", "Bearer " + s->sentToken);
    s->reply = request.Send();
    // The state owns the reply, so a strong pointer in its callback could keep both alive in a
    // cycle.
    std::weak_ptr<State> weak = s;
    s->reply.OnDone([weak](const http::RequestHandle&) {
        if (std::shared_ptr<State> st = weak.lock()) Replied(st);
    });
}

ApiRequest ApiRequest::Send(const http::WebRequest& request, std::string fbId) {
    ApiRequest r;
    r.m_State = std::make_shared<State>();
    r.m_State->request = request;
    r.m_State->fbId = std::move(fbId);
    Start(r.m_State);
    return r;
}

bool ApiRequest::IsDone() const {
    return m_State->done;
}

bool ApiRequest::Refused() const {
    return m_State->refused;
}

bool ApiRequest::IsNetworkError() const {
    return m_State->unreachable || m_State->reply.IsNetworkError();
}

// After a failed connection to the login server the reply is still the old 401; this keeps it from
// also counting as an HTTP error.
bool ApiRequest::IsHttpError() const {
    return !m_State->unreachable && m_State->reply.IsHttpError();
}

long ApiRequest::ResponseCode() const {
    return m_State->reply.ResponseCode();
}

const std::string& ApiRequest::Text() const {
    static const std::string none;
    return m_State->unreachable ? none : m_State->reply.Text();
}

const std::string& ApiRequest::Error() const {
    static const std::string unreachable =
        "The access token could not be renewed: the login server is unreachable";
    return m_State->unreachable ? unreachable : m_State->reply.Error();
}
