#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/SceneName.h"
#include "platform/engine/engine.h"

namespace http {
class RequestHandle;
}

// The controller of the start-up scene "Connection": makes sure the process-wide services
// exist, then runs the start-up chain, each step started by the previous one when it
// succeeds: data host reachable, app not older than the published version, no service
// notice, the five content tables, the profile, the account step. A failure stops the
// chain on a panel; the player leaves it through its buttons.
class ConnectionController : public engine::Component {
public:
    static constexpr const char* kConnectionMessage = "Please check your connection";

    // Scene objects.
    engine::GameObject* m_LoadingPanel = nullptr;
    engine::GameObject* m_InfoPanel = nullptr;  // its fourth child holds the message text
    engine::GameObject* m_UpdateMenu = nullptr;
    engine::GameObject* m_UserIsOnline = nullptr;

    // Object templates of the process-wide services, by template name.
    std::string m_GPS = "GameServicesController";
    std::string m_ItemContainer = "ItemContainer";
    std::string m_Ads = "AdsManager";
    std::string m_UsersController = "UsersController";

    // Builds the achievement table; the online-games service wrapper's template
    // registration sets it. Runs once per process.
    static std::function<void()> m_SetAchievements;

    // Why start-up stopped, for whoever waits on it (the game's --until run).
    enum class StopReason { Info, Update, UserIsOnline };
    static std::function<void(StopReason, const std::string& message)> m_OnStopped;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowInfoMenu(const std::string& _Info);
    void ShowUserIsOnline();

    // Button handlers.
    void LoadMainMenu();
    void ReconectToGame();
    void OpenUpdatePage();
    void ShowContactDeveloper();

    // The chain's steps, started by name.
    engine::Routine CheckConnection();
    engine::Routine GetVersion();
    engine::Routine CheckGameStatus();
    engine::Routine getWeaponsFromWeb();
    engine::Routine getSkinsFromWeb();
    engine::Routine CreateMissionsFromData();
    engine::Routine CreateGearsFromData();
    engine::Routine CreateOtherData();

    // The published minimum version is newer than the app's; false when either text is
    // not a decimal number.
    static bool IsUpdateNeeded(std::string_view published, std::string_view app);
    // Whether the achievement table was built in this process.
    static bool AchievementsBuilt();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    void CreateServices();
    void StartAnalyticsCheck();
    // One table step: GET the file of GameProps::DataLink(table), parse it, then start the
    // next step (or hand over).
    engine::Routine DownloadTable(const char* step, int table, void (*parse)(std::string_view),
                                  const char* next);
    // Shows the connection message when the request failed; true when it did.
    bool StopOnFailure(const http::RequestHandle& reply);
    void LoadProfileAndAccount();
    void Stopped(StopReason reason, const std::string& message);
    static void SetActive(engine::GameObject* go, bool active);
};
