/*
 * Runs social login for the main menu: Start initialises the service, InitFB opens the login, and
 * AuthCallback stores the access token before GotUserID passes the user id to UsersController for
 * the account request. Calls into the menu go through the hooks in m_MainMenu, which may be empty
 * and are tested before use. The callbacks given to the service are static or capture nothing, so
 * they hold no pointer to a component.
 */
#include "core/FBController.h"

#include "core/GameProps.h"
#include "core/ProcessReset.h"
#include "core/UsersController.h"
#include "platform/services/social_login.h"
#include "platform/store/prefs.h"

FBController::MainMenu FBController::m_MainMenu;

namespace {
const ProcessReset kReset([] { FBController::m_MainMenu = {}; });
}  // namespace

using services::SocialLogin;

void FBController::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* go = engine::GameObject::Create(kTemplateName);
        go->AddComponent<FBController>();
        return go;
    });
}

void FBController::Start() {
    SocialLogin::Init(&FBController::InitCallback, &FBController::OnHideUnity);
    if (store::Prefs::HasKey(UsersController::kFBIDKey) && m_MainMenu.HideFBButton)
        m_MainMenu.HideFBButton();
}

void FBController::InitCallback() {
    engine::Log::Info("Social login initialised");
    if (SocialLogin::IsInitialized()) SocialLogin::ActivateApp();
}

// Sets the scale to exactly 0 or 1, so a different scale in force before the dialog is not
// restored.
void FBController::OnHideUnity(bool isGameShown) {
    engine::Log::Info(std::string("Is game shown: ") + (isGameShown ? "True" : "False"));
    // The login dialog covers the game: hold it until the dialog is gone.
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void FBController::OnApplicationPause(bool paused) {
    if (paused) return;
    if (SocialLogin::IsInitialized()) {
        SocialLogin::ActivateApp();
    } else {
        // Covers a resume while the service is not initialised, with activation as the follow-up.
        SocialLogin::Init([] { SocialLogin::ActivateApp(); }, &FBController::OnHideUnity);
    }
}

void FBController::InitFB() {
    SocialLogin::LogInWithReadPermissions({"public_profile", "email"}, &FBController::AuthCallback);
}

void FBController::AuthCallback(const services::LoginResult& result) {
    // A cancelled or failed login leaves everything as it was; the button stays.
    if (result.status != services::LoginStatus::Success) return;
    // The web API only takes requests carrying this token; it is a secret, never logged.
    store::Prefs::SetString(UsersController::kTokenKey, result.accessToken);
    // Saved before GotUserID, so the token is stored by the time the account request starts.
    store::Prefs::Save();
    GotUserID(SocialLogin::CurrentUserId());
}

void FBController::GotUserID(std::string _ID) {
    if (m_MainMenu.OpenLoadingPanel) m_MainMenu.OpenLoadingPanel(_ID, true);
    if (!UsersController::_Instance) {
        engine::Log::Error("Social login: no web API client to fetch the account with");
        return;
    }
    // The id is moved only here, after the panel has read it.
    UsersController::_Instance->GetUser(std::move(_ID));
}

void FBController::Share() {
    const std::string link = GameProps::m_UpdateLink();
    if (!engine::Application::IsWellFormedAbsoluteUri(link)) return;
    SocialLogin::ShareLink(link, kShareTitle, kShareDescription);
}
