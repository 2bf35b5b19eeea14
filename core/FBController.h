#pragma once

#include <functional>
#include <string>

#include "platform/engine/engine.h"

namespace services {
struct LoginResult;
}

// Social-network login and sharing on the main menu. The user id of a login becomes the
// key of the player's account on the web API. A new one comes with each main-menu visit.
class FBController : public engine::Component {
public:
    static constexpr const char* kTemplateName = "FBController";
    static void RegisterTemplate();

    // What the login needs of the main menu: MainMenuController::HideFBButton and
    // MainMenuController::OpenLoadingPanel. The main menu fills these in while it lives;
    // empty ones mean there is no main menu.
    struct MainMenu {
        std::function<void()> HideFBButton;
        std::function<void(const std::string& _ID, bool isActive)> OpenLoadingPanel;
    };
    static MainMenu m_MainMenu;

    static constexpr const char* kShareTitle = "Orvane: 3D Multiplayer";
    static constexpr const char* kShareDescription =
        "Orvane is a FPS multiplayer shooter in 3D! Join the worldwide Combat!";

    void Start() override;
    void OnApplicationPause(bool paused) override;

    // The main menu's login button.
    static void InitFB();
    // The main menu's share button: the game's store page.
    static void Share();
    // A login gave this id: show the loading panel and run the account step with it.
    static void GotUserID(std::string _ID);

private:
    static void InitCallback();
    static void OnHideUnity(bool isGameShown);
    static void AuthCallback(const services::LoginResult& result);
};
