/*
 * Drives start-up as a chain of coroutines: a step sends one GET request, waits for the reply and
 * starts the next step by name if nothing went wrong. Awake creates the services and sets the
 * hooks through which UsersController can open panels here, and Start launches the analytics check
 * beside the chain. The table steps share DownloadTable, and the last of them hands over to
 * LoadProfileAndAccount. A failed step ends on a panel and in Stopped, which tells the listener in
 * m_OnStopped. The analytics result comes back through g_Analytics and does not hold up the chain.
 */
#include "core/ConnectionController.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>

#include "core/GameProps.h"
#include "core/GameServicesController.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/ProcessReset.h"
#include "core/TableParsers.h"
#include "core/TextParse.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "platform/http/url.h"
#include "platform/http/web_request.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "platform/ui/graphic.h"

std::function<void()> ConnectionController::m_SetAchievements;
std::function<void(ConnectionController::StopReason, const std::string&)>
    ConnectionController::m_OnStopped;

namespace {

// Kept per process rather than per controller: loading the scene again makes a new controller, but
// the achievement table is to be built once.
bool g_AchievementsBuilt = false;

// Tables are the largest replies start-up reads; other requests keep the smaller default.
constexpr std::size_t kMaxTableBytes = 4 * 1024 * 1024;

// The analytics readiness check may finish on a worker thread: it only leaves its result
// here, and the main thread applies it in the next frame.
struct AnalyticsResult {
    // Set last by the callback and cleared by the main thread, so it also signals that ready and
    // status are complete.
    std::atomic<bool> arrived{false};
    std::atomic<int> generation{0};  // a check started before a reset reports nothing
    // Guards ready and status, since a string must not be written on one thread while another
    // reads it.
    std::mutex mutex;
    bool ready = false;
    std::string status;
};
AnalyticsResult g_Analytics;

// Raising the generation makes a check still under way drop its result, and clearing arrived
// discards a result that has landed but was not yet applied.
const ProcessReset kReset([] {
    g_AchievementsBuilt = false;
    ConnectionController::m_SetAchievements = nullptr;
    ConnectionController::m_OnStopped = nullptr;
    ++g_Analytics.generation;
    g_Analytics.arrived = false;
});

// The exchange reads and clears the flag in one operation, so a result is applied once and a frame
// without one costs only this test. The values are copied under the lock and used after its
// release, which keeps logging out of the locked section. A failed check leaves
// GameProps::m_AnalyticsIsReady as it was.
void ApplyAnalyticsResult() {
    if (!g_Analytics.arrived.exchange(false)) return;
    bool ready = false;
    std::string status;
    {
        std::lock_guard<std::mutex> lock(g_Analytics.mutex);
        ready = g_Analytics.ready;
        status = g_Analytics.status;
    }
    if (ready) {
        GameProps::m_AnalyticsIsReady = true;
    } else {
        engine::Log::Warning("Analytics is not ready: " + status);
    }
}

void HookAnalyticsResult() {
    // The initialiser of a static local runs on the first call only, so coming back to the scene
    // does not add the system a second time.
    static const bool hooked = [] {
        engine::Runtime::Get().AddSystem(engine::Phase::Input, ApplyAnalyticsResult);
        return true;
    }();
    (void)hooked;
}

// Any live object made from the template.
bool ExistsFromTemplate(const std::string& name) {
    for (const auto& o : engine::Runtime::Get().Objects()) {
        // An object marked as destroyed may still be listed; counting it would keep a replacement
        // service from being created.
        if (!o->IsDestroyed() && o->TemplateName() == name) return true;
    }
    return false;
}

std::string_view Trim(std::string_view s) {
    return TextParse::Trim(s, TextParse::kWhitespace);
}

// Accepts the text only if all of it, apart from surrounding whitespace, is one plain decimal
// number. "1.4" is read, "1.4.2" fails because parsing stops at the second point, and "1e3" fails
// because the fixed format takes no exponent. "inf" can be parsed, so isfinite has to refuse it.
// When the result is false, out may already have been changed.
bool ReadDecimal(std::string_view text, double& out) {
    text = Trim(text);
    if (text.empty()) return false;
    auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

void LogStep(std::string_view step, const std::string& url) {
    engine::Log::Info("Start-up: " + std::string(step) + " (GET " + http::WithoutQuery(url) + ")");
}

}  // namespace

// Makes the methods callable by name. The routine names must match the strings given to
// StartCoroutine and to the next parameter of DownloadTable; the compiler does not notice a
// mismatch, so rename a step in both places.
void ConnectionController::BindMethods(engine::MethodTable& t) {
    t.Add("LoadMainMenu", &ConnectionController::LoadMainMenu);
    t.Add("ReconectToGame", &ConnectionController::ReconectToGame);
    t.Add("OpenUpdatePage", &ConnectionController::OpenUpdatePage);
    t.Add("ShowContactDeveloper", &ConnectionController::ShowContactDeveloper);
    t.Add("ShowUserIsOnline", &ConnectionController::ShowUserIsOnline);
    t.AddRoutine("CheckConnection", &ConnectionController::CheckConnection);
    t.AddRoutine("GetVersion", &ConnectionController::GetVersion);
    t.AddRoutine("CheckGameStatus", &ConnectionController::CheckGameStatus);
    t.AddRoutine("getWeaponsFromWeb", &ConnectionController::getWeaponsFromWeb);
    t.AddRoutine("getSkinsFromWeb", &ConnectionController::getSkinsFromWeb);
    t.AddRoutine("CreateMissionsFromData", &ConnectionController::CreateMissionsFromData);
    t.AddRoutine("CreateGearsFromData", &ConnectionController::CreateGearsFromData);
    t.AddRoutine("CreateOtherData", &ConnectionController::CreateOtherData);
}

// --- set-up ---------------------------------------------------------------------------------

void ConnectionController::Awake() {
    engine::Application::SetSleepTimeout(-1);
    CreateServices();
    // With an empty hook the flag stays false, so a later Awake in the same process can still
    // build the table.
    if (!g_AchievementsBuilt && m_SetAchievements) {
        m_SetAchievements();
        g_AchievementsBuilt = true;
    }
    GameProps::m_LastMapName = engine::SceneManager::ActiveSceneName();

    // The hooks are static and can outlast this component, so they hold a Ref and test it on each
    // call instead of capturing this.
    engine::Ref<ConnectionController> self(this);
    UsersController::m_Screens.connectionShowUserIsOnline = [self] {
        if (ConnectionController* c = self.Get()) c->ShowUserIsOnline();
    };
    UsersController::m_Screens.connectionShowInfoMenu = [self](const std::string& info) {
        if (ConnectionController* c = self.Get()) c->ShowInfoMenu(info);
    };
}

// Takes back the hooks set in Awake, so that UsersController is not left calling into a scene that
// has gone.
void ConnectionController::OnDestroy() {
    UsersController::m_Screens.connectionShowUserIsOnline = nullptr;
    UsersController::m_Screens.connectionShowInfoMenu = nullptr;
}

// Creates only the services that are absent, so a return to this scene keeps the ones already
// alive. A service counts as present if its static instance is set or a live object was made from
// its template. The ad manager is listed with false because no instance is tested for it, which
// leaves the object search to find it.
void ConnectionController::CreateServices() {
    struct Service {
        const std::string* templateName;
        bool exists;
    };
    // In this order: online-games service, asset registry, ad manager, web API client.
    const Service services[] = {
        {&m_GPS, GameServicesController::instance != nullptr},
        {&m_ItemContainer, ItemContainer::m_Instance != nullptr},
        {&m_Ads, false},
        {&m_UsersController, UsersController::_Instance != nullptr},
    };
    for (const Service& s : services) {
        if (s.exists || ExistsFromTemplate(*s.templateName)) continue;
        if (!engine::Templates::Has(*s.templateName)) {
            // Its owner has not registered it (yet); start-up goes on without it.
            engine::Log::Warning("No service template " + *s.templateName +
                                 "; going on without it");
            continue;
        }
        engine::Object::Instantiate(*s.templateName);
    }
}

void ConnectionController::Start() {
    StartAnalyticsCheck();
    StartCoroutine("CheckConnection");
}

void ConnectionController::StartAnalyticsCheck() {
    // Hooked before the check begins, so that even a result delivered at once has a system to
    // apply it.
    HookAnalyticsResult();
    const int generation = g_Analytics.generation;
    services::Analytics::CheckReadiness([generation](bool ready, const std::string& status) {
        // A check begun at generation 3 that finishes after a reset has raised it to 4 leaves
        // nothing behind.
        if (generation != g_Analytics.generation) return;
        {
            std::lock_guard<std::mutex> lock(g_Analytics.mutex);
            g_Analytics.ready = ready;
            g_Analytics.status = status;
        }
        // Comes after both values are stored; set earlier, it could let the main thread pick up
        // the previous ones.
        g_Analytics.arrived = true;
    });
}

bool ConnectionController::AchievementsBuilt() {
    return g_AchievementsBuilt;
}

// --- panels and buttons ---------------------------------------------------------------------

void ConnectionController::SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// The common end of ShowInfoMenu, ShowUserIsOnline and the update branch of GetVersion. The
// listener is optional.
void ConnectionController::Stopped(StopReason reason, const std::string& message) {
    engine::Log::Warning("Start-up stopped: " + message);
    if (m_OnStopped) m_OnStopped(reason, message);
}

void ConnectionController::ShowInfoMenu(const std::string& _Info) {
    SetActive(m_LoadingPanel, false);
    ui::Text* text = nullptr;
    // GetChild(3) needs at least four children. If the text cannot be found, the panel still opens
    // and the stop is still reported, so start-up does not stay on the loading panel.
    if (m_InfoPanel && m_InfoPanel->transform().ChildCount() > 3) {
        text = m_InfoPanel->transform().GetChild(3)->gameObject().GetComponent<ui::Text>();
    }
    if (text) {
        text->text = _Info;
    } else {
        engine::Log::Error("The info panel has no message text");
    }
    SetActive(m_InfoPanel, true);
    script::Events::Log("panel",
                        {{"name", m_InfoPanel ? m_InfoPanel->Name() : ""}, {"text", _Info}});
    Stopped(StopReason::Info, _Info);
}

void ConnectionController::ShowUserIsOnline() {
    SetActive(m_UserIsOnline, true);
    SetActive(m_LoadingPanel, false);
    const std::string message = "The account is in use on another device";
    script::Events::Log(
        "panel", {{"name", m_UserIsOnline ? m_UserIsOnline->Name() : ""}, {"text", message}});
    Stopped(StopReason::UserIsOnline, message);
}

void ConnectionController::LoadMainMenu() {
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}

// Loading the scene again brings a new controller whose Start runs the chain from its first step;
// nothing is resumed halfway.
void ConnectionController::ReconectToGame() {
    engine::SceneManager::LoadScene(SceneName::Connection);
}

void ConnectionController::OpenUpdatePage() {
    engine::Application::OpenURL(GameProps::m_UpdateLink());
}

void ConnectionController::ShowContactDeveloper() {}

// --- the chain ------------------------------------------------------------------------------

bool ConnectionController::IsUpdateNeeded(std::string_view published, std::string_view app) {
    double required = 0;
    double own = 0;
    // Both texts must be readable and the comparison is strict: with 1.5 published, 1.4 has to
    // update and 1.5 passes. A reply that is no number, such as an HTML page, therefore does not
    // block start-up.
    return ReadDecimal(published, required) && ReadDecimal(app, own) && own < required;
}

// To be called after the co_await, when the outcome of the request is known. An empty error text
// counts as success. On true the panel is already up and the stop reported, so the caller only has
// to co_return.
bool ConnectionController::StopOnFailure(const http::RequestHandle& reply) {
    if (reply.Error().empty()) return false;
    engine::Log::Error("Error occured: " + reply.Error());
    ShowInfoMenu(kConnectionMessage);
    return true;
}

// Only whether the request succeeds matters here; the body of the reply is not read.
engine::Routine ConnectionController::CheckConnection() {
    const std::string url = GameProps::m_ServerEndPoint();
    LogStep("CheckConnection", url);
    http::RequestHandle reply = http::WebRequest::Get(url).Send();
    co_await reply;
    if (StopOnFailure(reply)) co_return;
    StartCoroutine("GetVersion");
}

// The platform's name is appended to the link, so each platform can have a published version of
// its own.
engine::Routine ConnectionController::GetVersion() {
    const std::string url =
        GameProps::m_VersionLink() + std::string(ToString(GameProps::GetPlatform()));
    LogStep("GetVersion", url);
    http::RequestHandle reply = http::WebRequest::Get(url).Send();
    co_await reply;
    co_await engine::NextFrame{};
    if (StopOnFailure(reply)) co_return;
    if (IsUpdateNeeded(reply.Text(), GameProps::m_AppVersion)) {
        // This stop has a panel of its own, so the branch does for itself what ShowInfoMenu does
        // elsewhere: hide the loading panel, show its own, log the event and report the stop.
        SetActive(m_LoadingPanel, false);
        SetActive(m_UpdateMenu, true);
        const std::string message = "An update is needed: version " +
                                    std::string(Trim(reply.Text())) + " is published, this is " +
                                    GameProps::m_AppVersion;
        script::Events::Log(
            "panel", {{"name", m_UpdateMenu ? m_UpdateMenu->Name() : ""}, {"text", message}});
        Stopped(StopReason::Update, message);
        co_return;
    }
    StartCoroutine("CheckGameStatus");
}

engine::Routine ConnectionController::CheckGameStatus() {
    const std::string url = GameProps::m_StatusLink();
    LogStep("CheckGameStatus", url);
    http::RequestHandle reply = http::WebRequest::Get(url).Send();
    co_await reply;
    if (StopOnFailure(reply)) co_return;
    // An empty body means there is no notice, and the chain goes on.
    if (!reply.Text().empty()) {
        // The operator's notice, shown as it stands.
        SetActive(m_UpdateMenu, false);
        ShowInfoMenu(reply.Text());
        co_return;
    }
    StartCoroutine("getWeaponsFromWeb");
}

// The pointer parameters are used again after the wait, so what they point to must outlive it. The
// callers pass string literals and static functions; a pointer into a temporary string would
// dangle by the time next is started. One table is parsed before the next is requested.
engine::Routine ConnectionController::DownloadTable(const char* step, int table,
                                                    void (*parse)(std::string_view),
                                                    const char* next) {
    const std::string url = GameProps::DataLink(table);
    // Takes the part after the last slash for use in messages. Without a slash, rfind gives npos,
    // which wraps to 0 when one is added, so the whole address is used.
    const std::string file = url.substr(url.rfind('/') + 1);
    LogStep(step, url);
    http::RequestHandle reply = http::WebRequest::Get(url).SetMaxReplySize(kMaxTableBytes).Send();
    co_await reply;
    if (StopOnFailure(reply)) co_return;
    try {
        parse(reply.Text());
    } catch (const std::exception& e) {
        // A table that cannot be used must not leave start-up on the loading panel.
        const std::string what = e.what();
        // Names the file exactly once. For Gears.csv, "Gears.csv: bad row" stays as it is, while
        // "bad row" becomes "Gears.csv: bad row".
        const std::string message = what.rfind(file, 0) == 0 ? what : file + ": " + what;
        engine::Log::Error("Cannot read " + message);
        ShowInfoMenu(message);
        co_return;
    }
    // A null next marks the last table, as CreateOtherData passes it.
    if (next) {
        StartCoroutine(next);
    } else {
        LoadProfileAndAccount();
    }
}

// Not a coroutine itself: like the four table steps after it, it returns the routine that
// DownloadTable creates, so StartCoroutine can run it as any other step.
engine::Routine ConnectionController::getWeaponsFromWeb() {
    return DownloadTable("getWeaponsFromWeb", 0 /* Weapons.csv */,
                         &TableParsers::CreateWeaponsFromData, "getSkinsFromWeb");
}

engine::Routine ConnectionController::getSkinsFromWeb() {
    return DownloadTable("getSkinsFromWeb", 1 /* Skins.csv */, &TableParsers::CreateSkinsFromData,
                         "CreateMissionsFromData");
}

engine::Routine ConnectionController::CreateMissionsFromData() {
    return DownloadTable("CreateMissionsFromData", 2 /* Missions.csv */,
                         &TableParsers::CreateMissionsFromData, "CreateGearsFromData");
}

engine::Routine ConnectionController::CreateGearsFromData() {
    return DownloadTable("CreateGearsFromData", 3 /* Gears.csv */,
                         &TableParsers::CreateGearsFromData, "CreateOtherData");
}

engine::Routine ConnectionController::CreateOtherData() {
    return DownloadTable("CreateOtherData", 4 /* Other.csv */, &TableParsers::CreateOtherData,
                         nullptr);
}

// Runs after the last table is parsed. TimeBaseItemsController is touched only once Load has
// succeeded, so that a pause cannot save a profile that failed to load. CreateServices may have
// gone on without UsersController, so its instance is tested before the account step uses it.
void ConnectionController::LoadProfileAndAccount() {
    engine::Log::Info("Start-up: loading the profile");
    try {
        InventoryController::Load();
    } catch (const std::exception& e) {
        const std::string message = std::string("The profile cannot be loaded: ") + e.what();
        engine::Log::Error(message);
        ShowInfoMenu(message);
        return;
    }
    // From now on a pause saves the profile.
    TimeBaseItemsController::Instance();
    if (!UsersController::_Instance) {
        engine::Log::Error("No web API client; the account step cannot run");
        ShowInfoMenu(kConnectionMessage);
        return;
    }
    engine::Log::Info("Start-up: account step");
    UsersController::_Instance->GetUser("");
}
