/*
 * Keeps the player's account in step with the web API: looks it up at start-up, creates it when
 * there is none, then posts status, stats, tournament points and prize clears, and fetches
 * leaderboards. The posting methods take a record from InventoryController and pass it to Post,
 * which starts the matching coroutine by name; that coroutine sends the body, waits and acts on
 * the reply. Start-up runs GetUser, IsUserOnline and GetUserWebrequest in that order, with
 * SendUserAdd when no account is found. m_FBID is the shared switch: while it is empty, the
 * posting methods return early. A refused reply signs the player out in whichever coroutine
 * receives it.
 */
#include "core/UsersController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/ApiRequest.h"
#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "platform/http/url.h"
#include "platform/http/web_request.h"
#include "platform/store/prefs.h"

// Static, so the callbacks belong to no single controller instance. A slot may be empty, which is
// why every call tests it first.
UsersController::Screens UsersController::m_Screens;

namespace {

// Gives ProcessReset a function that empties all the screen callbacks, so none set before a reset
// can be called after it.
const ProcessReset kReset([] { UsersController::m_Screens = {}; });

// Indexed by the value of ServerFunctionName, so the order here must follow the enum. Each text is
// also the last part of the request address, appended to the API base link by SendPost.
constexpr std::string_view kServerFunctionNames[] = {
    "QV_UpdateStatus", "QV_UpdateUser",         "QV_UpdateMonthlyPoints", "QV_UpdateWeeklyPoints",
    "QV_AddNewUser",   "QV_ClearMonthlyPoints", "QV_ClearWeeklyPoints",   "QV_CleanKVDInfo",
};
// Runs parallel to the table above: the same position names the coroutine that posts to that
// server function, as index 2 pairs QV_UpdateMonthlyPoints with SendMonthlyPoints. Adding or
// moving an entry in one table means doing the same in the other, and each name must also be bound
// in BindMethods.
constexpr std::string_view kPostFunctionNames[] = {
    "SendUserStatus", "SendUserStats",          "SendMonthlyPoints",     "SendWeeklyPoints",
    "SendUserAdd",    "SendMonthlyRewardClear", "SendWeeklyRewardClear", "SendClearKVDInfo",
};

constexpr const char* kConnectionMessage = "Please check your connection";

// Only a reply with a success status is taken as the server having done the work.
bool Failed(const ApiRequest& reply) {
    return reply.IsNetworkError() || reply.IsHttpError();
}

void LogError(const ApiRequest& reply) {
    engine::Log::Error("Error occured: " + reply.Error());
}

std::string Answered(const ApiRequest& reply) {
    return "the server answered HTTP " + std::to_string(reply.ResponseCode());
}

std::string Unreadable(const std::string& why) {
    return "Your account could not be read: " + why;
}

bool InScene(const char* name) {
    return engine::SceneManager::ActiveSceneName() == name;
}

}  // namespace

std::string_view ToString(ServerFunctionName name) {
    return kServerFunctionNames[static_cast<int>(name)];
}

std::string_view ToString(PostFunctionName name) {
    return kPostFunctionNames[static_cast<int>(name)];
}

void UsersController::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* go = engine::GameObject::Create(kTemplateName);
        go->AddComponent<UsersController>();
        return go;
    });
}

// Coroutines and timers are started by text, so these names must match the ones passed to
// StartCoroutine and InvokeRepeating and those in kPostFunctionNames. FetchTopPlayers is absent
// because it is started directly, with a bool argument.
void UsersController::BindMethods(engine::MethodTable& t) {
    t.Add("TimeBasedUserUpdate", &UsersController::TimeBasedUserUpdate);
    t.Add("UpdateUserStats", &UsersController::UpdateUserStats);
    t.Add("UpdateMonthlyPoints", &UsersController::UpdateMonthlyPoints);
    t.Add("UpdateWeeklyPoints", &UsersController::UpdateWeeklyPoints);
    t.Add("ClearMonthlyReward", &UsersController::ClearMonthlyReward);
    t.Add("ClearWeeklyReward", &UsersController::ClearWeeklyReward);
    t.Add("ClearKVDInfo", &UsersController::ClearKVDInfo);
    t.Add("GetMonthlyTopPlayers", &UsersController::GetMonthlyTopPlayers);
    t.Add("GetWeeklyTopPlayers", &UsersController::GetWeeklyTopPlayers);
    t.AddRoutine("IsUserOnline", &UsersController::IsUserOnline);
    t.AddRoutine("GetUserWebrequest", &UsersController::GetUserWebrequest);
    t.AddRoutine("SendUserStatus", &UsersController::SendUserStatus);
    t.AddRoutine("SendUserStats", &UsersController::SendUserStats);
    t.AddRoutine("SendMonthlyPoints", &UsersController::SendMonthlyPoints);
    t.AddRoutine("SendWeeklyPoints", &UsersController::SendWeeklyPoints);
    t.AddRoutine("SendUserAdd", &UsersController::SendUserAdd);
    t.AddRoutine("SendMonthlyRewardClear", &UsersController::SendMonthlyRewardClear);
    t.AddRoutine("SendWeeklyRewardClear", &UsersController::SendWeeklyRewardClear);
    t.AddRoutine("SendClearKVDInfo", &UsersController::SendClearKVDInfo);
}

// The object must outlive scene changes: the account step itself loads scenes, and the status
// timer and replies under way belong to this component. The id saved by an earlier session is
// taken up here, before GetUser has confirmed it.
void UsersController::Awake() {
    Claim(this);
    engine::Object::DontDestroyOnLoad(&gameObject());
    m_FBID = store::Prefs::GetString(kFBIDKey, "");
    m_DeviceID = engine::Device::UniqueIdentifier();
}

void UsersController::OnDestroy() {
    Release(this);
}

// --- requests -------------------------------------------------------------------------------

ApiRequest UsersController::SendPost(ServerFunctionName function, const std::string& body) const {
    // The id is read when the coroutine sends, not when the body was built, so it is the account
    // in force at that moment.
    return ApiRequest::Send(
        http::WebRequest::Post(GameProps::GetApiBaseLink() + std::string(ToString(function)), body),
        m_FBID);
}

// The query has to end in "FBID=", because the id is appended straight to it: "QV_GetUser?FBID="
// with id "12" asks for QV_GetUser?FBID=12. ApiRequest::Send receives the id unescaped.
ApiRequest UsersController::SendGet(std::string_view query, std::string_view id) const {
    // The id is escaped so that it can only ever be the value of "FBID".
    return ApiRequest::Send(http::WebRequest::Get(GameProps::GetApiBaseLink() + std::string(query) +
                                                  http::EscapeQueryValue(id)),
                            std::string(id));
}

void UsersController::SignOut() {
    engine::Log::Warning(
        "Signed out: the web API kept refusing the access token; playing on without an "
        "account");
    // Both the saved id and the token go, so a later GetUser without an id finds nothing and opens
    // the main menu. Emptying m_FBID as well stops the posts of the running session. The local
    // profile is not touched.
    store::Prefs::DeleteKey(kFBIDKey);
    store::Prefs::DeleteKey(kTokenKey);
    store::Prefs::Save();
    m_FBID.clear();
}

// Works for any record type that has ToJsonText, as status and account posts may carry different
// ones. An empty optional means there is nothing to send; it is logged and no request is made.
template <class Record>
void UsersController::Post(ServerFunctionName function, const std::optional<Record>& record) {
    if (!record) {
        engine::Log::Warning("No User From DB in Memory");
        return;
    }
    // Relies on both enums using the same numbering: value 3 is QV_UpdateWeeklyPoints in one and
    // SendWeeklyPoints in the other. The body is turned into text now, so profile changes made
    // while the request is under way do not alter what was sent.
    const auto routine = static_cast<PostFunctionName>(static_cast<int>(function));
    StartCoroutine(ToString(routine), engine::Arg(record->ToJsonText()));
}

// --- account step ---------------------------------------------------------------------------

void UsersController::GetUser(std::string _ID) {
    // The social login signs in at the web API in use, whose tokens that API accepts.
    http::SetApiHosts({GameProps::GetApiBaseLink()});
    // An empty argument means "use the saved id". If that is empty too, the player has no account,
    // and the game goes to the main menu without any request.
    if (_ID.empty()) _ID = store::Prefs::GetString(kFBIDKey, "");
    m_FBID = _ID;
    if (_ID.empty()) {
        engine::SceneManager::LoadScene(SceneName::MainMenu);
        InventoryController::Save();
        return;
    }
    StartCoroutine("IsUserOnline", engine::Arg(_ID));
}

// Ends the account step without forgetting the account: only the id in memory is emptied. A saved
// id and token stay, so a later GetUser can try again, whereas AccountStepSignedOut deletes both.
void UsersController::AccountStepFailed(const std::string& message) {
    // A profile that did not import must not overwrite the account on the server.
    m_FBID.clear();
    // Restarting "Connection" from "Connection" would run the whole start-up again at once,
    // for ever while the server is down or keeps refusing; the player restarts from the
    // panel instead.
    if (!InScene(SceneName::Connection)) {
        // Outside the Connection scene the message reaches only the log; the panel is used when
        // that scene is already showing.
        engine::Log::Warning(message);
        engine::SceneManager::LoadScene(SceneName::Connection);
    } else if (m_Screens.connectionShowInfoMenu) {
        m_Screens.connectionShowInfoMenu(message);
    }
}

// A refused token is not treated as a failed step: the player goes on to the main menu without an
// account instead of being held at Connection.
void UsersController::AccountStepSignedOut() {
    SignOut();
    engine::SceneManager::LoadScene(SceneName::MainMenu);
    InventoryController::Save();
}

// First step of the account check: decides whether this device may go on to load the account. It
// passes when the server names no device or names this one.
engine::Routine UsersController::IsUserOnline(std::string _ID) {
    ApiRequest reply = SendGet("QV_IsUserOnline?FBID=", _ID);
    co_await reply;
    if (reply.Refused()) {
        AccountStepSignedOut();
        co_return;
    }
    if (reply.IsHttpError()) {
        // An error page is no answer about the device; going on could create the account.
        LogError(reply);
        AccountStepFailed("Your account could not be checked: " + Answered(reply));
        co_return;
    }
    const std::string& body = reply.Text();
    // An empty body or an empty array means no device is recorded for this id, so the check
    // passes. Anything else has to yield a readable Online record, or the step fails.
    if (!body.empty() && body != "[]") {
        std::string error;
        std::optional<Online> online = Online::FromJsonText(body, error);
        if (!error.empty()) engine::Log::Error(error);
        if (!online) {
            AccountStepFailed("Your account could not be checked: " +
                              (error.empty() ? std::string("the reply names no device") : error));
            co_return;
        }
        // A record without a DeviceID compares as empty text, so it counts as another device
        // unless this device's own identifier is empty. On a mismatch the step stops here and the
        // account is not fetched.
        if (online->DeviceID.value_or("") != m_DeviceID) {
            if (InScene(SceneName::MainMenu)) {
                if (m_Screens.mainMenuShowUserIsOnline) m_Screens.mainMenuShowUserIsOnline();
            } else if (m_Screens.connectionShowUserIsOnline) {
                m_Screens.connectionShowUserIsOnline();
            }
            co_return;
        }
    }
    StartCoroutine("GetUserWebrequest", engine::Arg(_ID));
}

// Second step: fetches the record and sorts the reply into refused, unreachable, unreadable, no
// account, or found. The order matters, because only a reply that has passed the earlier tests may
// be taken as "no account".
engine::Routine UsersController::GetUserWebrequest(std::string _ID) {
    ApiRequest reply = SendGet("QV_GetUser?FBID=", _ID);
    co_await reply;
    if (reply.Refused()) {
        AccountStepSignedOut();
        co_return;
    }
    if (reply.IsNetworkError()) {
        LogError(reply);
        AccountStepFailed(kConnectionMessage);
        co_return;
    }
    // Neither an error page nor an unreadable record is "no account": creating one from
    // the local profile could replace the player's real account, and the server refuses
    // to, so start-up would only go round again.
    if (reply.IsHttpError()) {
        LogError(reply);
        AccountStepFailed(Unreadable(Answered(reply)));
        co_return;
    }
    std::string error;
    std::optional<Users> user = Users::FromJsonText(reply.Text(), error);
    // FromJsonText returns no record both for bad text and for an empty or null reply; only
    // `error` tells them apart. Testing it before `user` keeps a damaged reply from leading to
    // SendUserAdd.
    if (!error.empty()) {
        engine::Log::Error(error);
        AccountStepFailed(Unreadable(error));
        co_return;
    }
    if (!user) {
        ErrorGettingUserFromDB(EReqStatus::NOUSER);
        co_return;
    }
    // From the main menu the found record is only handed to the screen. The import, the pending
    // clears and the status timer below are skipped.
    if (InScene(SceneName::MainMenu)) {
        if (m_Screens.mainMenuShowFoundUserInDB) m_Screens.mainMenuShowFoundUserInDB(*user);
        co_return;
    }
    // Checked before SetDBUser because this gives a reason to show, while SetDBUser reports only
    // success or failure.
    if (const std::string why = Users::CheckImportable(*user); !why.empty()) {
        engine::Log::Error("Account record refused: " + why);
        AccountStepFailed(Unreadable(why));
        co_return;
    }
    if (!InventoryController::SetDBUser(*user)) {
        AccountStepFailed(Unreadable("the record does not fit this game"));
        co_return;
    }
    // Has to follow the import, which shows that the account is usable. The record just loaded may
    // still hold a prize whose clear never arrived.
    ResendPendingClears();
    // This step runs again whenever start-up does, and the component survives scene loads, so
    // without the test a second timer would be added each time. The delay of 0 asks for the first
    // status post at once.
    if (!IsInvoking("TimeBasedUserUpdate")) {
        InvokeRepeating("TimeBasedUserUpdate", 0,
                        static_cast<float>(InventoryController::m_DBUpdateTime));
    }
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}

// Only NOUSER leads to anything: the local profile is sent as the new account, and SendUserAdd
// handles the answer.
void UsersController::ErrorGettingUserFromDB(EReqStatus _Status) {
    if (_Status != EReqStatus::NOUSER) return;
    Post(ServerFunctionName::QV_AddNewUser,
         std::optional<Users>(InventoryController::GetCurrentUserWithStats()));
}

engine::Routine UsersController::SendUserAdd(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_AddNewUser, _Body);
    co_await reply;
    if (reply.Refused()) {
        AccountStepSignedOut();
        co_return;
    }
    if (reply.IsNetworkError()) {
        LogError(reply);
        AccountStepFailed(kConnectionMessage);
        co_return;
    }
    if (reply.IsHttpError()) {
        // Not created: a restart would find no account again and try once more, for ever.
        LogError(reply);
        AccountStepFailed("Your account could not be created: " +
                          (reply.ResponseCode() == 409
                               ? std::string("the server already holds an account for this id")
                               : Answered(reply)));
        co_return;
    }
    // Saved only once the server has accepted the new account, since UpdateUserStats takes a saved
    // id as leave to post. Loading Connection then lets start-up run again and find the record
    // just created.
    store::Prefs::SetString(kFBIDKey, m_FBID);
    store::Prefs::Save();
    engine::SceneManager::LoadScene(SceneName::Connection);
}

// --- status ---------------------------------------------------------------------------------

void UsersController::TimeBasedUserUpdate() {
    // Signing out does not cancel the repeating timer, so its later ticks end here.
    if (m_FBID.empty()) return;
    Post(ServerFunctionName::QV_UpdateStatus, InventoryController::GetUserOnlineStatus());
}

engine::Routine UsersController::SendUserStatus(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_UpdateStatus, _Body);
    co_await reply;
    if (reply.Refused()) {
        SignOut();
        co_return;
    }
    if (Failed(reply)) {
        // An error page is not the server's date.
        LogError(reply);
        co_return;
    }
    // A successful reply carries either this marker, found anywhere in the text, or the server's
    // date. The marker sends the player back to Connection, where the device check is made again.
    if (reply.Text().find("UserIsOnline") != std::string::npos) {
        engine::SceneManager::LoadScene(SceneName::Connection);
        co_return;
    }
    if (InventoryController::m_PlayerData) {
        InventoryController::m_PlayerData->m_CurrentDate = reply.Text();
        // The arrival time is kept beside the date, so the date's age can be worked out later.
        m_CurrentDateReceivedAt = engine::Time::RealtimeSinceStartup();
    }
}

// --- account and tournament posts ------------------------------------------------------------

void UsersController::UpdateUserStats() {
    if (store::Prefs::GetString(kFBIDKey, "").empty() || !InventoryController::m_PlayerData) return;
    // Not covered by the saved-id test above: after AccountStepFailed the saved id can remain
    // while m_FBID is empty, and posting then would overwrite an account that was not imported.
    if (m_FBID.empty()) return;
    Post(ServerFunctionName::QV_UpdateUser,
         std::optional<Users>(InventoryController::GetCurrentUserWithStats()));
}

engine::Routine UsersController::SendUserStats(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_UpdateUser, _Body);
    co_await reply;
    // Other failures need no bookkeeping, because the next UpdateUserStats builds a new record
    // from the profile as it is then.
    if (reply.Refused()) SignOut();
}

void UsersController::UpdateMonthlyPoints() {
    if (!InventoryController::m_IsMonthlyTouramentOn || m_FBID.empty()) return;
    Post(ServerFunctionName::QV_UpdateMonthlyPoints, InventoryController::GetUserByMonthlyPoints());
}

void UsersController::UpdateWeeklyPoints() {
    if (!InventoryController::m_IsWeeklyTournamentOn || m_FBID.empty()) return;
    Post(ServerFunctionName::QV_UpdateWeeklyPoints, InventoryController::GetUserByWeeklyPoints());
}

namespace {

// The points a tournament post carries; -1 when the body does not say.
int PostedPoints(const std::string& body, const char* key) {
    // With exceptions turned off, bad text parses to a discarded value, which is not an object and
    // so gives -1. {"MonthlyPoints":40} gives 40, but "40" as a text also gives -1.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return -1;
    return j[key].get<int>();
}

}  // namespace

void UsersController::PointsPosted(const ApiRequest& reply, bool monthly, int posted) {
    if (reply.Refused()) SignOut();
    if (Failed(reply)) {
        // Kept, so the points go with the next post.
        LogError(reply);
        return;
    }
    // The profile may be gone by the time the reply arrives, and the reference below needs it.
    if (!InventoryController::m_PlayerData) return;
    // Only what this post carried is off the count: points of a round that ended while it
    // was under way wait for the next post.
    int& points = monthly ? InventoryController::m_PlayerData->m_MonthlyPoints
                          : InventoryController::m_PlayerData->m_WeeklyPoints;
    // With 50 points counted and 40 posted, 10 remain. If the count has meanwhile fallen to 30,
    // max keeps it at 0 rather than -10. A body that did not state its points (-1) clears the
    // whole count.
    points = posted < 0 ? 0 : std::max(0, points - posted);
    // Written out at once; otherwise a restart would bring back the old count and post the same
    // points again.
    InventoryController::Save();
}

engine::Routine UsersController::SendMonthlyPoints(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_UpdateMonthlyPoints, _Body);
    co_await reply;
    PointsPosted(reply, true, PostedPoints(_Body, "MonthlyPoints"));
}

engine::Routine UsersController::SendWeeklyPoints(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_UpdateWeeklyPoints, _Body);
    co_await reply;
    PointsPosted(reply, false, PostedPoints(_Body, "WeeklyPoints"));
}

void UsersController::ClearMonthlyReward() {
    if (m_FBID.empty()) return;
    Post(ServerFunctionName::QV_ClearMonthlyPoints,
         InventoryController::GetUserByClearingMonthlyPoints());
}

void UsersController::ClearWeeklyReward() {
    if (m_FBID.empty()) return;
    Post(ServerFunctionName::QV_ClearWeeklyPoints,
         InventoryController::GetUserByClearingWeeklyPoints());
}

// Makes no test of m_FBID itself, because GetUserWebrequest calls it straight after a successful
// import. The monthly and weekly prizes are independent, so it may post none, one or both.
void UsersController::ResendPendingClears() {
    // Nothing remembered is the usual case, not a missing record: post only what is pending.
    for (const bool monthly : {true, false}) {
        const std::optional<Users> record = Users::GetUserByResendingClear(monthly);
        if (!record) continue;
        Post(monthly ? ServerFunctionName::QV_ClearMonthlyPoints
                     : ServerFunctionName::QV_ClearWeeklyPoints,
             record);
    }
}

void UsersController::RewardClearPosted(const ApiRequest& reply, bool monthly) {
    if (reply.Refused()) SignOut();
    if (Failed(reply)) {
        // The paid prize stays remembered, so it cannot be paid again when it comes back.
        LogError(reply);
        return;
    }
    if (monthly) engine::Log::Info("Point Are Cleared");
    // Forgotten only after the server confirms the clear. From then on, the same prize text
    // arriving again is no longer held back as already paid.
    store::Prefs::DeleteKey(monthly ? Users::kMonthlyClearKey : Users::kWeeklyClearKey);
    store::Prefs::Save();
}

engine::Routine UsersController::SendMonthlyRewardClear(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_ClearMonthlyPoints, _Body);
    co_await reply;
    RewardClearPosted(reply, true);
}

engine::Routine UsersController::SendWeeklyRewardClear(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_ClearWeeklyPoints, _Body);
    co_await reply;
    RewardClearPosted(reply, false);
}

void UsersController::ClearKVDInfo() {
    if (m_FBID.empty()) return;
    Post(ServerFunctionName::QV_CleanKVDInfo, InventoryController::GetUserByClearingKVDInfo());
}

engine::Routine UsersController::SendClearKVDInfo(std::string _Body) {
    ApiRequest reply = SendPost(ServerFunctionName::QV_CleanKVDInfo, _Body);
    co_await reply;
    // Unlike the prize clears, nothing is remembered locally for this post, so there is no key to
    // delete on success.
    if (reply.Refused()) SignOut();
}

// --- leaderboards ---------------------------------------------------------------------------

void UsersController::GetMonthlyTopPlayers() {
    StartCoroutine(FetchTopPlayers(true));
}

void UsersController::GetWeeklyTopPlayers() {
    StartCoroutine(FetchTopPlayers(false));
}

// Serves both boards; the flag picks the request and, at the end, the screen callback. It reads
// the account and changes nothing in the profile.
engine::Routine UsersController::FetchTopPlayers(bool monthly) {
    ApiRequest reply = SendGet(
        monthly ? "QV_GetMonthlyLeaderboard?FBID=" : "QV_GetWeeklyLeaderboard?FBID=", m_FBID);
    co_await reply;
    if (reply.Refused()) {
        SignOut();
        co_return;
    }
    if (reply.IsNetworkError()) co_return;
    std::string error;
    std::optional<std::vector<Users>> board = Users::ListFromJsonText(reply.Text(), error);
    // Empty only when the reply could not be read. An array without records is a valid board and
    // is still shown.
    if (!board) {
        engine::Log::Error(error);
        co_return;
    }
    // The player may have left the main menu while the request was under way, and the board
    // belongs to that scene's screen.
    if (!InScene(SceneName::MainMenu)) co_return;
    const auto& show =
        monthly ? m_Screens.mainMenuShowMonthlyUsers : m_Screens.mainMenuShowWeeklyUsers;
    if (show) show(*board);
}
