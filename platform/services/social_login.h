#pragma once
// Social-network login stand-in. It signs in by asking the game's own server
// (POST <API host>/auth/login with {"id": "<id>"}, answered with {"id", "token"}), so the
// access token it hands back is one the web API accepts.
#include <functional>
#include <string>
#include <vector>

namespace services {

enum class LoginStatus { Cancelled, Error, Success };

struct LoginResult {
    LoginStatus status = LoginStatus::Error;
    std::string error;         // for Error
    bool unreachable = false;  // for Error: the login server could not be reached
    std::string userId;        // for Success
    std::string accessToken;   // for Success; a secret: never log it
};

struct SharedLink {
    std::string url;
    std::string title;
    std::string description;
};

class SocialLogin {
public:
    using InitHandler = std::function<void()>;
    // false while the login dialog covers the game, true when it is shown again.
    using HideHandler = std::function<void(bool shown)>;
    using LoginHandler = std::function<void(const LoginResult&)>;

    // Completes on a later frame: the SDK is then initialised and `onInitComplete` runs.
    static void Init(InitHandler onInitComplete, HideHandler onHideGame);
    static bool IsInitialized();
    static void ActivateApp();
    static int ActivationCount();

    // The result arrives on a later frame. Before Init has completed, or while another
    // login runs, the result is an Error.
    static void LogInWithReadPermissions(std::vector<std::string> permissions,
                                         LoginHandler onResult);
    static const std::vector<std::string>& RequestedPermissions();
    // Renews the access token of `userId` without a dialog, as an SDK refreshes the token of
    // its signed-in user; needs no Init, so it also serves before any social screen exists.
    // The result arrives on a later frame.
    static void RefreshAccessToken(std::string userId, LoginHandler onResult);
    // The user id of the current access token, "" when not signed in.
    static const std::string& CurrentUserId();

    static void ShareLink(std::string url, std::string title, std::string description);
    static const std::vector<SharedLink>& Shares();

    // The id to sign in as; by default a stable id made from the device id.
    static void SetUserId(std::string id);
    static std::string UserId();
    static std::string DefaultUserId(const std::string& deviceId);
    // By default the API host's /auth/login.
    static void SetLoginUrl(std::string url);
    static std::string LoginUrl();

    // The next login or refresh ends cancelled or with an error, without asking the server.
    static void ForceNextResult(LoginStatus status, std::string error = "");
};

}  // namespace services
