/*
 * Runs the main menu: Start fills the screen from the loaded profile and starts the services, and
 * the button methods then lead to a match, the shop, the tutorial or a panel. Connecting and
 * opening the shop go through calls timed by method name, so the click sound is heard first, and
 * m_Leaving turns down further presses until the scene changes or the attempt is given up. Answers
 * from the account and notification services arrive through handlers set in Awake and dropped in
 * OnDestroy; they park their data in m_FBID, m_User and m_LoyaltyEvent until the player decides.
 */
#include "menus/MainMenuController.h"

#include <algorithm>
#include <cstdint>

#include "core/FBController.h"
#include "core/GameProps.h"
#include "core/GameServicesController.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "match/MultiplayerConnector.h"
#include "menus/CoinGemInfo.h"
#include "menus/SettingsPanel.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "rewards/AdsManager.h"
#include "rewards/HouseAdsController.h"
#include "rewards/MissionsController.h"
#include "rewards/VideoRewardController.h"

namespace {

// Null for a null parent or an index out of range, so calls can be nested and a scene without that
// child just skips the step.
engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform().ChildCount()) return nullptr;
    return &go->transform().GetChild(index)->gameObject();
}

ui::Text* TextOf(engine::GameObject* go) {
    return go ? go->GetComponent<ui::Text>() : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& ref, bool active) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(active);
}

}  // namespace

// Invoke and IsInvoking find methods by these strings, so a renamed method or a new timed call
// needs its entry here too.
void MainMenuController::BindMethods(engine::MethodTable& table) {
    engine::Component::BindMethods(table);
    table.Add("ConnectToServer", &MainMenuController::ConnectToServer);
    table.Add("ConnectWhenDisconnected", &MainMenuController::ConnectWhenDisconnected);
    table.Add("OpenShopLevel", &MainMenuController::OpenShopLevel);
    table.Add("ShowLikePage", &MainMenuController::ShowLikePage);
    table.Add("CheckForMonthlyPrize", &MainMenuController::CheckForMonthlyPrize);
    table.Add("SetFreeLootAndLoadLevel", &MainMenuController::SetFreeLootAndLoadLevel);
    table.AddRoutine("MonthlyTimer", &MainMenuController::MonthlyTimer);
    table.AddRoutine("WeeklyTimer", &MainMenuController::WeeklyTimer);
}

// --- scene callbacks ------------------------------------------------------------------------

void MainMenuController::Awake() {
    // The handlers of the process-wide services point at this menu only while it lives.
    engine::Ref<MainMenuController> self(this);
    FBController::m_MainMenu.HideFBButton = [self] {
        if (MainMenuController* m = self.Get()) m->HideFBButton();
    };
    FBController::m_MainMenu.OpenLoadingPanel = [self](const std::string& id, bool active) {
        if (MainMenuController* m = self.Get()) m->OpenLoadingPanel(id, active);
    };
    UsersController::Screens& screens = UsersController::m_Screens;
    screens.mainMenuShowUserIsOnline = [self] {
        if (MainMenuController* m = self.Get()) m->ShowUserIsOnline();
    };
    screens.mainMenuShowFoundUserInDB = [self](const Users& u) {
        if (MainMenuController* m = self.Get()) m->ShowFoundUserInDB(u);
    };
    screens.mainMenuShowMonthlyUsers = [self](const std::vector<Users>& u) {
        if (MainMenuController* m = self.Get()) m->ShowMonthlyUsers(u);
    };
    screens.mainMenuShowWeeklyUsers = [self](const std::vector<Users>& u) {
        if (MainMenuController* m = self.Get()) m->ShowWeeklyUsers(u);
    };
    if (!services::LocalNotifications::IsInitialized()) services::LocalNotifications::Initialize();
    services::LocalNotifications::SubscribeReceived(
        [self](const std::vector<services::Notification>& batch) {
            if (MainMenuController* m = self.Get()) m->OnNotificationsReceived(batch);
        });
}

// Takes back the handlers set in Awake. The four entries of m_Screens are cleared one by one,
// which leaves any other handlers in that struct alone.
void MainMenuController::OnDestroy() {
    FBController::m_MainMenu = {};
    UsersController::Screens& screens = UsersController::m_Screens;
    screens.mainMenuShowUserIsOnline = nullptr;
    screens.mainMenuShowFoundUserInDB = nullptr;
    screens.mainMenuShowMonthlyUsers = nullptr;
    screens.mainMenuShowWeeklyUsers = nullptr;
    services::LocalNotifications::SubscribeReceived(nullptr);
}

void MainMenuController::Start() {
    // A battle-royale request of an earlier visit that never reached the room browser.
    GameProps::m_InstantPUBG = false;
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;

    if (profile && profile->m_NewItemsFromLoot > 0) {
        if (ui::Text* count = TextOf(ChildOf(m_Badge.Get(), 1)))
            count->text = std::to_string(profile->m_NewItemsFromLoot);
        SetActive(m_Badge, true);
    }
    // Looks before creating: the menu may be entered again, and a second instance must not appear
    // beside a living one. With no template registered the step is skipped.
    if (!engine::Object::FindObjectOfType<FBController>() &&
        engine::Templates::Has(FBController::kTemplateName)) {
        engine::Object::Instantiate(FBController::kTemplateName);
    }
    // The default name is left out, so the label keeps its own text and animation until the player
    // has a name of their own.
    if (profile && profile->m_PlayerName && *profile->m_PlayerName != kDefaultPlayerName) {
        engine::GameObject* name = ChildOf(m_PlayerName.Get(), 1);
        if (name) {
            if (auto* anim = name->GetComponent<anim::Animator>()) anim->Play("Idle");
            if (ui::Text* text = TextOf(name)) text->text = *profile->m_PlayerName;
        }
    }
    if (!engine::GameObject::Find(SoundManager::kObjectName) &&
        engine::Templates::Has(SoundManager::kTemplateName)) {
        engine::Object::Instantiate(SoundManager::kTemplateName);
    }
    if (SoundManager::Instance) SoundManager::Instance->PlayMenuMusic();
    if (SettingsPanel* settings = m_SettingsPanel.Get()) settings->Init();
    TimeBaseItemsController::Instance()->Init();
    MissionsController::Instance()->Init();
    if (ui::Text* version = TextOf(m_VersionText.Get()))
        version->text = "Ver:" + GameProps::m_AppVersion;
    if (GameServicesController* games = GameServicesController::instance) {
        games->SubmitScoreToLeaderBoard(InventoryController::XPBalance, 1);
        if (profile) {
            const std::vector<int>& stats = profile->GetPlayerStats();
            // Entry 10 is read only when the list has at least 11; shorter lists send no score to
            // board 0.
            if (stats.size() > 10) games->SubmitScoreToLeaderBoard(stats[10], 0);
        }
    }
    Invoke("CheckForMonthlyPrize", kMonthlyPrizeCheckDelay);
    CheckForKVDInfo();
    SetActive(m_MonthlyTournamentButton, InventoryController::m_IsMonthlyTouramentOn);
    SetActive(m_OfferWallPanel, true);
    if (AdsManager* ads = AdsManager::m_Instance) {
        ads->CheckOfferWallStatus();
        // Credits of an earlier visit or run that were never claimed.
        if (ads->m_RewardAmountFromOfferWall > 0)
            if (VideoRewardController* dialog = VideoRewardController::m_Instance)
                dialog->AddCreditsFromOffer(ads->m_RewardAmountFromOfferWall);
    }
    ShowHouseAds();
    ShowFlag();
    ShowEquippedWeapons();
    GameProps::m_LastMapName = engine::SceneManager::ActiveSceneName();
}

void MainMenuController::ShowHouseAds() {
    if (!InventoryController::m_IsAndroidHouseAdsOn) return;
    if (HouseAdsController* house = m_HouseAdsPanel.Get()) house->ShowAd();
}

void MainMenuController::Update() {
    if (input::Input::GetKeyDown(input::KeyCode::Escape)) SetActive(m_ExitPanel, true);
}

void MainMenuController::LateUpdate() {
    // After every click, timed call and routine of the frame, before it is drawn.
    m_HeldBack.resize(m_OneAtATime.size(), false);
    // The list order is the priority: the first open panel stays, later ones are hidden and
    // remembered in m_HeldBack. With A, B and C open, B and C are held; once A closes, the next
    // pass shows B and C goes on waiting.
    bool showing = false;
    for (std::size_t i = 0; i < m_OneAtATime.size(); ++i) {
        engine::GameObject* panel = m_OneAtATime[i].Get();
        if (!panel) continue;
        if (panel->ActiveSelf()) {
            if (showing) {
                panel->SetActive(false);
                m_HeldBack[i] = true;
            }
            showing = true;
        } else if (m_HeldBack[i] && !showing) {
            panel->SetActive(true);
            // Cleared on showing, so a panel the player then closes stays closed.
            m_HeldBack[i] = false;
            showing = true;
        }
    }
}

void MainMenuController::ShowFlag() {
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    ItemContainer* items = ItemContainer::m_Instance;
    if (!profile || !items) return;
    const int count = static_cast<int>(items->GetFlag().size());
    // Ids from an older or foreign profile: the default flag, or the first one there is.
    if (profile->m_FlagID < 0 || profile->m_FlagID >= count)
        profile->m_FlagID = ItemContainer::kDefaultFlag < count ? ItemContainer::kDefaultFlag : 0;
    // The corrected id sits in the profile but is not saved here. With an empty flag list it falls
    // to 0, which has no texture, hence the count check.
    engine::Renderer* flag = m_3DFlagRenderer.Get();
    if (flag && count > 0) flag->material().mainTexture = items->GetFlag()[profile->m_FlagID];
}

// Child i of m_CurrentWeapons pairs with entry i of the weapon ids, and the model to show is
// matched by name: id 12 shows the child called "12" and hides its siblings.
void MainMenuController::ShowEquippedWeapons() {
    engine::GameObject* classes = m_CurrentWeapons.Get();
    std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!classes || !profile || !profile->m_WeaponIDs) return;
    const std::vector<int>& ids = *profile->m_WeaponIDs;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* slot = ChildOf(classes, i);
        if (!slot) continue;
        const std::string wanted = i < static_cast<int>(ids.size()) ? std::to_string(ids[i]) : "";
        // Only the equipped model shows; a short list or a missing model leaves the slot empty.
        for (int c = 0; c < slot->transform().ChildCount(); ++c) {
            engine::GameObject* model = ChildOf(slot, c);
            model->SetActive(!wanted.empty() && model->Name() == wanted);
        }
    }
}

// --- navigation -----------------------------------------------------------------------------

float MainMenuController::ClickLength() const {
    // Callers use the returned value as a delay before acting, so the sound is heard first;
    // without a sound manager the delay is 0.
    return SoundManager::Instance ? SoundManager::Instance->PlayButtonClick() : 0.0f;
}

void MainMenuController::Click() const {
    (void)ClickLength();
}

// m_Leaving goes up before the timer runs, so the buttons that check it ignore presses during the
// delay.
void MainMenuController::LeaveAfter(const char* method, float delay) {
    m_Leaving = true;
    Invoke(method, delay);
}

void MainMenuController::ConnectToMaster() {
    // One connect per press series; a second tap while one is on its way does nothing.
    if (m_Leaving || IsInvoking("ConnectToServer")) return;
    // m_Leaving stays down until ConnectToServer has accepted the press, since that call may still
    // ignore it; until then the pending call itself is the guard.
    Invoke("ConnectToServer", ClickLength());
}

void MainMenuController::PlayPUBG() {
    if (m_Leaving || IsInvoking("ConnectToServer")) return;
    // Shares the plain Play route; this flag carries the difference over to ConnectToServer.
    m_PendingPUBG = true;
    Invoke("ConnectToServer", ClickLength());
}

void MainMenuController::ConnectToServer() {
    const bool pubg = m_PendingPUBG;
    // Cleared before any early return, so an ignored press cannot turn a later plain Play into a
    // battle-royale request.
    m_PendingPUBG = false;
    MultiplayerConnector* connector = MultiplayerConnector::instance;
    // The menu's queue pause is still pending: the press is ignored, the player presses again.
    if (!connector || connector->IsInvoking("StopMessageQueue")) return;
    // Only a request that is really sent reaches the room browser.
    GameProps::m_InstantPUBG = pubg;
    m_Leaving = true;
    SetActive(m_LoadingPanel, true);
    m_DisconnectWaited = 0;
    ConnectWhenDisconnected();
}

// Polls by calling itself through Invoke until the network state is Disconnected or the wait
// reaches kDisconnectWaitSeconds. ConnectToServer puts up m_Leaving and the loading panel and
// zeroes the wait first; giving up takes the first two down again.
void MainMenuController::ConnectWhenDisconnected() {
    MultiplayerConnector* connector = MultiplayerConnector::instance;
    if (!connector) return;
    if (net::Network::NetworkClientState() == net::ConnectionState::Disconnected) {
        connector->Connect();
        return;
    }
    // The room browser's disconnect is still under way: connect once it is done.
    if (m_DisconnectWaited < kDisconnectWaitSeconds) {
        m_DisconnectWaited += kDisconnectPollSeconds;
        Invoke("ConnectWhenDisconnected", kDisconnectPollSeconds);
        return;
    }
    engine::Log::Warning("Still connected elsewhere; press Play again");
    // Giving up undoes what ConnectToServer set: the instant request, the leaving mark and the
    // panel, so that the buttons work again.
    GameProps::m_InstantPUBG = false;
    m_Leaving = false;
    SetActive(m_LoadingPanel, false);
}

void MainMenuController::OpenShop() {
    if (m_Leaving) return;
    SetActive(m_LoadingPanel, true);
    LeaveAfter("OpenShopLevel", ClickLength() + kSceneLoadDelay);
}

// Returns true once a load has been asked for. Otherwise it lowers m_Leaving and the loading
// panel, which OpenShop raised before its delay, so the menu can be used again.
bool MainMenuController::LoadOrStay(const char* scene) {
    if (engine::SceneManager::Has(scene)) {
        m_Leaving = true;
        engine::SceneManager::LoadScene(scene);
        return true;
    }
    // A screen this build does not have yet: the menu stays usable.
    engine::Log::Warning(std::string("Scene ") + scene + " is not in this build");
    m_Leaving = false;
    SetActive(m_LoadingPanel, false);
    script::Events::Log("panel", {{"name", "Unavailable"}, {"text", scene}});
    return false;
}

void MainMenuController::OpenShopLevel() {
    LoadOrStay(SceneName::Shop);
}

void MainMenuController::ShouldPlayTutorial(bool _Play) {
    Click();
    if (_Play) {
        // Without this check the tutorial could start loading on top of a departure already under
        // way.
        if (m_Leaving) return;
        LoadOrStay(SceneName::Tutorial);
        return;
    }
    // Declining counts as having played it and is saved at once. The free loot offer follows only
    // on this branch and only when m_FreeLootOffer is exactly 1.
    if (InventoryController::m_PlayerData) {
        InventoryController::m_PlayerData->m_HasPlayedTutorial = true;
        InventoryController::Save();
    }
    SetActive(m_TutorialPanel, false);
    if (InventoryController::m_PlayerData &&
        InventoryController::m_PlayerData->m_FreeLootOffer == 1)
        SetActive(m_FreeLootOfferPanel, true);
}

void MainMenuController::OpenSettings() {
    Click();
}

void MainMenuController::PlayButtonClick() {
    Click();
}

void MainMenuController::OpenSkipMission(int slot) {
    m_SkipMissionSlot = slot;
    SetActive(m_SkipMissionPanel, true);
}

void MainMenuController::SkipMission() {
    Click();
    SetActive(m_SkipMissionPanel, false);
    const int slot = m_SkipMissionSlot;
    // Back to -1 so that a repeated press finds no slot and asks for no second video.
    m_SkipMissionSlot = -1;
    // The skip is the skip video's reward; the slot travels with the request.
    MissionsController::Instance();
    if (slot >= 0)
        if (VideoRewardController* dialog = VideoRewardController::m_Instance)
            dialog->ShowDialog(EVideoAdZones::skipMission, slot);
}

void MainMenuController::ShowAchievements() {
    if (GameServicesController* games = GameServicesController::instance)
        games->ShowAchievementsUI();
}

void MainMenuController::ShowLeaderBoard() {
    if (GameServicesController* games = GameServicesController::instance) games->ShowLeaderBoard();
}

void MainMenuController::OpenOfferWall() {
    if (AdsManager* ads = AdsManager::m_Instance) ads->OpenOfferWall();
}

void MainMenuController::InitFB() {
    FBController::InitFB();
}

void MainMenuController::Share() {
    FBController::Share();
}

// Swaps m_FBButton for m_ShareButton; declining an account in UpdateOrGetNewUser swaps them back.
void MainMenuController::HideFBButton() {
    SetActive(m_FBButton, false);
    SetActive(m_ShareButton, true);
}

void MainMenuController::OpenLikePage() {
    Invoke("ShowLikePage", ClickLength());
}

void MainMenuController::ShowLikePage() {
    engine::Application::OpenURL(kLikePageLink);
}

void MainMenuController::ContactUs() {
    engine::Application::OpenURL(kLikePageLink);
}

void MainMenuController::OpenConnectionMenu() {
    engine::SceneManager::LoadScene(SceneName::Connection);
}

void MainMenuController::ExitGame() {
    GameProps::QuitNative();
}

// --- name entry -----------------------------------------------------------------------------

std::string MainMenuController::CleanPlayerName(const std::string& name) {
    // Whole characters only: control characters go, then blanks around, then the cap.
    std::vector<std::string> characters;
    // Walks the name as UTF-8, one code point per turn, so the cap below counts code points and
    // not bytes.
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The first byte tells the length: 0x41 is 1 byte, 0xC3 >> 5 is 6 so 2, 0xE2 >> 4 is 0xE
        // so 3, and the rest count as 4.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        // A character cut off at the end of the string is dropped whole; taking part of it would
        // leave invalid text.
        if (i + length > name.size()) break;
        // First bytes from 0x80 up pass this test, so only one-byte control characters are
        // dropped.
        if (c >= 0x20 && c != 0x7F) characters.push_back(name.substr(i, length));
        i += length;
    }
    auto blank = [](const std::string& ch) { return ch == " "; };
    while (!characters.empty() && blank(characters.front())) characters.erase(characters.begin());
    // The cap comes between the two trims because cutting can expose a blank: with a cap of 5,
    // "Anna Bell" becomes "Anna " and then "Anna".
    if (characters.size() > static_cast<std::size_t>(kMaxPlayerNameLength))
        characters.resize(kMaxPlayerNameLength);
    while (!characters.empty() && blank(characters.back())) characters.pop_back();
    std::string out;
    for (const std::string& ch : characters) out += ch;
    return out;
}

void MainMenuController::SetPlayerName(ui::InputField* playerName) {
    if (!InventoryController::m_PlayerData || !playerName) return;
    const std::string name = CleanPlayerName(playerName->text());
    // A name of nothing but blanks or control characters changes nothing; the old one stays.
    if (name.empty()) return;
    InventoryController::m_PlayerData->m_PlayerName = name;
    InventoryController::Save();
    if (UsersController::_Instance) UsersController::_Instance->UpdateUserStats();
    if (ui::Text* shown = TextOf(ChildOf(m_PlayerName.Get(), 1))) shown->text = name;
    script::Events::Log("name", {{"name", name}});
}

// Takes the name from a label and saves it, with the same cleaning as SetPlayerName but without
// the stats update or a change to the shown name.
void MainMenuController::GetUserName(ui::Text* _Name) {
    if (!InventoryController::m_PlayerData || !_Name) return;
    const std::string name = CleanPlayerName(_Name->text);
    if (name.empty()) return;
    InventoryController::m_PlayerData->m_PlayerName = name;
    InventoryController::Save();
}

// --- account choice -------------------------------------------------------------------------

void MainMenuController::OpenLoadingPanel(const std::string& _ID, bool isActive) {
    // Held until the player chooses; UpdateOrGetNewUser writes it to the prefs if the server's
    // record is taken.
    m_FBID = _ID;
    SetActive(m_LoadingPanel, isActive);
    script::Events::Log("login", {{"id", _ID}});
}

void MainMenuController::ShowFoundUserInDB(const Users& _User) {
    m_User = _User;
    SetActive(m_DBUserPanel, true);
    SetActive(m_LoadingPanel, false);
    script::Events::Log("panel", {{"name", "DBUserPanel"}, {"text", ""}});
}

void MainMenuController::ShowUserIsOnline() {
    SetActive(m_UserIsOnline, true);
    SetActive(m_LoadingPanel, false);
    script::Events::Log("panel", {{"name", "UserIsOnline"}, {"text", ""}});
}

// True replaces the local progress with the record kept in m_User and goes on to the connection
// scene; false keeps the local progress and forgets the account id. A refused record also ends
// without an id.
void MainMenuController::UpdateOrGetNewUser(bool getOldUser) {
    Click();
    SetActive(m_DBUserPanel, false);
    if (getOldUser) {
        if (m_Leaving) return;
        // The id is stored only once its record is in: a record this game cannot use leaves
        // the player signed out with the local progress, free to try again.
        if (const std::string why = Users::CheckImportable(m_User); !why.empty()) {
            engine::Log::Error("Account record refused: " + why);
            store::Prefs::DeleteKey(UsersController::kFBIDKey);
            store::Prefs::Save();
            if (UsersController::_Instance) UsersController::_Instance->m_FBID.clear();
            script::Events::Log("account", {{"choice", "refused"}});
            return;
        }
        // Second gate: the record can pass the check above and still be turned down here, and then
        // the same clean-up runs, before m_FBID is stored.
        if (!InventoryController::SetDBUser(m_User)) {
            store::Prefs::DeleteKey(UsersController::kFBIDKey);
            store::Prefs::Save();
            if (UsersController::_Instance) UsersController::_Instance->m_FBID.clear();
            script::Events::Log("account", {{"choice", "refused"}});
            return;
        }
        // Written only after SetDBUser has succeeded, so a stored id goes with a record that was
        // taken in.
        store::Prefs::SetString(UsersController::kFBIDKey, m_FBID);
        store::Prefs::Save();
        HideFBButton();
        script::Events::Log("account", {{"choice", "server"},
                                        {"coins", InventoryController::CoinBalance},
                                        {"gems", InventoryController::GemBalance}});
        m_Leaving = true;
        engine::SceneManager::LoadScene(SceneName::Connection);
        return;
    }
    store::Prefs::DeleteKey(UsersController::kFBIDKey);
    store::Prefs::Save();
    // The declined account is no longer the one in use: nothing is sent under it.
    if (UsersController::_Instance) UsersController::_Instance->m_FBID.clear();
    SetActive(m_FBButton, true);
    SetActive(m_ShareButton, false);
    script::Events::Log("account", {{"choice", "local"}});
}

// --- notices --------------------------------------------------------------------------------

void MainMenuController::CheckForKVDInfo() {
    engine::GameObject* info = m_InfoMenu.Get();
    if (!info || InventoryController::m_KVDInfo.empty()) return;
    // One panel serves two kinds of notice: here child 5 is on and child 6 off, and ShowCustomInfo
    // sets them the other way round, so each must set both.
    if (engine::GameObject* close = ChildOf(info, 5)) close->SetActive(true);
    if (engine::GameObject* agree = ChildOf(info, 6)) agree->SetActive(false);
    if (ui::Text* text = TextOf(ChildOf(info, 4))) text->text = InventoryController::m_KVDInfo;
    info->SetActive(true);
    script::Events::Log("panel", {{"name", "InfoMenu"}, {"text", InventoryController::m_KVDInfo}});
}

void MainMenuController::CloseKVDInfo() {
    if (UsersController::_Instance) UsersController::_Instance->ClearKVDInfo();
    // Cleared here too: without a stored id the post is not sent, and the notice must not
    // come back at every entry.
    InventoryController::m_KVDInfo.clear();
    if (ui::Text* text = TextOf(ChildOf(m_InfoMenu.Get(), 4))) text->text.clear();
    SetActive(m_InfoMenu, false);
}

void MainMenuController::ShowCustomInfo(const std::string& _Info) {
    // A pending notice from CheckForKVDInfo has the panel first. The prefs key is not touched in
    // that case, so this text can still come up at a later call.
    if (!InventoryController::m_KVDInfo.empty()) return;
    if (store::Prefs::GetInt(kHasAgreedOnKey, 0) != 0) return;
    store::Prefs::SetInt(kHasAgreedOnKey, 1);
    store::Prefs::Save();
    engine::GameObject* info = m_InfoMenu.Get();
    if (!info) return;
    if (ui::Text* text = TextOf(ChildOf(info, 4))) text->text = _Info;
    if (engine::GameObject* close = ChildOf(info, 5)) close->SetActive(false);
    if (engine::GameObject* agree = ChildOf(info, 6)) agree->SetActive(true);
    info->SetActive(true);
    script::Events::Log("panel", {{"name", "InfoMenu"}, {"text", _Info}});
}

// --- loyalty reward -------------------------------------------------------------------------

namespace {

// One row of the reward table. eventType is both the value looked for in a notification and the
// tail of the prefs key, so changing it also loses track of earlier payments.
struct Loyalty {
    const char* eventType;
    int amount;
    int days;  // the days away it rewards; the same reward is paid once in that span
};
constexpr Loyalty kLoyalty[] = {
    {"day7", 100, 7}, {"day20", 250, 20}, {"day30", 500, 30}, {"day45", 750, 45}};

// The pointer leads into the constant table, so it stays valid after the string it was found by is
// cleared; GetPrizeFromPush relies on that.
const Loyalty* FindLoyalty(const std::string& eventType) {
    for (const Loyalty& l : kLoyalty)
        if (eventType == l.eventType) return &l;
    return nullptr;
}

// For day7 the key is LoyaltyPaid_day7, so each reward keeps its own payment time.
std::string PaidKey(const Loyalty& l) {
    return std::string("LoyaltyPaid_") + l.eventType;
}

// Empty while there is no clock controller or its server time cannot be read; a caller must then
// not fall back on the device's time.
std::optional<DateTime> ServerNow() {
    TimeBaseItemsController* clock = TimeBaseItemsController::instance;
    return clock ? ServerClock::Read(clock->m_ServerTime) : std::nullopt;
}

// A notice can be shown again by setting the device's clock on; the server clock says
// whether the reward's span has really passed since it was last paid.
bool LoyaltyDue(const Loyalty& l, const DateTime& now) {
    // No readable payment time means the reward is due. Otherwise day7 needs 7 * 86400 = 604800
    // seconds since the last payment, and exactly that many is enough.
    const std::optional<DateTime> paid = DateTime::Parse(store::Prefs::GetString(PaidKey(l), ""));
    return !paid || now.SecondsSince(*paid) >= static_cast<std::int64_t>(l.days) * 86400;
}

}  // namespace

int MainMenuController::LoyaltyAmount(const std::string& eventType) {
    const Loyalty* l = FindLoyalty(eventType);
    return l ? l->amount : 0;
}

void MainMenuController::OnNotificationsReceived(const std::vector<services::Notification>& batch) {
    for (const services::Notification& n : batch) {
        const auto it = n.userData.find("event_type");
        if (it == n.userData.end()) continue;
        const Loyalty* l = FindLoyalty(it->second);
        if (!l) continue;
        // One pending reward is held at a time: a batch with day7 and then day20 leaves day20 and
        // its 250 to be claimed.
        m_LoyaltyAmount = l->amount;
        m_LoyaltyEvent = l->eventType;
        engine::GameObject* panel = m_LoyaltyRewardPanel.Get();
        if (ui::Text* label = TextOf(ChildOf(ChildOf(panel, 5), 2)))
            label->text = std::to_string(l->amount);
        if (panel) panel->SetActive(true);
    }
}

void MainMenuController::GetPrizeFromPush() {
    SetActive(m_LoyaltyRewardPanel, false);
    const Loyalty* l = FindLoyalty(m_LoyaltyEvent);
    // The event is cleared before any check, so a second press finds nothing to pay. It also means
    // a refused claim needs a new notification to be tried again.
    m_LoyaltyAmount = 0;
    m_LoyaltyEvent.clear();
    if (!l || !InventoryController::m_PlayerData) return;
    const std::optional<DateTime> now = ServerNow();
    if (!now) {
        engine::Log::Warning("Loyalty reward not paid: no server time yet");
        return;
    }
    if (!LoyaltyDue(*l, *now)) {
        engine::Log::Warning(std::string("Loyalty reward ") + l->eventType + " paid already");
        return;
    }
    // The payment time is stored before the coins are added: if the game stops in between, the
    // reward is not paid twice. Format has to write what LoyaltyDue can parse back.
    store::Prefs::SetString(PaidKey(*l), now->Format());
    store::Prefs::Save();
    // The widgets only blink here; their numbers follow the new balance at a later physics step.
    for (CoinGemInfo* info : engine::Object::FindObjectsOfType<CoinGemInfo>()) info->Blink();
    InventoryController::CoinBalance += l->amount;
    InventoryController::Save();
    if (UsersController::_Instance) UsersController::_Instance->UpdateUserStats();
    script::Events::Log("prize", {{"kind", l->eventType}, {"coins", l->amount}, {"gems", 0}});
}
