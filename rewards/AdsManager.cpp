#include "rewards/AdsManager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/ProcessReset.h"
#include "platform/engine/log.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "platform/services/ad_network.h"
#include "platform/store/prefs.h"
#include "rewards/VideoRewardController.h"

#ifndef GAME_ADS_APP_KEY
#define GAME_ADS_APP_KEY "vask-local"
#endif

namespace {

struct Owner {
    engine::Ref<engine::Component> component;
    AdsManager::Reward pay;
};

struct Registry {
    std::map<EVideoAdZones, Owner> owners;
    std::map<EVideoAdZones, std::vector<int>> pending;
    // The network keeps its handlers for the process: subscribe once.
    bool subscribed = false;
};

Registry& R() {
    static Registry r;
    return r;
}

const ProcessReset kReset([] { R() = {}; });

void LogVideo(EVideoAdZones zone, const char* result) {
    script::Events::Log("video", {{"zone", ToString(zone)}, {"result", result}});
}

}  // namespace

void AdsManager::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* go = engine::GameObject::Create(kObjectName);
        go->AddComponent<AdsManager>()->m_AppKey = GAME_ADS_APP_KEY;
        return go;
    });
}

void AdsManager::BindMethods(engine::MethodTable& t) {
    t.Add("AdsLogic", &AdsManager::AdsLogic);
}

void AdsManager::Awake() {
    engine::Object::DontDestroyOnLoad(&gameObject());
    Claim(this);
    gameObject().SetName(kObjectName);
    m_RewardAmountFromOfferWall =
        std::clamp(store::Prefs::GetInt(kCreditsKey, 0), 0, kMaxOfferWallCredits);
}

void AdsManager::Start() {
    using services::AdNetwork;
    AdNetwork::SetClientSideCallbacks(true);
    if (!R().subscribed) {
        R().subscribed = true;
        // Through the instance of the moment: a handler never holds a destroyed manager.
        AdNetwork::OnRewarded([](const std::string&) {
            if (m_Instance) m_Instance->OnVideoRewarded();
        });
        AdNetwork::OnClosed([] {
            if (m_Instance) m_Instance->OnVideoClosed();
        });
        AdNetwork::OnOfferwallCredited([](const std::map<std::string, std::string>& info) {
            if (m_Instance) m_Instance->OnOfferwallCredited(info);
        });
    }
    AdNetwork::Init(m_AppKey);
}

void AdsManager::OnDestroy() {
    Release(this);
}

void AdsManager::OnApplicationPause(bool paused) {
    services::AdNetwork::OnApplicationPause(paused);
}

void AdsManager::ShowAd() {
    m_Requester = VideoRewardController::m_Instance;
    m_ShownItem = m_RewardItem;
    m_Waiting = true;
    m_CanGetReawrd = false;
    Invoke("AdsLogic", kShowDelay);
}

void AdsManager::AdsLogic() {
    using services::AdNetwork;
    if (AdNetwork::IsRewardedVideoAvailable() && AdNetwork::ShowRewardedVideo(ToString(m_Zone)))
        return;
    LogVideo(m_Zone, "unavailable");
    AdFailedToDisplay();
}

void AdsManager::OnVideoRewarded() {
    m_CanGetReawrd = true;
}

void AdsManager::OnVideoClosed() {
    // A close that no request of ours is waiting for (a refused show, reported late).
    if (!m_Waiting) return;
    const bool rewarded = m_CanGetReawrd;
    m_CanGetReawrd = false;
    if (!rewarded) {
        LogVideo(m_Zone, "closed");
        AdFailedToDisplay();
        return;
    }
    m_Waiting = false;
    LogVideo(m_Zone, "rewarded");
    const int item = m_ShownItem;
    const std::optional<Prize> doubling = std::exchange(m_DoublingPrize, std::nullopt);
    if (VideoRewardController* dialog = m_Requester.Get())
        dialog->WatchedVideo(m_Zone, item);
    else if (doubling)
        VideoRewardController::PayPrize(*doubling);
    else
        VideoRewardController::PayWithoutDialog(m_Zone, item);
}

void AdsManager::AdFailedToDisplay() {
    m_Waiting = false;
    m_DoublingPrize.reset();
    if (engine::SceneManager::ActiveSceneName() == "RoomBrowser" &&
        !net::Network::IsMessageQueueRunning())
        net::Network::SetMessageQueueRunning(true);
    if (m_Zone == EVideoAdZones::doubleReward || m_Zone == EVideoAdZones::doubleDailyReward) return;
    if (VideoRewardController* dialog = m_Requester.Get()) dialog->FailedToDisplayAd(m_Zone);
}

bool AdsManager::CanDoubleReward() const {
    return services::AdNetwork::IsRewardedVideoAvailable();
}

void AdsManager::OpenOfferWall() {
    services::AdNetwork::ShowOfferwall();
}

void AdsManager::CheckOfferWallStatus() {
    services::AdNetwork::GetOfferwallCredits();
}

int AdsManager::ParseCredits(const std::map<std::string, std::string>& info) {
    const auto it = info.find("credits");
    if (it == info.end()) return 0;
    const std::string& text = it->second;
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec == std::errc::result_out_of_range) {
        if (ec == std::errc::result_out_of_range && !text.empty() && text.front() != '-')
            return kMaxOfferWallCredits;
        return 0;
    }
    if (ec != std::errc{} || ptr != end || value <= 0) return 0;
    return static_cast<int>(std::min<long long>(value, kMaxOfferWallCredits));
}

void AdsManager::OnOfferwallCredited(const std::map<std::string, std::string>& info) {
    const int credits = ParseCredits(info);
    if (credits <= 0) {
        engine::Log::Warning("Offer wall: credits without a positive amount ignored");
        return;
    }
    // Added to what is still unclaimed and saved at once: the network reports credits only
    // once, so they must outlive this scene and this run. In the loot scene they wait.
    StoreCredits(static_cast<int>(std::min<long long>(
        static_cast<long long>(m_RewardAmountFromOfferWall) + credits, kMaxOfferWallCredits)));
    if (engine::SceneManager::ActiveSceneName() == "Chest_Menu") return;
    if (VideoRewardController* dialog = VideoRewardController::m_Instance)
        dialog->AddCreditsFromOffer(m_RewardAmountFromOfferWall);
}

int AdsManager::TakeOfferWallCredits() {
    const int credits = m_RewardAmountFromOfferWall;
    StoreCredits(0);
    return credits;
}

void AdsManager::StoreCredits(int credits) {
    m_RewardAmountFromOfferWall = credits;
    if (credits > 0)
        store::Prefs::SetInt(kCreditsKey, credits);
    else
        store::Prefs::DeleteKey(kCreditsKey);
    store::Prefs::Save();
}

// --- owners of the direct zones -------------------------------------------------------------

void AdsManager::SetRewardOwner(EVideoAdZones zone, engine::Component* owner, Reward pay) {
    R().owners[zone] = Owner{owner, std::move(pay)};
    auto it = R().pending.find(zone);
    if (it == R().pending.end() || !owner || !R().owners[zone].pay) return;
    const std::vector<int> items = std::move(it->second);
    R().pending.erase(it);
    for (int item : items) PayOwner(zone, item);
}

void AdsManager::PayOwner(EVideoAdZones zone, int item) {
    auto it = R().owners.find(zone);
    if (it != R().owners.end() && it->second.component && it->second.pay) {
        // A copy: the owner may register again (or go) while it is paid.
        const Reward pay = it->second.pay;
        pay(item);
        return;
    }
    KeepReward(zone, item);
}

void AdsManager::KeepReward(EVideoAdZones zone, int item) {
    engine::Log::Info("The " + ToString(zone) + " reward waits for its screen");
    R().pending[zone].push_back(item);
}

int AdsManager::PendingRewards(EVideoAdZones zone) {
    auto it = R().pending.find(zone);
    return it == R().pending.end() ? 0 : static_cast<int>(it->second.size());
}
