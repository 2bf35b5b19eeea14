/*
 * Signs the user in through the game's login server and keeps the resulting state. Login and
 * refresh both send an id through RequestToken, and ReadReply turns the answer into a LoginResult.
 * A login needs a completed Init and tells the hide handler when the game is covered and shown
 * again; a refresh does neither. A forced result takes the place of the server's answer for
 * whichever of the two starts next. Init, refreshes and logins under way remember the generation
 * they began in, so a reset silences them.
 */
#include "platform/services/social_login.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/http/url.h"
#include "platform/http/web_request.h"
#include "platform/services/services.h"

namespace services {

namespace {

struct State {
    bool initialized = false;
    bool initPending = false;
    int activations = 0;
    SocialLogin::HideHandler hide;
    // True from the start of a login until Finish. A refresh neither sets nor checks it, so the
    // two may overlap.
    bool loginRunning = false;
    // From the latest login call, even a refused one; they are not sent to the server.
    std::vector<std::string> permissions;
    std::string currentUserId;
    std::vector<SharedLink> shares;
    std::string userId;
    std::string loginUrl;
    std::optional<LoginResult> forced;
    std::uint64_t generation = 0;  // bumped by a reset, so late replies are dropped
};

State& S() {
    static State s;
    return s;
}

LoginResult Failure(std::string error) {
    LoginResult r;
    r.status = LoginStatus::Error;
    r.error = std::move(error);
    return r;
}

// The server's answer, checked: a 2xx reply naming the id we asked for, with a token.
LoginResult ReadReply(const http::RequestHandle& h, const std::string& id) {
    if (!h.Error().empty()) {
        LoginResult r = Failure("Login failed: " + h.Error());
        // Lets callers tell a network failure from a server that answered with something unusable;
        // the other failures leave it false.
        r.unreachable = h.IsNetworkError();
        return r;
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next check instead of throwing.
    const auto json = nlohmann::json::parse(h.Text(), nullptr, false);
    if (!json.is_object() || !json.contains("id") || !json["id"].is_string() ||
        !json.contains("token") || !json["token"].is_string()) {
        return Failure("Login failed: unreadable reply");
    }
    // Keeps a token issued for one user from being taken as another's: asking for "42" and getting
    // "43" back is an error.
    if (json["id"].get<std::string>() != id) return Failure("Login failed: reply for another id");
    LoginResult r;
    r.accessToken = json["token"].get<std::string>();
    if (r.accessToken.empty()) return Failure("Login failed: no token");
    r.status = LoginStatus::Success;
    r.userId = id;
    return r;
}

// Asks the login server for a token for `id`; `done` gets the checked reply on a later
// frame.
void RequestToken(const std::string& id, std::function<void(LoginResult)> done) {
    const std::string url = SocialLogin::LoginUrl();
    if (url.empty()) {
        // Deferred even though the outcome is known, so that `done` does not run before the caller
        // has returned. `done` must not be empty, as it is called unchecked.
        detail::Later(0, [done = std::move(done)] {
            done(Failure("Login failed: no login server is configured"));
        });
        return;
    }
    const nlohmann::json body = {{"id", id}};
    http::WebRequest::Post(url, body.dump())
        .Send()
        .OnDone(
            [id, done = std::move(done)](const http::RequestHandle& h) { done(ReadReply(h, id)); });
}

// Ends a login that was really started. The state is updated before the handlers run and the game
// is shown before the result arrives, so a result handler can start another login at once.
void Finish(std::uint64_t generation, const SocialLogin::LoginHandler& onResult,
            const LoginResult& result) {
    auto& s = S();
    // After a reset, loginRunning may already belong to a newer login, so a late result must not
    // touch it.
    if (generation != s.generation) return;
    s.loginRunning = false;
    // A cancelled or failed login leaves an earlier sign-in in place.
    if (result.status == LoginStatus::Success) s.currentUserId = result.userId;
    if (result.status == LoginStatus::Error) engine::Log::Warning(result.error);
    if (s.hide) s.hide(true);
    if (onResult) onResult(result);
}

}  // namespace

void SocialLogin::Init(InitHandler onInitComplete, HideHandler onHideGame) {
    auto& s = S();
    // Takes effect at once, while the initialised flag waits for a later frame. That flag is set
    // just before the completion handler runs, so the handler may log in.
    s.hide = std::move(onHideGame);
    s.initPending = true;
    const auto generation = s.generation;
    detail::Later(0, [generation, done = std::move(onInitComplete)] {
        auto& st = S();
        if (generation != st.generation) return;
        st.initialized = true;
        st.initPending = false;
        if (done) done();
    });
}

bool SocialLogin::IsInitialized() {
    return S().initialized;
}

void SocialLogin::ActivateApp() {
    if (!S().initialized) {
        engine::Log::Warning("Social login: app activation before initialisation");
        return;
    }
    ++S().activations;
}

int SocialLogin::ActivationCount() {
    return S().activations;
}

void SocialLogin::LogInWithReadPermissions(std::vector<std::string> permissions,
                                           LoginHandler onResult) {
    auto& s = S();
    const auto generation = s.generation;
    s.permissions = std::move(permissions);
    auto later = [generation, onResult](LoginResult r) {
        detail::Later(
            0, [generation, onResult, r = std::move(r)] { Finish(generation, onResult, r); });
    };
    if (!s.initialized) {
        detail::Later(0, [onResult] {
            if (onResult) onResult(Failure("Social login is not initialised"));
        });
        return;
    }
    // Answers the handler directly instead of through Finish, which would clear the flag of the
    // login still running and report the game as shown.
    if (s.loginRunning) {
        detail::Later(0, [onResult] {
            if (onResult) onResult(Failure("A login is already running"));
        });
        return;
    }
    // Set before the hide handler is called, so a login started from inside that handler is
    // refused.
    s.loginRunning = true;
    if (s.hide) s.hide(false);  // the login dialog covers the game
    if (s.forced) {
        LoginResult r = std::move(*s.forced);
        // Moving the value out leaves the optional engaged; without the reset, the next login
        // would be forced too.
        s.forced.reset();
        later(std::move(r));
        return;
    }
    RequestToken(UserId(),
                 [generation, onResult](LoginResult r) { Finish(generation, onResult, r); });
}

void SocialLogin::RefreshAccessToken(std::string userId, LoginHandler onResult) {
    auto& s = S();
    const auto generation = s.generation;
    // Does not use Finish, because no dialog was opened and a login running alongside must keep
    // its flag. A success makes the refreshed id the current one, whoever was signed in before.
    auto finish = [generation, onResult](LoginResult r) {
        auto& st = S();
        if (generation != st.generation) return;
        if (r.status == LoginStatus::Success) st.currentUserId = r.userId;
        if (r.status == LoginStatus::Error) engine::Log::Warning(r.error);
        if (onResult) onResult(r);
    };
    if (s.forced) {
        LoginResult r = std::move(*s.forced);
        s.forced.reset();
        detail::Later(0, [finish, r = std::move(r)] { finish(r); });
        return;
    }
    RequestToken(userId, finish);
}

const std::vector<std::string>& SocialLogin::RequestedPermissions() {
    return S().permissions;
}
const std::string& SocialLogin::CurrentUserId() {
    return S().currentUserId;
}

void SocialLogin::ShareLink(std::string url, std::string title, std::string description) {
    // Logged first, since the next line moves the url away.
    engine::Log::Info("Shared link " + url);
    S().shares.push_back({std::move(url), std::move(title), std::move(description)});
}

const std::vector<SharedLink>& SocialLogin::Shares() {
    return S().shares;
}

void SocialLogin::SetUserId(std::string id) {
    detail::Hook();
    S().userId = std::move(id);
}

std::string SocialLogin::UserId() {
    if (!S().userId.empty()) return S().userId;
    return DefaultUserId(engine::Device::UniqueIdentifier());
}

std::string SocialLogin::DefaultUserId(const std::string& deviceId) {
    // FNV-1a: the same device id always gives the same digits, like a real social id.
    std::uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned keeps values above 127 from being sign-extended into the upper
    // bits of the hash. The multiplication wraps modulo 2^64, as the hash expects.
    for (unsigned char c : deviceId) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // The remainder is below 10^16, and adding 10^15 guarantees at least 16 digits: a remainder of
    // 42 gives 1000000000000042. Changing a constant here would give existing devices new ids.
    return std::to_string(h % 10000000000000000ull + 1000000000000000ull);
}

void SocialLogin::SetLoginUrl(std::string url) {
    detail::Hook();
    S().loginUrl = std::move(url);
}

std::string SocialLogin::LoginUrl() {
    if (!S().loginUrl.empty()) return S().loginUrl;
    const std::string origin = http::Origin(http::ApiHost());
    // An empty result makes RequestToken report that no login server is configured.
    return origin.empty() ? "" : origin + "/auth/login";
}

// Holds one result at most: a second call replaces the first, while a refused Success leaves it as
// it was.
void SocialLogin::ForceNextResult(LoginStatus status, std::string error) {
    detail::Hook();
    if (status == LoginStatus::Success) {
        // A success needs a token the server issued; only the server can give one.
        engine::Log::Warning("Social login: only a cancelled or failed login can be forced");
        return;
    }
    LoginResult r;
    r.status = status;
    if (status == LoginStatus::Error) r.error = error.empty() ? "Login failed" : std::move(error);
    S().forced = std::move(r);
}

void ResetSocialLogin() {
    // Carried across the assignment, which would set it back to 0 and let callbacks from the first
    // generation match again.
    const auto generation = S().generation + 1;
    S() = State{};
    S().generation = generation;
}

}  // namespace services
