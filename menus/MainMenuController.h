#pragma once
// The main menu: the hub between matches. Its entry brings up the services a fresh start or
// a return from a match needs and dresses the profile panel; its buttons lead to a match,
// the shop, the loot scene and the tutorial; it takes the player's name, offers the account
// choice after a social login, pays loyalty rewards and runs the tournament boards.
// Found by type by the other parts of the scene (one per scene, no static instance).
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Users.h"
#include "platform/engine/engine.h"
#include "platform/services/notifications.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"

class CreateScrollList;
class PrizeController;
class SettingsPanel;
class HouseAdsController;

class MainMenuController : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    static constexpr const char* kHasAgreedOnKey = "HasAgreedOn";
    static constexpr const char* kDefaultPlayerName = "Player";
    // Names are shown on other players' screens and boards: kept short.
    static constexpr int kMaxPlayerNameLength = 16;
    static constexpr float kSceneLoadDelay = 1.0f;
    static constexpr float kMonthlyPrizeCheckDelay = 1.0f;
    // How long Play waits for a disconnect still under way before giving up.
    static constexpr float kDisconnectWaitSeconds = 5.0f;
    static constexpr float kDisconnectPollSeconds = 0.2f;
    static constexpr const char* kLikePageLink = "https://www.facebook.com/orvanegame";
    static constexpr const char* kLootSceneName = "Chest_Menu";

    ObjectRef m_OfferWallPanel;
    ObjectRef m_ExitPanel;
    ObjectRef m_Badge;  // child 1: the count
    ObjectRef m_Waiting;
    engine::Ref<engine::Renderer> m_3DFlagRenderer;
    ObjectRef m_TutorialPanel;
    ObjectRef m_FreeLootOfferPanel;
    // The pop-ups that would cover one another, in the order they give way: the wheel's
    // claim panel (the player's own spin), the daily ladder's claim window, the tutorial
    // offer, the free-box offer. One shows at a time: a later one that opens while an earlier
    // one shows waits hidden, and comes back once the earlier ones have closed.
    std::vector<ObjectRef> m_OneAtATime;
    ObjectRef m_InfoMenu;    // child 4 text, 5 the notice's close, 6 the one-time text's button
    ObjectRef m_PlayerName;  // child 1: the animated name
    engine::Ref<SettingsPanel> m_SettingsPanel;
    ObjectRef m_DBUserPanel;
    ObjectRef m_LoadingPanel;
    ObjectRef m_UserIsOnline;
    ObjectRef m_SkipMissionPanel;
    engine::Ref<HouseAdsController> m_HouseAdsPanel;
    engine::Ref<PrizeController> m_MonthlyPrizeController;
    engine::Ref<PrizeController> m_WeeklyPrizeController;
    engine::Ref<CreateScrollList> m_MonthlyLeaderboardList;
    engine::Ref<CreateScrollList> m_WeeklyLeaderboardList;
    ObjectRef m_LoyaltyRewardPanel;  // child 2 of child 5: the amount
    ObjectRef m_MonthlyTournamentButton;
    ObjectRef m_FBButton;
    ObjectRef m_ShareButton;
    ObjectRef m_CurrentWeapons;  // children 0-4 per class, each with one child per weapon id
    ObjectRef m_VersionText;     // the controller object's child 0, child 0 in the scene
    Users m_User;
    std::string m_FBID;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Navigation.
    void ConnectToMaster();
    void PlayPUBG();
    void ConnectToServer();
    void OpenShop();
    void OpenShopLevel();
    void ShouldPlayTutorial(bool _Play);
    void OpenSettings();
    void PlayButtonClick();
    // The skip-mission dialog, opened by the mission board for one slot; SkipMission is
    // its confirm.
    void OpenSkipMission(int slot);
    void SkipMission();
    void ShowAchievements();
    void ShowLeaderBoard();
    void OpenOfferWall();
    void InitFB();
    void Share();
    void HideFBButton();
    void OpenLikePage();
    void ShowLikePage();
    void ContactUs();
    void OpenConnectionMenu();
    void ExitGame();

    // Name entry.
    void SetPlayerName(ui::InputField* playerName);
    void GetUserName(ui::Text* _Name);
    // The name as it is kept: trimmed, without control characters, at most the cap.
    static std::string CleanPlayerName(const std::string& name);

    // Account choice after a social login.
    void OpenLoadingPanel(const std::string& _ID, bool isActive);
    void ShowFoundUserInDB(const Users& _User);
    void ShowUserIsOnline();
    void UpdateOrGetNewUser(bool getOldUser);

    // Operator's notice and the one-time text.
    void CheckForKVDInfo();
    // The house ad, when the downloaded switch has it on.
    void ShowHouseAds();
    void CloseKVDInfo();
    void ShowCustomInfo(const std::string& _Info);

    // Loyalty reward.
    void OnNotificationsReceived(const std::vector<services::Notification>& batch);
    void GetPrizeFromPush();
    // The amounts the loyalty notifications pay, by their "event_type"; 0 for others.
    static int LoyaltyAmount(const std::string& eventType);

    // Tournaments.
    void CheckForMonthlyPrize();
    void CheckForWeeklyPrize();
    void GetTournamentPrize(int _ID);
    void OpenFreeLoot();
    void SetFreeLootAndLoadLevel();
    void OpenMonthlyLeaderboard();
    void OpenWeeklyLeaderboard();
    void CloseMonthlyLeaderboard();
    void CloseWeeklyLeaderboard();
    void ShowMonthlyUsers(const std::vector<Users>& _Users);
    void ShowWeeklyUsers(const std::vector<Users>& _Users);
    // Started by name with the estimated server time as a date-time text.
    engine::Routine MonthlyTimer(std::string _Time);
    engine::Routine WeeklyTimer(std::string _Time);
    // The countdown texts for a moment; empty once the end has passed.
    static std::string MonthlyCountdownText(const DateTime& now, int endHour);
    static std::string WeeklyCountdownText(const DateTime& now, int endDay, int endHour);

    // The leaderboard objects: set by the scene.
    ObjectRef m_MonthlyBoard;
    ObjectRef m_WeeklyBoard;
    // The loyalty amount on show (the label only shows it).
    int m_SkipMissionSlot = -1;
    int m_LoyaltyAmount = 0;
    std::string m_LoyaltyEvent;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    // Replies carry no request: they are counted, so a late reply of an earlier opening is
    // told from the reply of this one.
    struct Board {
        bool open = false;
        int requests = 0;
        int replies = 0;
        int filled = 0;
    };
    std::vector<bool> m_HeldBack;  // by m_OneAtATime: hidden until its turn
    void Click() const;
    float ClickLength() const;
    void ShowEquippedWeapons();
    void ShowFlag();
    void OfferTutorialOrFreeLoot();
    void LeaveAfter(const char* method, float delay);
    // Loads the scene; one this build lacks leaves the menu as it was (loading panel off).
    bool LoadOrStay(const char* scene);
    void ConnectWhenDisconnected();
    void FillBoard(bool monthly, const std::vector<Users>& users);
    void CloseBoard(bool monthly);
    engine::GameObject* BoardObject(bool monthly) const;
    std::optional<DateTime> EstimatedServerTime() const;

    Board m_Monthly, m_Weekly;
    bool m_Leaving = false;  // a scene load or a connect is on its way
    bool m_PendingPUBG = false;
    float m_DisconnectWaited = 0;
};
