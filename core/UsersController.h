#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SceneName.h"
#include "core/SceneSingleton.h"
#include "core/Users.h"
#include "platform/engine/engine.h"

class ApiRequest;

// POST functions of the web API; the member name is the function's path.
enum class ServerFunctionName : int {
    QV_UpdateStatus = 0,
    QV_UpdateUser = 1,
    QV_UpdateMonthlyPoints = 2,
    QV_UpdateWeeklyPoints = 3,
    QV_AddNewUser = 4,
    QV_ClearMonthlyPoints = 5,
    QV_ClearWeeklyPoints = 6,
    QV_CleanKVDInfo = 7,
};

// The step routine that sends each POST and handles its reply, paired by value.
enum class PostFunctionName : int {
    SendUserStatus = 0,
    SendUserStats = 1,
    SendMonthlyPoints = 2,
    SendWeeklyPoints = 3,
    SendUserAdd = 4,
    SendMonthlyRewardClear = 5,
    SendWeeklyRewardClear = 6,
    SendClearKVDInfo = 7,
};

enum class EReqStatus : int { ERROR = 0, NOUSER = 1 };

std::string_view ToString(ServerFunctionName name);
std::string_view ToString(PostFunctionName name);

// The game's client of its web API: the account step of start-up, the account and status
// posts, the tournament posts and clears, and the leaderboards. One per process, on an
// object kept across scene loads.
class UsersController : public engine::Component, private SceneSingleton<UsersController> {
public:
    static inline UsersController*& _Instance = s_Instance;

    std::string m_FBID;      // the account in use; from the preference until GetUser
    std::string m_DeviceID;  // this device's unique identifier
    // When the profile's server date last arrived (real time since start-up; -1: not in
    // this run), so the date can be moved on by the time since.
    double m_CurrentDateReceivedAt = -1;

    // Preference keys: the social-login id, and the web API access token kept beside it.
    static constexpr const char* kFBIDKey = "FBID";
    static constexpr const char* kTokenKey = "FBToken";

    static constexpr const char* kTemplateName = "UsersController";
    // The object template the start-up scene creates the client from.
    static void RegisterTemplate();

    // What the replies need of the screens. The start-up and main-menu controllers fill in
    // theirs while they live; an empty one does nothing.
    struct Screens {
        // ConnectionController::ShowUserIsOnline and ::ShowInfoMenu.
        std::function<void()> connectionShowUserIsOnline;
        std::function<void(const std::string&)> connectionShowInfoMenu;
        // MainMenuController::ShowUserIsOnline, ::ShowFoundUserInDB, ::ShowMonthlyUsers,
        // ::ShowWeeklyUsers.
        std::function<void()> mainMenuShowUserIsOnline;
        std::function<void(const Users&)> mainMenuShowFoundUserInDB;
        std::function<void(const std::vector<Users>&)> mainMenuShowMonthlyUsers;
        std::function<void(const std::vector<Users>&)> mainMenuShowWeeklyUsers;
    };
    static Screens m_Screens;

    void Awake() override;
    void OnDestroy() override;

    // Account step: is the account played elsewhere, fetch it, then import or create it.
    void GetUser(std::string _ID);
    // Status post; repeats every m_DBUpdateTime seconds once the first import starts it.
    void TimeBasedUserUpdate();
    // The full account, after every saved change the server shows.
    void UpdateUserStats();
    void UpdateMonthlyPoints();
    void UpdateWeeklyPoints();
    void ErrorGettingUserFromDB(EReqStatus _Status);
    void ClearMonthlyReward();
    void ClearWeeklyReward();
    void ClearKVDInfo();
    void GetMonthlyTopPlayers();
    void GetWeeklyTopPlayers();

    // Step routines, started by name.
    engine::Routine IsUserOnline(std::string _ID);
    engine::Routine GetUserWebrequest(std::string _ID);
    engine::Routine SendUserStatus(std::string _Body);
    engine::Routine SendUserStats(std::string _Body);
    engine::Routine SendMonthlyPoints(std::string _Body);
    engine::Routine SendWeeklyPoints(std::string _Body);
    engine::Routine SendUserAdd(std::string _Body);
    engine::Routine SendMonthlyRewardClear(std::string _Body);
    engine::Routine SendWeeklyRewardClear(std::string _Body);
    engine::Routine SendClearKVDInfo(std::string _Body);

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::Routine FetchTopPlayers(bool monthly);
    void PointsPosted(const ApiRequest& reply, bool monthly, int posted);
    void RewardClearPosted(const ApiRequest& reply, bool monthly);

    // Starts the routine paired with `function` with the record as its body; without a
    // record nothing is sent.
    template <class Record>
    void Post(ServerFunctionName function, const std::optional<Record>& record);
    ApiRequest SendPost(ServerFunctionName function, const std::string& body) const;
    ApiRequest SendGet(std::string_view query, std::string_view id) const;
    // The account step cannot go on (no reply, an error status, an unreadable online
    // status or record, a refused creation): back to "Connection", or its panel with
    // `message` when already there. Nothing goes out under the account until it is read
    // again.
    void AccountStepFailed(const std::string& message);
    // The web API refused the renewed access token: the player goes on without an account,
    // keeping the local profile, and can sign in again.
    void SignOut();
    // The account step ends signed out: on to the main menu, as without an account.
    void AccountStepSignedOut();
    // Clears of paid prizes that have not reached the server yet go again.
    void ResendPendingClears();
};
